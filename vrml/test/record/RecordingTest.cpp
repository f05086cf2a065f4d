// Recording: start/stop and scheduled mode, the viewers' notifications, record file names, and a
// recorded run replayed — the file saveRecord wrote, loaded again, gives back the logged values at
// their times.
#include "../support/CapturingSystem.h"
#include "../support/TempWorld.h"
#include "../../src/record/VrmlRecorder.h"
#include "vrml/Viewer.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlSField.h"
#include "vrml/VrmlScene.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

// The changes the tests make go to Box's translation and rotation, Paint's transparency, the
// Points list, the Words string and the Lamp's on field.
const char* kWorld = R"(#VRML V2.0 utf8
DEF Box Transform {
  translation 0 0 0
  children Shape {
    appearance Appearance { material DEF Paint Material { diffuseColor 1 1 1 transparency 0 } }
    geometry DEF Mesh IndexedFaceSet { coord DEF Points Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ] }
  }
}
DEF Label Shape { geometry DEF Words Text { string [ "start" ] } }
DEF Lamp PointLight { on TRUE }
)";

// Counts each recording notification that the scene sends to this viewer.
class Counter : public Viewer {
public:
    using Viewer::Viewer;
    int started = 0, stopped = 0, frames = 0;
    void onRecordingStarted() override { ++started; }
    void onRecordingStopped() override { ++stopped; }
    void onRecordFrame() override { ++frames; }
};

// The world sits at arena/robot.wrl, so the default record name lands in arena/ and %f expands to
// robot.
struct RecordedWorld {
    RecordedWorld() : file(folder.write("arena/robot.wrl", kWorld)), scene(file) { scene.open(); }
    // Writes a field the way the host does: the field object, then the change log, then the event.
    void set(const std::string& node, const std::string& field, const VrmlField& value)
    {
        VrmlNodePtr n = scene.findNode(node);
        ASSERT_TRUE(n);
        scene.logChange(node, field, value);
        n->eventIn(scene.getTime(), field, value);
    }
    CapturingSystem messages;
    TempFolder folder;
    std::string file;
    VrmlScene scene;
};

// A second startRecording or stopRecording sends no second notification. A frame is counted only
// while recording and only when the time changes, so setting 3 twice counts once, and times 1 and
// 4 count nothing.
TEST(Recording, StartStopAndViewerNotifications)
{
    RecordedWorld w;
    Counter viewer(&w.scene);
    EXPECT_FALSE(w.scene.isRecording());
    w.scene.setTime(1);
    EXPECT_EQ(viewer.frames, 0);
    w.scene.startRecording();
    w.scene.startRecording();
    EXPECT_TRUE(w.scene.isRecording());
    EXPECT_EQ(viewer.started, 1);
    w.scene.setTime(2);
    w.scene.setTime(3);
    w.scene.setTime(3);
    EXPECT_EQ(viewer.frames, 2);  // one per new time
    w.scene.stopRecording();
    w.scene.stopRecording();
    EXPECT_EQ(viewer.stopped, 1);
    w.scene.setTime(4);
    EXPECT_EQ(viewer.frames, 2);
}

// Only the change made while recording is logged, stamped with the scene time at that moment,
// which is 1.
TEST(Recording, ChangesAreLoggedOnlyWhileRecording)
{
    RecordedWorld w;
    w.set("Box", "translation", VrmlSFVec3f(1, 0, 0));
    w.scene.startRecording();
    w.scene.setTime(1);
    w.set("Box", "translation", VrmlSFVec3f(2, 0, 0));
    w.scene.stopRecording();
    w.set("Box", "translation", VrmlSFVec3f(3, 0, 0));
    const auto& changes = w.scene.recorder().changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].time, 1.0);
    EXPECT_EQ(changes[0].node, "Box");
    EXPECT_TRUE(changes[0].value->equals(VrmlSFVec3f(2, 0, 0)));
}

// Recording starts when the time reaches 2 and stops when it reaches 4. The time that starts
// recording counts as a frame, and the time that stops it does not, which gives frames at 2 and
// 3.5.
TEST(Recording, ScheduledModeStartsAndStopsAsTimePassesTheInterval)
{
    RecordedWorld w;
    Counter viewer(&w.scene);
    w.scene.setScheduledRecording(true);
    w.scene.setRecordInterval(2, 4);
    EXPECT_TRUE(w.scene.isScheduledRecording());
    EXPECT_EQ(w.scene.getRecordStart(), 2.0);
    EXPECT_EQ(w.scene.getRecordStop(), 4.0);
    w.scene.setTime(1);
    EXPECT_FALSE(w.scene.isRecording());
    w.scene.setTime(2);
    EXPECT_TRUE(w.scene.isRecording());
    w.scene.setTime(3.5);
    EXPECT_TRUE(w.scene.isRecording());
    w.scene.setTime(4);
    EXPECT_FALSE(w.scene.isRecording());
    EXPECT_EQ(viewer.started, 1);
    EXPECT_EQ(viewer.stopped, 1);
    EXPECT_EQ(viewer.frames, 2);  // times 2 and 3.5
}

// %f becomes the world's base name. %n becomes the lowest number from 1 up whose name is not
// taken, so with _1 and _2 taken it gives 3, and x_5 being taken leaves 1 free. %% becomes a
// single %, and an unknown code such as %q is kept as it is.
TEST(Recording, FileNamesExpandTheWorldNameAndTheFirstFreeNumber)
{
    std::set<std::string> existing = {"d/robot_anim_1.wrl", "d/robot_anim_2.wrl", "d/x_5.wrl"};
    auto exists = [&](const std::string& name) { return existing.count(name) > 0; };
    EXPECT_EQ(VrmlRecorder::expandFileName("d/%f_anim_%n.wrl", "robot", exists), "d/robot_anim_3.wrl");
    EXPECT_EQ(VrmlRecorder::expandFileName("d/x_%n.wrl", "robot", exists), "d/x_1.wrl");
    EXPECT_EQ(VrmlRecorder::expandFileName("plain.wrl", "robot", exists), "plain.wrl");
    EXPECT_EQ(VrmlRecorder::expandFileName("100%%_%f%q.wrl", "robot", exists), "100%_robot%q.wrl");
    // The default keeps the world's folder and replaces only the file name.
    EXPECT_EQ(VrmlRecorder::defaultFileName("/data/worlds/robot.wrl"), "/data/worlds/%f_anim_%n.wrl");
    EXPECT_EQ(VrmlRecorder::defaultFileName("robot.wrl"), "%f_anim_%n.wrl");

    RecordedWorld w;
    EXPECT_EQ(w.scene.getRecordFileName(), w.folder.file("arena/%f_anim_%n.wrl"));
    EXPECT_EQ(w.scene.expandedRecordFileName(), w.folder.file("arena/robot_anim_1.wrl"));
    // Once _1 exists, the expansion moves on to _2.
    w.folder.write("arena/robot_anim_1.wrl", "taken");
    EXPECT_EQ(w.scene.expandedRecordFileName(), w.folder.file("arena/robot_anim_2.wrl"));
    w.scene.setRecordFileName(w.folder.file("elsewhere_%f.wrl"));
    EXPECT_EQ(w.scene.getRecordFileName(), w.folder.file("elsewhere_%f.wrl"));
    EXPECT_EQ(w.scene.expandedRecordFileName(), w.folder.file("elsewhere_robot.wrl"));
}

// The replay: every logged value is back at its time (checked just after each change and half-way
// to the next one), and the values before the first change are the world's values at the start.
TEST(Recording, TheRecordFileReplaysTheLoggedValuesAtTheirTimes)
{
    RecordedWorld w;
    // With this set, stopRecording writes the record file itself.
    w.scene.setRecord3D(true);
    w.scene.setTime(10);
    w.scene.startRecording();
    struct Step {
        double t;
        float x;
        float transparency;
        std::array<float, 4> axisAngle;
    };
    // Steps at 11, 12.5 and 14 each change translation, transparency and rotation. The recording
    // runs from 10 to 16.
    const std::vector<Step> steps = {
        {11, 1, 0.25f, {0, 1, 0, 0.5f}}, {12.5, -2, 0.5f, {1, 0, 0, 1.0f}}, {14, 3.5f, 0.75f, {0, 0, 1, 2.0f}}};
    for (const Step& s : steps) {
        w.scene.setTime(s.t);
        w.set("Box", "set_translation", VrmlSFVec3f(s.x, 0, 1));
        w.set("Paint", "transparency", VrmlSFFloat(s.transparency));
        w.set("Box", "rotation", VrmlSFRotation(s.axisAngle));
    }
    // The types set here have no interpolator, so the replay handles them with Scripts, checked
    // below.
    w.scene.setTime(13);
    w.set("Points", "point", VrmlMFVec3f({0, 0, 0, 2, 0, 0, 0, 2, 0}));
    w.set("Lamp", "on", VrmlSFBool(false));
    w.set("Words", "string", VrmlMFString({"moved"}));
    w.scene.setTime(16);
    w.scene.stopRecording();  // Record3D: writes the file
    const std::string recordFile = w.folder.file("arena/robot_anim_1.wrl");
    ASSERT_TRUE(std::filesystem::exists(recordFile)) << (w.messages.errors.empty() ? "" : w.messages.errors[0]);
    EXPECT_TRUE(w.messages.errors.empty()) << w.messages.errors.front();

    // Replay in a fresh scene whose time starts where the recording started.
    VrmlScene replay(recordFile);
    replay.open();
    // The record file brings its own clock node, which drives the replay.
    EXPECT_TRUE(replay.findNode("LumoraRecordClock"));
    auto translationX = [&] {
        return static_cast<const VrmlSFVec3f*>(replay.findNode("Box")->getField("translation"))->value()[0];
    };
    auto transparency = [&] {
        return static_cast<const VrmlSFFloat*>(replay.findNode("Paint")->getField("transparency"))->get();
    };
    auto rotation = [&] { return static_cast<const VrmlSFRotation*>(replay.findNode("Box")->getField("rotation"))->value(); };
    auto at = [&](double t) {
        replay.setTime(t);
        replay.update();
    };
    // At 10.2, before any logged change, the values are the world's starting ones.
    at(10.2);
    EXPECT_FLOAT_EQ(translationX(), 0.0f);
    EXPECT_FLOAT_EQ(transparency(), 0.0f);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Each step is checked just after its time and half-way to the next change, or to 16 for
        // the last one. For 12.5, that means 12.51 and 13.25, and the value must equal the step's
        // value, not a blend of two steps.
        const double next = i + 1 < steps.size() ? steps[i + 1].t : 16.0;
        for (double t : {steps[i].t + 0.01, (steps[i].t + next) / 2}) {
            at(t);
            EXPECT_NEAR(translationX(), steps[i].x, 1e-4) << "t=" << t;
            EXPECT_NEAR(transparency(), steps[i].transparency, 1e-4) << "t=" << t;
            const auto r = rotation();
            const auto& e = steps[i].axisAngle;
            // A rotation can come back with its axis flipped and its angle negated. sameSense
            // flips the angle whenever the axes point opposite ways.
            const float sameSense = r[0] * e[0] + r[1] * e[1] + r[2] * e[2] > 0 ? 1.0f : -1.0f;
            EXPECT_NEAR(r[3] * sameSense, e[3], 1e-3) << "t=" << t;
        }
    }
    at(13.2);
    const auto* points = static_cast<const VrmlMFVec3f*>(replay.findNode("Points")->getField("point"));
    EXPECT_EQ(points->data(), (std::vector<float>{0, 0, 0, 2, 0, 0, 0, 2, 0}));
    // The points change at 13, so at 12.9 the original coordinates are still in place.
    at(12.9);
    points = static_cast<const VrmlMFVec3f*>(replay.findNode("Points")->getField("point"));
    EXPECT_EQ(points->data(), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));

    // Types no interpolator carries are replayed by a Script holding the values and the switch times.
    int scripts = 0;
    for (const auto& n : replay.scope()->nodes()) {
        VrmlNodeScript* s = n->toScript();
        if (!s) continue;
        ++scripts;
        const auto& url = static_cast<const VrmlMFString*>(s->getField("url"))->get();
        ASSERT_EQ(url.size(), 1u);
        EXPECT_EQ(url[0].rfind("javascript:", 0), 0u);
        ASSERT_NE(s->scriptValue("v1"), nullptr);
        ASSERT_EQ(n->routes().size(), 1u);
        const std::string target = n->routes()[0].toNode.lock()->name();
        if (target == "Lamp") {
            EXPECT_TRUE(static_cast<const VrmlSFBool*>(s->scriptValue("v0"))->get());
            EXPECT_FALSE(static_cast<const VrmlSFBool*>(s->scriptValue("v1"))->get());
        } else {
            EXPECT_EQ(target, "Words");
            EXPECT_EQ(static_cast<const VrmlMFString*>(s->scriptValue("v1"))->get(), (std::vector<std::string>{"moved"}));
        }
        EXPECT_NE(url[0].find("(f >= 0.5)"), std::string::npos) << url[0];  // 13 s is half-way through 10..16
    }
    EXPECT_EQ(scripts, 2);
}

// With nothing recorded, saveRecord writes the world itself, and that file opens again. A path
// whose folders do not exist makes it return false without creating the folders.
TEST(Recording, SaveRecordWithoutARecordingWritesTheWorldAndFailsCleanly)
{
    RecordedWorld w;
    w.scene.setRecordFileName(w.folder.file("plain_record.wrl"));
    ASSERT_TRUE(w.scene.saveRecord());
    VrmlScene again(w.folder.file("plain_record.wrl"));
    again.open();
    EXPECT_TRUE(again.findNode("Box"));
    w.scene.setRecordFileName(w.folder.file("missing/folder/r.wrl"));
    EXPECT_FALSE(w.scene.saveRecord());
    EXPECT_FALSE(std::filesystem::exists(w.folder.file("missing")));
}

}  // namespace
