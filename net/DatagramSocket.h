// DatagramSocket: the VR protocol server's UDP socket on all IPv4 interfaces.
#pragma once

#include "net/FileDescriptor.h"
#include "net/SocketAddress.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnview {

class DatagramSocket {
public:
    // Throws SocketException: "Could not create socket", "Could not bind socket to port".
    explicit DatagramSocket(std::uint16_t port);

    // Never waits.
    bool hasPendingDatagram() const;

    struct Received {
        bool got = false;          // false: nothing arrived within the wait (or a quiet error)
        std::size_t size = 0;      // bytes stored in the buffer
        bool truncated = false;    // the datagram was longer than the buffer
        SocketAddress from;
    };
    // Waits up to timeoutSeconds for one datagram. A receive error throws "I/O error reading from
    // socket" unless quiet is set.
    Received receive(std::span<std::uint8_t> buffer, double timeoutSeconds, bool quiet = false);
    // One datagram. Throws "Invalid socket address" for an empty address, "I/O error writing to socket".
    void sendTo(const SocketAddress& to, std::span<const std::uint8_t> data);

    int descriptor() const noexcept { return fd_.get(); }
    std::uint16_t port() const;

private:
    FileDescriptor fd_;
};

}  // namespace tarnview
