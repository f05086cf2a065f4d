// Atomic replacement of a file: temporary file in the same directory, fsync, rename.
#include "AtomicFile.h"

#include "vrml/System.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrml::detail {

bool writeFileAtomically(const std::string& fileName, std::string_view contents, std::string& error)
{
    if (fileName.empty()) {
        error = "No file name was given.";
        return false;
    }
    const std::string temporary = theSystem->generateFile(fileName);
    if (temporary.empty()) {
        error = "Cannot create a file beside '" + fileName + "': " + std::strerror(errno) + ".";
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
        // The new file gets the permissions of the one it replaces (mkstemp made it private).
        struct stat old{};
        const mode_t mode = ::stat(fileName.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
        ::fchmod(fd, mode);
    }
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temporary.c_str(), fileName.c_str()) != 0) {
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
