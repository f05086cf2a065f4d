// Binding stacks: the first of each kind bound at load, set_bind TRUE/FALSE order, isBound and
// bindTime, removal of the bound node, headlightOn from the bound NavigationInfo.
#include "../nodes/NodeTestWorld.h"

#include "vrml/VrmlBindingStacks.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

using namespace vrml::test;
using Kind = VrmlBindingStacks::Kind;

namespace {

// Three Viewpoints, two NavigationInfos with only the first turning the headlight off, one
// Background and one Fog.
const char* kWorld = R"(
DEF V1 Viewpoint { description "one" }
DEF V2 Viewpoint { description "two" }
DEF V3 Viewpoint { description "three" }
DEF N1 NavigationInfo { headlight FALSE }
DEF N2 NavigationInfo { }
DEF B1 Background { }
DEF F1 Fog { }
)";

// Reads the isBound eventOut of the node DEF'd as name.
bool bound(VrmlScene& scene, const char* name) {
    return eventOutAs<VrmlSFBool>(nodeOf(scene, name), "isBound").get();
}

TEST(BindingStacks, FirstOfEachKindIsBoundAtLoad) {
    auto scene = openWorld(kWorld);
    auto& stacks = scene->bindings();
    EXPECT_EQ(stacks.top(Kind::Viewpoint), &nodeOf(*scene, "V1"));
    EXPECT_EQ(stacks.top(Kind::NavigationInfo), &nodeOf(*scene, "N1"));
    EXPECT_EQ(stacks.top(Kind::Background), &nodeOf(*scene, "B1"));
    EXPECT_EQ(stacks.top(Kind::Fog), &nodeOf(*scene, "F1"));
    EXPECT_TRUE(bound(*scene, "V1"));
    EXPECT_FALSE(bound(*scene, "V2"));
    // N1, bound at load, has headlight FALSE, so both the stacks and the scene report the
    // headlight off.
    EXPECT_FALSE(stacks.headlightOn());
    EXPECT_FALSE(scene->headlightOn());
}

TEST(BindingStacks, SetBindPushesAndPops) {
    auto scene = openWorld(kWorld);
    auto& stacks = scene->bindings();
    VrmlNode& v1 = nodeOf(*scene, "V1");
    VrmlNode& v2 = nodeOf(*scene, "V2");
    VrmlNode& v3 = nodeOf(*scene, "V3");
    // Binding V2 at time 2 puts it on top and unbinds V1, and bindTime takes the event's time.
    v2.eventIn(2.0, "set_bind", VrmlSFBool(true));
    EXPECT_EQ(stacks.top(Kind::Viewpoint), &v2);
    EXPECT_FALSE(bound(*scene, "V1"));
    EXPECT_TRUE(bound(*scene, "V2"));
    EXPECT_DOUBLE_EQ(eventOutAs<VrmlSFTime>(v2, "bindTime").get(), 2.0);
    v3.eventIn(3.0, "set_bind", VrmlSFBool(true));
    v3.eventIn(4.0, "set_bind", VrmlSFBool(false));   // pops back to V2, which is told again
    EXPECT_EQ(stacks.top(Kind::Viewpoint), &v2);
    EXPECT_TRUE(bound(*scene, "V2"));
    EXPECT_FALSE(bound(*scene, "V3"));
    // V2's bindTime becomes 4.0, the time of V3's unbind, since V2 is bound again then.
    EXPECT_DOUBLE_EQ(eventOutAs<VrmlSFTime>(v2, "bindTime").get(), 4.0);
    // Binding a node already in the stack moves it to the top.
    v1.eventIn(5.0, "set_bind", VrmlSFBool(true));
    // Listed bottom to top. V1, pushed at load beneath V2, now sits above it.
    EXPECT_EQ(stacks.stack(Kind::Viewpoint), (std::vector<VrmlNode*>{&v2, &v1}));
    // Unbinding one below the top takes it out silently.
    v2.eventIn(6.0, "set_bind", VrmlSFBool(false));
    EXPECT_EQ(stacks.stack(Kind::Viewpoint), (std::vector<VrmlNode*>{&v1}));
    // V1 was already on top, so it stays bound.
    EXPECT_TRUE(bound(*scene, "V1"));
    // Unbinding a node not on the stack does nothing.
    v3.eventIn(7.0, "set_bind", VrmlSFBool(false));
    EXPECT_EQ(stacks.top(Kind::Viewpoint), &v1);
    v1.eventIn(8.0, "set_bind", VrmlSFBool(false));
    // With the stack empty, top gives nullptr and no Viewpoint is bound.
    EXPECT_EQ(stacks.top(Kind::Viewpoint), nullptr);
    EXPECT_FALSE(bound(*scene, "V1"));
}

TEST(BindingStacks, HeadlightFollowsTheBoundNavigationInfo) {
    auto scene = openWorld(kWorld);
    // N2 sets no headlight, and the test expects the headlight on once N2 is bound.
    nodeOf(*scene, "N2").eventIn(1.0, "set_bind", VrmlSFBool(true));
    EXPECT_TRUE(scene->headlightOn());
    nodeOf(*scene, "N2").eventIn(2.0, "set_bind", VrmlSFBool(false));
    // Unbinding N2 returns to N1, whose headlight is FALSE.
    EXPECT_FALSE(scene->headlightOn());
    // A change to the bound NavigationInfo's headlight shows in the scene at once.
    nodeOf(*scene, "N1").eventIn(3.0, "set_headlight", VrmlSFBool(true));
    EXPECT_TRUE(scene->headlightOn());
}

TEST(BindingStacks, RemovingTheBoundNodeBindsTheNextAndSaysSo) {
    auto scene = openWorld(kWorld);
    auto& stacks = scene->bindings();
    nodeOf(*scene, "V2").eventIn(1.0, "set_bind", VrmlSFBool(true));
    int calls = 0;
    bool gone = false;
    // Registered after V2 is bound, so only the removal can trigger it.
    stacks.setViewpointsChangedCallback([&](bool boundGone) {
        ++calls;
        gone = boundGone;
    });
    // Removing the bound V2 binds V1 beneath it and reports once that the bound node is gone.
    scene->removeNode(scene->findNode("V2"));
    EXPECT_EQ(stacks.top(Kind::Viewpoint), &nodeOf(*scene, "V1"));
    EXPECT_TRUE(bound(*scene, "V1"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gone);
}

}  // namespace
