// Grouping events (addChildren, removeChildren, set_children), cycle refusal, and the sensors the
// renderer drives (ProximitySensor, VisibilitySensor).
#include "NodeTestWorld.h"
#include "vrml/ScenePaths.h"

#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeProximitySensor.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlNodeVisibilitySensor.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

using namespace vrml::test;

namespace {

// G holds A, which holds INNER, and B sits at the top. WATCH receives G.children_changed, which
// counts effective changes to G's children.
const char* kGroups = R"(
DEF G Group { children [ DEF A Transform { children DEF INNER Group { } } ] }
DEF B Transform { }
DEF WATCH Script { eventIn MFNode kids }
ROUTE G.children_changed TO WATCH.kids
)";

TEST(Grouping, AddAndRemoveChildrenEvents) {
    auto scene = openWorld(kGroups);
    VrmlNode& g = nodeOf(*scene, "G");
    const VrmlNodePtr b = scene->findNode("B");
    // G had only A. Adding B brings it to 2 and sends one children_changed.
    g.eventIn(1.0, "addChildren", VrmlMFNode({b}));
    EXPECT_EQ(g.toGroup()->size(), 2u);
    // B now lies at the top and under G: both hold it.
    const std::vector<VrmlNode*> parents = vrml::parentsOf(*scene->getRoot(), *b);
    ASSERT_EQ(parents.size(), 2u);
    EXPECT_EQ(parents[0], &g);
    EXPECT_EQ(parents[1], scene->getRoot());
    auto* watch = nodeOf(*scene, "WATCH").toScript();
    EXPECT_EQ(watch->eventInCount("kids"), 1);
    g.eventIn(2.0, "addChildren", VrmlMFNode({b}));   // already a child: nothing changes
    EXPECT_EQ(g.toGroup()->size(), 2u);
    EXPECT_EQ(watch->eventInCount("kids"), 1);
    // Removing A leaves only B and sends the second children_changed, so each change that alters
    // G's children sends one event.
    g.eventIn(3.0, "removeChildren", VrmlMFNode({scene->findNode("A")}));
    ASSERT_EQ(g.toGroup()->size(), 1u);
    EXPECT_EQ(g.toGroup()->children()[0], b);
    EXPECT_EQ(watch->eventInCount("kids"), 2);
}

TEST(Grouping, EventsCannotMakeANodeItsOwnDescendant) {
    auto scene = openWorld(kGroups);
    const VrmlNodePtr g = scene->findNode("G");
    VrmlNode& inner = nodeOf(*scene, "INNER");
    // G already holds INNER through A, so making G a child of INNER would form a cycle. Both
    // addChildren and set_children refuse it and leave INNER empty.
    inner.eventIn(1.0, "addChildren", VrmlMFNode({g}));
    EXPECT_EQ(inner.toGroup()->size(), 0u);
    inner.eventIn(1.0, "set_children", VrmlMFNode({g}));
    EXPECT_EQ(inner.toGroup()->size(), 0u);
    // A naming itself is refused, and A keeps its one existing child, INNER.
    nodeOf(*scene, "A").eventIn(1.0, "set_children", VrmlMFNode({scene->findNode("A")}));
    EXPECT_EQ(nodeOf(*scene, "A").toGroup()->size(), 1u);
}

TEST(Grouping, RoutesDoNotKeepNodesAlive) {
    auto scene = openWorld(R"(
DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 1 1 ] }
DEF G Group { children DEF T Transform { } }
ROUTE P.value_changed TO T.set_translation
)");
    // Setting G's children to an empty list drops T. The weak_ptr expiring shows that neither the
    // route from P nor the DEF name kept T alive.
    std::weak_ptr<VrmlNode> t = scene->findNode("T");
    nodeOf(*scene, "G").eventIn(1.0, "set_children", VrmlMFNode());
    EXPECT_TRUE(t.expired());
    // P's route now leads to a node that no longer exists, and sending it an event must not fail.
    nodeOf(*scene, "P").eventIn(2.0, "set_fraction", VrmlSFFloat(0.5f));   // a route to nowhere
    SUCCEED();
}

// PS is a box of size 2 centred on the origin, so it spans ±1 on each axis. S records what PS
// sends.
const char* kSensors = R"(
DEF PS ProximitySensor { center 0 0 0 size 2 2 2 }
DEF VS VisibilitySensor { size 1 1 1 }
DEF S Script { eventIn SFBool active eventIn SFTime entered eventIn SFTime left eventIn SFVec3f where }
ROUTE PS.isActive TO S.active
ROUTE PS.enterTime TO S.entered
ROUTE PS.exitTime TO S.left
ROUTE PS.position_changed TO S.where
)";

TEST(Sensors, ProximitySensorEntersMovesAndLeaves) {
    auto scene = openWorld(kSensors);
    auto* ps = dynamic_cast<VrmlNodeProximitySensor*>(&nodeOf(*scene, "PS"));
    ASSERT_NE(ps, nullptr);
    auto* s = nodeOf(*scene, "S").toScript();
    // Orientation is an axis and an angle, and angle 0 means no turn. x=5 is outside the box,
    // x=0.5 is inside, and moved differs from inside only in y.
    const float still[4] = {0, 0, 1, 0};
    const float outside[3] = {5, 0, 0}, inside[3] = {0.5f, 0, 0}, moved[3] = {0.5f, 0.5f, 0};
    ps->viewerMoved(1.0, outside, still);
    EXPECT_EQ(s->eventInCount("active"), 0);
    // Entering sets isActive, sends enterTime 2.0 and sends one position_changed.
    ps->viewerMoved(2.0, inside, still);
    EXPECT_TRUE(ps->isActive());
    EXPECT_DOUBLE_EQ(static_cast<const VrmlSFTime*>(s->scriptValue("entered"))->get(), 2.0);
    EXPECT_EQ(s->eventInCount("where"), 1);
    ps->viewerMoved(3.0, inside, still);    // no movement, no event
    EXPECT_EQ(s->eventInCount("where"), 1);
    ps->viewerMoved(4.0, moved, still);
    EXPECT_EQ(s->eventInCount("where"), 2);
    // Leaving sends exitTime 5.0 and isActive FALSE.
    ps->viewerMoved(5.0, outside, still);
    EXPECT_FALSE(ps->isActive());
    EXPECT_DOUBLE_EQ(static_cast<const VrmlSFTime*>(s->scriptValue("left"))->get(), 5.0);
    EXPECT_FALSE(static_cast<const VrmlSFBool*>(s->scriptValue("active"))->get());
    // Disabled while inside: it leaves at once; an empty box never holds the viewer.
    ps->viewerMoved(6.0, inside, still);
    nodeOf(*scene, "PS").eventIn(7.0, "set_enabled", VrmlSFBool(false));
    EXPECT_FALSE(ps->isActive());
    EXPECT_DOUBLE_EQ(static_cast<const VrmlSFTime*>(s->scriptValue("left"))->get(), 7.0);
    nodeOf(*scene, "PS").eventIn(8.0, "set_enabled", VrmlSFBool(true));
    // A size with x=0 gives the box zero width, so contains is false even at a point that was
    // inside before.
    nodeOf(*scene, "PS").eventIn(8.0, "set_size", VrmlSFVec3f(0, 2, 2));
    EXPECT_FALSE(ps->contains(inside));
}

TEST(Sensors, VisibilitySensorReportsChangesOnly) {
    auto scene = openWorld(kSensors);
    auto* vs = dynamic_cast<VrmlNodeVisibilitySensor*>(&nodeOf(*scene, "VS"));
    ASSERT_NE(vs, nullptr);
    // Turning visible sets isActive and sends enterTime 1.0.
    vs->setVisible(1.0, true);
    EXPECT_TRUE(vs->isActive());
    EXPECT_DOUBLE_EQ(eventOutAs<VrmlSFTime>(*vs, "enterTime").get(), 1.0);
    // A second true with no change sends nothing, so enterTime keeps 1.0.
    vs->setVisible(2.0, true);
    EXPECT_DOUBLE_EQ(eventOutAs<VrmlSFTime>(*vs, "enterTime").get(), 1.0);
    vs->setVisible(3.0, false);
    EXPECT_FALSE(vs->isActive());
    EXPECT_DOUBLE_EQ(eventOutAs<VrmlSFTime>(*vs, "exitTime").get(), 3.0);
    // While disabled, setVisible(true) does not make the sensor active.
    vs->eventIn(4.0, "set_enabled", VrmlSFBool(false));
    vs->setVisible(5.0, true);
    EXPECT_FALSE(vs->isActive());
}

}  // namespace
