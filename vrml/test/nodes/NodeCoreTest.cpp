// Node basics: values from the type's table, field and event lookups, names, node fields in host
// and stream form, cloning, Script interfaces.
#include "NodeTestWorld.h"

#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlNodeType.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace vrml::test;

namespace {

constexpr int kCell = 1, kChar = 4, kDouble = 6;

VrmlNodePtr make(const char* type) {
    const VrmlNodeTypePtr* t = VrmlNodeTypeRegistry::builtins().find(type);
    return t ? (*t)->newNode() : nullptr;
}

TEST(NodeCore, NewNodesStartAtTheirOwnCopyOfTheDefaults) {
    VrmlNodePtr a = make("Transform"), b = make("Transform");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->setField("translation", VrmlSFVec3f(1, 2, 3)));
    EXPECT_TRUE(fieldAs<VrmlSFVec3f>(*b, "translation").equals(VrmlSFVec3f(0, 0, 0)));
    EXPECT_TRUE(fieldAs<VrmlSFVec3f>(*a, "translation").equals(VrmlSFVec3f(1, 2, 3)));
    EXPECT_TRUE(a->nodeType().defaultValue("translation")->equals(VrmlSFVec3f(0, 0, 0)));
}

// Nodes share the type's initial values until one is changed: a change in place through the mutable
// accessor (as host writes do) reaches that node only.
TEST(NodeCore, ChangesInPlaceReachOnlyTheirNode) {
    VrmlNodePtr a = make("Material"), b = make("Material");
    ASSERT_TRUE(a && b);
    VrmlField* colour = a->getField("diffuseColor");
    ASSERT_NE(colour, nullptr);
    EXPECT_NE(colour, b->getField("diffuseColor"));
    const float red[3] = {1, 0, 0};
    ASSERT_TRUE(colour->setExtValue(7, 1, 3, red));
    EXPECT_TRUE(std::as_const(*a).getField("diffuseColor")->equals(VrmlSFColor(1, 0, 0)));
    EXPECT_TRUE(std::as_const(*b).getField("diffuseColor")->equals(VrmlSFColor(0.8f, 0.8f, 0.8f)));
    EXPECT_TRUE(a->nodeType().defaultValue("diffuseColor")->equals(VrmlSFColor(0.8f, 0.8f, 0.8f)));
}

// Every change of a field value raises the node's revision, whichever way it came.
TEST(NodeCore, RevisionFollowsEveryChange) {
    auto scene = openWorld(R"(
DEF T Transform { }
DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0 10 0 0 ] }
ROUTE P.value_changed TO T.set_translation
)");
    VrmlNode& t = nodeOf(*scene, "T");
    std::uint32_t seen = t.revision();
    const auto changed = [&] {
        const bool up = t.revision() != seen;
        seen = t.revision();
        return up;
    };
    t.setField("scale", VrmlSFVec3f(2, 2, 2));
    EXPECT_TRUE(changed()) << "setField";
    t.eventIn(1.0, "set_rotation", VrmlSFRotation(0, 1, 0, 1));
    EXPECT_TRUE(changed()) << "eventIn";
    nodeOf(*scene, "P").eventIn(2.0, "set_fraction", VrmlSFFloat(0.5f));
    EXPECT_TRUE(changed()) << "route";
    EXPECT_TRUE(std::as_const(t).getField("translation")->equals(VrmlSFVec3f(5, 0, 0)));
    t.setModified();
    EXPECT_TRUE(changed()) << "setModified";
    EXPECT_FALSE(changed());
}

TEST(NodeCore, LookupsFollowTheInterface) {
    VrmlNodePtr ts = make("TimeSensor");
    EXPECT_EQ(ts->hasField("cycleInterval"), VrmlField::SFTIME);
    EXPECT_EQ(ts->hasField("isActive"), 0);
    EXPECT_EQ(ts->hasEventIn("set_startTime"), VrmlField::SFTIME);
    EXPECT_EQ(ts->hasEventIn("isActive"), 0);
    EXPECT_EQ(ts->hasEventOut("isActive"), VrmlField::SFBOOL);
    EXPECT_EQ(ts->getField("isActive"), nullptr);
    ASSERT_NE(ts->getEventOut("isActive"), nullptr);
    EXPECT_EQ(ts->getEventOut("loop_changed"), ts->getField("loop"));
    EXPECT_EQ(ts->getEventOut("nonsense"), nullptr);
    // Wrong types and names are refused and leave the value alone.
    EXPECT_FALSE(ts->setField("loop", VrmlSFFloat(1)));
    EXPECT_FALSE(ts->setField("isActive", VrmlSFBool(true)));
    EXPECT_FALSE(ts->setField("nonsense", VrmlSFBool(true)));
    EXPECT_FALSE(fieldAs<VrmlSFBool>(*ts, "loop").get());
}

// Nodes made before an entry was added to their type have no value for it: lookups answer
// "none" instead of reading past the node's values.
TEST(NodeCore, EntriesAddedLaterHaveNoValueInOlderNodes) {
    auto type = std::make_shared<VrmlNodeType>("Late", [](const VrmlNodeType& t, VrmlScene* s) -> VrmlNodePtr {
        return std::make_shared<VrmlNode>(t, s);
    });
    type->addField("early", VrmlField::SFINT32);
    VrmlNodePtr old = type->newNode();
    type->addExposedField("late", VrmlField::SFINT32);
    type->addEventOut("lateOut", VrmlField::SFINT32);
    EXPECT_EQ(old->getField("late"), nullptr);
    EXPECT_EQ(old->getEventOut("late_changed"), nullptr);
    EXPECT_EQ(old->getEventOut("lateOut"), nullptr);
    EXPECT_FALSE(old->setField("late", VrmlSFInt32(1)));
    old->eventIn(0.0, "set_late", VrmlSFInt32(1));
    old->eventOut(0.0, "lateOut", VrmlSFInt32(1));
    EXPECT_TRUE(old->setField("early", VrmlSFInt32(1)));
    EXPECT_NE(type->newNode()->getField("late"), nullptr);
}

// One lookup serves a file and the PROTO bodies nested in it: the innermost scope that declares a
// name wins, a later declaration wins over an earlier one, and built-ins come last.
struct TypeLookupCase {
    const char* name;
    int openScopes;        // how many of outer, middle, inner are open, outermost first
    const char* expected;  // the label of the type found, "builtin", or nullptr for none
};

class NestedTypeLookup : public ::testing::TestWithParam<TypeLookupCase> {};

TEST_P(NestedTypeLookup, FindsTheInnermostLatestDeclaration) {
    std::map<std::string, const VrmlNodeType*> declared;  // by label, each label once
    const auto declare = [&](VrmlNamespace& scope, const char* name, const char* label) {
        auto type = std::make_shared<VrmlNodeType>(name, nullptr);
        declared[label] = type.get();
        scope.addNodeType(type);
    };
    VrmlNamespace outer, middle, inner;
    declare(outer, "Shared", "outer Shared");
    declare(outer, "OnlyOuter", "outer OnlyOuter");
    declare(outer, "Transform", "outer Transform");  // a PROTO may take a built-in's name
    declare(middle, "Shared", "middle early");
    declare(middle, "Shared", "middle late");
    declare(inner, "OnlyInner", "inner");
    const std::vector<const VrmlNamespace*> scopes{&outer, &middle, &inner};

    const TypeLookupCase& c = GetParam();
    const VrmlNodeTypePtr found =
        VrmlNamespace::findType(std::span(scopes.data(), static_cast<std::size_t>(c.openScopes)), c.name);
    if (c.expected == nullptr) {
        EXPECT_EQ(found, nullptr);
        return;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getName(), c.name);
    const auto label = declared.find(c.expected);
    if (label == declared.end())  // a built-in: none of the declared types
        for (const auto& [_, type] : declared) EXPECT_NE(found.get(), type);
    else
        EXPECT_EQ(found.get(), label->second);
}

INSTANTIATE_TEST_SUITE_P(NodeCore, NestedTypeLookup, ::testing::Values(
    TypeLookupCase{"Shared", 3, "middle late"},
    TypeLookupCase{"Shared", 1, "outer Shared"},
    TypeLookupCase{"OnlyOuter", 3, "outer OnlyOuter"},
    TypeLookupCase{"OnlyInner", 3, "inner"},
    TypeLookupCase{"OnlyInner", 2, nullptr},
    TypeLookupCase{"Transform", 3, "outer Transform"},
    TypeLookupCase{"Transform", 0, "builtin"},
    TypeLookupCase{"Nonsense", 3, nullptr}));

TEST(NodeCore, NamesLiveInTheNamespace) {
    VrmlNamespace ns;
    VrmlNodePtr a = make("Group"), b = make("Group");
    a->setName("A", &ns);
    b->setName("B", &ns);
    EXPECT_EQ(ns.findNode("A"), a);
    a->setName("C", &ns);   // renaming drops the old name
    EXPECT_EQ(ns.findNode("A"), nullptr);
    EXPECT_EQ(ns.findNode("C"), a);
    ASSERT_EQ(ns.nodes().size(), 2u);
    EXPECT_EQ(ns.nodes()[0], b);
    b.reset();   // names do not keep nodes alive
    EXPECT_EQ(ns.findNode("B"), nullptr);
    EXPECT_EQ(ns.nodes().size(), 1u);
    EXPECT_EQ(ns.findType("Transform")->getName(), "Transform");
    EXPECT_EQ(ns.findType("Nonsense"), nullptr);
}

const char* kNodeWorld = R"(
DEF ROOT Group { children [
  DEF A Transform { }
  DEF B Shape { geometry DEF BOX Box { } }
  Transform { }
] }
)";

TEST(NodeCore, NodeFieldsReadAsNames) {
    auto scene = openWorld(kNodeWorld);
    VrmlNode& root = nodeOf(*scene, "ROOT");
    const VrmlField* children = root.getField("children");
    int cls = 0;
    std::size_t rows = 0, cols = 0;
    children->getExtValueType(&cls, &rows, &cols);
    EXPECT_EQ(cls, kCell);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(cols, 1u);
    const char* const* names = nullptr;
    ASSERT_TRUE(children->getExtValue(kCell, &names));
    EXPECT_STREQ(names[0], "A");
    EXPECT_STREQ(names[1], "B");
    EXPECT_STREQ(names[2], "");   // unnamed
    const VrmlField* geometry = nodeOf(*scene, "B").getField("geometry");
    const char* text = nullptr;
    ASSERT_TRUE(geometry->getExtValue(kChar, &text));
    EXPECT_STREQ(text, "BOX");
    EXPECT_FALSE(geometry->getExtValue(kDouble, &text));
}

TEST(NodeCore, NodeFieldsAreWrittenByName) {
    auto scene = openWorld(kNodeWorld);
    VrmlNode& a = nodeOf(*scene, "A");
    VrmlField* children = a.getField("children");
    const char* two[] = {"B", "BOX"};
    ASSERT_TRUE(children->setExtValue(kCell, 2, 1, two));
    EXPECT_EQ(static_cast<VrmlMFNode*>(children)->size(), 2u);
    EXPECT_EQ(static_cast<VrmlMFNode*>(children)->get()[1], scene->findNode("BOX"));
    // Unknown names, the node itself and its ancestors are refused; the value stays.
    for (const char* bad : {"NOPE", "A", "ROOT"}) {
        const char* one[] = {bad};
        EXPECT_FALSE(children->setExtValue(kCell, 1, 1, one)) << bad;
        EXPECT_FALSE(children->setExtValue(kChar, 1, std::strlen(bad), bad)) << bad;
        EXPECT_EQ(static_cast<VrmlMFNode*>(children)->size(), 2u);
    }
    EXPECT_FALSE(children->setExtValue(kDouble, 1, 1, nullptr));
    // An empty cell clears.
    ASSERT_TRUE(children->setExtValue(kCell, 0, 0, nullptr));
    EXPECT_EQ(static_cast<VrmlMFNode*>(children)->size(), 0u);
    // SFNode: a name sets, "" clears (the namespace does not keep nodes alive, so hold on to it).
    const VrmlNodePtr box = scene->findNode("BOX");
    VrmlField* geometry = nodeOf(*scene, "B").getField("geometry");
    ASSERT_TRUE(geometry->setExtValue(kChar, 1, 0, ""));
    EXPECT_EQ(static_cast<VrmlSFNode*>(geometry)->get(), nullptr);
    ASSERT_TRUE(geometry->setExtValue(kChar, 1, 3, "BOX"));
    EXPECT_EQ(static_cast<VrmlSFNode*>(geometry)->get(), box);
    // A free value (not held by a node of a world) accepts only clearing.
    VrmlSFNode free;
    EXPECT_FALSE(free.setExtValue(kChar, 1, 3, "BOX"));
    EXPECT_TRUE(free.setExtValue(kChar, 1, 0, ""));
}

TEST(NodeCore, NodeFieldsSerializeAsNames) {
    auto scene = openWorld(kNodeWorld);
    VrmlNode& root = nodeOf(*scene, "ROOT");
    StreamWriter out;
    root.getField("children")->serialize(out);
    VrmlField* target = nodeOf(*scene, "A").getField("children");
    // Every truncation fails cleanly and leaves the value; the whole message reads back, except
    // that it names an unnamed node ("") which a stream cannot resolve.
    const auto& bytes = out.data();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        StreamReader in(bytes.data(), n);
        EXPECT_FALSE(target->readSerialized(in)) << n;
        EXPECT_EQ(static_cast<VrmlMFNode*>(target)->size(), 0u);
    }
    StreamWriter named;
    named.WriteUInt32(2);
    named.WriteString("B");
    named.WriteString("BOX");
    StreamReader in(named.data().data(), named.size());
    ASSERT_TRUE(target->readSerialized(in));
    EXPECT_EQ(static_cast<VrmlMFNode*>(target)->get()[0], scene->findNode("B"));
    // A hostile count larger than the data is refused before anything is allocated.
    StreamWriter hostile;
    hostile.WriteUInt32(0xFFFFFFFFu);
    StreamReader hin(hostile.data().data(), hostile.size());
    EXPECT_FALSE(target->readSerialized(hin));
}

TEST(NodeCore, CloneTreeKeepsSharingAndRoutes) {
    auto scene = openWorld(R"(
DEF G Group { children [
  DEF T Transform { children [ DEF S Shape { } ] }
  Transform { children USE S }
  DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 1 1 ] }
] }
ROUTE P.value_changed TO T.set_translation
)");
    VrmlNode& g = nodeOf(*scene, "G");
    VrmlNode::CloneMap map;
    VrmlNodePtr copy = g.cloneTree(map, nullptr);
    VrmlNode::cloneRoutes(map);
    ASSERT_TRUE(copy);
    const auto& kids = fieldAs<VrmlMFNode>(*copy, "children").get();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_NE(kids[0], scene->findNode("T"));
    const VrmlNodePtr s1 = fieldAs<VrmlMFNode>(*kids[0], "children").get()[0];
    const VrmlNodePtr s2 = fieldAs<VrmlMFNode>(*kids[1], "children").get()[0];
    EXPECT_EQ(s1, s2);   // USE shared in the copy too
    EXPECT_NE(s1, scene->findNode("S"));
    EXPECT_EQ(s1->name(), "S");
    ASSERT_EQ(kids[2]->routes().size(), 1u);
    EXPECT_EQ(kids[2]->routes()[0].toNode.lock(), kids[0]);
}

TEST(NodeCore, ScriptKeepsItsDeclaredInterfaceAndEvents) {
    auto scene = openWorld(R"(
DEF S Script {
  url "javascript: function set_x(v) { }"
  eventIn SFFloat set_x
  field SFInt32 count 7
  field SFNode other NULL
  eventOut SFVec3f out
}
DEF P ScalarInterpolator { key [ 0 1 ] keyValue [ 0 10 ] }
ROUTE P.value_changed TO S.set_x
)");
    VrmlNode& node = nodeOf(*scene, "S");
    VrmlNodeScript* s = node.toScript();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->scriptEventIns().size(), 1u);
    EXPECT_EQ(s->scriptFields().size(), 2u);
    EXPECT_EQ(s->scriptEventOuts().size(), 1u);
    EXPECT_EQ(node.hasEventIn("set_x"), VrmlField::SFFLOAT);
    EXPECT_EQ(node.hasField("count"), VrmlField::SFINT32);
    EXPECT_EQ(node.hasEventOut("out"), VrmlField::SFVEC3F);
    EXPECT_EQ(node.hasField("url"), VrmlField::MFSTRING);
    EXPECT_EQ(fieldAs<VrmlSFInt32>(node, "count").get(), 7);
    EXPECT_FALSE(s->addField("count", VrmlField::SFINT32));   // taken
    EXPECT_FALSE(s->addEventIn("url", VrmlField::MFSTRING));   // the type's own
    EXPECT_EQ(s->scriptValue("set_x"), nullptr);
    nodeOf(*scene, "P").eventIn(1.0, "set_fraction", VrmlSFFloat(0.25f));
    EXPECT_EQ(s->eventInCount("set_x"), 1);
    ASSERT_NE(s->scriptValue("set_x"), nullptr);
    EXPECT_FLOAT_EQ(static_cast<const VrmlSFFloat*>(s->scriptValue("set_x"))->get(), 2.5f);
    // A copy has the same declarations and values.
    VrmlNodePtr copy = node.cloneNode(nullptr);
    EXPECT_EQ(copy->toScript()->scriptInterface().size(), 4u);
    EXPECT_EQ(fieldAs<VrmlSFInt32>(*copy, "count").get(), 7);
}

}  // namespace
