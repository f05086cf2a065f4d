// HttpRequestReader: reads one HTTP request from bytes as they arrive, in any pieces, within fixed limits.
#pragma once

#include "net/HttpRequest.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarnview {

// Lines end with LF, an optional CR before it dropped. A bad request throws HttpException: with
// status 0 ("Illegal character in HTTP header", "Malformed HTTP request") the connection is closed
// without an answer; a request line that is too long carries 414, a header line too long or too
// many header bytes 431.
class HttpRequestReader {
public:
    static constexpr std::size_t maxLineLength = 2045;     // characters of a line before its CR LF
    static constexpr std::size_t maxHeaderBytes = 32768;   // all header lines of one request together
    static constexpr std::size_t maxHeaderLines = 128;

    // Reads from bytes up to the end of the request and returns how many bytes it took; bytes
    // after the blank line that ends the request are left for the caller.
    std::size_t feed(std::span<const std::uint8_t> bytes);
    bool complete() const noexcept { return complete_; }
    // The finished request; the reader starts over.
    HttpRequest take();

private:
    void endLine();
    void parseRequestLine();
    void parseHeaderLine();

    std::string line_;
    bool pendingCr_ = false;
    std::optional<HttpRequest> request_;
    std::size_t headerBytes_ = 0;
    bool complete_ = false;
};

}  // namespace tarnview
