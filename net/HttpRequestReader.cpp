// Reading a request line by line.
#include "net/HttpRequestReader.h"

#include "net/SocketException.h"

#include <strings.h>

namespace tarnview {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Gives the index of the first non-blank at or after at, or text.size() when only blanks remain.
std::size_t skipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

std::size_t toBlank(const std::string& text, std::size_t at) {
    while (at < text.size() && !isBlank(text[at])) ++at;
    return at;
}

}  // namespace

const std::string* HttpRequest::header(std::string_view name) const {
    // Sizes are compared first, so strncasecmp covers whole names: "host" matches "Host" but
    // "Host" does not match "Hostname".
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return &value;
    return nullptr;
}

std::size_t HttpRequestReader::feed(std::span<const std::uint8_t> bytes) {
    std::size_t used = 0;
    // Stops as soon as the blank line completes the request, so used counts that final LF and
    // nothing after it.
    while (used < bytes.size() && !complete_) {
        const std::uint8_t byte = bytes[used++];
        // An LF ends the line whether or not a CR came before it.
        if (byte == '\n') {
            pendingCr_ = false;
            endLine();
            continue;
        }
        // Tab, CR and bytes 32 to 127 are accepted; any other byte throws with status 0.
        const bool allowed = byte == '\r' || byte == '\t' || (byte >= 32 && byte <= 127);
        // A CR is only allowed right before the LF that ends its line.
        if (!allowed || pendingCr_) throw HttpException("Illegal character in HTTP header");
        if (byte == '\r') {
            pendingCr_ = true;
            continue;
        }
        line_.push_back(static_cast<char>(byte));
        // Checked after appending, so a 2046th character throws; before the request line is parsed
        // the limit carries 414, afterwards 431.
        if (line_.size() > maxLineLength) {
            if (!request_) throw HttpException("HTTP request line too long", 414);
            throw HttpException("HTTP header line too long", 431);
        }
    }
    return used;
}

void HttpRequestReader::endLine() {
    // Every line is the request line until request_ is set; later lines are headers.
    if (!request_)
        parseRequestLine();
    else
        parseHeaderLine();
    line_.clear();
}

void HttpRequestReader::parseRequestLine() {
    const std::string& text = line_;
    std::size_t at = skipBlanks(text, 0);
    const std::size_t methodEnd = toBlank(text, at);
    // The method must be followed by a blank, so "GET" alone or an empty first line throws.
    if (methodEnd == text.size()) throw HttpException("Malformed HTTP request");
    HttpRequest request;
    request.method = text.substr(at, methodEnd - at);
    at = skipBlanks(text, methodEnd);
    const std::size_t pathEnd = toBlank(text, at);
    // The target needs a blank after it too: "GET /" throws, while "GET / " leaves version empty.
    if (pathEnd == text.size()) throw HttpException("Malformed HTTP request");
    request.path = text.substr(at, pathEnd - at);
    at = skipBlanks(text, pathEnd);
    // Only the next blank-delimited word becomes the version; anything after it is ignored.
    request.version = text.substr(at, toBlank(text, at) - at);
    request_ = std::move(request);
}

void HttpRequestReader::parseHeaderLine() {
    const std::size_t at = skipBlanks(line_, 0);
    // A line of only blanks ends the headers as an empty line does.
    if (at == line_.size()) {
        complete_ = true;
        return;
    }
    // Two bytes are counted for the line end even when only an LF arrived.
    headerBytes_ += line_.size() + 2;
    // headers.size() counts distinct names, because repeats replace in place, so at most 128
    // distinct headers are kept.
    if (headerBytes_ > maxHeaderBytes || request_->headers.size() >= maxHeaderLines)
        throw HttpException("HTTP headers too large", 431);
    const std::size_t colon = line_.find(':', at);
    if (colon == std::string::npos) throw HttpException("Malformed HTTP request");
    // The name is not trimmed: "Host : x" yields the name "Host " with a trailing blank.
    std::string name = line_.substr(at, colon - at);
    // Blanks after the colon are dropped; trailing blanks stay in the value.
    std::string value = line_.substr(skipBlanks(line_, colon + 1));
    // A repeated header replaces the earlier value, in the earlier one's place.
    for (auto& [key, old] : request_->headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            old = std::move(value);
            return;
        }
    request_->headers.emplace_back(std::move(name), std::move(value));
}

HttpRequest HttpRequestReader::take() {
    // Needs complete() to be true, so that request_ holds a request.
    HttpRequest request = std::move(*request_);
    *this = HttpRequestReader();
    return request;
}

}  // namespace tarnview
