// A call frame pushed for the length of a scope and released when the scope ends.
#pragma once

#include "Runtime.hpp"

namespace qlx::detail {

// Pushes a frame for the length of a scope; on leaving (normally or by an exception) pops it and
// releases what it still tracks.
class FrameScope {
public:
    explicit FrameScope(Frame& frame) : frame_(frame) { Runtime::instance().pushFrame(&frame_); }
    ~FrameScope() {
        Runtime& rt = Runtime::instance();
        rt.popFrame();
        rt.releaseFrame(frame_);
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    Frame& frame_;
};

}  // namespace qlx::detail
