#include "CallInterrupts.hpp"

#include "qlxhost.hpp"

#include <pybind11/pybind11.h>

namespace lumora {

namespace {

// Module calls are confined to one thread (see HostThread): one depth and one replaced handler suffice.
// The handler reads the replaced one, so it is stored before the handler goes in.
int callDepth = 0;
struct sigaction replaced {};

void noteInterrupt(int signal, siginfo_t* info, void* context) {
    qlx::setInterruptPending(true);
    if ((replaced.sa_flags & SA_SIGINFO) != 0) {
        if (replaced.sa_sigaction != nullptr) replaced.sa_sigaction(signal, info, context);
    } else if (replaced.sa_handler != SIG_DFL && replaced.sa_handler != SIG_IGN && replaced.sa_handler != nullptr) {
        replaced.sa_handler(signal);
    }
}

}  // namespace

CallInterrupts::CallInterrupts() noexcept : outermost_(callDepth++ == 0) {
    if (!outermost_) return;
    qlx::setInterruptPending(false);
    if (sigaction(SIGINT, nullptr, &previous_) != 0) return;
    // Where Ctrl+C is ignored it stays ignored.
    if ((previous_.sa_flags & SA_SIGINFO) == 0 && previous_.sa_handler == SIG_IGN) return;
    replaced = previous_;
    struct sigaction mine {};
    mine.sa_sigaction = noteInterrupt;
    mine.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&mine.sa_mask);
    installed_ = sigaction(SIGINT, &mine, nullptr) == 0;
}

CallInterrupts::~CallInterrupts() {
    --callDepth;
    if (!outermost_) return;
    const bool seen = qlxIsInterruptPending();
    if (installed_) sigaction(SIGINT, &previous_, nullptr);
    qlx::setInterruptPending(false);
    // With the default action the process would have ended at Ctrl+C: it ends now, the module's work over.
    if (seen && installed_ && (previous_.sa_flags & SA_SIGINFO) == 0 && previous_.sa_handler == SIG_DFL) raise(SIGINT);
}

void CallInterrupts::raisePending() const {
    if (!qlxIsInterruptPending()) return;
    // The replaced handler (Python's) has marked the signal; this runs Python's handler now.
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
}

}  // namespace lumora
