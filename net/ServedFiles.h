// ServedFiles: reads a file a request names, never from outside the directory it is served from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnview {

// "%" with two hexadecimal digits becomes the byte they give; everything else is copied.
std::string percentDecode(std::string_view text);

// The bytes of directory + "/" + name, tried as given and then percent-decoded. nullopt when the
// file cannot be read, is not a regular file, or lies outside directory once "..", symbolic links
// and repeated separators are resolved. An empty directory serves nothing.
std::optional<std::string> readServedFile(const std::string& directory, std::string_view name);

}  // namespace tarnview
