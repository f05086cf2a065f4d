// The VR protocol notifications of the scene operations: who is told what, and when, with a
// recording stand-in for the server. Failed operations tell nobody.
#include "scene/FieldWrite.h"
#include "scene/NodeAdding.h"
#include "scene/RemoteViewers.h"
#include "scene/WatchList.h"
#include "scene/WorldReload.h"
#include "state/World.h"

#include "qlxhost.hpp"
#include "vrml/VrmlScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tarnview {
namespace {

// Builds the path of a test fixture under the source tree named by the LUMORA_SOURCE_DIR
// environment variable, or under the compiled-in LUMORA_SOURCE_DIR_DEFAULT when that variable is
// unset, so the tests do not depend on the working directory.
std::string fixture(const std::string& name) {
    const char* dir = std::getenv("LUMORA_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_SOURCE_DIR_DEFAULT) + "/scene/test/fixtures/" + name;
}

// Every notification as one line of text.
class RecordingViewers : public RemoteViewers {
public:
    // Each override appends one line that starts with the label `of` gives the World. The single
    // vector then keeps both the order and the content of every notification, and a test compares
    // it whole.
    void notifyFieldChanged(World& world, const std::string& node, const std::string& field) override {
        heard.push_back(of(world) + " field " + node + "." + field);
    }
    void notifyWatchChanged(World& world, const std::string& node, const std::string& field, bool on) override {
        heard.push_back(of(world) + " watch " + node + "." + field + (on ? " on" : " off"));
    }
    void notifyWorldReloaded(World& world) override { heard.push_back(of(world) + " reloaded"); }
    void notifyNodeAdded(World& world, const std::string& parentNode, const std::string& parentField,
                         const std::string& node, const std::string& type) override {
        heard.push_back(of(world) + " added " + parentNode + "|" + parentField + "|" + node + "|" + type);
    }
    // Reports no remote viewers at all. The tests below still expect the notify methods to be
    // called, so the code under test does not skip notifying on a count of zero.
    int remoteCount(const World&) const override { return 0; }

    // Must be set before any notify call, because calling an empty std::function throws
    // std::bad_function_call; SetUp sets it.
    std::function<std::string(const World&)> of;
    std::vector<std::string> heard;
};

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.scene().open();
        // The label compares addresses, so only the fixture's own World reads as "world" and any
        // other World object reads as "other".
        viewers.of = [this](const World& w) { return &w == &world ? std::string("world") : std::string("other"); };
    }

    // Gives true only when the operation throws qlx::HostError. A normal return gives false, and
    // any other exception passes through and fails the test.
    static bool fails(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const qlx::HostError&) {
            return true;
        }
        return false;
    }
    // Builds a 1 x 3 real double matrix holding x, y and z. This is the value the tests write to a
    // translation field, and ArrayPtr owns it.
    static qlx::ArrayPtr vec3(double x, double y, double z) {
        qlx::ArrayPtr v(qaCreateDoubleMatrix(1, 3, qaREAL));
        qaGetPr(v.get())[0] = x;
        qaGetPr(v.get())[1] = y;
        qaGetPr(v.get())[2] = z;
        return v;
    }

    // Members are built in declaration order, so the World is made from the fixture before the
    // recorder. SetUp then opens its scene.
    World world{fixture("every_field_type.wrl")};
    RecordingViewers viewers;
};

TEST_F(NotificationTest, EachFieldWrittenIsToldAfterItIsWritten) {
    const auto value = vec3(1, 2, 3);
    writeField(world, "Mover", "translation", value.get(), &viewers);
    qlx::ArrayPtr fraction(qaCreateDoubleScalar(0.5));
    // Each write is told once, after it succeeds, and the two lines come in the order of the
    // writes.
    writeField(world, "Path", "set_fraction", fraction.get(), &viewers);  // an eventIn alone is told too
    EXPECT_EQ(viewers.heard, (std::vector<std::string>{"world field Mover.translation", "world field Path.set_fraction"}));

    // An unknown node, an unknown field and a text value for a vector field each throw. None of
    // them adds a line, so the count stays at the two successful writes.
    EXPECT_TRUE(fails([&] { writeField(world, "Ghost", "translation", value.get(), &viewers); }));
    EXPECT_TRUE(fails([&] { writeField(world, "Mover", "wings", value.get(), &viewers); }));
    qlx::ArrayPtr text(qaCreateString("x"));
    EXPECT_TRUE(fails([&] { writeField(world, "Mover", "translation", text.get(), &viewers); }));
    EXPECT_EQ(viewers.heard.size(), 2u);

    // With a null viewers pointer the write still happens, but no notification is sent anywhere.
    writeField(world, "Mover", "translation", value.get(), nullptr);  // no server: nobody to tell
    EXPECT_EQ(viewers.heard.size(), 2u);
}

TEST_F(NotificationTest, AddedNodesAreToldWithTheTextsAsGiven) {
    // An empty parent name adds a top-level node. The parent field text "whatever" is passed on
    // exactly as given, which is why the first heard line shows an empty first part.
    addNode(world, "", "whatever", "Top", "Group", &viewers);
    addNode(world, "Holder", "children", "Inner", "Transform", &viewers);
    // Adding the same node name again, or using an unknown node type, fails, and neither failure
    // adds a line.
    EXPECT_TRUE(fails([&] { addNode(world, "Holder", "children", "Inner", "Transform", &viewers); }));
    EXPECT_TRUE(fails([&] { addNode(world, "Holder", "children", "Other", "NoType", &viewers); }));
    EXPECT_EQ(viewers.heard, (std::vector<std::string>{"world added |whatever|Top|Group",
                                                       "world added Holder|children|Inner|Transform"}));
}

TEST_F(NotificationTest, ReloadIsToldOnlyWhenItWorked) {
    reloadWorld(world, &viewers);
    World missing("/nonexistent/lumora/missing.wrl");
    // The label is changed so that any notification about the missing World would show as
    // "missing" and be caught by the comparison.
    viewers.of = [&](const World& w) { return &w == &world ? std::string("world") : std::string("missing"); };
    EXPECT_TRUE(fails([&] { reloadWorld(missing, &viewers); }));
    EXPECT_EQ(viewers.heard, (std::vector<std::string>{"world reloaded"}));
}

TEST_F(NotificationTest, WatchChangesAreToldWhetherOrNotTheListChanged) {
    std::vector<WatchedField> watches;
    // Asking twice to watch the same field leaves one entry in the list but is told twice. Turning
    // off a field that was never watched is told too.
    changeWatch(watches, world, "Mover", "translation", true, &viewers);
    changeWatch(watches, world, "Mover", "translation", true, &viewers);
    changeWatch(watches, world, "Paint", "diffuseColor", false, &viewers);
    EXPECT_EQ(watches.size(), 1u);
    EXPECT_EQ(viewers.heard, (std::vector<std::string>{"world watch Mover.translation on",
                                                       "world watch Mover.translation on",
                                                       "world watch Paint.diffuseColor off"}));
}

}  // namespace
}  // namespace tarnview
