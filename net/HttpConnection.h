// HttpConnection: one client of the HTTP server — its socket, the request read so far, the answer being sent.
#pragma once

#include "net/ConnectionSocket.h"
#include "net/HttpRequestReader.h"
#include "net/SocketWatch.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace tarnview {

struct HttpConnection {
    using Clock = std::chrono::steady_clock;

    HttpConnection(ConnectionSocket s, Clock::time_point deadlineAt) : socket(std::move(s)), deadline(deadlineAt) {}

    ConnectionSocket socket;
    HttpRequestReader reader;
    // The whole answer once there is one, and how much of it the system has taken.
    std::string output;
    std::size_t sent = 0;
    bool answering = false;
    // A request must arrive, and an answer be taken, before this; a client that sends nothing or
    // trickles its bytes cannot keep its slot.
    Clock::time_point deadline;
    // Wakes the server when the client's bytes arrive, or when the system takes more of the answer.
    SocketWatch watch;
};

}  // namespace tarnview
