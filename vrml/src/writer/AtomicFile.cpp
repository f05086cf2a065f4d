// Atomic replacement of a file: temporary file in the target's directory, fsync, rename.
#include "AtomicFile.h"

#include "vrml/System.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vrml::detail {

namespace {

// Symbolic links followed before a chain is taken for a loop (the kernel's own limit).
constexpr int maxLinkHops = 40;

// The file a name finally denotes, through any symbolic links (a relative link from the folder the
// link lies in). Saving through a link must change the file it points to, not put a file in its
// place. A name that does not exist (or a dangling link's target) is the new file itself.
bool followLinks(const std::string& fileName, std::string& target, std::string& error)
{
    std::string current = fileName;
    for (int hops = 0; hops <= maxLinkHops; ++hops) {
        struct stat st{};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = current;
            return true;
        }
        std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            error = "Cannot write '" + fileName + "': its symbolic link cannot be read.";
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        if (link.empty() || link.front() != '/') {
            const std::string::size_type slash = current.find_last_of('/');
            if (slash != std::string::npos) link.insert(0, current, 0, slash + 1);
        }
        current = std::move(link);
    }
    error = "Cannot write '" + fileName + "': too many symbolic links.";
    return false;
}

// The permission bits a new file gets from open(): 0666 less the process's umask, read without
// changing it (setting it to read it would race with other threads).
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Umask:") {
            unsigned int mask = 022;
            status >> std::oct >> mask;
            return static_cast<mode_t>(0666 & ~mask & 0777);
        }
        std::string rest;
        std::getline(status, rest);
    }
    return 0644;
}

}  // namespace

bool writeFileAtomically(const std::string& fileName, std::string_view contents, std::string& error)
{
    if (fileName.empty()) {
        error = "No file name was given.";
        return false;
    }
    // The system calls would take the name only up to the NUL and write another file.
    if (fileName.find('\0') != std::string::npos) {
        error = "Cannot write '" + std::string(fileName.c_str()) + "...': the file name holds a NUL character.";
        return false;
    }
    std::string target;
    if (!followLinks(fileName, target, error)) return false;
    struct stat old{};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // Renaming over a device, a FIFO or a folder would put a plain file in its place.
    if (replacing && !S_ISREG(old.st_mode)) {
        error = "Cannot write '" + fileName + "': it is not a regular file.";
        return false;
    }
    const std::string temporary = theSystem->generateFile(target);
    if (temporary.empty()) {
        error = "Cannot create a file beside '" + target + "': " + std::strerror(errno) + ".";
        return false;
    }
    int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0;
    int failure = ok ? 0 : errno;
    std::size_t written = 0;
    while (ok && written < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        failure = errno;
    }
    if (ok) {
        // mkstemp made the file private: it gets the permission bits (and, where allowed, the owner)
        // of the file it replaces, or those a new file would have. The owner goes first: changing
        // it clears set-id bits that the mode then restores.
        if (replacing) (void)::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, replacing ? (old.st_mode & 07777) : newFileMode()) != 0) {
            ok = false;
            failure = errno;
        }
    }
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        theSystem->removeFile(temporary);
        error = "Cannot write '" + fileName + "': " + std::strerror(failure) + ".";
    }
    return ok;
}

}  // namespace vrml::detail
