// TimeSensor timing over a simulated clock: start, cycles, loop, stop, pause by stopTime, enabled
// off, stopTime <= startTime, changes while active.
#include "../nodes/NodeTestWorld.h"

#include "vrml/VrmlNodeScript.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vrml::test;

namespace {

// What the sensor shows after the clock reached `time` (an optional event first, at that time).
struct Step {
    // The clock value passed to advance, which is also the timestamp of the optional event sent
    // just before it.
    double time;
    bool active;
    float fraction;
    // When set, this eventIn is sent before advance. eventValue goes as an SFTime, or as an SFBool
    // (nonzero is TRUE) when eventIsBool is set.
    const char* eventName = nullptr;
    double eventValue = 0;
    bool eventIsBool = false;
};

// One table row: name becomes the test name, fields are pasted into the TimeSensor's body, and
// steps run in order against a single world.
struct Timing {
    const char* name;
    const char* fields;
    std::vector<Step> steps;
};

// Worked rows: in OneCycle, t = 2.0 is (2 - 1) / 2 = 0.5 of the cycle, and after the end at 3 the
// sensor is inactive with fraction held at 1. In Loop, the end of a cycle at t = 4 shows 1, not 0,
// and t = 101 is 50.5 cycles, so 0.5. In PausedByStopTime, the stopTime 2.5 set at t = 2 freezes
// fraction at 0.25.
const std::vector<Timing> kTimings = {
    {"OneCycle", "startTime 1 cycleInterval 2",
     {{0.0, false, 0.0f}, {1.0, true, 0.0f}, {2.0, true, 0.5f}, {2.5, true, 0.75f}, {3.5, false, 1.0f}, {9.0, false, 1.0f}}},
    {"Loop", "startTime 0 cycleInterval 2 loop TRUE",
     {{0.5, true, 0.25f}, {3.0, true, 0.5f}, {4.0, true, 1.0f}, {4.5, true, 0.25f}, {101.0, true, 0.5f}}},
    {"LoopUntilStop", "startTime 0 stopTime 5 cycleInterval 2 loop TRUE",
     {{1.0, true, 0.5f}, {4.9, true, 0.45f}, {6.0, false, 0.5f}, {8.0, false, 0.5f}}},
    {"PausedByStopTime", "startTime 0 cycleInterval 10 loop TRUE",
     {{1.0, true, 0.1f}, {2.0, true, 0.2f, "set_stopTime", 2.5}, {3.0, false, 0.25f}, {4.0, false, 0.25f}}},
    {"EnabledOff", "startTime 0 cycleInterval 10 loop TRUE",
     {{1.0, true, 0.1f}, {2.0, false, 0.1f, "set_enabled", 0, true}, {3.0, false, 0.1f}}},
    {"EnabledOnAgain", "startTime 0 cycleInterval 10 loop TRUE enabled FALSE",
     {{1.0, false, 0.0f}, {2.0, true, 0.2f, "set_enabled", 1, true}}},
    {"StopBeforeStartIsIgnored", "startTime 1 stopTime 0.5 cycleInterval 1",
     {{0.9, false, 0.0f}, {1.5, true, 0.5f}, {2.5, false, 1.0f}}},
    {"PastSingleCycleNeverRuns", "startTime 0 cycleInterval 1",
     {{10.0, false, 0.0f}, {11.0, false, 0.0f}}},
    {"PastRunWithStopNeverRuns", "startTime 1 stopTime 2 cycleInterval 10 loop TRUE",
     {{3.0, false, 0.0f}}},
    {"StartTimeIgnoredWhileActive", "startTime 0 cycleInterval 10 loop TRUE",
     {{1.0, true, 0.1f}, {2.0, true, 0.2f, "set_startTime", 1.5}, {3.0, true, 0.3f}}},
    {"LoopOffEndsAtCycleEnd", "startTime 0 cycleInterval 2 loop TRUE",
     {{1.0, true, 0.5f}, {2.5, true, 0.25f, "set_loop", 0, true}, {3.5, true, 0.75f}, {4.5, false, 1.0f}}},
    {"LaterStartTimeRunsAgain", "startTime 1 cycleInterval 1",
     {{1.5, true, 0.5f}, {2.5, false, 1.0f}, {2.75, false, 1.0f, "set_startTime", 3.0}, {3.25, true, 0.25f},
      {4.5, false, 1.0f}}},
};

class TimeSensorTiming : public ::testing::TestWithParam<Timing> {};

TEST_P(TimeSensorTiming, FollowsTheClock) {
    const Timing& timing = GetParam();
    auto scene = openWorld(std::string("DEF TS TimeSensor { ") + timing.fields + " }\n");
    VrmlNode& ts = nodeOf(*scene, "TS");
    for (const Step& step : timing.steps) {
        SCOPED_TRACE("t = " + std::to_string(step.time));
        if (step.eventName) {
            if (step.eventIsBool)
                ts.eventIn(step.time, step.eventName, VrmlSFBool(step.eventValue != 0));
            else
                ts.eventIn(step.time, step.eventName, VrmlSFTime(step.eventValue));
        }
        advance(*scene, step.time);
        EXPECT_EQ(eventOutAs<VrmlSFBool>(ts, "isActive").get(), step.active);
        EXPECT_NEAR(eventOutAs<VrmlSFFloat>(ts, "fraction_changed").get(), step.fraction, 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TimeSensorTiming, ::testing::ValuesIn(kTimings),
                         [](const ::testing::TestParamInfo<Timing>& info) { return std::string(info.param.name); });

// A host write changes the field object in place and then sends it as an event; while the sensor
// runs, the ignored startTime must not stay changed underneath it.
TEST(TimeSensor, InPlaceWritesIgnoredWhileActiveAreUndone) {
    auto scene = openWorld("DEF TS TimeSensor { startTime 0 cycleInterval 10 loop TRUE }\n");
    VrmlNode& ts = nodeOf(*scene, "TS");
    advance(*scene, 1.0);
    VrmlField* start = ts.getField("startTime");
    const double later = 5.0;
    // Writes 5.0 into the startTime field object itself through setExtValue with a 1 by 1 shape,
    // then sends that same object as the event. Because the sensor is active, the event is ignored
    // and the field must read 0.0 again.
    ASSERT_TRUE(start->setExtValue(6, 1, 1, &later));
    ts.eventIn(2.0, "startTime", *start);
    EXPECT_DOUBLE_EQ(fieldAs<VrmlSFTime>(ts, "startTime").get(), 0.0);
    advance(*scene, 3.0);
    // 3 / 10 = 0.3 shows the run continued from startTime 0, not from 5.
    EXPECT_NEAR(eventOutAs<VrmlSFFloat>(ts, "fraction_changed").get(), 0.3f, 1e-6);
    VrmlField* stop = ts.getField("stopTime");
    const double early = -1.0;
    // The same in-place write, here of stopTime -1 sent as set_stopTime, is also expected to leave
    // stopTime at 0.0.
    ASSERT_TRUE(stop->setExtValue(6, 1, 1, &early));
    ts.eventIn(3.0, "set_stopTime", *stop);
    EXPECT_DOUBLE_EQ(fieldAs<VrmlSFTime>(ts, "stopTime").get(), 0.0);
}

// isActive, cycleTime and time as events, counted through routes into a Script.
TEST(TimeSensor, SendsCycleTimeAtStartAndEachNewCycle) {
    // The sensor starts at 1 with cycleInterval 2 and is first seen running on the advance to 1.5,
    // which sends isActive and a cycleTime of 1.5, the update time rather than startTime. The
    // advance to 2.5 stays in the first cycle, while 3.25 falls in the second, which began at 3.
    // time is sent on each of the three advances from 1.5 on.
    auto scene = openWorld(R"(
DEF TS TimeSensor { startTime 1 cycleInterval 2 loop TRUE }
DEF S Script { eventIn SFTime cycle eventIn SFBool active eventIn SFTime now }
ROUTE TS.cycleTime TO S.cycle
ROUTE TS.isActive TO S.active
ROUTE TS.time TO S.now
)");
    VrmlNode& s = nodeOf(*scene, "S");
    auto* script = s.toScript();
    advance(*scene, 0.5);
    EXPECT_EQ(script->eventInCount("active"), 0);
    advance(*scene, 1.5);
    EXPECT_EQ(script->eventInCount("active"), 1);
    EXPECT_EQ(script->eventInCount("cycle"), 1);
    EXPECT_DOUBLE_EQ(static_cast<const VrmlSFTime*>(script->scriptValue("cycle"))->get(), 1.5);
    advance(*scene, 2.5);
    EXPECT_EQ(script->eventInCount("cycle"), 1);
    advance(*scene, 3.25);   // second cycle began at 3
    EXPECT_EQ(script->eventInCount("cycle"), 2);
    EXPECT_EQ(script->eventInCount("now"), 3);
    EXPECT_DOUBLE_EQ(static_cast<const VrmlSFTime*>(script->scriptValue("now"))->get(), 3.25);
}

}  // namespace

namespace {

// A world whose time stands still has nothing new to draw, even with a running animation.
TEST(TimeSensor, AnUpdateAtAnUnchangedTimeChangesNothing) {
    auto scene = vrml::test::openWorld(
        "DEF Clock TimeSensor { cycleInterval 2 loop TRUE }\n"
        "DEF Move PositionInterpolator { key [0 1] keyValue [0 0 0, 1 0 0] }\n"
        "DEF Box Transform { children Shape { geometry Box {} } }\n"
        "ROUTE Clock.fraction_changed TO Move.set_fraction\n"
        "ROUTE Move.value_changed TO Box.set_translation\n");
    ASSERT_TRUE(scene);
    // setTime and update are called directly, and a second update with the time unchanged must
    // report nothing new to draw.
    scene->setTime(0.5);
    EXPECT_TRUE(scene->update());
    EXPECT_FALSE(scene->update());
    scene->setTime(1.0);
    EXPECT_TRUE(scene->update());
    const auto& translation = static_cast<const VrmlSFVec3f&>(*vrml::test::nodeOf(*scene, "Box").getField("translation"));
    // At t = 1 of a 2-second cycle the fraction is 0.5, so x is halfway from 0 to 1.
    EXPECT_FLOAT_EQ(translation[0], 0.5f);
}

}  // namespace
