// CallInterrupts.hpp - Ctrl+C while a module call runs: the module learns of it at once through the host's
// pending-interrupt flag (so a long wait inside it can end), and Python raises KeyboardInterrupt as soon
// as the call is back.
#pragma once

#include <csignal>

namespace lumora {

// Calls nest (a host function may call a module again); the outermost call installs the SIGINT handler
// and clears the flag when it begins and when it ends, so an interrupt never outlives the command it
// stopped. The handler passes the signal on to the handler it replaced (Python's own), so Python code
// in a host function is interrupted as before.
class CallInterrupts {
public:
    CallInterrupts() noexcept;
    ~CallInterrupts();
    CallInterrupts(const CallInterrupts&) = delete;
    CallInterrupts& operator=(const CallInterrupts&) = delete;

    // When Ctrl+C came during the call: raises KeyboardInterrupt (throws py::error_already_set) in place
    // of whatever the call gave, which the interrupt cut short. Does nothing otherwise.
    void raisePending() const;

private:
    bool outermost_;
    bool installed_ = false;
    struct sigaction previous_ {};
};

}  // namespace lumora
