// World properties as a table of readers and writers.
#include "scene/WorldProperties.h"

#include "scene/HostText.h"
#include "state/Results.h"
#include "state/SwitchValue.h"
#include "state/TextCompare.h"
#include "state/World.h"
#include "vrml/VrmlScene.h"

#include <array>
#include <sstream>
#include <string>

namespace tarnview {

namespace {

// ---- values -------------------------------------------------------------------------------------

std::string requireText(const qaArray* value, const char* message) {
    // The message is passed as an argument to "%s", never as the format itself.
    if (!qaIsChar(value)) qlxErrMsgIdAndTxt("VR:badpropval", "%s", message);
    return HostText(value).str();
}

// Element index of a double array, sparse ones included (their absent elements are 0).
double doubleElement(const qaArray* value, qaSize index) {
    const double* real = qaGetPr(value);
    if (!qaIsSparse(value)) return real[index];
    const qaSize rows = qaGetM(value);
    const qaSize column = index / rows;
    const qaSize row = index % rows;
    const qaIndex* columnStarts = qaGetJc(value);
    const qaIndex* rowIndices = qaGetIr(value);
    for (qaIndex k = columnStarts[column]; k < columnStarts[column + 1]; ++k)
        if (rowIndices[k] == row) return real[k];
    return 0.0;
}

bool isDoubleWithElements(const qaArray* value, qaSize count) {
    // Only the element count is checked, not the shape, so 1x2, 2x1 and sparse arrays of that size
    // are all accepted.
    return qaIsDouble(value) && qaGetNumberOfElements(value) == count;
}

// ---- readers and writers ------------------------------------------------------------------------

qaArray* readClientUpdates(World& world) { return switchResult(!world.clientUpdatesOff()); }
// The World stores the inverse ("updates off"), so a true switch value clears that flag.
void writeClientUpdates(World& world, const qaArray* value) { world.setClientUpdatesOff(!switchValue(value)); }

qaArray* readDescription(World& world) { return stringResult(world.scene().getDesc().c_str()); }
void writeDescription(World& world, const qaArray* value) {
    world.scene().setDesc(requireText(value, "Value for 'Description' must be a string."));
}

qaArray* readFileName(World& world) { return stringResult(world.scene().urlDoc()->url().c_str()); }

// Open is derived from the open count rather than stored: a World opened twice and closed once
// still reads as open.
qaArray* readOpen(World& world) { return switchResult(world.scene().openCount() > 0); }

qaArray* readOpenCount(World& world) { return doubleResult(world.scene().openCount()); }

qaArray* readRecord3D(World& world) { return switchResult(world.scene().getRecord3D()); }
void writeRecord3D(World& world, const qaArray* value) { world.scene().setRecord3D(switchValue(value)); }

qaArray* readRecordFileName(World& world) { return stringResult(world.scene().getRecordFileName().c_str()); }
void writeRecordFileName(World& world, const qaArray* value) {
    // Non-text values fail the type check first; only then is the text checked for embedded NUL
    // characters.
    const std::string name = requireText(value, "Value for 'RecordFile' must be a string.");
    // The file system would take the name only up to a NUL and write another file.
    if (HostText(value).holdsNul())
        qlxErrMsgIdAndTxt("VR:badpropval", "Value for 'RecordFile' must be a file name without NUL characters.");
    world.scene().setRecordFileName(name);
}

qaArray* readRecordInterval(World& world) {
    // The interval is returned as a 1x2 row, start first and stop second, the same order
    // writeRecordInterval accepts.
    qaArray* interval = qaCreateDoubleMatrix(1, 2, qaREAL);
    qaGetPr(interval)[0] = world.scene().getRecordStart();
    qaGetPr(interval)[1] = world.scene().getRecordStop();
    return interval;
}
void writeRecordInterval(World& world, const qaArray* value) {
    if (!isDoubleWithElements(value, 2))
        qlxErrMsgIdAndTxt("VR:badpropval", "Value for 'RecordInterval' must be a 2-element vector.");
    // Start and stop are passed in the order given; nothing here checks that start comes before
    // stop.
    world.scene().setRecordInterval(doubleElement(value, 0), doubleElement(value, 1));
}

qaArray* readRecordMode(World& world) {
    return stringResult(world.scene().isScheduledRecording() ? "scheduled" : "manual");
}
void writeRecordMode(World& world, const qaArray* value) {
    const std::string mode = requireText(value, "Value for 'RecordMode' must be a string.");
    // The match ignores case, so "Scheduled" is accepted, but readRecordMode always answers in
    // lower case.
    if (equalsIgnoringCase(mode, "scheduled"))
        world.scene().setScheduledRecording(true);
    else if (equalsIgnoringCase(mode, "manual"))
        world.scene().setScheduledRecording(false);
    else
        qlxErrMsgIdAndTxt("VR:badpropval", "Value for 'RecordMode' must be 'scheduled' or 'manual'.");
}

qaArray* readRecording(World& world) { return switchResult(world.scene().isRecording()); }
void writeRecording(World& world, const qaArray* value) {
    // Starting and stopping are left to the scene; this function does not compare against the
    // current recording state first.
    if (switchValue(value))
        world.scene().startRecording();
    else
        world.scene().stopRecording();
}

qaArray* readRemoteView(World& world) { return switchResult(world.remoteView()); }
void writeRemoteView(World& world, const qaArray* value) { world.setRemoteView(switchValue(value)); }

qaArray* readTime(World& world) { return doubleResult(world.scene().getTime()); }
void writeTime(World& world, const qaArray* value) {
    // A single number is required, so a scalar or a 1x1 sparse value works, while an empty array
    // or a vector raises before the time changes.
    if (!isDoubleWithElements(value, 1)) qlxErrMsgIdAndTxt("VR:badpropval", "Value for 'Time' must be a single number.");
    world.scene().setTime(doubleElement(value, 0));
}

// A scene synced to real time is reported as "freerun"; otherwise the time is "external", set only
// through the Time property.
qaArray* readTimeSource(World& world) { return stringResult(world.scene().isRealTimeSynced() ? "freerun" : "external"); }
void writeTimeSource(World& world, const qaArray* value) {
    const std::string source = requireText(value, "Value for 'TimeSource' must be a string.");
    if (equalsIgnoringCase(source, "external"))
        world.scene().setRealTimeSynced(false);
    else if (equalsIgnoringCase(source, "freerun"))
        world.scene().setRealTimeSynced(true);
    else
        qlxErrMsgIdAndTxt("VR:badpropval", "Value for 'TimeSource' must be 'external' or 'freerun'.");
}

qaArray* readVrml(World& world) {
    std::ostringstream text;
    try {
        // An exception from saving becomes the host error VR:toodeep carrying its text. No partial
        // listing is returned in that case.
        world.scene().save(text);
    } catch (const std::exception& e) {
        qlxErrMsgIdAndTxt("VR:toodeep", "%s", e.what());
    }
    return stringResult(text.str().c_str());
}

qaArray* readView(World& world) { return switchResult(world.view()); }
void writeView(World& world, const qaArray* value) { world.setView(switchValue(value)); }

// A null writer marks a read-only property: FileName, Open, OpenCount and VRML. Names are compared
// whole, so "record3d" finds only Record3D and never Record3DFileName.
constexpr std::array<WorldProperty, 15> properties{{
    {"ClientUpdates", &readClientUpdates, &writeClientUpdates},
    {"Description", &readDescription, &writeDescription},
    {"FileName", &readFileName, nullptr},
    {"Open", &readOpen, nullptr},
    {"OpenCount", &readOpenCount, nullptr},
    {"Record3D", &readRecord3D, &writeRecord3D},
    {"Record3DFileName", &readRecordFileName, &writeRecordFileName},
    {"RecordInterval", &readRecordInterval, &writeRecordInterval},
    {"RecordMode", &readRecordMode, &writeRecordMode},
    {"Recording", &readRecording, &writeRecording},
    {"RemoteView", &readRemoteView, &writeRemoteView},
    {"Time", &readTime, &writeTime},
    {"TimeSource", &readTimeSource, &writeTimeSource},
    {"VRML", &readVrml, nullptr},
    {"View", &readView, &writeView},
}};

}  // namespace

// The span covers the static table, so it stays valid for the whole life of the module.
std::span<const WorldProperty> worldProperties() noexcept { return properties; }

const WorldProperty* findWorldProperty(std::string_view name) noexcept {
    // This is a linear scan that returns the first case-insensitive whole-name match.
    for (const WorldProperty& property : properties)
        if (equalsIgnoringCase(property.name, name)) return &property;
    return nullptr;
}

}  // namespace tarnview
