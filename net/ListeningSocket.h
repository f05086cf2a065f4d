// ListeningSocket: the HTTP server's non-blocking TCP listening socket on all IPv4 interfaces.
#pragma once

#include "net/FileDescriptor.h"

#include <cstdint>

namespace tarnview {

class ConnectionSocket;

class ListeningSocket {
public:
    // Throws SocketException: "Could not create socket", "Could not bind socket to port.\nThere is
    // probably another server already running at the same port", "Could not set up listening on socket".
    explicit ListeningSocket(std::uint16_t port);

    // Never waits. Throws "I/O error while scanning socket" when the readiness check fails.
    bool hasPendingConnection() const;
    // The waiting connection, non-blocking; an empty socket when it went away before it was taken.
    ConnectionSocket accept() const;

    int descriptor() const noexcept { return fd_.get(); }
    // The port actually bound (the one asked for, or the system's pick for port 0).
    std::uint16_t port() const;

private:
    FileDescriptor fd_;
};

}  // namespace tarnview
