// EventPump.hpp - runs the default GLib main context from Python: pump once, pause, wait for events.
#pragma once

namespace lumora {

// Module timers (the 20 ms background pass) and the windowing toolkit live in the default GLib main
// context; they run only while the host pumps it, on the host thread.
class EventPump {
public:
    // Dispatches what is ready now, repeatedly, until nothing is (at most a bounded number of rounds,
    // so a source that is always ready cannot hang the caller). Returns the rounds that dispatched.
    static int pump();
    // Pumps for the given seconds (inf: until interrupted), sleeping between events. Ctrl+C ends the
    // pause with KeyboardInterrupt; events already being dispatched complete first.
    static void pause(double seconds);

    // One wait of at most capMs for the next GLib event or for watchFd to become readable, then one
    // dispatch of what became ready. The GIL is released while waiting when releaseGil is set.
    // Returns how the wait ended.
    enum class Wake { Timeout, Event, WatchReady, Interrupted };
    static Wake waitOnce(int capMs, int watchFd, bool releaseGil);

    static constexpr int kMaxRounds = 10000;
};

}  // namespace lumora
