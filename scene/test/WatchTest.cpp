// Field watches through tarnview: one list for every World, exact names, and the field check.
#include "SceneTestSupport.h"

#include <limits>

using namespace scenetest;

namespace {

// Each test opens the fixture world first. The helpers read GetWatch's logical answer, send
// SetWatch's on value as a double, and read watchCount from the module snapshot.
class WatchTest : public ::testing::Test {
protected:
    void SetUp() override { world = tv.open(fixture("every_field_type.wrl")); }

    bool watched(double w, const char* node, const char* field) {
        return qaIsLogicalScalarTrue(tv.result(Args{"GetWatch"}.number(w).text(node).text(field)).get());
    }
    void setWatch(double w, const char* node, const char* field, double on) {
        tv.run(Args{"SetWatch"}.number(w).text(node).text(field).number(on));
    }
    // snapshot is a static of the module, so the count covers the one list shared by every world.
    std::uint64_t listed() { return tarnviewtest::TarnviewModule::snapshot().watchCount; }

    Tarnview tv;
    double world = 0;
};

// Any nonzero on value, including 5, -1 and NaN, turns a watch on, and 0 turns it off. Setting an
// already watched pair again keeps the count at 1, and clearing an unwatched pair changes nothing.
TEST_F(WatchTest, SettingAndClearingKeepsEachPairOnce) {
    EXPECT_FALSE(watched(world, "Mover", "translation"));
    setWatch(world, "Mover", "translation", 1);
    setWatch(world, "Mover", "translation", 5);
    EXPECT_TRUE(watched(world, "Mover", "translation"));
    EXPECT_EQ(listed(), 1u);
    setWatch(world, "Paint", "diffuseColor", -1);
    EXPECT_EQ(listed(), 2u);
    setWatch(world, "Clock", "loop", 0);  // not watched: nothing to remove
    EXPECT_EQ(listed(), 2u);
    setWatch(world, "Mover", "translation", 0);
    EXPECT_FALSE(watched(world, "Mover", "translation"));
    EXPECT_TRUE(watched(world, "Paint", "diffuseColor"));
    EXPECT_EQ(listed(), 1u);
    setWatch(world, "Mover", "translation", std::numeric_limits<double>::quiet_NaN());  // not 0: on
    EXPECT_TRUE(watched(world, "Mover", "translation"));
}

// The list is keyed by node and field names, not by world. A watch set through one world reads
// true through the other, and clearing it through the other clears it for both.
TEST_F(WatchTest, APairAppliesToEveryWorldWithThoseNames) {
    const double other = tv.open(fixture("every_field_type.wrl"));
    setWatch(world, "Mover", "translation", 1);
    EXPECT_TRUE(watched(other, "Mover", "translation"));
    setWatch(other, "Mover", "translation", 0);
    EXPECT_FALSE(watched(world, "Mover", "translation"));
}

// Fields, eventIns and eventOuts all count: 4 Path names plus 3 Note names give 7 entries.
TEST_F(WatchTest, FieldsEventInsAndEventOutsCanBeWatched) {
    for (const char* name : {"set_fraction", "value_changed", "key", "keyValue"}) {
        setWatch(world, "Path", name, 1);
        EXPECT_TRUE(watched(world, "Path", name)) << name;
    }
    setWatch(world, "Note", "pulse", 1);
    setWatch(world, "Note", "count", 1);
    setWatch(world, "Note", "moved", 1);
    EXPECT_EQ(listed(), 7u);
}

// Names match exactly, so "Translation" and "mover" fail on case alone. Identifier 99 names no
// world and is reported as an invalid node. Each case is tried through both GetWatch (one output)
// and SetWatch (no outputs).
TEST_F(WatchTest, UnknownNodesAndFieldsAreRejectedAndTheListStays) {
    setWatch(world, "Mover", "translation", 1);
    struct Case {
        double world;
        const char* node;
        const char* field;
        const char* identifier;
        const char* message;
    };
    const Case cases[] = {
        {world, "Mover", "Translation", "VR:nosuchfield", "Field not found."},
        {world, "Mover", "wings", "VR:nosuchfield", "Field not found."},
        {world, "Ghost", "translation", "VR:invalidnode", "Invalid node."},
        {world, "mover", "translation", "VR:invalidnode", "Invalid node."},
        {99, "Mover", "translation", "VR:invalidnode", "Invalid node."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node) + "." + c.field);
        for (const bool get : {true, false}) {
            const Raised raised = get ? tv.raisedBy(1, Args{"GetWatch"}.number(c.world).text(c.node).text(c.field))
                                      : tv.raisedBy(0, Args{"SetWatch"}.number(c.world).text(c.node).text(c.field).number(0));
            EXPECT_EQ(raised.identifier, c.identifier);
            EXPECT_EQ(raised.message, c.message);
        }
    }
    // None of the rejected calls touched the single watch set at the start.
    EXPECT_EQ(listed(), 1u);
    // Argument #5 is the on value; text there fails the type check before any lookup happens.
    const Raised type = tv.raisedBy(0, Args{"SetWatch"}.number(world).text("Mover").text("translation").text("on"));
    EXPECT_EQ(type.message, "Argument #5 must be a double.");
}

// GetWatch returns its logical even when asked for no outputs. Cleanup keeps the list, so a world
// opened afterwards already sees the earlier watch.
TEST_F(WatchTest, GetWatchAlwaysAnswersAndCleanupKeepsTheList) {
    setWatch(world, "Mover", "translation", 1);
    auto answer = tv.call(0, Args{"GetWatch"}.number(world).text("Mover").text("translation"));
    ASSERT_NE(answer[0], nullptr);
    EXPECT_TRUE(qaIsLogicalScalarTrue(answer[0].get()));
    tv.run(Args{"Cleanup"});
    EXPECT_EQ(listed(), 1u);
    const double again = tv.open(fixture("every_field_type.wrl"));
    EXPECT_TRUE(watched(again, "Mover", "translation"));
}

}  // namespace
