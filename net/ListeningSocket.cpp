// The listening TCP socket.
#include "net/ListeningSocket.h"

#include "net/ConnectionSocket.h"
#include "net/SocketAddress.h"
#include "net/SocketException.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace tarnview {

ListeningSocket::ListeningSocket(std::uint16_t port) {
    fd_ = FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd_.isOpen()) throw SocketException("Could not create socket");
    // Lets a restarted module take its port back while old connections linger in TIME_WAIT; Linux
    // still refuses a port that another socket listens on.
    const int on = 1;
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fd_.reset();
        throw SocketException(
            "Could not bind socket to port.\nThere is probably another server already running at the same port");
    }
    if (::listen(fd_.get(), SOMAXCONN) != 0) {
        fd_.reset();
        throw SocketException("Could not set up listening on socket");
    }
}

bool ListeningSocket::hasPendingConnection() const {
    pollfd entry{fd_.get(), POLLIN, 0};
    const int ready = ::poll(&entry, 1, 0);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return false;
    if (ready != 1) throw SocketException("I/O error while scanning socket");
    return true;
}

ConnectionSocket ListeningSocket::accept() const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    FileDescriptor fd(::accept4(fd_.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
    // A client that gave up between the readiness check and here leaves nothing to take.
    if (!fd.isOpen()) return {};
    SocketAddress address;
    address.valid = true;
    address.address = peer;
    return ConnectionSocket(std::move(fd), address);
}

std::uint16_t ListeningSocket::port() const { return boundPort(fd_.get()); }

}  // namespace tarnview
