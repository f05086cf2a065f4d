// HttpTables: the reason phrase of each status code and the content type of each file extension.
#pragma once

#include <string_view>

namespace tarnview {

// The reason of a code of the status table; "" for a code the table does not have.
std::string_view reasonPhrase(int code);
// By the text after the last "." of path, case-sensitive; "application/octet-stream" when none matches.
std::string_view contentTypeFor(std::string_view path);

}  // namespace tarnview
