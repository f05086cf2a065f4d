// The rule matches the directory text anywhere in the value, also inside a longer entry.
#include "block/blockshim/SearchPath.h"

#include <cstdlib>

namespace blockshim {

std::optional<std::string> pathWithDirectory(const std::string& directory, const char* present) {
    const std::string old = present != nullptr ? present : "";
    if (old.find(directory) != std::string::npos) return std::nullopt;
    std::string value = directory + kPathSeparator;
    if (value.size() >= kPathBufferSize) return std::nullopt;
    value += old.substr(0, kPathBufferSize - 1 - value.size());
    return value;
}

void putDirectoryOnPath(const std::string& directory) {
    if (auto value = pathWithDirectory(directory, std::getenv("PATH"))) setenv("PATH", value->c_str(), 1);
}

}  // namespace blockshim
