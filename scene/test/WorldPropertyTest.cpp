// World properties through tarnview: the 15 names, what each reads as and accepts, and the errors.
#include "SceneTestSupport.h"

#include <functional>

using namespace scenetest;

namespace {

// SetUp opens the fixture into world, and file is kept for comparing with FileName. setRaised
// sends SetSceneProperty with no outputs and returns the raised error.
class WorldPropertyTest : public ::testing::Test {
protected:
    void SetUp() override { world = tv.open(file); }

    Raised setRaised(const char* name, qaArray* value) {
        return tv.raisedBy(0, Args{"SetSceneProperty"}.number(world).text(name).array(value));
    }

    Tarnview tv;
    const std::string file = fixture("every_field_type.wrl");
    double world = 0;
};

// Expected char value: 1 x length with the text as its only entry, or 0 x 0 for the empty string.
// For example, "on" gives char 1 x 2 with texts {"on"}.
HostValue text(const std::string& t) { return {qaCHAR_CLASS, t.empty() ? 0u : 1u, t.size(), {}, {t}}; }
// A double 1 x 1 holding v.
HostValue number(double v) { return {qaDOUBLE_CLASS, 1, 1, {v}, {}}; }
// A double 1 x 2 row holding a then b.
HostValue pair(double a, double b) { return {qaDOUBLE_CLASS, 1, 2, {a, b}, {}}; }

// Checks 13 properties against the defaults of a freshly opened world, for example OpenCount 1
// after one open. VRML and Record3DFileName, which make 15, are checked by content instead.
TEST_F(WorldPropertyTest, EveryPropertyReadsItsState) {
    struct Case {
        const char* name;
        HostValue value;
    };
    const Case cases[] = {
        {"ClientUpdates", text("on")}, {"Description", text("")},       {"FileName", text(file)},
        {"Open", text("on")},          {"OpenCount", number(1)},        {"Record3D", text("off")},
        {"RecordInterval", pair(0, 0)}, {"RecordMode", text("manual")}, {"Recording", text("off")},
        {"RemoteView", text("off")},   {"Time", number(0)},             {"TimeSource", text("external")},
        {"View", text("off")},
    };
    for (const auto& c : cases) EXPECT_TRUE(sameValue(describe(tv.property(world, c.name).get()), c.value)) << c.name;
    const std::string vrml = tv.textProperty(world, "VRML");
    // rfind starting at position 0 succeeds only when the text begins with the VRML header.
    EXPECT_EQ(vrml.rfind("#VRML V2.0 utf8", 0), 0u);
    EXPECT_NE(vrml.find("DEF Mover Transform"), std::string::npos);
    EXPECT_FALSE(tv.textProperty(world, "Record3DFileName").empty());
}

// Names match whole and case-insensitively, so "opencount" and "OPENCOUNT" find OpenCount, and
// "open" finds Open rather than a prefix match. A prefix, an extended name, an empty name and a
// trailing space all fail. Get says "scene property", set says "world property".
TEST_F(WorldPropertyTest, NamesMatchWholeAndWithoutRegardToCase) {
    EXPECT_EQ(tv.numberProperty(world, "opencount"), 1);
    EXPECT_EQ(tv.numberProperty(world, "OPENCOUNT"), 1);
    EXPECT_EQ(tv.textProperty(world, "open"), "on");  // Open is a property of its own
    EXPECT_EQ(tv.textProperty(world, "vrml").substr(0, 5), "#VRML");
    for (const char* name : {"Rec", "OpenCounts", "", "Time "}) {
        const Raised get = tv.raisedBy(1, Args{"GetSceneProperty"}.number(world).text(name));
        EXPECT_EQ(get.identifier, "VR:badprop");
        EXPECT_EQ(get.message, std::string("Invalid scene property: '") + name + "'.");
        const Raised set = setRaised(name, qaCreateString("on"));
        EXPECT_EQ(set.identifier, "VR:badprop");
        EXPECT_EQ(set.message, std::string("Invalid world property: '") + name + "'.");
    }
}

// Switch and mode values read back lowercased, for example "ON" as "on". RecordInterval accepts a
// 1 x 2, a 2 x 1 (read back as 1 x 2) or a sparse row, and Time accepts a sparse 1 x 1. The record
// file lies in a directory removed when the test ends.
TEST_F(WorldPropertyTest, WritesReadBack) {
    TemporaryDirectory dir;
    const std::string recordFile = dir.file("anim.wrl");
    struct Case {
        const char* name;
        std::function<qaArray*()> value;
        HostValue readBack;
    };
    const Case cases[] = {
        {"ClientUpdates", [] { return qaCreateString("off"); }, text("off")},
        {"ClientUpdates", [] { return qaCreateString("ON"); }, text("on")},
        {"Description", [] { return qaCreateString("A small world"); }, text("A small world")},
        {"Description", [] { return qaCreateString(""); }, text("")},
        {"Record3D", [] { return qaCreateString("On"); }, text("on")},
        {"Record3DFileName", [&] { return qaCreateString(recordFile.c_str()); }, text(recordFile)},
        {"RecordInterval", [] { return numeric(qaDOUBLE_CLASS, 1, 2, {1, 5}); }, pair(1, 5)},
        {"RecordInterval", [] { return numeric(qaDOUBLE_CLASS, 2, 1, {2, 3}); }, pair(2, 3)},
        {"RecordInterval", [] { return sparseRow({0, 4}); }, pair(0, 4)},
        {"RecordMode", [] { return qaCreateString("SCHEDULED"); }, text("scheduled")},
        {"RecordMode", [] { return qaCreateString("MANUAL"); }, text("manual")},
        {"Recording", [] { return qaCreateString("on"); }, text("on")},
        {"Recording", [] { return qaCreateString("off"); }, text("off")},
        {"RemoteView", [] { return qaCreateString("on"); }, text("on")},
        {"Time", [] { return qaCreateDoubleScalar(12.5); }, number(12.5)},
        {"Time", [] { return sparseRow({3}); }, number(3)},
        {"TimeSource", [] { return qaCreateString("FreeRun"); }, text("freerun")},
        {"TimeSource", [] { return qaCreateString("external"); }, text("external")},
        {"View", [] { return qaCreateString("oN"); }, text("on")},
        {"view", [] { return qaCreateString("off"); }, text("off")},
    };
    // The cases run in order on one world, so later writes overwrite earlier ones; Description,
    // for example, ends empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // c.value() makes a fresh array each time, which the call's arguments then take over.
        tv.setProperty(world, c.name, c.value());
        EXPECT_TRUE(sameValue(describe(tv.property(world, c.name).get()), c.readBack));
    }
}

// With an external time source the world's time is whatever Time is set to. DrawNow then runs the
// pass that moves the Path, so time 2 gives y = 2 and time 3 gives y = 3. The first DrawNow also
// shows extra arguments are ignored.
TEST_F(WorldPropertyTest, TimeMovesTheWorldAndTheBackgroundPassUpdatesIt) {
    tv.setProperty(world, "TimeSource", qaCreateString("external"));
    tv.setProperty(world, "Time", qaCreateDoubleScalar(2));  // Clock: a 4 s loop; Path: y from 0 to 4
    tv.run(Args{"DrawNow"}.number(1).text("ignored"));
    EXPECT_TRUE(sameValue(tv.getValue(world, "Mover", "translation"), {qaSINGLE_CLASS, 1, 3, {0, 2, 0}, {}}));
    tv.setProperty(world, "Time", qaCreateDoubleScalar(3));
    tv.run(Args{"DrawNow"});
    EXPECT_TRUE(sameValue(tv.getValue(world, "Mover", "translation"), {qaSINGLE_CLASS, 1, 3, {0, 3, 0}, {}}));
}

// For each case the current value is read, the bad value is tried, and the test expects
// VR:badpropval with the exact message and the same value afterwards. RecordInterval rejects 3
// elements, a single-class pair and the 2-character text "ab". Time rejects an int32 scalar, an
// empty array and text.
TEST_F(WorldPropertyTest, BadValuesAreRejectedAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<qaArray*()> value;
        const char* message;
    };
    const char* switches = "Values for switches must be 'on' or 'off'.";
    const Case cases[] = {
        {"ClientUpdates", [] { return qaCreateDoubleScalar(1); }, switches},
        {"Record3D", [] { return qaCreateString("yes"); }, switches},
        {"Recording", [] { return qaCreateLogicalScalar(true); }, switches},
        {"RemoteView", [] { return qaCreateString("o"); }, switches},
        {"View", [] { return textCell({"on"}); }, switches},
        {"Description", [] { return qaCreateDoubleScalar(5); }, "Value for 'Description' must be a string."},
        {"Record3DFileName", [] { return qaCreateDoubleScalar(1); }, "Value for 'RecordFile' must be a string."},
        {"RecordInterval", [] { return numeric(qaDOUBLE_CLASS, 1, 3, {1, 2, 3}); }, "Value for 'RecordInterval' must be a 2-element vector."},
        {"RecordInterval", [] { return numeric(qaSINGLE_CLASS, 1, 2, {1, 2}); }, "Value for 'RecordInterval' must be a 2-element vector."},
        {"RecordInterval", [] { return qaCreateString("ab"); }, "Value for 'RecordInterval' must be a 2-element vector."},
        {"RecordMode", [] { return qaCreateDoubleScalar(1); }, "Value for 'RecordMode' must be a string."},
        {"RecordMode", [] { return qaCreateString("auto"); }, "Value for 'RecordMode' must be 'scheduled' or 'manual'."},
        {"Time", [] { return numeric(qaDOUBLE_CLASS, 1, 2, {1, 2}); }, "Value for 'Time' must be a single number."},
        {"Time", [] { return qaCreateDoubleMatrix(0, 0, qaREAL); }, "Value for 'Time' must be a single number."},
        {"Time", [] { return qaCreateString("1"); }, "Value for 'Time' must be a single number."},
        {"Time", [] { return numeric(qaINT32_CLASS, 1, 1, {1}); }, "Value for 'Time' must be a single number."},
        {"TimeSource", [] { return qaCreateDoubleScalar(1); }, "Value for 'TimeSource' must be a string."},
        {"TimeSource", [] { return qaCreateString("wall"); }, "Value for 'TimeSource' must be 'external' or 'freerun'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.message);
        const HostValue before = describe(tv.property(world, c.name).get());
        const Raised raised = setRaised(c.name, c.value());
        EXPECT_EQ(raised.identifier, "VR:badpropval");
        EXPECT_EQ(raised.message, c.message);
        EXPECT_TRUE(sameValue(describe(tv.property(world, c.name).get()), before));
    }
}

// The message echoes the name as given, so "filename" appears lowercased. FileName still reads as
// the loaded file afterwards.
TEST_F(WorldPropertyTest, ReadOnlyPropertiesNameThemselves) {
    for (const char* name : {"FileName", "Open", "OpenCount", "VRML", "filename"}) {
        const Raised raised = setRaised(name, qaCreateString("on"));
        EXPECT_EQ(raised.identifier, "VR:propreadonly");
        EXPECT_EQ(raised.message, std::string("World property '") + name + "' is read-only.");
    }
    EXPECT_EQ(tv.textProperty(world, "FileName"), file);
}

TEST_F(WorldPropertyTest, ChecksInTheirOrder) {
    // Asked for no result, GetSceneProperty looks at neither the World nor the name.
    EXPECT_EQ(tv.raisedBy(0, Args{"GetSceneProperty"}.number(99).text("Nonsense")).identifier, "<none>");
    // The result count is checked before the arguments.
    EXPECT_EQ(tv.raisedBy(2, Args{"GetSceneProperty"}).message, "Too many output arguments.");
    // The World is looked up before the name.
    EXPECT_EQ(tv.raisedBy(1, Args{"GetSceneProperty"}.number(99).text("Nonsense")).message, "Invalid world.");
    // SetSceneProperty also looks up the world first: the unknown world is reported before the
    // unknown name "Nonsense".
    EXPECT_EQ(tv.raisedBy(0, Args{"SetSceneProperty"}.number(99).text("Nonsense").number(1)).message, "Invalid world.");
    // The name is checked before the value.
    EXPECT_EQ(setRaised("Nonsense", qaCreateDoubleScalar(1)).identifier, "VR:badprop");
    // A double given to FileName reports read-only rather than a value error, so the read-only
    // check precedes the value checks.
    EXPECT_EQ(setRaised("FileName", qaCreateDoubleScalar(1)).identifier, "VR:propreadonly");
}

// A world that is only loaded reads Open "off" and OpenCount 0. It still has its file name and
// VRML text, and it accepts writes.
TEST_F(WorldPropertyTest, AWorldNeverOpenedHasItsPropertiesToo) {
    const double closed = tv.load(file);
    EXPECT_EQ(tv.textProperty(closed, "Open"), "off");
    EXPECT_EQ(tv.numberProperty(closed, "OpenCount"), 0);
    EXPECT_EQ(tv.textProperty(closed, "FileName"), file);
    EXPECT_EQ(tv.textProperty(closed, "VRML").rfind("#VRML V2.0 utf8", 0), 0u);
    tv.setProperty(closed, "Description", qaCreateString("later"));
    EXPECT_EQ(tv.textProperty(closed, "Description"), "later");
}

}  // namespace
