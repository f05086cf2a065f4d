// PROTO instances beyond the basics: nested PROTOs, DEF/USE inside bodies, instances of
// EXTERNPROTOs that could not be loaded, instances made by the host.
#include "../nodes/NodeTestWorld.h"

#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeProto.h"
#include "vrml/VrmlProtoDefinition.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

using namespace vrml::test;

namespace {

// There are two nested PROTOs. Inner's material takes diffuseColor from tint and is driven by a
// ColorInterpolator fed through set_fraction. Outer passes colour and fade on to Inner through IS,
// and its body shows one Inner instance twice, once directly and once by USE under a Transform.
const char* kNested = R"(
PROTO Inner [ exposedField SFColor tint 1 1 1 eventIn SFFloat set_fraction ] {
  Shape {
    appearance Appearance { material DEF MAT Material { diffuseColor IS tint } }
    geometry Box { }
  }
  DEF FADE ColorInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 0 0 ] set_fraction IS set_fraction }
  ROUTE FADE.value_changed TO MAT.set_diffuseColor
}
PROTO Outer [ exposedField SFColor colour 0 0 1 eventIn SFFloat fade ] {
  Group { children [
    DEF I1 Inner { tint IS colour set_fraction IS fade }
    Transform { children USE I1 }
  ] }
}
DEF O Outer { }
)";

// Follows an Inner instance's body from its first node, the Shape, to its appearance and then its
// material. None of the steps is checked, so the node must be a PROTO instance whose body starts
// with a Shape that has an appearance.
VrmlNode* material(VrmlNode& inner) {
    VrmlNode* shape = inner.toProto()->primaryNode();
    VrmlNode* appearance = fieldAs<VrmlSFNode>(*shape, "appearance").get().get();
    return fieldAs<VrmlSFNode>(*appearance, "material").get().get();
}

TEST(ProtoInstance, NestedInstancesPassValuesAndEventsThrough) {
    auto scene = openWorld(kNested);
    VrmlNode& outer = nodeOf(*scene, "O");
    VrmlNode* group = outer.toProto()->primaryNode();
    ASSERT_NE(group, nullptr);
    const auto& kids = fieldAs<VrmlMFNode>(*group, "children").get();
    ASSERT_EQ(kids.size(), 2u);
    VrmlNode& inner = *kids[0];
    // USE inside the body shares the copy, not the template.
    EXPECT_EQ(fieldAs<VrmlMFNode>(*kids[1], "children").get()[0].get(), &inner);
    VrmlNode* mat = material(inner);
    ASSERT_NE(mat, nullptr);
    // 0 0 1 is Outer's default colour passed through two IS levels, colour to tint to
    // diffuseColor, which replaces Inner's own default of 1 1 1.
    EXPECT_TRUE(fieldAs<VrmlSFColor>(*mat, "diffuseColor").equals(VrmlSFColor(0, 0, 1)));   // Outer's default
    // fade 0.5 reaches FADE's set_fraction through two IS levels. Halfway from 0 0 0 to 1 0 0 is
    // 0.5 0 0, which the route inside Inner writes into MAT.
    outer.eventIn(1.0, "fade", VrmlSFFloat(0.5f));
    EXPECT_TRUE(fieldAs<VrmlSFColor>(*mat, "diffuseColor").equals(VrmlSFColor(0.5f, 0, 0)));
    outer.eventIn(2.0, "set_colour", VrmlSFColor(0, 1, 0));
    EXPECT_TRUE(fieldAs<VrmlSFColor>(*mat, "diffuseColor").equals(VrmlSFColor(0, 1, 0)));
    EXPECT_TRUE(fieldAs<VrmlSFColor>(outer, "colour").equals(VrmlSFColor(0, 1, 0)));
}

TEST(ProtoInstance, EachInstanceHasItsOwnBody) {
    auto scene = openWorld(std::string(kNested) + "DEF O2 Outer { colour 1 0 0 }\n");
    VrmlNode* g1 = nodeOf(*scene, "O").toProto()->primaryNode();
    VrmlNode* g2 = nodeOf(*scene, "O2").toProto()->primaryNode();
    VrmlNode& i1 = *fieldAs<VrmlMFNode>(*g1, "children").get()[0];
    VrmlNode& i2 = *fieldAs<VrmlMFNode>(*g2, "children").get()[0];
    // Each Outer instance builds its own copy of Inner, so the two materials are distinct objects,
    // and O2's fade leaves O's material at 0 0 1.
    EXPECT_NE(material(i1), material(i2));
    nodeOf(*scene, "O2").eventIn(1.0, "fade", VrmlSFFloat(1.0f));
    EXPECT_TRUE(fieldAs<VrmlSFColor>(*material(i1), "diffuseColor").equals(VrmlSFColor(0, 0, 1)));
    EXPECT_TRUE(fieldAs<VrmlSFColor>(*material(i2), "diffuseColor").equals(VrmlSFColor(1, 0, 0)));
}

// An EXTERNPROTO whose URL cannot be resolved still gives an instance: it has no body but keeps
// the declared interface. Its field can be read and written, its exposedField eventIn echoes on
// the matching _changed eventOut, and an eventIn with nowhere to go is accepted without effect.
TEST(ProtoInstance, UnresolvedExternProtoKeepsItsInterface) {
    auto scene = openWorld(R"(
EXTERNPROTO Far [ field SFFloat size exposedField SFVec3f spot eventIn SFBool go ] "urn:nowhere:far"
DEF F Far { size 2.5 }
)");
    VrmlNode& f = nodeOf(*scene, "F");
    ASSERT_NE(f.toProto(), nullptr);
    EXPECT_FALSE(f.toProto()->hasBody());
    EXPECT_FLOAT_EQ(fieldAs<VrmlSFFloat>(f, "size").get(), 2.5f);
    EXPECT_TRUE(f.setField("size", VrmlSFFloat(4)));
    EXPECT_FLOAT_EQ(fieldAs<VrmlSFFloat>(f, "size").get(), 4.f);
    f.eventIn(1.0, "set_spot", VrmlSFVec3f(1, 2, 3));
    EXPECT_TRUE(eventOutAs<VrmlSFVec3f>(f, "spot_changed").equals(VrmlSFVec3f(1, 2, 3)));
    EXPECT_EQ(f.hasEventIn("go"), VrmlField::SFBOOL);
    f.eventIn(1.0, "go", VrmlSFBool(true));   // no body to receive it: nothing happens
}

TEST(ProtoInstance, HostMadeInstancesGetABody) {
    auto scene = openWorld(kNested);
    VrmlNodeTypePtr type = scene->scope()->findType("Inner");
    ASSERT_TRUE(type);
    // A node made from the scope's type is named, added under the root and added to the scene, in
    // that order. Only then does the test expect it to have a body and to forward set_tint to its
    // material.
    VrmlNodePtr made = type->newNode(scene.get());
    made->setName("MADE", scene->scope());
    scene->getRoot()->addChildren({made});
    made->addToScene(scene.get(), scene->urlDoc()->url());
    ASSERT_TRUE(made->toProto()->hasBody());
    made->eventIn(1.0, "set_tint", VrmlSFColor(0.2f, 0.2f, 0.2f));
    EXPECT_TRUE(fieldAs<VrmlSFColor>(*material(*made), "diffuseColor").equals(VrmlSFColor(0.2f, 0.2f, 0.2f)));
}

}  // namespace

namespace {

// A body that holds an instance of its own PROTO (which the parser refuses to read) cannot make
// instantiation run away: the inner instance stays without a body.
TEST(ProtoInstance, SelfContainingBodyStopsAtOneLevel) {
    // Builds a PROTO type by hand whose body root is a Group holding a bodiless instance of the
    // same type, which the parser never produces. Making an outer instance copies that body once,
    // and the copied inner instance must stay without a body.
    auto type = std::make_shared<VrmlNodeType>("Loop", VrmlNodeProto::factory());
    type->addExposedField("children", VrmlField::MFNODE);
    auto definition = std::make_shared<VrmlProtoDefinition>();
    type->setProtoDefinition(definition);
    VrmlNodePtr group = (*VrmlNodeTypeRegistry::builtins().find("Group"))->newNode();
    VrmlNodePtr inner = std::make_shared<VrmlNodeProto>(*type, nullptr);   // no body yet
    group->setField("children", VrmlMFNode({inner}));
    definition->addBodyRoot(group);
    VrmlNodePtr outer = type->newNode();
    ASSERT_TRUE(outer->toProto()->hasBody());
    VrmlNode* copy = outer->toProto()->primaryNode();
    const auto& kids = fieldAs<VrmlMFNode>(*copy, "children").get();
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_FALSE(kids[0]->toProto()->hasBody());
    // The hand-made body refers to its own type (type -> definition -> body -> inner -> type);
    // nothing else can build that cycle, so the test undoes it.
    group->setField("children", VrmlMFNode());
}

}  // namespace
