// Telling local peers from remote ones.
#include "net/SocketAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace tarnview {

namespace {

// IPv4 lookups only. A failed lookup counts as not local, and addresses are compared in network
// byte order as stored.
bool resolvesTo(const char* name, in_addr_t wanted) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return false;
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, &freeaddrinfo);
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
        if (reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr == wanted) return true;
    return false;
}

}  // namespace

bool isLocalAddress(const SocketAddress& address) {
    if (!address.valid) return false;
    const in_addr_t wanted = address.address.sin_addr.s_addr;
    if (wanted == htonl(INADDR_LOOPBACK)) return true;
    char host[256] = {};
    // The zeroed buffer's last byte is never written, so the name stays terminated even when
    // gethostname truncates it.
    if (gethostname(host, sizeof host - 1) != 0) return false;
    return resolvesTo(host, wanted);
}

// The port comes back in network order and is converted; a socket bound to port 0 reports the port
// the system chose.
std::uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

}  // namespace tarnview
