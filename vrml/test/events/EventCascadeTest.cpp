// Event delivery: exposedFields, ROUTE fan-out and fan-in, loop breaking, cascades from time,
// queued events, IS forwarding through PROTO instances, routes removed with their nodes.
#include "../nodes/NodeTestWorld.h"

#include "vrml/VrmlEventEngine.h"
#include "vrml/VrmlNodeProto.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

using namespace vrml::test;

namespace {

bool vec3Is(const VrmlNode& node, const char* field, float x, float y, float z) {
    return fieldAs<VrmlSFVec3f>(node, field).equals(VrmlSFVec3f(x, y, z));
}

// A's translation_changed fans out to B and, by the bare exposedField name, to C and SINK, while B
// routes straight back into A, so one event on A closes the loop A -> B -> A. SINK is a Script
// whose eventIn counts show how many events crossed the A -> SINK route.
const char* kChain = R"(
DEF A Transform { }
DEF B Transform { }
DEF C Transform { }
DEF SINK Script { eventIn SFVec3f set_v }
ROUTE A.translation_changed TO B.set_translation
ROUTE A.translation TO C.translation
ROUTE B.translation_changed TO A.set_translation
ROUTE A.translation_changed TO SINK.set_v
)";

// One eventIn on A at t = 1 must reach B and C but must not circle A -> B -> A forever; the SINK
// count of 1 shows the echo coming back from B was dropped.
TEST(EventCascade, ExposedFieldsFanOutAndLoopsStop) {
    auto scene = openWorld(kChain);
    VrmlNode& a = nodeOf(*scene, "A");
    a.eventIn(1.0, "set_translation", VrmlSFVec3f(1, 2, 3));
    EXPECT_TRUE(vec3Is(a, "translation", 1, 2, 3));
    EXPECT_TRUE(vec3Is(nodeOf(*scene, "B"), "translation", 1, 2, 3));   // via "translation_changed"
    EXPECT_TRUE(vec3Is(nodeOf(*scene, "C"), "translation", 1, 2, 3));   // via the plain names
    // A -> B -> A is a loop: the route A -> SINK carried one event for this timestamp.
    VrmlNodeScript* sink = nodeOf(*scene, "SINK").toScript();
    EXPECT_EQ(sink->eventInCount("set_v"), 1);
    // A new initial event at the same time is a new cascade.
    a.eventIn(1.0, "translation", VrmlSFVec3f(4, 5, 6));
    EXPECT_EQ(sink->eventInCount("set_v"), 2);
    EXPECT_TRUE(vec3Is(nodeOf(*scene, "B"), "translation", 4, 5, 6));
}

TEST(EventCascade, WrongTypesAndNamesAreIgnored) {
    auto scene = openWorld(kChain);
    VrmlNode& a = nodeOf(*scene, "A");
    a.eventIn(1.0, "set_translation", VrmlSFFloat(1));
    a.eventIn(1.0, "set_nothing", VrmlSFVec3f(1, 1, 1));
    a.eventIn(1.0, "set_bboxSize", VrmlSFVec3f(1, 1, 1));   // a field, not an eventIn
    EXPECT_TRUE(vec3Is(a, "translation", 0, 0, 0));
    EXPECT_TRUE(vec3Is(a, "bboxSize", -1, -1, -1));
    EXPECT_EQ(nodeOf(*scene, "SINK").toScript()->eventInCount("set_v"), 0);
}

// Two routes feed the same eventIn, and each interpolator event replaces T's translation in turn.
// At fraction 0.5, P1 gives the point halfway from 0 0 0 to 10 0 0, which is 5 0 0, and P2 at the
// later time gives 0 5 0.
TEST(EventCascade, FanInTakesEachEventInTurn) {
    auto scene = openWorld(R"(
DEF P1 PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 10 0 0 ] }
DEF P2 PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 0 10 0 ] }
DEF T Transform { }
ROUTE P1.value_changed TO T.set_translation
ROUTE P2.value_changed TO T.set_translation
)");
    VrmlNode& t = nodeOf(*scene, "T");
    nodeOf(*scene, "P1").eventIn(1.0, "set_fraction", VrmlSFFloat(0.5f));
    EXPECT_TRUE(vec3Is(t, "translation", 5, 0, 0));
    nodeOf(*scene, "P2").eventIn(2.0, "set_fraction", VrmlSFFloat(0.5f));
    EXPECT_TRUE(vec3Is(t, "translation", 0, 5, 0));
}

// Nothing calls eventIn here: advance drives the clock, the TimeSensor sends fraction_changed, and
// the two routes carry it through P into T. With cycleInterval 4, t = 1 is fraction 0.25, so x =
// 0.25 * 8 = 2; t = 7 is 1.75 cycles, fraction 0.75, so x = 6.
TEST(EventCascade, TimeDrivesInterpolatorsThroughUpdate) {
    auto scene = openWorld(R"(
DEF CLOCK TimeSensor { cycleInterval 4 loop TRUE }
DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 8 0 0 ] }
DEF T Transform { children Shape { geometry Box { } } }
ROUTE CLOCK.fraction_changed TO P.set_fraction
ROUTE P.value_changed TO T.set_translation
)");
    EXPECT_TRUE(advance(*scene, 1.0));
    EXPECT_TRUE(vec3Is(nodeOf(*scene, "T"), "translation", 2, 0, 0));
    EXPECT_TRUE(advance(*scene, 7.0));   // 1.75 cycles
    EXPECT_TRUE(vec3Is(nodeOf(*scene, "T"), "translation", 6, 0, 0));
}

// advance is expected to return true only after a change to something drawn. IDLE has not started
// by t = 4 and P's key change is not drawn. M's transparency change is reported once and not
// again.
TEST(EventCascade, UpdateTellsWhetherADrawnNodeChanged) {
    auto scene = openWorld(R"(
DEF IDLE TimeSensor { startTime 100 }
DEF P ScalarInterpolator { key [ 0 1 ] keyValue [ 0 1 ] }
DEF M Material { }
)");
    advance(*scene, 0.5);             // whatever the load left behind
    EXPECT_FALSE(advance(*scene, 1.0));
    nodeOf(*scene, "P").eventIn(1.0, "set_key", VrmlMFFloat({0.f, 2.f}));   // not drawn
    EXPECT_FALSE(advance(*scene, 2.0));
    nodeOf(*scene, "M").eventIn(2.0, "set_transparency", VrmlSFFloat(0.5f));
    EXPECT_TRUE(advance(*scene, 3.0));
    EXPECT_FALSE(advance(*scene, 4.0));
}

// Events queued out of order are delivered by their time. The 3.0 event arrives on the advance to
// 4, the 5.0 event waits for the advance to 6, and pendingCount tracks what is still waiting.
TEST(EventCascade, QueuedEventsArriveWhenDue) {
    auto scene = openWorld("DEF T Transform { }\n");
    VrmlNodePtr t = scene->findNode("T");
    scene->events().queueEvent(5.0, t, "set_translation", std::make_unique<VrmlSFVec3f>(1, 1, 1));
    scene->events().queueEvent(3.0, t, "set_translation", std::make_unique<VrmlSFVec3f>(2, 2, 2));
    advance(*scene, 2.0);
    EXPECT_TRUE(vec3Is(*t, "translation", 0, 0, 0));
    advance(*scene, 4.0);
    EXPECT_TRUE(vec3Is(*t, "translation", 2, 2, 2));
    EXPECT_EQ(scene->events().pendingCount(), 1u);
    advance(*scene, 6.0);
    EXPECT_TRUE(vec3Is(*t, "translation", 1, 1, 1));
    EXPECT_EQ(scene->events().pendingCount(), 0u);
}

TEST(EventCascade, RemovingANodeDropsItsRoutes) {
    auto scene = openWorld(kChain);
    VrmlNodePtr a = scene->findNode("A"), b = scene->findNode("B");
    // routes() on A lists the three routes leaving A, to B, C and SINK; the B -> A route is not
    // counted here.
    ASSERT_EQ(a->routes().size(), 3u);
    scene->removeNode(b);
    EXPECT_EQ(a->routes().size(), 2u);   // A -> B gone
    EXPECT_TRUE(b->routes().empty());    // B -> A gone
    a->eventIn(1.0, "set_translation", VrmlSFVec3f(7, 7, 7));
    EXPECT_TRUE(vec3Is(*b, "translation", 0, 0, 0));
    EXPECT_TRUE(vec3Is(nodeOf(*scene, "C"), "translation", 7, 7, 7));
}

// Mover links its interface to the body: pos is IS'd to the Transform's translation, set_fraction
// goes into the interpolator, and the interpolator's value_changed goes out as pos_out. An
// internal route also moves BODY, and nothing in the body uses far. M2 overrides pos, and the
// outer ROUTE carries M1's pos_out to OTHER.
const char* kProtoWorld = R"(
PROTO Mover [
  eventIn      SFFloat set_fraction
  exposedField SFVec3f pos 0 0 0
  field        SFVec3f far 2 0 0
  eventOut     SFVec3f pos_out
] {
  DEF BODY Transform {
    translation IS pos
    children [
      DEF I PositionInterpolator {
        set_fraction IS set_fraction
        key [ 0 1 ]
        keyValue [ 0 0 0, 2 0 0 ]
        value_changed IS pos_out
      }
    ]
  }
  ROUTE I.value_changed TO BODY.set_translation
}
DEF M1 Mover { }
DEF M2 Mover { pos 5 5 5 }
DEF OTHER Transform { }
ROUTE M1.pos_out TO OTHER.set_translation
)";

TEST(EventCascade, ProtoInstancesForwardBothWays) {
    auto scene = openWorld(kProtoWorld);
    VrmlNode& m1 = nodeOf(*scene, "M1");
    VrmlNodeProto* p1 = m1.toProto();
    ASSERT_NE(p1, nullptr);
    ASSERT_TRUE(p1->hasBody());
    VrmlNode* body1 = p1->primaryNode();
    ASSERT_NE(body1, nullptr);
    EXPECT_EQ(body1->nodeType().getName(), "Transform");
    // Field values reach the body through IS; each instance has its own body.
    VrmlNode* body2 = nodeOf(*scene, "M2").toProto()->primaryNode();
    EXPECT_NE(body1, body2);
    EXPECT_TRUE(vec3Is(*body2, "translation", 5, 5, 5));
    EXPECT_TRUE(vec3Is(*body1, "translation", 0, 0, 0));
    // An eventIn goes into the body; the internal route moves the body; IS'd eventOuts come out.
    m1.eventIn(1.0, "set_fraction", VrmlSFFloat(0.5f));
    EXPECT_TRUE(vec3Is(*body1, "translation", 1, 0, 0));
    EXPECT_TRUE(vec3Is(nodeOf(*scene, "OTHER"), "translation", 1, 0, 0));
    EXPECT_TRUE(eventOutAs<VrmlSFVec3f>(m1, "pos_out").equals(VrmlSFVec3f(1, 0, 0)));
    EXPECT_TRUE(vec3Is(m1, "pos", 1, 0, 0));   // the body's translation_changed came back as pos
    EXPECT_TRUE(vec3Is(*body2, "translation", 5, 5, 5));
    // set_pos from outside reaches the body.
    m1.eventIn(2.0, "set_pos", VrmlSFVec3f(3, 3, 3));
    EXPECT_TRUE(vec3Is(*body1, "translation", 3, 3, 3));
    EXPECT_TRUE(vec3Is(m1, "pos", 3, 3, 3));
}

// The instance shows Mover's declared interface, not its body's. The has* calls return the field
// type code, or 0 for a name the instance lacks, such as the body's translation. The exposedField
// pos gives both set_pos and pos_changed.
TEST(EventCascade, ProtoInstanceInterfaceMatchesTheDeclaration) {
    auto scene = openWorld(kProtoWorld);
    VrmlNode& m1 = nodeOf(*scene, "M1");
    EXPECT_EQ(m1.nodeType().getName(), "Mover");
    EXPECT_EQ(m1.hasEventIn("set_fraction"), VrmlField::SFFLOAT);
    EXPECT_EQ(m1.hasEventIn("set_pos"), VrmlField::SFVEC3F);
    EXPECT_EQ(m1.hasEventOut("pos_changed"), VrmlField::SFVEC3F);
    EXPECT_EQ(m1.hasField("far"), VrmlField::SFVEC3F);
    EXPECT_EQ(m1.hasField("translation"), 0);
    EXPECT_TRUE(vec3Is(m1, "far", 2, 0, 0));
}

}  // namespace
