// Building and sending form of responses.
#include "net/HttpResponse.h"

#include "net/HttpTables.h"

#include <strings.h>

#include <cstdio>

namespace tarnview {

void HttpResponse::setHeader(std::string_view name, std::string_view value) {
    for (auto& [key, old] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
            old = value;
            return;
        }
    headers.emplace_back(std::string(name), std::string(value));
}

std::string HttpResponse::serialize() const {
    std::string out;
    out.reserve(256 + body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(code);
    out += ' ';
    // A code missing from the status table leaves an empty phrase, e.g. "HTTP/1.1 299 " followed
    // by CR LF.
    out += reasonPhrase(code);
    out += "\r\n";
    for (const auto& [name, value] : headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    // The blank line separates headers from body; no header is added here, so Content-length must
    // already be among headers.
    out += "\r\n";
    out += body;
    return out;
}

std::string httpDate(std::time_t when) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[64];
    // The % 7 and % 12 keep both indexes inside their arrays; a time of 0 gives "Thu, 01 Jan 1970
    // 00:00:00 GMT".
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday % 7], utc.tm_mday,
                  months[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

namespace {

std::string now() { return httpDate(std::time(nullptr)); }

}  // namespace

HttpResponse textResponse(int code, std::string_view type, std::string text) {
    HttpResponse response;
    response.code = code;
    response.body = std::move(text);
    // The order of setHeader calls is the order in which serialize sends the headers.
    response.setHeader("Content-type", type);
    response.setHeader("Date", now());
    response.setHeader("Content-length", std::to_string(response.body.size()));
    return response;
}

HttpResponse errorPage(int code, std::string_view text) {
    HttpResponse response;
    response.code = code;
    // For 404 the title is "404 Not Found", used both as page title and heading.
    const std::string title = std::to_string(code) + " " + std::string(reasonPhrase(code));
    // At most 512 characters of the explanation reach the page.
    response.body = "<html><head><title>" + title + "</title></head>\r\n<body><h1>" + title + "</h1><p>" +
                    std::string(text.substr(0, 512)) + "</p></body>\r\n";
    // Computed after the body is complete, so the length covers the whole page.
    response.setHeader("Content-length", std::to_string(response.body.size()));
    response.setHeader("Date", now());
    response.setHeader("Content-type", "text/html");
    return response;
}

HttpResponse notFound(std::string_view path) {
    // The path is escaped, so a request for "/<x>" shows as "/&lt;x&gt;".
    return errorPage(404, "The file you requested, <em>" + escapeHtml(path) + "</em>, was not found.");
}

HttpResponse moved(std::string_view target) {
    const std::string shown = escapeHtml(target);
    HttpResponse response = errorPage(301, "File was moved to <a href=\"" + shown + "\">" + shown + "</a>.");
    // Location gets the target unescaped and is appended after the three headers errorPage set.
    response.setHeader("Location", target);
    return response;
}

HttpResponse pageResponse(std::string body) {
    // code keeps its default of 200.
    HttpResponse response;
    response.setHeader("Content-type", "text/html");
    response.body = std::move(body);
    response.setHeader("Content-length", std::to_string(response.body.size()));
    response.setHeader("Date", now());
    return response;
}

HttpResponse fileResponse(std::string bytes, std::string_view path) {
    HttpResponse response;
    response.body = std::move(bytes);
    response.setHeader("Date", now());
    response.setHeader("Content-length", std::to_string(response.body.size()));
    // The type comes from the text after the last dot of path, through contentTypeFor.
    response.setHeader("Content-type", contentTypeFor(path));
    return response;
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    // The reserve is only a minimum; each escaped character adds several bytes.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // For example "a<b's" becomes "a&lt;b&#39;s".
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace tarnview
