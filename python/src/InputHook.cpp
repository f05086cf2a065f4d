#include "InputHook.hpp"

#include "EventPump.hpp"
#include "HostThread.hpp"

#include <pybind11/pybind11.h>

#include <pthread.h>
#include <chrono>
#include <cerrno>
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

// Pumps once; nothing at the prompt can catch an error, so it is reported as Python reports such errors.
void pumpReporting() {
    try {
        EventPump::pump();
    } catch (py::error_already_set& e) {
        e.restore();
        PyErr_WriteUnraisable(nullptr);
    } catch (const std::exception&) {
    }
}

// Pumps until stdin has input or Ctrl+C is pressed.
void pumpWhileWaiting() {
    InterruptCatcher catcher;
    for (;;) {
        if (stdinBuffered()) return;
        pumpReporting();
        if (interruptSeen) return;
        const EventPump::Wake wake = EventPump::waitOnce(10, 0, true);
        if (wake == EventPump::Wake::WatchReady || interruptSeen) return;
    }
}

int pumpUntilInput() {
    if (running || !HostThread::isCurrent()) return 0;
    // The prompt calls the hook also right after a signal interrupted its own wait, and acts on the
    // signal (Ctrl+C: KeyboardInterrupt) only once the hook returns: then pump once and return.
    const bool afterSignal = errno == EINTR;
    running = true;
    {
        py::gil_scoped_acquire gil;
        if (afterSignal)
            pumpReporting();
        else
            pumpWhileWaiting();
    }
    running = false;
    errno = 0;  // no stale EINTR from the hook's own waits for the next call to see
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
