// A scope in which new arrays and blocks belong to no call frame (host functions run in one).
#pragma once

#include "Runtime.hpp"

namespace qlx::detail {

// Runs a host function outside every frame: what it creates is not tracked by the calling module.
class UntrackedScope {
public:
    UntrackedScope() { Runtime::instance().pushFrame(nullptr); }
    ~UntrackedScope() { Runtime::instance().popFrame(); }
    UntrackedScope(const UntrackedScope&) = delete;
    UntrackedScope& operator=(const UntrackedScope&) = delete;
};

}  // namespace qlx::detail
