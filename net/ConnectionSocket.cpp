// One accepted TCP connection.
#include "net/ConnectionSocket.h"

#include "net/SocketException.h"

#include <sys/socket.h>

#include <cerrno>

namespace tarnview {

ConnectionSocket::ConnectionSocket(FileDescriptor fd, const SocketAddress& peer)
    : fd_(std::move(fd)), peer_(peer), peerIsLocal_(isLocalAddress(peer)) {}

long ConnectionSocket::receiveAvailable(std::span<std::uint8_t> into) {
    // Returning early matters: recv with length 0 returns 0, which the loop would report as the
    // peer having closed (-1).
    if (into.empty()) return 0;
    for (;;) {
        const ssize_t got = ::recv(fd_.get(), into.data(), into.size(), 0);
        if (got > 0) return static_cast<long>(got);
        if (got == 0) return -1;
        // An interrupted call is retried; on this non-blocking socket EAGAIN or EWOULDBLOCK means
        // no data yet, reported as 0.
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        throw SocketException("I/O error reading from socket");
    }
}

std::size_t ConnectionSocket::sendAvailable(std::span<const std::uint8_t> data) {
    if (data.empty()) return 0;
    for (;;) {
        // A peer that has gone must not raise SIGPIPE in the host process.
        const ssize_t sent = ::send(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL);
        // The count may be less than data.size(); the rest is still unsent.
        if (sent >= 0) return static_cast<std::size_t>(sent);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        throw SocketException("I/O error writing to socket");
    }
}

}  // namespace tarnview
