// Writing a file so that it is either wholly replaced or left as it was: the text goes to a new
// file beside the target, which is renamed over the target only when everything was written.
#pragma once

#include <string>
#include <string_view>

namespace vrml::detail {

// Through a symbolic link the file it points to is replaced, in that file's folder; the new file
// keeps the replaced one's permission bits. Only a regular file (or none) is replaced: a device,
// FIFO or folder of that name is refused, as is a name with a NUL character in it. false (with a
// sentence in error) when the file could not be written; the previous file, if any, is then
// untouched and no temporary file is left behind.
bool writeFileAtomically(const std::string& fileName, std::string_view contents, std::string& error);

}  // namespace vrml::detail
