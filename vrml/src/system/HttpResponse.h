// Reading an HTTP/1.x response from bytes: status line, headers and where the body starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrml::detail {

struct HttpResponse {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::size_t bodyOffset = 0;                                 // where the body begins in the bytes

    // The value of a header (name compared without case), or nullptr.
    const std::string* header(std::string_view name) const;
};

// The response head at the start of bytes; nullopt while the head is incomplete (no empty line
// yet) and for a head that is not HTTP. A head longer than maxHead bytes is rejected.
std::optional<HttpResponse> parseHttpResponseHead(std::string_view bytes, std::size_t maxHead = 64 * 1024);
// What a response says of its body's length: absent, or a length, or a header that is not one.
struct BodyLength {
    enum class Kind { Absent, Given, Malformed } kind = Kind::Absent;
    std::size_t bytes = 0;
};
// A Content-Length is one or more decimal digits, nothing else; one that does not fit in a size or
// passes maxBody is malformed too, as are two that differ.
BodyLength contentLength(const HttpResponse& response, std::size_t maxBody);
// True when the bytes hold a head that can never become a valid response.
bool httpHeadIsMalformed(std::string_view bytes, std::size_t maxHead = 64 * 1024);

// The parts of an "http://host[:port]/path" url; false when it is not one.
struct HttpUrl {
    std::string host;
    int port = 80;
    std::string path;  // "/" when none; the fragment is dropped
};
bool parseHttpUrl(std::string_view url, HttpUrl& out);

}  // namespace vrml::detail
