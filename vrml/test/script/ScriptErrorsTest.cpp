// Script errors stay inside the script: each gives one warning naming the script, file, line and
// message, and the world — the same script's other functions included — keeps running.
#include "../nodes/NodeTestWorld.h"
#include "../support/CapturingSystem.h"

#include "../../src/script/ScriptHeap.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

using namespace vrml::test;

namespace {

// Checks that a faulty script function gives exactly one warning and leaves the rest of the world
// running. Each case appends its own bad function to a script that already defines ok. The test
// caps the script heap's instructions and memory, then fires bad once. It checks that there is a
// single warning containing the expected text, then fires ok and compares the answer it sends. The
// two tests outside the parameterized suite cover a url that gives no code and a Script with no
// url at all.
struct BadScript {
    const char* name;
    const char* code;          // defines bad(value, time); ok() must still work afterwards (unless it is broken too)
    const char* warning;       // a part of the one warning expected
    bool stillAnswers;         // ok() still sends its answer afterwards
};

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, OneWarningAndTheWorldRuns) {
    const BadScript& c = GetParam();
    CapturingSystem system;
    auto scene = openWorld(std::string(R"(
DEF S Script {
  eventIn SFTime bad
  eventIn SFTime ok
  eventOut SFVec3f pos
  eventOut SFString answer
  url "javascript:
function ok(v, t) { answer = 'fine ' + t; }
)") + c.code + "\"\n}\n");
    vrml::script::ScriptHeap* heap = scene->scriptHeap();
    // These limits are set before bad runs, so the endless loop, recursion and memory cases end
    // with a warning instead of running on; 4 << 20 is 4 MiB.
    heap->setInstructionBudget(2);
    heap->setMemoryLimit(std::size_t(4) << 20);
    VrmlNode& s = nodeOf(*scene, "S");
    s.eventIn(1.0, "bad", VrmlSFTime(1.0));
    // This is an ASSERT, so the warnings[0] lookup below only runs when exactly one warning
    // exists.
    ASSERT_EQ(system.warnings.size(), 1u) << (system.warnings.empty() ? "no warning" : system.warnings.back());
    EXPECT_NE(system.warnings[0].find(c.warning), std::string::npos) << system.warnings[0];
    s.eventIn(2.0, "ok", VrmlSFTime(2.0));
    const auto& answer = eventOutAs<VrmlSFString>(s, "answer").get();
    // ok at timestamp 2 sends 'fine ' + 2. The syntax-error case expects an empty answer because
    // nothing in that script sends one.
    EXPECT_EQ(answer, c.stillAnswers ? "fine 2" : "");
}

const BadScript kBadScripts[] = {
    {"SyntaxError", "function bad(v, t) { pos = ; }", ":3: SyntaxError", false},
    {"RuntimeException", "function bad(v, t) {\n nothing.here = 1; }", ":4: ReferenceError", true},
    {"ThrownValue", "function bad(v, t) { throw 42; }", "uncaught value 42", true},
    {"EndlessLoop", "function bad(v, t) { for (;;) {} }", "execution budget", true},
    {"LoopThatCatches", "function bad(v, t) { for (;;) { try { for (;;) {} } catch (e) {} } }", "execution budget", true},
    {"EndlessRecursion", "function bad(v, t) { bad(v, t); }", "RangeError", true},
    {"MemoryHog", "var keep = []; function bad(v, t) { var s = 'x'; for (;;) keep.push(s = s + s); }",
     "alloc failed", true},
    {"WrongEventOutType", "function bad(v, t) { pos = 'up'; }", "eventOut 'pos' takes an SFVec3f", true},
    {"WrongEventInTypeOnANode", "function bad(v, t) { var n = Browser.createVrmlFromString('Transform {}')[0];"
                                " n.set_translation = 5; }", "takes an SFVec3f", true},
    {"BadRouteArguments", "function bad(v, t) { Browser.addRoute(1, 'x', null, 'y'); }", "Browser.addRoute", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptErrors, ::testing::ValuesIn(kBadScripts),
                         [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

TEST(ScriptErrorsAlone, AMissingUrlWarnsOnceAndLeavesTheNodeQuiet) {
    CapturingSystem system;
    auto scene = openWorld(R"(DEF S Script { eventIn SFTime go url "missing-file.js" })");
    VrmlNode& s = nodeOf(*scene, "S");
    s.eventIn(1.0, "go", VrmlSFTime(1.0));
    s.eventIn(2.0, "go", VrmlSFTime(2.0));
    // Two events still give only one warning, so the failed url is reported once and not once per
    // event.
    EXPECT_EQ(CapturingSystem::count(system.warnings, "no entry of its url gives script code"), 1);
    // The node still counts both eventIns even though it has no code to run them.
    EXPECT_EQ(s.toScript()->eventInCount("go"), 2);
}

TEST(ScriptErrorsAlone, AScriptWithoutUrlIsQuiet) {
    CapturingSystem system;
    auto scene = openWorld(R"(DEF S Script { eventIn SFTime go field SFInt32 n 3 })");
    scene->update();
    nodeOf(*scene, "S").eventIn(1.0, "go", VrmlSFTime(1.0));
    EXPECT_TRUE(system.warnings.empty());
    // A Script without url raises no warning and still counts the eventIn.
    EXPECT_EQ(nodeOf(*scene, "S").toScript()->eventInCount("go"), 1);
}

}  // namespace
