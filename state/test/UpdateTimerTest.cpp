// The background pass timer: it fires only while the main context is pumped, re-arms after each
// pass, stops cleanly (also from inside its pass) and never runs a pass inside another.
#include "MainContextPump.h"
#include "state/UpdateTimer.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using tarnview::UpdateTimer;

using tarnview::test::pumpFor;
using tarnview::test::pumpUntil;

namespace {

TEST(UpdateTimerTest, PassesRunOnlyWhileTheMainContextIsPumped) {
    UpdateTimer timer;
    int passes = 0;
    EXPECT_FALSE(timer.armed());
    ASSERT_TRUE(timer.start([&] { ++passes; }));
    EXPECT_TRUE(timer.armed());

    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // due, but nobody pumps
    EXPECT_EQ(passes, 0);

    ASSERT_TRUE(pumpUntil([&] { return passes >= 2; }, std::chrono::seconds(2)));  // it re-arms after each pass
    EXPECT_TRUE(timer.armed());
    EXPECT_EQ(timer.passesRun(), static_cast<std::uint64_t>(passes));

    timer.stop();
    EXPECT_FALSE(timer.armed());
    const int stoppedAt = passes;
    pumpFor(std::chrono::milliseconds(60));
    EXPECT_EQ(passes, stoppedAt);
}

TEST(UpdateTimerTest, APassThatStopsTheTimerIsTheLast) {
    UpdateTimer timer;
    int passes = 0;
    ASSERT_TRUE(timer.start([&] {
        ++passes;
        timer.stop();
    }));
    ASSERT_TRUE(pumpUntil([&] { return passes == 1; }, std::chrono::seconds(2)));
    EXPECT_FALSE(timer.armed());
    pumpFor(std::chrono::milliseconds(60));
    EXPECT_EQ(passes, 1);
}

TEST(UpdateTimerTest, APassNeverStartsInsideAnother) {
    UpdateTimer timer;
    int depth = 0, deepest = 0, passes = 0;
    std::function<void()> pass = [&] {
        ++passes;
        deepest = std::max(deepest, ++depth);
        if (passes == 1) {
            // The pass restarts the timer and then pumps past its interval, as a pass whose
            // window events start the module again would: the new expiry comes due inside.
            timer.start(pass);
            pumpFor(std::chrono::milliseconds(80));
        }
        --depth;
    };
    ASSERT_TRUE(timer.start(pass));
    ASSERT_TRUE(pumpUntil([&] { return passes >= 3; }, std::chrono::seconds(2)));
    EXPECT_EQ(deepest, 1);
    EXPECT_TRUE(timer.armed());
}

TEST(UpdateTimerTest, RestartingKeepsOnePendingExpiry) {
    UpdateTimer timer;
    int first = 0, second = 0;
    ASSERT_TRUE(timer.start([&] { ++first; }));
    ASSERT_TRUE(timer.start([&] { ++second; }));
    ASSERT_TRUE(pumpUntil([&] { return second >= 1; }, std::chrono::seconds(2)));
    EXPECT_EQ(first, 0);
}

TEST(UpdateTimerTest, AFailingPassDoesNotStopTheTimer) {
    UpdateTimer timer;
    int passes = 0;
    ASSERT_TRUE(timer.start([&] {
        ++passes;
        throw std::runtime_error("pass failed");
    }));
    ASSERT_TRUE(pumpUntil([&] { return passes >= 2; }, std::chrono::seconds(2)));
    EXPECT_TRUE(timer.armed());
}

TEST(UpdateTimerTest, DestroyingAnArmedTimerDisarmsIt) {
    int passes = 0;
    {
        UpdateTimer timer;
        ASSERT_TRUE(timer.start([&] { ++passes; }));
    }
    pumpFor(std::chrono::milliseconds(60));
    EXPECT_EQ(passes, 0);
}

}  // namespace
