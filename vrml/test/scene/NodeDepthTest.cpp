// Depth and size of worlds: one nesting limit for reading, storing and writing nodes; chains of any
// length freed, copied and measured without recursion; a memory budget for each load.
#include "../support/CapturingSystem.h"
#include "../support/GzipText.h"
#include "../support/TempWorld.h"
#include "vrml/NodeDepth.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlNodeType.h"
#include "vrml/VrmlScene.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

// Far deeper than any stack allows recursion for, under the sanitizers too.
constexpr int kLongChain = 100'000;

VrmlNodePtr newNode(const char* type)
{
    const VrmlNodeTypePtr* t = VrmlNodeTypeRegistry::builtins().find(type);
    EXPECT_TRUE(t) << type;
    return (*t)->newNode(nullptr);
}

// A chain of `levels` nodes, each holding the next: through Group.children (MFNode) or through a
// Script's SFNode field.
VrmlNodePtr groupChain(int levels)
{
    VrmlNodePtr top = newNode("Group");
    for (int i = 1; i < levels; ++i) {
        VrmlNodePtr holder = newNode("Group");
        holder->setField("children", VrmlMFNode({std::move(top)}));
        top = std::move(holder);
    }
    return top;
}

VrmlNodePtr scriptChain(int levels)
{
    VrmlNodePtr top = newNode("Script");
    for (int i = 1; i < levels; ++i) {
        VrmlNodePtr holder = newNode("Script");
        holder->toScript()->addField("next", VrmlField::SFNODE, std::make_unique<VrmlSFNode>(std::move(top)));
        top = std::move(holder);
    }
    return top;
}

struct Chain {
    const char* name;
    VrmlNodePtr (*build)(int);
};

class LongChains : public ::testing::TestWithParam<Chain> {};

TEST_P(LongChains, AreMeasuredCopiedAndFreedWithoutRecursion)
{
    VrmlNodePtr top = GetParam().build(kLongChain);
    EXPECT_GT(vrml::nodeHeight(*top), vrml::kMaxNodeDepth);   // "too deep", found by a loop
    VrmlNodePtr bottom = top;
    for (int i = 1; i < kLongChain; ++i) {
        VrmlNodePtr next;
        bottom->forEachChild([&](const VrmlNodePtr& c) { next = c; });
        ASSERT_TRUE(next) << "level " << i;
        bottom = std::move(next);
    }
    EXPECT_EQ(vrml::depthBelow(*top, *bottom), vrml::kMaxNodeDepth + 2);   // counted up to the limit
    bottom.reset();

    VrmlNode::CloneMap map;
    VrmlNodePtr copy = top->cloneTree(map, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(map.size(), static_cast<std::size_t>(kLongChain));
    EXPECT_NE(copy, top);
    map.clear();
    copy.reset();   // each drop frees kLongChain nodes
    top.reset();
}

INSTANTIATE_TEST_SUITE_P(Table, LongChains,
                         ::testing::Values(Chain{"GroupChildren", groupChain}, Chain{"ScriptSFNode", scriptChain}),
                         [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

TEST(NodeDepth, HeightAndDepthCountEveryPathAndProtoBodies)
{
    VrmlNodePtr leaf = newNode("Group");
    VrmlNodePtr mid = newNode("Group");
    mid->setField("children", VrmlMFNode({leaf}));
    VrmlNodePtr root = newNode("Group");
    // leaf sits on level 1 (directly) and on level 2 (through mid): the deeper path counts.
    root->setField("children", VrmlMFNode({leaf, mid}));
    EXPECT_EQ(vrml::nodeHeight(*leaf), 1);
    EXPECT_EQ(vrml::nodeHeight(*root), 3);
    EXPECT_EQ(vrml::depthBelow(*root, *leaf), 2);
    EXPECT_EQ(vrml::depthBelow(*root, *root), 0);
    EXPECT_EQ(vrml::depthBelow(*mid, *root), -1);
}

// The text of a world whose deepest node is on `levels`, built one of several ways.
struct DeepText {
    const char* name;
    std::string (*text)(int levels);
};

std::string nestedGroups(int levels)
{
    std::string text = "#VRML V2.0 utf8\n";
    for (int i = 1; i < levels; ++i) text += "Group { children ";
    text += "Group { }";
    for (int i = 1; i < levels; ++i) text += " }";
    return text + "\n";
}

// Every line top-level, yet each node holds the one before: the chain is as deep as it is long.
std::string useChain(int levels)
{
    std::string text = "#VRML V2.0 utf8\nDEF N0 Group { }\n";
    for (int i = 1; i < levels; ++i)
        text += "DEF N" + std::to_string(i) + " Group { children USE N" + std::to_string(i - 1) + " }\n";
    return text;
}

// Each PROTO's body holds an instance of the one before: one instance of the last expands `levels` deep.
std::string protoChain(int levels)
{
    std::string text = "#VRML V2.0 utf8\nPROTO P1 [ ] { Group { } }\n";
    for (int i = 2; i < levels; ++i)
        text += "PROTO P" + std::to_string(i) + " [ ] { P" + std::to_string(i - 1) + " { } }\n";
    return text + "P" + std::to_string(levels - 1) + " { }\n";
}

class DeepWorlds : public ::testing::TestWithParam<DeepText> {};

TEST_P(DeepWorlds, LoadUpToTheLimitWriteAndLoadAgain)
{
    CapturingSystem messages;
    TempFolder folder;
    VrmlScene scene(folder.write("limit.wrl", GetParam().text(vrml::kMaxNodeDepth)));
    ASSERT_NO_THROW(scene.open());
    EXPECT_EQ(vrml::nodeHeight(*scene.rootNode()), vrml::kMaxNodeDepth + 1);   // + the scene's own root
    const std::string saved = folder.file("saved.wrl");
    ASSERT_TRUE(scene.save(saved)) << (messages.errors.empty() ? "" : messages.errors.front());
    VrmlScene again(saved);
    EXPECT_NO_THROW(again.open());
}

TEST_P(DeepWorlds, OneLevelMoreIsAClearErrorNotACrash)
{
    CapturingSystem messages;
    TempFolder folder;
    VrmlScene scene(folder.write("deeper.wrl", GetParam().text(vrml::kMaxNodeDepth + 1)));
    try {
        scene.open();
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("levels deep"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("deeper.wrl"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DeepWorlds,
                         ::testing::Values(DeepText{"NestedGroups", nestedGroups}, DeepText{"UseChain", useChain},
                                           DeepText{"ProtoChain", protoChain}),
                         [](const ::testing::TestParamInfo<DeepText>& info) { return std::string(info.param.name); });

TEST(NodeDepth, AHundredThousandLevelUseChainIsRefusedAndFreed)
{
    CapturingSystem messages;
    TempFolder folder;
    VrmlScene scene(folder.write("chain.wrl", useChain(kLongChain)));
    EXPECT_THROW(scene.open(), std::runtime_error);
}

// A world opened from text, for storing nodes into it.
struct OpenWorld {
    explicit OpenWorld(const std::string& text) : scene(folder.write("w.wrl", text)) { scene.open(); }
    CapturingSystem messages;
    TempFolder folder;
    VrmlScene scene;
};

TEST(NodeDepth, HostWritesAndEventsCannotNestPastTheLimit)
{
    // A chain of half the limit, and a node on its deepest level.
    const int half = vrml::kMaxNodeDepth / 2;
    OpenWorld w(nestedGroups(half) + "DEF Top Group { }\nDEF Other Group { }\n");
    VrmlNodePtr bottom = w.scene.rootNode();
    for (int i = 0; i < half; ++i) {
        VrmlNodePtr next;
        bottom->forEachChild([&](const VrmlNodePtr& c) { if (!next) next = c; });
        bottom = next;
    }
    bottom->setName("Bottom", w.scene.scope());
    VrmlNodePtr top = w.scene.findNode("Top");
    // Top gets a chain of half the limit below it: fits anywhere up to level 1.
    top->setField("children", VrmlMFNode({groupChain(half)}));
    const char* topName = "Top";   // a char row: the host's form of one node name
    VrmlField* bottomChildren = bottom->getField("children");
    ASSERT_TRUE(bottomChildren);
    // Below Bottom (level `half`) it would reach level 2 * half + 1.
    EXPECT_FALSE(bottomChildren->setExtValue(4, 1, 3, topName));
    const char* otherName = "Other";
    EXPECT_TRUE(bottomChildren->setExtValue(4, 1, 5, otherName));

    // An addChildren event is refused the same way.
    bottom->eventIn(1.0, "addChildren", VrmlMFNode({top}));
    EXPECT_FALSE(static_cast<const VrmlMFNode*>(bottom->getField("children"))->exists(top.get()));
}

TEST(NodeDepth, WritingAGraphDeeperThanTheLimitIsAnErrorAndLeavesTheFile)
{
    OpenWorld w("#VRML V2.0 utf8\nDEF Top Group { }\n");
    w.scene.findNode("Top")->setField("children", VrmlMFNode({groupChain(vrml::kMaxNodeDepth + 5)}));
    const std::string saved = w.folder.write("saved.wrl", "before");
    EXPECT_FALSE(w.scene.save(saved));
    EXPECT_TRUE(CapturingSystem::contains(w.messages.errors, "levels deep")) << w.messages.errors.size();
    std::ifstream in(saved);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "before");
    std::ostringstream text;
    EXPECT_THROW(w.scene.save(text), std::runtime_error);
}

// One PROTO whose instances make six nodes each, and `instances` of them.
std::string expandingWorld(int instances)
{
    std::string text = "#VRML V2.0 utf8\nPROTO P [ ] { Group { children [ Group { } Group { } Group { } Group { } Group { } ] } }\n";
    text.reserve(text.size() + 4 * static_cast<std::size_t>(instances));
    for (int i = 0; i < instances; ++i) text += "P{}\n";
    return text;
}

struct Budgeted {
    const char* name;
    std::size_t budget;
    bool gzipped;
    const char* message;   // "" when the world loads
};

class LoadMemoryBudget : public ::testing::TestWithParam<Budgeted> {};

TEST_P(LoadMemoryBudget, StopsTheLoadWithAnErrorNamingTheFile)
{
    const Budgeted& c = GetParam();
    CapturingSystem messages;
    messages.setLoadMemoryLimit(c.budget);
    TempFolder folder;
    const std::string text = expandingWorld(20'000);   // 80 kB of text, 140,000 nodes
    const std::string file = folder.write(c.gzipped ? "many.wrl.gz" : "many.wrl", c.gzipped ? vrml::test::gzipText(text) : text);
    VrmlScene scene(file);
    if (*c.message == '\0') {
        EXPECT_NO_THROW(scene.open());
        return;
    }
    try {
        scene.open();
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("many.wrl"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LoadMemoryBudget,
                         ::testing::Values(Budgeted{"Default", 0, false, ""}, Budgeted{"Ample", 512u << 20, true, ""},
                                           Budgeted{"TooSmallForTheNodes", 8u << 20, false, "MiB of memory"},
                                           Budgeted{"TooSmallForTheNodesGzipped", 8u << 20, true, "MiB of memory"},
                                           Budgeted{"TooSmallForTheText", 40'000, true, "inflates to more than"}),
                         [](const ::testing::TestParamInfo<Budgeted>& info) { return std::string(info.param.name); });

TEST(LoadMemoryBudget, DefaultsToAQuarterOfPhysicalMemoryOrTheEnvironmentAndCanBeSet)
{
    const char* outer = std::getenv("LUMORA_LOAD_MEMORY_LIMIT");
    const std::string kept = outer ? outer : "";
    ::unsetenv("LUMORA_LOAD_MEMORY_LIMIT");
    CapturingSystem messages;
    const std::size_t physical = static_cast<std::size_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGE_SIZE);
    EXPECT_NEAR(static_cast<double>(messages.loadMemoryLimit()), physical / 4.0, physical / 100.0);
    messages.setLoadMemoryLimit(12345);
    EXPECT_EQ(messages.loadMemoryLimit(), 12345u);
    messages.setLoadMemoryLimit(0);
    EXPECT_NEAR(static_cast<double>(messages.loadMemoryLimit()), physical / 4.0, physical / 100.0);
    ::setenv("LUMORA_LOAD_MEMORY_LIMIT", "1000000", 1);
    EXPECT_EQ(messages.loadMemoryLimit(), 1'000'000u);
    ::setenv("LUMORA_LOAD_MEMORY_LIMIT", "lots", 1);   // not a number: the default
    EXPECT_NEAR(static_cast<double>(messages.loadMemoryLimit()), physical / 4.0, physical / 100.0);
    if (outer) ::setenv("LUMORA_LOAD_MEMORY_LIMIT", kept.c_str(), 1);
    else ::unsetenv("LUMORA_LOAD_MEMORY_LIMIT");
}

}  // namespace
