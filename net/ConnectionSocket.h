// ConnectionSocket: one accepted TCP connection, non-blocking, and whether its peer is on this machine.
#pragma once

#include "net/FileDescriptor.h"
#include "net/SocketAddress.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnview {

class ConnectionSocket {
public:
    ConnectionSocket() = default;
    ConnectionSocket(FileDescriptor fd, const SocketAddress& peer);

    bool isOpen() const noexcept { return fd_.isOpen(); }
    bool peerIsLocal() const noexcept { return peerIsLocal_; }
    const SocketAddress& peer() const noexcept { return peer_; }
    int descriptor() const noexcept { return fd_.get(); }

    // What has already arrived, at most into.size() bytes: the count read, 0 when nothing is there
    // yet, -1 when the peer has closed its side. Throws "I/O error reading from socket".
    long receiveAvailable(std::span<std::uint8_t> into);
    // As much of data as the system takes now (0 when it takes nothing yet). Length 0 makes no
    // system call. Throws "I/O error writing to socket" (a reset peer among others).
    std::size_t sendAvailable(std::span<const std::uint8_t> data);
    void close() noexcept { fd_.reset(); }
    // The descriptor, for a new owner (the live channel takes upgraded connections).
    int release() noexcept { return fd_.release(); }

private:
    FileDescriptor fd_;
    SocketAddress peer_;
    bool peerIsLocal_ = false;
};

}  // namespace tarnview
