// Test support: plain TCP and UDP clients on 127.0.0.1, and a server driven poll by poll while they wait.
#pragma once

#include "net/FileDescriptor.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace tarnview::testing {

inline sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline FileDescriptor connectTo(std::uint16_t port) {
    FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopback(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fd.reset();
    return fd;
}

inline void sendAll(const FileDescriptor& fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Runs step (a server's poll) and reads what arrives until the server closes the connection, for
// at most `rounds` rounds of about a millisecond each. closed tells whether the end was seen.
inline std::string readUntilClosed(const FileDescriptor& fd, const std::function<void()>& step, bool* closed = nullptr,
                                   int rounds = 3000) {
    std::string got;
    for (int i = 0; i < rounds; ++i) {
        step();
        pollfd entry{fd.get(), POLLIN, 0};
        if (::poll(&entry, 1, 1) != 1) continue;
        char buffer[8192];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed != nullptr) *closed = true;
            return got;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    if (closed != nullptr) *closed = false;
    return got;
}

// The net tests' fixture folder, in the source tree.
inline std::string fixtures() {
    const char* dir = std::getenv("LUMORA_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_SOURCE_DIR_DEFAULT) + "/net/test/fixtures";
}

inline std::string statusLine(const std::string& response) { return response.substr(0, response.find("\r\n")); }

}  // namespace tarnview::testing
