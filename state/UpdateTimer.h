// UpdateTimer: the 20 ms one-shot timer on the default GLib main context that drives the background pass.
#pragma once

#include <cstdint>
#include <functional>

namespace tarnview {

// The timer fires only while the host's thread pumps the default main context (the one wxGTK
// uses), so passes run between host calls. Each expiry disarms the timer before the callback runs
// and arms it again afterwards, so the next pass starts no sooner than 20 ms after the previous
// one ended and a pass never starts inside another.
class UpdateTimer {
public:
    static constexpr unsigned intervalMilliseconds = 20;

    UpdateTimer() = default;
    ~UpdateTimer();
    UpdateTimer(const UpdateTimer&) = delete;
    UpdateTimer& operator=(const UpdateTimer&) = delete;

    // Stores the callback and arms the timer; false when arming failed. A timer already armed is
    // disarmed first, so there is never more than one pending expiry.
    bool start(std::function<void()> callback);
    // Disarms the timer and forgets the callback. Safe from inside the callback: the timer then
    // stays disarmed.
    void stop() noexcept;

    bool armed() const noexcept { return sourceId_ != 0; }
    // How many expiries ran the callback since the timer was made.
    std::uint64_t passesRun() const noexcept { return passesRun_; }

private:
    static int expire(void* self);
    bool arm();
    void runExpiry() noexcept;

    std::function<void()> callback_;
    unsigned sourceId_ = 0;
    bool inCallback_ = false;
    std::uint64_t passesRun_ = 0;
};

}  // namespace tarnview
