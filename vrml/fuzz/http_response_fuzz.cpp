// Fuzz target of the HTTP response reader: any bytes give a head or none, never a crash; a head's
// body offset lies within the bytes, and its Content-Length is either refused or within the limit.
#include "../src/system/HttpResponse.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t maxBody = 1 << 20;
    const bool malformed = vrml::detail::httpHeadIsMalformed(bytes, 4096);
    const auto head = vrml::detail::parseHttpResponseHead(bytes, 4096);
    if (head && malformed) std::abort();
    if (!head) return 0;
    if (head->bodyOffset > bytes.size()) std::abort();
    const vrml::detail::BodyLength length = vrml::detail::contentLength(*head, maxBody);
    if (length.kind == vrml::detail::BodyLength::Kind::Given && length.bytes > maxBody) std::abort();
    if (length.kind != vrml::detail::BodyLength::Kind::Given && length.bytes != 0) std::abort();
    vrml::detail::HttpUrl url;
    if (const std::string* location = head->header("location")) vrml::detail::parseHttpUrl(*location, url);
    return 0;
}
