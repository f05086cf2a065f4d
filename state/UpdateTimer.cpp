// UpdateTimer: arming, expiry and stopping of the background pass timer.
#include "state/UpdateTimer.h"

#include <glib.h>

#include <utility>

namespace tarnview {

UpdateTimer::~UpdateTimer() { stop(); }

bool UpdateTimer::start(std::function<void()> callback) {
    stop();
    callback_ = std::move(callback);
    return arm();
}

void UpdateTimer::stop() noexcept {
    if (sourceId_ != 0) g_source_remove(sourceId_);
    sourceId_ = 0;
    callback_ = nullptr;
}

bool UpdateTimer::arm() {
    sourceId_ = g_timeout_add(intervalMilliseconds, &UpdateTimer::expire, this);
    return sourceId_ != 0;
}

int UpdateTimer::expire(void* self) {
    static_cast<UpdateTimer*>(self)->runExpiry();
    // This source is always finished; runExpiry armed a fresh one if the timer goes on.
    return G_SOURCE_REMOVE;
}

void UpdateTimer::runExpiry() noexcept {
    sourceId_ = 0;
    // A pass that re-arms the timer and then pumps events could meet the new expiry inside itself;
    // that expiry only re-arms, it does not start a second pass inside the first.
    if (!inCallback_ && callback_) {
        // The pass may stop or restart the timer, which replaces callback_: run a copy.
        const std::function<void()> pass = callback_;
        inCallback_ = true;
        try {
            pass();
        } catch (...) {
            // Nobody waits for a timer pass: a failure inside one has no command to end, and it
            // must not unwind through the main loop that dispatched the expiry.
        }
        inCallback_ = false;
        ++passesRun_;
    }
    if (callback_ && sourceId_ == 0) arm();
}

}  // namespace tarnview
