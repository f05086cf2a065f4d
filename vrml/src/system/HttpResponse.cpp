// HTTP response heads and http urls, read from plain text so tests and fuzzers can feed them.
#include "HttpResponse.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vrml::detail {

namespace {

// Copies the text and lower-cases it byte by byte. Each char goes through unsigned char, so bytes
// above 127 never reach tolower as negative values.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips spaces and tabs from both ends, and also a trailing carriage return, so a line cut at
// '\n' out of a CRLF head loses its '\r'.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// End of the head: the offset just after the empty line, or npos.
std::size_t headEnd(std::string_view bytes)
{
    // The earlier of the two blank-line forms wins. For example, in "HTTP/1.0 200 OK\r\n\r\nhi"
    // the CRLF form is found at 15 and 19 is returned, the offset of "hi".
    std::size_t crlf = bytes.find("\r\n\r\n");
    std::size_t lf = bytes.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::string_view::npos;
    if (lf == std::string_view::npos || (crlf != std::string_view::npos && crlf < lf)) return crlf + 4;
    return lf + 2;
}

bool startsLikeHttp(std::string_view bytes)
{
    const std::string_view prefix = "HTTP/";
    // Only as many bytes as have arrived are compared, so "HT" still counts as a possible start
    // while "HX" does not.
    const std::size_t n = std::min(bytes.size(), prefix.size());
    return bytes.substr(0, n) == prefix.substr(0, n);
}

}  // namespace

const std::string* HttpResponse::header(std::string_view name) const
{
    // Names were stored lower-cased, so lowering the wanted name makes the match case-blind. With
    // a repeated header, the first one in head order is returned.
    const std::string key = lower(name);
    for (const auto& [k, v] : headers)
        if (k == key) return &v;
    return nullptr;
}

BodyLength contentLength(const HttpResponse& response, std::size_t maxBody)
{
    // Starts as Absent, which stays the result when the head has no content-length header at all.
    BodyLength length;
    for (const auto& [name, value] : response.headers) {
        if (name != "content-length") continue;
        std::size_t bytes = 0;
        // Each repetition must be a whole decimal number no larger than maxBody; an overflowing
        // value fails through ec. Equal repeats are accepted: "10" then "10" gives Given 10, while
        // "10" then "12" makes the whole answer Malformed.
        const bool digitsOnly = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bytes);
        const bool fits = digitsOnly && ec == std::errc() && end == value.data() + value.size() && bytes <= maxBody;
        if (!fits || (length.kind == BodyLength::Kind::Given && length.bytes != bytes)) return {BodyLength::Kind::Malformed, 0};
        length = {BodyLength::Kind::Given, bytes};
    }
    return length;
}

bool httpHeadIsMalformed(std::string_view bytes, std::size_t maxHead)
{
    // Bytes that cannot begin "HTTP/" are rejected at once, even when only a few have arrived.
    if (!startsLikeHttp(bytes)) return true;
    std::size_t end = headEnd(bytes);
    // Without a blank line yet, the head is only hopeless once it already exceeds maxHead, since
    // it could no longer end within the limit.
    if (end == std::string_view::npos) return bytes.size() > maxHead;
    // A complete head is malformed exactly when the full parse fails, which also covers a head
    // whose end lies past maxHead.
    return !parseHttpResponseHead(bytes, maxHead);
}

std::optional<HttpResponse> parseHttpResponseHead(std::string_view bytes, std::size_t maxHead)
{
    const std::size_t end = headEnd(bytes);
    // maxHead bounds the offset after the blank line, so the blank line itself counts toward the
    // limit.
    if (end == std::string_view::npos || end > maxHead) return std::nullopt;
    std::string_view head = bytes.substr(0, end);

    // "HTTP/1.x SSS reason", from the very first byte (as httpHeadIsMalformed expects it).
    if (!head.starts_with("HTTP/")) return std::nullopt;
    // The head ends with a blank line, so a newline is always found here and eol + 1 below stays
    // in range.
    std::size_t eol = head.find('\n');
    std::string_view statusLine = trim(head.substr(0, eol));
    std::size_t sp = statusLine.find(' ');
    if (sp == std::string_view::npos) return std::nullopt;
    // The status is the first three characters after the first space, trimmed, and they must parse
    // completely as a number. "HTTP/1.0 404 Not Found" gives 404, while "HTTP/1.0 20 OK" is
    // rejected because "20 " leaves a space unparsed.
    std::string_view code = trim(statusLine.substr(sp + 1)).substr(0, 3);
    HttpResponse response;
    auto [ptr, ec] = std::from_chars(code.data(), code.data() + code.size(), response.status);
    if (ec != std::errc() || ptr != code.data() + code.size() || code.size() != 3) return std::nullopt;

    std::size_t pos = eol + 1;
    while (pos < head.size()) {
        std::size_t next = head.find('\n', pos);
        if (next == std::string_view::npos) next = head.size();
        std::string_view line = trim(head.substr(pos, next - pos));
        pos = next + 1;
        // The first empty line is the blank one that ends the head. Before it, a line without a
        // colon, or with nothing before the colon, rejects the whole head.
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        // Names are trimmed and lower-cased and values trimmed; repeated headers are all kept, in
        // order.
        response.headers.emplace_back(lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    // The body starts at the offset headEnd gave, right after the blank line.
    response.bodyOffset = end;
    return response;
}

bool parseHttpUrl(std::string_view url, HttpUrl& out)
{
    if (url.size() < 7 || lower(url.substr(0, 7)) != "http://") return false;
    std::string_view rest = url.substr(7);
    // The fragment is cut before the authority is split off; a query stays part of the path.
    std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) rest = rest.substr(0, hash);
    std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // The path (and below, the port) is written before later checks, so out may hold partial
    // values when false is returned.
    out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    std::size_t at = authority.rfind('@');
    // Everything up to the last '@' is user information and is dropped.
    if (at != std::string_view::npos) authority = authority.substr(at + 1);
    out.port = 80;
    std::string_view host = authority;
    // For example, "[::1]:8080" gives host "::1" with ":8080" left for the port. Anything other
    // than ':' after ']' is refused.
    if (!authority.empty() && authority.front() == '[') {  // [v6 address]:port
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        authority = authority.substr(close + 1);
        if (!authority.empty() && authority.front() != ':') return false;
    } else {
        // The last colon separates host from port: "example:81" leaves host "example" and ":81".
        std::size_t colon = authority.rfind(':');
        host = authority.substr(0, colon);
        authority = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    if (!authority.empty()) {  // ":port"
        std::string_view digits = authority.substr(1);
        int port = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The port must be nothing but digits, from 1 to 65535; a bare ":" with no digits is
        // refused.
        if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || port <= 0 || port > 65535)
            return false;
        out.port = port;
    }
    if (host.empty()) return false;
    out.host = std::string(host);
    return true;
}

}  // namespace vrml::detail
