// The status and content-type tables of the HTTP server.
#include "net/HttpTables.h"

#include <array>
#include <utility>

namespace tarnview {

namespace {

using Row = std::pair<int, std::string_view>;

// Each code appears once, so the first match found by reasonPhrase is the only one; the search
// does not rely on the ascending order.
constexpr std::array statusTable{
    Row{100, "Continue"},
    Row{101, "Switching Protocols"},
    Row{200, "OK"},
    Row{201, "Created"},
    Row{202, "Accepted"},
    Row{203, "Non-Authoritative Information"},
    Row{204, "No Content"},
    Row{205, "Reset Content"},
    Row{206, "Partial Content"},
    Row{300, "Multiple Choices"},
    Row{301, "Moved Permanently"},
    Row{302, "Found"},
    Row{303, "See Other"},
    Row{304, "Not Modified"},
    Row{305, "Use Proxy"},
    Row{307, "Temporary Redirect"},
    Row{400, "Bad Request"},
    Row{401, "Unauthorized"},
    Row{402, "Payment Required"},
    Row{403, "Forbidden"},
    Row{404, "Not Found"},
    Row{405, "Method Not Allowed"},
    Row{406, "Not Acceptable"},
    Row{407, "Proxy Authentication Required"},
    Row{408, "Request Time-out"},
    Row{409, "Conflict"},
    Row{410, "Gone"},
    Row{411, "Length Required"},
    Row{412, "Precondition Failed"},
    Row{413, "Request Entity Too Large"},
    Row{414, "Request-URI Too Large"},
    Row{415, "Unsupported Media Type"},
    Row{416, "Requested range not satisfiable"},
    Row{417, "Expectation Failed"},
    // Answers a request whose header lines exceed the reader's limits.
    Row{431, "Request Header Fields Too Large"},
    Row{500, "Internal Server Error"},
    Row{501, "Not Implemented"},
    Row{502, "Bad Gateway"},
    Row{503, "Service Unavailable"},
    Row{504, "Gateway Time-out"},
    Row{505, "HTTP Version not supported"},
};

using TypeRow = std::pair<std::string_view, std::string_view>;

// Extensions are stored lowercase and matched exactly, so "photo.PNG" is served as
// "application/octet-stream".
constexpr std::array contentTypes{
    TypeRow{"bmp", "image/bmp"},  TypeRow{"gif", "image/gif"},  TypeRow{"htm", "text/html"},
    TypeRow{"html", "text/html"}, TypeRow{"jpg", "image/jpg"},  TypeRow{"png", "image/png"},
    TypeRow{"txt", "text/plain"}, TypeRow{"wrl", "model/vrml"},
    // The browser viewer's scripts and styles, served with the world page.
    TypeRow{"js", "text/javascript"}, TypeRow{"css", "text/css"}, TypeRow{"json", "application/json"},
};

}  // namespace

std::string_view reasonPhrase(int code) {
    // A linear scan over about forty rows for each lookup.
    for (const Row& row : statusTable)
        if (row.first == code) return row.second;
    // For example 418 is not in the table and gets an empty phrase.
    return "";
}

std::string_view contentTypeFor(std::string_view path) {
    // rfind picks the last dot: "page.min.js" gives "js" and so "text/javascript".
    const std::size_t dot = path.rfind('.');
    // A path without any dot, such as "/README", has no extension at all.
    if (dot == std::string_view::npos) return "application/octet-stream";
    // The extension runs to the end of path, so "/v1.0/data" gives "0/data" and matches nothing,
    // while "file." gives an empty extension.
    const std::string_view extension = path.substr(dot + 1);
    for (const TypeRow& row : contentTypes)
        if (row.first == extension) return row.second;
    // Unknown extensions such as "gz" fall back to the generic binary type.
    return "application/octet-stream";
}

}  // namespace tarnview
