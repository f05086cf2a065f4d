// Editing and writing Worlds through tarnview: AddNode and its checks in order, RemoveNode, Reload,
// SaveScene, the recorded animation file and the simple-chain text.
#include "SceneTestSupport.h"

#include <algorithm>
#include <filesystem>

using namespace scenetest;

namespace {

class SceneEditTest : public ::testing::Test {
protected:
    void SetUp() override { world = tv.open(fixture("every_field_type.wrl")); }

    // Lists the names of a World's nodes as the texts of the ListSceneNodes result.
    std::vector<std::string> nodeNames(double w) { return describe(tv.result(Args{"ListSceneNodes"}.number(w)).get()).texts; }
    Raised addNode(double w, const char* parent, const char* field, const char* name, const char* type) {
        return tv.raisedBy(0, Args{"AddNode"}.number(w).text(parent).text(field).text(name).text(type));
    }

    Tarnview tv;
    double world = 0;
};

TEST_F(SceneEditTest, AddNodeChecksInOrderAndLeavesTheWorldAsItWas) {
    struct Case {
        const char* parent;
        const char* field;
        const char* name;
        const char* type;
        const char* identifier;
        const char* message;
    };
    // Each case breaks one check while also breaking the checks after it. The first case has an
    // unknown parent, the unknown type "NoType" and the existing name "Paint", yet it must report
    // the missing parent, which shows that the parent is checked first. Likewise the type is
    // checked before the name. "group" in lowercase is refused, so type names are case-sensitive.
    const Case cases[] = {
        {"Ghost", "children", "Paint", "NoType", "VR:nosuchnode", "Parent node not found."},
        {"Holder", "kids", "Paint", "NoType", "VR:nosuchfield", "Parent field not found."},
        {"Mover", "translation", "Paint", "NoType", "VR:invalidfield", "Parent field is not of SFNode/MFNode type."},
        {"Values", "sfstring", "Fresh", "Group", "VR:invalidfield", "Parent field is not of SFNode/MFNode type."},
        {"Holder", "children", "Paint", "NoType", "VR:invalidnode", "Unknown node type."},
        {"", "ignored", "Fresh", "group", "VR:invalidnode", "Unknown node type."},
        {"Holder", "children", "Paint", "Group", "VR:invalidnode", "Node already exists."},
        {"", "", "Mover", "Transform", "VR:invalidnode", "Node already exists."},
    };
    // The node names and the VRML text are taken before the failing adds, to show afterwards that
    // none of the failures changed the World.
    const auto before = nodeNames(world);
    const std::string vrmlBefore = tv.textProperty(world, "VRML");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Raised raised = addNode(world, c.parent, c.field, c.name, c.type);
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
    }
    EXPECT_EQ(nodeNames(world), before);
    EXPECT_EQ(tv.textProperty(world, "VRML"), vrmlBefore);
}

TEST_F(SceneEditTest, AddNodeWithoutAParentAddsATopLevelNode) {
    // With an empty parent the field text is ignored and the node goes at the top level, last in
    // the node list.
    ASSERT_EQ(addNode(world, "", "anything", "Extra", "Transform").identifier, "<none>");
    EXPECT_EQ(nodeNames(world).back(), "Extra");
    EXPECT_EQ(textOf(tv.result(Args{"LMT3NodeType"}.number(world).text("Extra")).get()), "Transform");
    // The new node is a node of the World like any other: its fields are written and read.
    tv.set(world, "Extra", "translation", numeric(qaDOUBLE_CLASS, 1, 3, {4, 5, 6}));
    // The value is written as doubles but read back as single precision, so the expected value is
    // given with qaSINGLE_CLASS.
    EXPECT_TRUE(sameValue(tv.getValue(world, "Extra", "translation"), {qaSINGLE_CLASS, 1, 3, {4, 5, 6}, {}}));
    EXPECT_NE(tv.textProperty(world, "VRML").find("DEF Extra Transform"), std::string::npos);
}

TEST_F(SceneEditTest, AddNodeAppendsToMFNodeAndReplacesSFNode) {
    ASSERT_EQ(addNode(world, "Holder", "children", "First", "Group").identifier, "<none>");
    // EveryFieldType is a PROTO, and the node built from it reports its sfstring value "hello".
    ASSERT_EQ(addNode(world, "Holder", "children", "Second", "EveryFieldType").identifier, "<none>");  // a PROTO
    EXPECT_EQ(tv.getValue(world, "Holder", "children").texts, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(tv.getValue(world, "Second", "sfstring").texts, (std::vector<std::string>{"hello"}));

    ASSERT_EQ(addNode(world, "Body", "appearance", "Look", "Appearance").identifier, "<none>");
    EXPECT_EQ(tv.getValue(world, "Body", "appearance").texts, (std::vector<std::string>{"Look"}));
    // An SFNode field holds one node, so adding Look2 replaces Look instead of appending after it.
    ASSERT_EQ(addNode(world, "Body", "appearance", "Look2", "Appearance").identifier, "<none>");
    EXPECT_EQ(tv.getValue(world, "Body", "appearance").texts, (std::vector<std::string>{"Look2"}));
    // A node just added can itself take children: the Material goes into the material field of the
    // new Appearance.
    ASSERT_EQ(addNode(world, "Look2", "material", "Shine", "Material").identifier, "<none>");
    tv.set(world, "Shine", "shininess", numeric(qaDOUBLE_CLASS, 1, 1, {0.75}));
    EXPECT_NE(tv.textProperty(world, "VRML").find("DEF Shine Material"), std::string::npos);
}

TEST_F(SceneEditTest, AddNodeRefusesToNestDeeperThanAWorldCanBeReadAndWhatItBuiltSavesAndLoads) {
    TemporaryDirectory dir;
    const std::string file = dir.file("chain.wrl");
    writeFile(file, "#VRML V2.0 utf8\n");
    const double w = tv.open(file);
    // A chain as deep as a world may be (200 levels, docs/loading.md): each node under the one before.
    constexpr int kMaxNodeDepth = 200;
    // parent starts empty, so L1 is top level and each later level goes under the one before it.
    std::string parent;
    for (int level = 1; level <= kMaxNodeDepth; ++level) {
        const std::string name = "L" + std::to_string(level);
        ASSERT_EQ(addNode(w, parent.c_str(), "children", name.c_str(), "Group").identifier, "<none>") << level;
        parent = name;
    }
    // The 201st level is refused with VR:toodeep. The message names the refused node, and the node
    // is not added.
    const Raised raised = addNode(w, parent.c_str(), "children", "TooDeep", "Group");
    EXPECT_EQ(raised.identifier, "VR:toodeep");
    EXPECT_NE(raised.message.find("TooDeep"), std::string::npos) << raised.message;
    EXPECT_FALSE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(w).text("TooDeep")).get()));

    // What was built is saved, read back, written as the VRML property, and removed.
    const std::string saved = dir.file("saved.wrl");
    // The 200-level chain is saved and opened again, and its deepest node is found there and in
    // the VRML text.
    tv.run(Args{"SaveScene"}.number(w).text(saved.c_str()));
    const double again = tv.open(saved);
    EXPECT_TRUE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(again).text(parent.c_str())).get()));
    EXPECT_NE(tv.textProperty(again, "VRML").find("DEF " + parent + " Group"), std::string::npos);
    // Only L1 is checked after the removal, which confirms that removing a top-level node by name
    // works on the reloaded World.
    tv.run(Args{"RemoveNode"}.number(again).text("L1"));
    EXPECT_FALSE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(again).text("L1")).get()));
}

TEST_F(SceneEditTest, AddNodeNeedsAnOpenedWorld) {
    // tv.load gives a World that is not opened, unlike tv.open, so AddNode refuses it.
    const double closed = tv.load(fixture("every_field_type.wrl"));
    const Raised raised = addNode(closed, "", "", "Extra", "Group");
    EXPECT_EQ(raised.identifier, "VR:worldnotopen");
    EXPECT_EQ(raised.message, "World is not open.");
}

TEST_F(SceneEditTest, RemoveNodeRemovesNamedNodesAndIgnoresUnknownNames) {
    ASSERT_EQ(addNode(world, "Holder", "children", "Gone", "Group").identifier, "<none>");
    tv.run(Args{"RemoveNode"}.number(world).text("Gone"));
    EXPECT_FALSE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(world).text("Gone")).get()));
    // Removing a node also takes it out of its parent's MFNode field, leaving Holder with no
    // children.
    EXPECT_TRUE(tv.getValue(world, "Holder", "children").texts.empty());
    // Removing an unknown name, an empty name, or a node of an unopened World raises nothing.
    EXPECT_EQ(tv.raisedBy(0, Args{"RemoveNode"}.number(world).text("Gone")).identifier, "<none>");
    EXPECT_EQ(tv.raisedBy(0, Args{"RemoveNode"}.number(world).text("")).identifier, "<none>");
    const double closed = tv.load(fixture("every_field_type.wrl"));
    EXPECT_EQ(tv.raisedBy(0, Args{"RemoveNode"}.number(closed).text("Mover")).identifier, "<none>");
}

TEST_F(SceneEditTest, ReloadReadsTheFileAgainAndKeepsTheWorldWhenItCannot) {
    TemporaryDirectory dir;
    const std::string file = dir.file("w.wrl");
    writeFile(file, "#VRML V2.0 utf8\nDEF T Transform { translation 1 1 1 }\n");
    const double w = tv.open(file);
    // The changed value is thrown away by Reload, which restores the value from the file: 9 9 9
    // becomes 1 1 1 again.
    tv.set(w, "T", "translation", numeric(qaDOUBLE_CLASS, 1, 3, {9, 9, 9}));
    tv.run(Args{"Reload"}.number(w));
    EXPECT_TRUE(sameValue(tv.getValue(w, "T", "translation"), {qaSINGLE_CLASS, 1, 3, {1, 1, 1}, {}}));

    writeFile(file, "#VRML V2.0 utf8\nDEF T Transform { translation 2 2 2 }\nDEF U Group { }\n");
    tv.run(Args{"Reload"}.number(w));
    EXPECT_TRUE(sameValue(tv.getValue(w, "T", "translation"), {qaSINGLE_CLASS, 1, 3, {2, 2, 2}, {}}));
    EXPECT_EQ(nodeNames(w), (std::vector<std::string>{"T", "U"}));
    // Reloading does not count as another open, so OpenCount stays at 1.
    EXPECT_EQ(tv.numberProperty(w, "OpenCount"), 1);

    // A translation given with only two numbers makes the file unreadable. Reload then fails, and
    // the World keeps the nodes and values it had.
    writeFile(file, "#VRML V2.0 utf8\nDEF T Transform { translation 3 3 }\n");
    const Raised raised = tv.raisedBy(0, Args{"Reload"}.number(w));
    EXPECT_EQ(raised.identifier, "VR:errorreadingfile");
    EXPECT_EQ(raised.message, "Error reading VRML file.");
    EXPECT_EQ(nodeNames(w), (std::vector<std::string>{"T", "U"}));
    EXPECT_TRUE(sameValue(tv.getValue(w, "T", "translation"), {qaSINGLE_CLASS, 1, 3, {2, 2, 2}, {}}));
}

TEST_F(SceneEditTest, SaveSceneWritesAWorldThatReadsBackTheSame) {
    TemporaryDirectory dir;
    const std::string saved = dir.file("saved.wrl");
    const double closed = tv.load(fixture("every_field_type.wrl"));
    const Raised notOpen = tv.raisedBy(0, Args{"SaveScene"}.number(closed).text(saved.c_str()));
    EXPECT_EQ(notOpen.identifier, "VR:worldnotopen");
    EXPECT_EQ(notOpen.message, "World is not open.");
    // A failed save of an unopened World creates no file.
    EXPECT_FALSE(std::filesystem::exists(saved));

    tv.set(world, "Values", "mfvec3f", numeric(qaDOUBLE_CLASS, 1, 3, {7, 8, 9}));
    tv.set(world, "Values", "sfstring", qaCreateString("saved"));
    ASSERT_EQ(addNode(world, "Holder", "children", "Added", "Transform").identifier, "<none>");
    // The file already exists with other content, so the save must replace it.
    writeFile(saved, "previous contents");
    tv.run(Args{"SaveScene"}.number(world).text(saved.c_str()));

    const double again = tv.open(saved);
    // The saved file defines nested nodes where they stand, so the names come in file order.
    auto namesAgain = nodeNames(again);
    auto names = nodeNames(world);
    // Both name lists are sorted before comparing, because the reopened file may list nodes in a
    // different order.
    std::ranges::sort(namesAgain);
    std::ranges::sort(names);
    EXPECT_EQ(namesAgain, names);
    // Each listed field of Values must read back the same from the saved file as from the World it
    // was saved from.
    for (const char* field : {"sfbool", "sfcolor", "sfimage", "sfint32", "sfrotation", "sfstring", "sftime", "mfcolor",
                              "mffloat", "mfint32", "mfrotation", "mfstring", "mftime", "mfvec2f", "mfvec3f"}) {
        EXPECT_TRUE(sameValue(tv.getValue(again, "Values", field), tv.getValue(world, "Values", field))) << field;
    }
    EXPECT_EQ(tv.getValue(again, "Holder", "children").texts, (std::vector<std::string>{"Added"}));
    // Nothing but the file itself is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(SceneEditTest, RecordedChangesAreWrittenAsAnAnimationFile) {
    TemporaryDirectory dir;
    const std::string record = dir.file("record.wrl");
    tv.setProperty(world, "Record3DFileName", qaCreateString(record.c_str()));
    tv.setProperty(world, "Recording", qaCreateString("on"));
    for (int step = 1; step <= 3; ++step) {
        // Time is set before each write, so the three changes are recorded at times 1, 2 and 3.
        tv.setProperty(world, "Time", qaCreateDoubleScalar(step));
        tv.set(world, "Mover", "translation", numeric(qaDOUBLE_CLASS, 1, 3, {double(step), 0, 0}));
    }
    tv.setProperty(world, "Recording", qaCreateString("off"));
    // The record file is written only when SaveSceneRecord runs, after recording was turned off.
    tv.run(Args{"SaveSceneRecord"}.number(world));
    ASSERT_TRUE(std::filesystem::exists(record));
    const std::string text = readFile(record);
    EXPECT_EQ(text.rfind("#VRML V2.0 utf8", 0), 0u);
    // The animation file is a world of its own.
    const double replay = tv.open(record);
    EXPECT_TRUE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(replay).text("Mover")).get()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // A World need not be open to write its record file.
    const double closed = tv.load(fixture("every_field_type.wrl"));
    tv.setProperty(closed, "Record3DFileName", qaCreateString(dir.file("closed.wrl").c_str()));
    // The only check is that the error is not VR:worldnotopen; another error, or none at all,
    // still passes.
    EXPECT_NE(tv.raisedBy(0, Args{"SaveSceneRecord"}.number(closed)).identifier, "VR:worldnotopen");
}

TEST_F(SceneEditTest, SimpleChainNeedsAnOpenWorldAndIsAlwaysReturned) {
    const double closed = tv.load(fixture("every_field_type.wrl"));
    // With an unopened World the command raises VR:worldnotopen.
    const Raised notOpen = tv.raisedBy(1, Args{"GetSceneSimpleChain"}.number(closed));
    EXPECT_EQ(notOpen.identifier, "VR:worldnotopen");
    EXPECT_EQ(notOpen.message, "World is not open.");

    // Even with zero outputs requested, the command still returns the chain text in chain[0].
    auto chain = tv.call(0, Args{"GetSceneSimpleChain"}.number(world));
    ASSERT_NE(chain[0], nullptr);
    const std::string text = textOf(chain[0].get());
    for (const char* expected : {"Values", "Mover", "sfstring", "hello"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

}  // namespace
