// SocketException: the exceptions of the network code — a fixed-size message, and the HTTP kind.
#pragma once

#include <cstdio>
#include <exception>

namespace tarnview {

// The message lives inside the object (at most 511 characters, longer texts are cut), so copying
// or throwing one never allocates.
class VrmlException : public std::exception {
public:
    explicit VrmlException(const char* message) noexcept { std::snprintf(text_, sizeof text_, "%s", message ? message : ""); }
    const char* what() const noexcept override { return text_; }

private:
    char text_[512];
};

// Every failure of a socket operation.
class SocketException : public VrmlException {
public:
    using VrmlException::VrmlException;
};

// A request that cannot be read or answered; the connection is closed. status is the HTTP status to
// answer with before closing, or 0 to close without an answer.
class HttpException : public SocketException {
public:
    explicit HttpException(const char* message, int status = 0) noexcept : SocketException(message), status_(status) {}
    int status() const noexcept { return status_; }

private:
    int status_;
};

}  // namespace tarnview
