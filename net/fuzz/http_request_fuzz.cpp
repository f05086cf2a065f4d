// Fuzz target: HTTP requests from arbitrary bytes, arriving in arbitrary pieces, and the path
// decoding of served files. Whatever the bytes, the reader either finishes a request within its
// limits or refuses it with an HttpException; nothing else escapes and nothing grows unbounded.
#include "net/HttpRequestReader.h"
#include "net/HttpResponse.h"
#include "net/ServedFiles.h"
#include "net/SocketException.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the piece size, as a network delivers the bytes in chunks.
    const std::size_t piece = 1 + data[0] % 64;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    tarnview::HttpRequestReader reader;
    try {
        while (!rest.empty()) {
            const std::span<const std::uint8_t> chunk = rest.first(std::min(piece, rest.size()));
            const std::size_t used = reader.feed(chunk);
            check(used <= chunk.size());
            rest = rest.subspan(used);
            if (reader.complete()) {
                const tarnview::HttpRequest request = reader.take();
                check(request.path.size() <= tarnview::HttpRequestReader::maxLineLength);
                check(request.headers.size() <= tarnview::HttpRequestReader::maxHeaderLines);
                check(tarnview::percentDecode(request.path).size() <= request.path.size());
                check(tarnview::notFound(request.path).serialize().size() > 0);
            }
        }
    } catch (const tarnview::HttpException& error) {
        check(error.status() == 0 || error.status() == 414 || error.status() == 431);
    }
    return 0;
}
