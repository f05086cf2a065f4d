// Pumping GLib's default main context in tests, as the host does between its calls.
#pragma once

#include <glib.h>

#include <chrono>
#include <thread>

namespace tarnview::test {

// Pumps until done() holds or the deadline passed; false on the deadline.
template <class Done>
bool pumpUntil(Done&& done, std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pumps for a while, dispatching whatever becomes due.
inline void pumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace tarnview::test
