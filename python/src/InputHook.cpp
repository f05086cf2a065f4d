#include "InputHook.hpp"

#include "EventPump.hpp"
#include "HostThread.hpp"

#include <pybind11/pybind11.h>

#include <pthread.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace lumora {

namespace py = pybind11;

namespace {

volatile std::sig_atomic_t interruptSeen = 0;

void noteInterrupt(int) { interruptSeen = 1; }

// True when the C stdin stream already holds read-ahead input, which polling the descriptor cannot see.
bool stdinBuffered() {
#if defined(__GLIBC__)
    return stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
    return false;
#endif
}

// While the hook waits, Ctrl+C only marks interruptSeen. Afterwards the prompt must still see it, and
// the prompt reacts to a signal that interrupts its own wait: so the signal is sent again, a moment
// after the hook has returned and the prompt waits again.
class InterruptCatcher {
public:
    InterruptCatcher() {
        struct sigaction current {};
        sigaction(SIGINT, nullptr, &current);
        // Ctrl+C ignored or left to the default action: nothing to catch and hand on.
        active_ = current.sa_handler != SIG_IGN && current.sa_handler != SIG_DFL;
        if (!active_) return;
        struct sigaction mine {};
        mine.sa_handler = noteInterrupt;
        sigemptyset(&mine.sa_mask);
        interruptSeen = 0;
        sigaction(SIGINT, &mine, &previous_);
    }
    ~InterruptCatcher() {
        if (!active_) return;
        sigaction(SIGINT, &previous_, nullptr);
        if (interruptSeen) {
            const pthread_t self = pthread_self();
            std::thread([self] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                pthread_kill(self, SIGINT);
            }).detach();
        }
    }
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

private:
    bool active_ = false;
    struct sigaction previous_ {};
};

bool running = false;

int pumpUntilInput() {
    if (running || !HostThread::isCurrent()) return 0;
    running = true;
    {
        py::gil_scoped_acquire gil;
        InterruptCatcher catcher;
        for (;;) {
            if (stdinBuffered()) break;
            try {
                EventPump::pump();
            } catch (py::error_already_set& e) {
                // Nothing at the prompt can catch it; report it as Python reports such errors.
                e.restore();
                PyErr_WriteUnraisable(nullptr);
            } catch (const std::exception&) {
            }
            if (interruptSeen) break;
            const EventPump::Wake wake = EventPump::waitOnce(10, 0, true);
            if (wake == EventPump::Wake::WatchReady || interruptSeen) break;
        }
    }
    running = false;
    return 0;
}

}  // namespace

bool InputHook::install() {
    if (PyOS_InputHook == pumpUntilInput) return true;
    if (PyOS_InputHook != nullptr) return false;
    PyOS_InputHook = pumpUntilInput;
    return true;
}

void InputHook::uninstall() {
    if (PyOS_InputHook == pumpUntilInput) PyOS_InputHook = nullptr;
}

bool InputHook::installed() { return PyOS_InputHook == pumpUntilInput; }

}  // namespace lumora
