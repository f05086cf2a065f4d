// HttpRequest: one request as read from a connection — request line parts and headers in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarnview {

struct HttpRequest {
    std::string method;
    std::string path;     // the request target exactly as received, query part included
    std::string version;  // may be empty
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of the first header of that name (compared ignoring case), or nullptr.
    const std::string* header(std::string_view name) const;
};

}  // namespace tarnview
