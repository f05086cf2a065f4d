// SocketAddress: an IPv4 peer address, and whether a peer runs on this machine.
#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace tarnview {

struct SocketAddress {
    bool valid = false;
    sockaddr_in address{};

    // Equal when both are empty, or both hold the same family, port and IPv4 address.
    friend bool operator==(const SocketAddress& a, const SocketAddress& b) noexcept {
        if (a.valid != b.valid) return false;
        if (!a.valid) return true;
        return a.address.sin_family == b.address.sin_family && a.address.sin_port == b.address.sin_port &&
               a.address.sin_addr.s_addr == b.address.sin_addr.s_addr;
    }
};

// True for a valid address that is 127.0.0.1 or one that this machine's host name resolves to.
// Port and family take no part. Resolved on every call: the host name may change while a module runs.
bool isLocalAddress(const SocketAddress& address);

// The local port a socket is bound to (0 when it cannot be told).
std::uint16_t boundPort(int fd);

}  // namespace tarnview
