// SocketWatch: runs a function as soon as a socket is ready, from the GLib main context the host pumps.
#pragma once

#include <glib.h>

#include <functional>
#include <utility>

namespace tarnview {

// The host's pass polls every 20 ms; a watch answers a client at once instead, whenever the host
// pumps its main context (at the prompt, in pause, in DrawNow). The function may destroy the
// watch that runs it. Exceptions must not leave it: GLib's frames are C.
class SocketWatch {
public:
    SocketWatch() noexcept = default;
    SocketWatch(int fd, GIOCondition condition, std::function<void()> onReady);
    SocketWatch(SocketWatch&& other) noexcept : source_(std::exchange(other.source_, 0)) {}
    SocketWatch& operator=(SocketWatch&& other) noexcept {
        if (this != &other) {
            reset();
            source_ = std::exchange(other.source_, 0);
        }
        return *this;
    }
    ~SocketWatch() { reset(); }

    bool active() const noexcept { return source_ != 0; }
    void reset() noexcept;

private:
    guint source_ = 0;
};

}  // namespace tarnview
