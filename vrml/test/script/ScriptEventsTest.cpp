// Scripts in the event model: initialize before the first event, eventIn functions with (value,
// timestamp), eventOuts joining the cascade with the causing event's timestamp, eventsProcessed once
// per cascade, fields kept between events, directOutput into other nodes, shutdown on leaving.
#include "../nodes/NodeTestWorld.h"
#include "../support/CapturingSystem.h"

#include "vrml/VrmlNodeScript.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

using namespace vrml::test;

namespace {

// Checks where Script nodes sit in the event model by opening small worlds and then sending
// eventIns or calling scene operations. The shared kOrder world records each callback into a trace
// field and copies it to the log eventOut. It also routes A's outputs to a Transform and to a
// second script. Later tests write into other nodes through directOutput, remove a script's own
// node from inside the script, swap the code through set_url, and call replaceWorld during an
// event. The tests read results back with textOut, fieldAs and eventOutAs, and read revision
// counters.
std::string textOut(const VrmlNode& node, const char* eventOut) {
    return eventOutAs<VrmlSFString>(node, eventOut).get();
}

// A sends pos to T's translation and twice its input to B, so one set_f event reaches both nodes
// in the same cascade.
const char* kOrder = R"(
DEF T Transform { }
DEF A Script {
  eventIn SFFloat set_f
  eventOut SFVec3f pos
  eventOut SFFloat relay
  eventOut SFString log
  field SFInt32 calls 0
  field SFString trace ""
  url "javascript:
    function initialize() { trace += 'init;'; log = trace; }
    function set_f(value, time) {
      calls = calls + 1;
      trace += 'f' + value + '@' + time + ';';
      pos = new SFVec3f(value, 0, 0);
      relay = value * 2;
    }
    function eventsProcessed() { trace += 'done' + calls + ';'; log = trace; }"
}
DEF B Script {
  eventIn SFFloat set_g
  eventOut SFString seen
  url "javascript: function set_g(v, t) { seen = v + '@' + t; }"
}
ROUTE A.pos TO T.set_translation
ROUTE A.relay TO B.set_g
)";

TEST(ScriptEvents, InitializeEventInsAndEventsProcessedInOrder) {
    CapturingSystem system;
    auto scene = openWorld(kOrder);
    scene->update();   // scripts start: initialize runs
    VrmlNode& a = nodeOf(*scene, "A");
    EXPECT_EQ(textOut(a, "log"), "init;");
    a.eventIn(2.5, "set_f", VrmlSFFloat(3));
    // trace is a field, so it keeps init; and grows. calls is 1 after the first set_f, which gives
    // done1.
    EXPECT_EQ(textOut(a, "log"), "init;f3@2.5;done1;");
    a.eventIn(4.0, "set_f", VrmlSFFloat(1));
    // Fields keep their values between events; eventsProcessed runs once per cascade.
    EXPECT_EQ(textOut(a, "log"), "init;f3@2.5;done1;f1@4;done2;");
    EXPECT_TRUE(system.warnings.empty());
}

TEST(ScriptEvents, EventOutsJoinTheCascadeWithTheCausingTimestamp) {
    auto scene = openWorld(kOrder);
    VrmlNode& a = nodeOf(*scene, "A");
    VrmlNode& t = nodeOf(*scene, "T");
    const auto before = t.revision();
    a.eventIn(7.25, "set_f", VrmlSFFloat(5));
    EXPECT_TRUE(fieldAs<VrmlSFVec3f>(t, "translation").equals(VrmlSFVec3f(5, 0, 0)));
    EXPECT_GT(t.revision(), before);
    EXPECT_EQ(textOut(nodeOf(*scene, "B"), "seen"), "10@7.25");
    // The script's own eventOut value changed, so its node changed too.
    EXPECT_TRUE(eventOutAs<VrmlSFVec3f>(a, "pos").equals(VrmlSFVec3f(5, 0, 0)));
}

TEST(ScriptEvents, DirectOutputChangesOtherNodesAndShutdownRunsOnLeaving) {
    // directOutput TRUE is what lets the script assign into the nodes held in its t and m fields.
    auto scene = openWorld(R"(
DEF T Transform { }
DEF M Material { }
DEF S Script {
  directOutput TRUE
  eventIn SFTime go
  field SFNode t USE T
  field SFNode m USE M
  url "javascript:
    function go(v, time) { t.set_translation = new SFVec3f(1, 2, 3); t.rotation = new SFRotation(0, 1, 0, 1); }
    function shutdown() { m.diffuseColor = new SFColor(1, 0, 0); }"
})");
    VrmlNode& t = nodeOf(*scene, "T");
    const auto before = t.revision();
    nodeOf(*scene, "S").eventIn(1.0, "go", VrmlSFTime(1.0));
    EXPECT_TRUE(fieldAs<VrmlSFVec3f>(t, "translation").equals(VrmlSFVec3f(1, 2, 3)));
    EXPECT_TRUE(fieldAs<VrmlSFRotation>(t, "rotation").equals(VrmlSFRotation(0, 1, 0, 1)));
    // The two assignments, translation and rotation, each change T, hence at least two revisions.
    EXPECT_GE(t.revision(), before + 2);
    // Removing S runs its shutdown, which writes red into M; the check afterwards finds it through
    // M's own node.
    scene->removeNode(scene->findNode("S"));
    EXPECT_TRUE(fieldAs<VrmlSFColor>(nodeOf(*scene, "M"), "diffuseColor").equals(VrmlSFColor(1, 0, 0)));
}

TEST(ScriptEvents, ScriptChangesOfItsFieldsBumpTheRevision) {
    auto scene = openWorld(R"(
DEF S Script {
  eventIn SFTime go
  field SFInt32 n 0
  url "javascript: function go(v, t) { n = n + 1; }"
})");
    VrmlNode& s = nodeOf(*scene, "S");
    const auto before = s.revision();
    s.eventIn(1.0, "go", VrmlSFTime(1.0));
    s.eventIn(2.0, "go", VrmlSFTime(2.0));
    EXPECT_EQ(fieldAs<VrmlSFInt32>(s, "n").get(), 2);
    // Each of the two go events changes n, so the revision rises by at least two and n reads 2.
    EXPECT_GE(s.revision(), before + 2);
}

TEST(ScriptEvents, AScriptThatRemovesItsOwnNodeDoesNotCrash) {
    CapturingSystem system;
    auto scene = openWorld(R"(
DEF G Group { children [
  Script {
    directOutput TRUE
    eventIn SFNode set_parent
    eventIn SFTime go
    field SFNode parent NULL
    url "javascript:
      function set_parent(p, t) { parent = p; }
      function go(v, t) { parent.removeChildren = parent.children; }
      function eventsProcessed() { }"
  }
] })");
    VrmlNodePtr group = scene->findNode("G");
    // A raw pointer is taken because the group's children field is what keeps the script alive.
    VrmlNode* script = fieldAs<VrmlMFNode>(*group, "children")[0].get();
    script->eventIn(1.0, "set_parent", VrmlSFNode(group));
    script->eventIn(2.0, "go", VrmlSFTime(2.0));   // only the group held the script
    // removeChildren is given the group's whole children list, so the script removes itself along
    // with everything else.
    EXPECT_EQ(fieldAs<VrmlMFNode>(*group, "children").size(), 0u);
    // The update after the self-removal must run and raise no warning.
    scene->update();
    EXPECT_TRUE(system.warnings.empty()) << system.warnings.front();
}

TEST(ScriptEvents, ANewUrlReplacesTheRunningCode) {
    auto scene = openWorld(R"(
DEF S Script {
  eventIn SFTime go
  eventOut SFString said
  url "javascript: function go(v, t) { said = 'old'; } function shutdown() { said = 'old gone'; }"
})");
    VrmlNode& s = nodeOf(*scene, "S");
    s.eventIn(1.0, "go", VrmlSFTime(1.0));
    EXPECT_EQ(textOut(s, "said"), "old");
    s.eventIn(2.0, "set_url", VrmlMFString({"javascript: function initialize() { said = 'new'; }"
                                            " function go(v, t) { said = 'new ' + t; }"}));
    // By the time set_url returns, the new code's initialize has already run and sent 'new'.
    EXPECT_EQ(textOut(s, "said"), "new");
    s.eventIn(3.0, "go", VrmlSFTime(3.0));
    // The new go function builds 'new ' + 3, so the timestamp prints as 3.
    EXPECT_EQ(textOut(s, "said"), "new 3");
}

TEST(ScriptEvents, ReplaceWorldDuringAnEventTakesEffectAfterTheCascade) {
    CapturingSystem system;
    auto scene = openWorld(R"(
DEF S Script {
  eventIn SFTime go
  eventOut SFString after
  url "javascript: function go(v, t) {
    Browser.replaceWorld(Browser.createVrmlFromString('DEF NEW Transform { translation 1 1 1 }'));
    after = 'still here'; }"
})");
    VrmlNodePtr s = scene->findNode("S");
    s->eventIn(1.0, "go", VrmlSFTime(1.0));
    // Code after replaceWorld in the same function still runs and sets after.
    EXPECT_EQ(textOut(*s, "after"), "still here");
    // The replacement is applied here: S is gone and the root holds only the one Transform that
    // was built from the string.
    scene->update();
    EXPECT_EQ(scene->findNode("S"), nullptr);
    const auto& roots = fieldAs<VrmlMFNode>(*scene->rootNode(), "children");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(fieldAs<VrmlSFVec3f>(*roots[0], "translation").equals(VrmlSFVec3f(1, 1, 1)));
    EXPECT_TRUE(system.warnings.empty());
}

}  // namespace
