// Confined file reading for the HTTP server.
#include "net/ServedFiles.h"

#include "net/FileDescriptor.h"

#include "vrml/Doc2.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace tarnview {

namespace {

// The real path, every link and dot segment resolved; "" when it does not exist.
std::string realPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::optional<std::string> readInside(const std::string& root, const std::string& name) {
    if (name.find('\0') != std::string::npos) return std::nullopt;
    const std::string target = realPath(root + "/" + name);
    if (target.empty() || target.compare(0, root.size() + 1, root + "/") != 0) return std::nullopt;
    const FileDescriptor fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (got <= 0) return std::nullopt;
        have += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace

std::string percentDecode(std::string_view text) { return Doc2::percentDecode(text); }

std::optional<std::string> readServedFile(const std::string& directory, std::string_view name) {
    if (directory.empty()) return std::nullopt;
    const std::string root = realPath(directory);
    if (root.empty()) return std::nullopt;
    // The root itself is "/" only when the directory is the file system's root: serve nothing then.
    if (root == "/") return std::nullopt;
    if (auto bytes = readInside(root, std::string(name))) return bytes;
    return readInside(root, percentDecode(name));
}

}  // namespace tarnview
