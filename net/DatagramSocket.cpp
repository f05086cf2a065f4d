// The UDP socket of the VR protocol.
#include "net/DatagramSocket.h"

#include "net/SocketAddress.h"
#include "net/SocketException.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cmath>

namespace tarnview {

DatagramSocket::DatagramSocket(std::uint16_t port) {
    fd_ = FileDescriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd_.isOpen()) throw SocketException("Could not create socket");
    // No SO_REUSEADDR here: on Linux it would let a second server share a UDP port unnoticed.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fd_.reset();
        throw SocketException("Could not bind socket to port");
    }
}

bool DatagramSocket::hasPendingDatagram() const {
    pollfd entry{fd_.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

DatagramSocket::Received DatagramSocket::receive(std::span<std::uint8_t> buffer, double timeoutSeconds, bool quiet) {
    Received result;
    pollfd entry{fd_.get(), POLLIN, 0};
    const int waitMs = timeoutSeconds <= 0 ? 0 : static_cast<int>(std::lround(timeoutSeconds * 1000.0));
    if (::poll(&entry, 1, waitMs) != 1) return result;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // MSG_TRUNC makes the call report the datagram's real length, so an oversized one is noticed.
    const ssize_t got = ::recvfrom(fd_.get(), buffer.data(), buffer.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || quiet) return result;
        throw SocketException("I/O error reading from socket");
    }
    result.got = true;
    result.truncated = static_cast<std::size_t>(got) > buffer.size();
    result.size = result.truncated ? buffer.size() : static_cast<std::size_t>(got);
    result.from.valid = true;
    result.from.address = from;
    return result;
}

void DatagramSocket::sendTo(const SocketAddress& to, std::span<const std::uint8_t> data) {
    if (!to.valid) throw SocketException("Invalid socket address");
    // A few tries: interrupted calls, and a full send queue that is given up to a second for room,
    // as a blocking send would wait.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t sent = ::sendto(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&to.address), sizeof to.address);
        if (sent >= 0) return;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        pollfd entry{fd_.get(), POLLOUT, 0};
        if (::poll(&entry, 1, 1000) != 1) break;
    }
    throw SocketException("I/O error writing to socket");
}

std::uint16_t DatagramSocket::port() const { return boundPort(fd_.get()); }

}  // namespace tarnview
