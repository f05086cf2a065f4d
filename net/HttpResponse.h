// HttpResponse: one answer — status, headers in the order they are sent, body — and how each kind is built.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnview {

struct HttpResponse {
    int code = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Replaces the value of a header of that name (ignoring case) in its place, or appends one.
    void setHeader(std::string_view name, std::string_view value);
    // Status line, headers and body, as sent.
    std::string serialize() const;
};

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string httpDate(std::time_t when);

// Header order of each kind: text: Content-type, Date, Content-length. Error page: Content-length,
// Date, Content-type (and Location for moved). Page: Content-type, then the body, Content-length, Date.
HttpResponse textResponse(int code, std::string_view type, std::string text);
HttpResponse errorPage(int code, std::string_view text);
HttpResponse notFound(std::string_view path);
HttpResponse moved(std::string_view target);
HttpResponse pageResponse(std::string body);
// The file's bytes with Date, Content-length and the type of its extension.
HttpResponse fileResponse(std::string bytes, std::string_view path);

// Text that lands inside HTML: &, <, >, " and ' as character references.
std::string escapeHtml(std::string_view text);

}  // namespace tarnview
