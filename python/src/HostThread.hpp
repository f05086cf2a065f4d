// HostThread.hpp - the one Python thread allowed to use the host: the thread that imported lumora.
#pragma once

namespace lumora {

// The host runs on one thread: modules, host functions and event pumping all assume it. The GIL alone
// does not guarantee that (a callback's Python code may let another thread run mid-call).
class HostThread {
public:
    static void claimCurrent() noexcept;
    static bool isCurrent() noexcept;
    // Raises RuntimeError unless called on the host thread.
    static void require(const char* what);
};

}  // namespace lumora
