// The search-path rule of the block loader: the library folder goes first on "PATH" unless the
// present value already holds its text anywhere.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace blockshim {

constexpr std::size_t kPathBufferSize = 32768;
constexpr char kPathSeparator = ':';

// The new value of "PATH", or nothing when it stays as it is. The old value is cut so that the
// whole fits the loader's buffer.
std::optional<std::string> pathWithDirectory(const std::string& directory, const char* present);

// Applies the rule to the process environment.
void putDirectoryOnPath(const std::string& directory);

}  // namespace blockshim
