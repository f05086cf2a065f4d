/*
 * Drives the default GLib main context from Python on the host thread. pump and pause run
 * non-blocking iterations in bounded bursts inside a CallScope, so exceptions raised by callbacks
 * during dispatch surface after the burst, and a burst stops early once an interrupt is pending.
 * waitOnce splits one iteration into prepare, query, poll, check and dispatch so it can add a
 * watched descriptor, cap the wait and release the GIL only around the blocking poll. pause
 * alternates bursts with short waits until its deadline.
 */
#include "EventPump.hpp"

#include "CallScope.hpp"
#include "HostThread.hpp"

#include <glib.h>
#include <pybind11/pybind11.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace lumora {

namespace py = pybind11;

namespace {

// Releases the GIL for its lifetime when asked to.
class OptionalGilRelease {
public:
    explicit OptionalGilRelease(bool release) : state_(release ? PyEval_SaveThread() : nullptr) {}
    ~OptionalGilRelease() {
        if (state_ != nullptr) PyEval_RestoreThread(state_);
    }
    OptionalGilRelease(const OptionalGilRelease&) = delete;
    OptionalGilRelease& operator=(const OptionalGilRelease&) = delete;

private:
    PyThreadState* state_;
};

// Owns the default context for one iteration.
class ContextOwnership {
public:
    // g_main_context_acquire fails when another thread owns the context; owned_ records this, so
    // only a successful acquire is released.
    ContextOwnership() : context_(g_main_context_default()), owned_(g_main_context_acquire(context_) != FALSE) {}
    ~ContextOwnership() {
        if (owned_) g_main_context_release(context_);
    }
    ContextOwnership(const ContextOwnership&) = delete;
    ContextOwnership& operator=(const ContextOwnership&) = delete;
    GMainContext* context() const noexcept { return context_; }
    bool owned() const noexcept { return owned_; }

private:
    GMainContext* context_;
    bool owned_;
};

}  // namespace

int EventPump::pump() {
    HostThread::require("Pumping events");
    CallScope scope;
    int rounds = 0;
    // With FALSE the iteration never blocks and reports whether it dispatched anything, so the
    // loop ends at the first round that found nothing ready.
    while (rounds < kMaxRounds && g_main_context_iteration(nullptr, FALSE)) {
        ++rounds;
        if (scope.interruptPending()) break;
    }
    scope.finish();
    return rounds;
}

EventPump::Wake EventPump::waitOnce(int capMs, int watchFd, bool releaseGil) {
    ContextOwnership ownership;
    if (!ownership.owned()) {
        // Another thread runs this context: just let time pass.
        OptionalGilRelease unlocked(releaseGil);
        std::this_thread::sleep_for(std::chrono::milliseconds(capMs));
        return Wake::Timeout;
    }
    GMainContext* context = ownership.context();
    gint maxPriority = 0;
    g_main_context_prepare(context, &maxPriority);
    std::vector<GPollFD> fds(8);
    gint timeout = -1;
    gint count = 0;
    // query writes at most fds.size() entries but returns how many it needs; 12 descriptors with 8
    // slots returns 12, the vector grows to 12 and the second query fits.
    while ((count = g_main_context_query(context, maxPriority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size()))
        fds.resize(static_cast<std::size_t>(count));
    // Trims to exactly GLib's descriptors, so the watched descriptor appended next is last and
    // check sees only the first count entries.
    fds.resize(static_cast<std::size_t>(count));
    if (watchFd >= 0) fds.push_back(GPollFD{watchFd, static_cast<gushort>(G_IO_IN | G_IO_HUP | G_IO_ERR), 0});
    // A negative timeout means GLib would wait indefinitely; a timer due in 50 ms with capMs 10
    // waits 10 ms.
    if (timeout < 0 || timeout > capMs) timeout = capMs;
    int polled = 0;
    int pollError = 0;
    {
        OptionalGilRelease unlocked(releaseGil);
        polled = g_poll(fds.data(), static_cast<guint>(fds.size()), timeout);
        // errno is read right after g_poll, before reacquiring the GIL lets other code change it.
        pollError = errno;
    }
    const bool watchReady = watchFd >= 0 && fds.back().revents != 0;
    const bool ready = g_main_context_check(context, maxPriority, fds.data(), count) != FALSE;
    if (ready) g_main_context_dispatch(context);
    // A readable watched descriptor wins even when GLib events were dispatched too.
    if (watchReady) return Wake::WatchReady;
    if (polled < 0 && pollError == EINTR) return Wake::Interrupted;
    return ready ? Wake::Event : Wake::Timeout;
}

void EventPump::pause(double seconds) {
    HostThread::require("Pausing");
    if (std::isnan(seconds) || seconds < 0) throw py::value_error("pause needs a number of seconds >= 0.");
    using Clock = std::chrono::steady_clock;
    const bool forever = std::isinf(seconds);
    const Clock::time_point deadline =
        forever ? Clock::time_point::max()
                : Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    CallScope scope;
    for (;;) {
        for (int rounds = 0; rounds < kMaxRounds && g_main_context_iteration(nullptr, FALSE); ++rounds)
            if (scope.interruptPending()) break;
        scope.finish();
        // Runs Python's signal handlers, so Ctrl+C that arrived during a wait raises
        // KeyboardInterrupt here.
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        const Clock::time_point now = Clock::now();
        if (!forever && now >= deadline) return;
        // Short waits keep Ctrl+C prompt even where a signal does not interrupt the poll.
        int capMs = 10;
        if (!forever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            // With 3.4 ms left the cap is 3 ms; with 0.4 ms left, left is 0 and the cap becomes 1,
            // so the wait never has a zero timeout.
            capMs = static_cast<int>(std::min<long long>(capMs, std::max<long long>(left, 1)));
        }
        waitOnce(capMs, -1, true);
    }
}

}  // namespace lumora
