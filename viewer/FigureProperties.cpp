// The 46 figure properties as data: one row each, in the order host code lists them.
#include "viewer/FigureProperties.h"

#include "state/SwitchValue.h"
#include "state/TextCompare.h"
#include "viewer/FigureWindow.h"
#include "viewer/ViewpointLabels.h"
#include "vrml/Viewer.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace tarnview {

namespace {

using namespace figureflags;

// --- values --------------------------------------------------------------------------------------

std::string_view textOf(const qaArray* value) {
    // The view points into the host array's data and lasts only as long as that array; it has no
    // terminator, so it goes through std::string before reaching a C string interface.
    return {static_cast<const char*>(qaGetData(value)), static_cast<std::size_t>(qaGetNumberOfElements(value))};
}

// Lowering is ASCII only; it forms the callback map keys, so "CaptureFcn" becomes "capturefcn",
// the key setDefaultCallbacks uses.
std::string lowerCased(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), lowerAscii);
    return lower;
}

// The three components are copied into a new 1 x 3 double row.
qaArray* rowOf(const vrml::Vec3d& v) {
    qaArray* row = qaCreateDoubleMatrix(1, 3, qaREAL);
    std::copy(v.begin(), v.end(), qaGetPr(row));
    return row;
}

// The index of text among names (without regard to case), or -1.
template <std::size_t N>
int choiceIndex(const qaArray* value, const std::array<std::string_view, N>& names) {
    // The first name that matches wins; "WALK" against navModes gives 1.
    const std::string_view text = textOf(value);
    for (std::size_t i = 0; i < N; ++i)
        if (equalsIgnoringCase(text, names[i])) return static_cast<int>(i);
    return -1;
}

template <std::size_t N>
qaArray* choiceResult(int index, const std::array<std::string_view, N>& names) {
    // An index outside the table, such as an enum value with no name, reads back as "unknown"
    // instead of indexing past the array.
    if (index < 0 || index >= static_cast<int>(N)) return qaCreateString("unknown");
    return qaCreateString(std::string(names[static_cast<std::size_t>(index)]).c_str());
}

// --- camera --------------------------------------------------------------------------------------

template <vrml::Vec3d vrml::Camera::*Part>
qaArray* getCameraPart(FigureWindow& f) { return rowOf(f.viewer().getCamera().*Part); }

// Reads the absolute camera instead of the plain one; the rows using it are read-only, so no
// setter pairs with it.
template <vrml::Vec3d vrml::Camera::*Part>
qaArray* getCameraPartAbs(FigureWindow& f) { return rowOf(f.viewer().getCameraAbsolute().*Part); }

template <vrml::Vec3d vrml::Camera::*Part>
void setCameraPart(FigureWindow& f, const qaArray* value, const char* message) {
    // The message goes through "%s" so it is printed as it stands, never read as a format.
    if (!qaIsDouble(value) || qaGetNumberOfElements(value) != 3) qlxErrMsgIdAndTxt("VR:badpropval", "%s", message);
    // Read, change one member, write back: the other vectors and the zoom keep their current
    // values, and a redraw is requested afterwards.
    vrml::Camera camera = f.viewer().getCamera();
    const double* v = qaGetPr(value);
    camera.*Part = {v[0], v[1], v[2]};
    f.viewer().setCamera(camera);
    f.viewer().requestRedraw();
}

// Each wrapper matches the setter signature of the table and replaces the property name handed in
// with its own message.
void setCameraDirection(FigureWindow& f, const qaArray* v, const char*) {
    setCameraPart<&vrml::Camera::direction>(f, v, "Value for 'CameraDirection' must be a 3-element number vector.");
}
void setCameraPosition(FigureWindow& f, const qaArray* v, const char*) {
    setCameraPart<&vrml::Camera::position>(f, v, "Value for 'CameraPosition' must be a 3-element number vector.");
}
void setCameraUp(FigureWindow& f, const qaArray* v, const char*) {
    setCameraPart<&vrml::Camera::up>(f, v, "Value for 'CameraUp' must be a 3-element number vector.");
}

// The camera binding is read from the viewer but set through the figure.
qaArray* getCameraBound(FigureWindow& f) { return switchResult(f.viewer().cameraBound()); }
void setCameraBound(FigureWindow& f, const qaArray* v, const char*) { f.setCameraBound(switchValue(v)); }

qaArray* getZoom(FigureWindow& f) { return qaCreateDoubleScalar(f.viewer().getCamera().zoom); }
void setZoom(FigureWindow& f, const qaArray* v, const char*) {
    const double zoom = qaGetScalar(v);
    // Written negated so NaN is rejected too: both comparisons fail for NaN. Both ends are
    // inclusive, so 0.001 and 1000 are accepted.
    if (!(zoom >= 0.001 && zoom <= 1000))
        qlxErrMsgIdAndTxt("VR:badpropval", "Zoom factor must lie withing range <0.001 .. 1000>.");
    f.setZoom(zoom);
}

// --- window and navigation ----------------------------------------------------------------------

qaArray* getName(FigureWindow& f) { return qaCreateString(f.title().c_str()); }
// The table's text flag has already made sure the value is a char array.
void setName(FigureWindow& f, const qaArray* v, const char*) { f.setTitle(std::string(textOf(v))); }

constexpr std::array<std::string_view, 4> navModes{"none", "walk", "examine", "fly"};
// The enum's integer value indexes navModes, so mode 2 reads as "examine"; the setter passes the
// index it finds.
qaArray* getNavMode(FigureWindow& f) { return choiceResult(static_cast<int>(f.viewer().navigationMode()), navModes); }
void setNavMode(FigureWindow& f, const qaArray* v, const char*) {
    const int mode = choiceIndex(v, navModes);
    if (mode < 0) qlxErrMsgIdAndTxt("VR:badpropval", "Navigation mode must be one of: 'none', 'walk', 'examine', 'fly'.");
    f.setNavigationMode(mode);
}

// Indexed by PanelMode.
constexpr std::array<std::string_view, 5> panelModes{"none", "opaque", "translucent", "halfbar", "bar"};
qaArray* getNavPanel(FigureWindow& f) { return choiceResult(static_cast<int>(f.panelMode()), panelModes); }
void setNavPanel(FigureWindow& f, const qaArray* v, const char*) {
    // The old word 'off' still works for 'none': it warns and maps to index 0.
    int mode = choiceIndex(v, panelModes);
    if (mode < 0 && equalsIgnoringCase(textOf(v), "off")) {
        qlxWarnMsgIdAndTxt("VR:obsoletepropval",
                           "The navigation panel mode property value 'off' was renamed to 'none'. The old name "
                           "still works, but will stop working in future releases.");
        mode = 0;
    }
    if (mode < 0)
        qlxErrMsgIdAndTxt("VR:badpropval",
                          "Navigation panel mode must be one of: 'none', 'translucent', 'opaque', 'halfbar', 'bar'.");
    // The cast back relies on panelModes being in PanelMode order, as noted above the table.
    f.setPanelMode(static_cast<PanelMode>(mode));
}

constexpr std::array<std::string_view, 5> speeds{"veryslow", "slow", "normal", "fast", "veryfast"};
// The speed index runs 0 to 4; 2 reads as "normal".
qaArray* getNavSpeed(FigureWindow& f) { return choiceResult(f.speedIndex(), speeds); }
void setNavSpeed(FigureWindow& f, const qaArray* v, const char*) {
    const int speed = choiceIndex(v, speeds);
    if (speed < 0)
        qlxErrMsgIdAndTxt("VR:badpropval", "Navigation speed must be one of: 'veryslow', 'slow', 'normal', 'fast', 'veryfast'.");
    f.setNavigationSpeed(speed);
}

qaArray* getPosition(FigureWindow& f) {
    const auto rectangle = f.position();
    qaArray* row = qaCreateDoubleMatrix(1, 4, qaREAL);
    std::copy(rectangle.begin(), rectangle.end(), qaGetPr(row));
    return row;
}
void setPosition(FigureWindow& f, const qaArray* v, const char*) {
    // This setter raises "VR:invalidinarg", where the other setters raise "VR:badpropval".
    if (!qaIsDouble(v) || qaGetNumberOfElements(v) != 4)
        qlxErrMsgIdAndTxt("VR:invalidinarg",
                          "Value for 'Position' must be a 4-element double number vector (x, y, width, height).");
    const double* p = qaGetPr(v);
    std::array<int, 4> rectangle{};
    // Each of x, y, width and height is truncated toward zero.
    for (std::size_t i = 0; i < 4; ++i) rectangle[i] = static_cast<int>(std::trunc(p[i]));
    f.setPosition(rectangle);
}

qaArray* getMaxTextureSize(FigureWindow& f) { return qaCreateDoubleScalar(f.maxTextureSize()); }
void setMaxTextureSize(FigureWindow& f, const qaArray* v, const char*) {
    // 0 stands for 'auto'. Text must be exactly "auto", with case counting here; a non-empty
    // double uses only its first element, so [512 1024] asks for 512.
    int requested = 0;
    if (qaIsChar(v)) {
        if (textOf(v) != "auto")
            qlxErrMsgIdAndTxt("VR:badpropval", "Value for 'MaxTextureSize' must be a scalar number or 'auto'.");
    } else if (qaIsDouble(v) && !qaIsEmpty(v)) {
        requested = static_cast<int>(std::trunc(qaGetPr(v)[0]));
    } else {
        qlxErrMsgIdAndTxt("VR:badpropval", "Value for 'MaxTextureSize' must be a scalar number or 'auto'.");
    }
    f.setMaxTextureSize(requested);
    // The effective size is read back after setting; when a number was asked and the figure kept
    // another, a warning names both, so asking 5000 and keeping 4096 gives "from 5000 to 4096".
    // 'auto' never warns.
    const int effective = f.maxTextureSize();
    if (requested != 0 && effective != requested)
        qlxWarnMsgIdAndTxt("VR:texturesizeadapted",
                           "Maximum texture size has been adapted from %d to %d to meet renderer hardware constraints.",
                           requested, effective);
}

// --- recording and capture ----------------------------------------------------------------------

qaArray* getRecord2D(FigureWindow& f) { return switchResult(f.record2D()); }
// setFigureProperty has already checked the word through the onOff flag before switchValue reads
// it.
void setRecord2D(FigureWindow& f, const qaArray* v, const char*) { f.setRecord2D(switchValue(v)); }

// The member pointer gives one getter and setter per stored string field of FigureSettings, all
// reached through the table.
template <std::string FigureSettings::*Field>
qaArray* getStored(FigureWindow& f) { return qaCreateString((f.settings.*Field).c_str()); }
template <std::string FigureSettings::*Field>
void setStored(FigureWindow& f, const qaArray* v, const char*) { f.settings.*Field = std::string(textOf(v)); }

qaArray* getQuality(FigureWindow& f) { return qaCreateDoubleScalar(f.settings.compressQuality); }
void setQuality(FigureWindow& f, const qaArray* v, const char*) {
    // Truncated, then clamped into 0 to 100: 150.7 gives 100, -3 gives 0, and NaN is caught first
    // and gives 0.
    const double q = std::trunc(qaGetScalar(v));
    f.settings.compressQuality = std::isnan(q) ? 0 : static_cast<int>(std::clamp(q, 0.0, 100.0));
}

qaArray* getFps(FigureWindow& f) { return qaCreateDoubleScalar(f.settings.framesPerSecond); }
void setFps(FigureWindow& f, const qaArray* v, const char*) {
    const double fps = qaGetScalar(v);
    // Negated so zero, negative numbers and NaN are all rejected.
    if (!(fps > 0)) qlxErrMsgIdAndTxt("VR:badpropval", "Value for 'Record2DFPS' must be a positive number.");
    f.settings.framesPerSecond = fps;
}

// --- simulation, viewpoint, window command ------------------------------------------------------

constexpr std::array<std::string_view, 4> simStates{"disabled", "stopped", "paused", "running"};
// The simulation status enum indexes simStates, so the value 3 reads as "running".
qaArray* getSimStatus(FigureWindow& f) { return choiceResult(static_cast<int>(f.simulationStatus()), simStates); }
void setSimStatus(FigureWindow& f, const qaArray* v, const char*) {
    int status = choiceIndex(v, simStates);
    // 'terminating' is accepted when setting and stored as Stopped, so it never reads back as
    // such.
    if (status < 0 && equalsIgnoringCase(textOf(v), "terminating")) status = static_cast<int>(SimulationStatus::Stopped);
    if (status < 0)
        qlxErrMsgIdAndTxt("VR:badpropval",
                          "Simulation status must be one of: 'disabled', 'stopped', 'terminating', 'paused', 'running'.");
    f.setSimulationStatus(static_cast<SimulationStatus>(status));
}

qaArray* getViewpoint(FigureWindow& f) {
    // Without a scene the result is an empty string, not a label.
    const VrmlScene* scene = f.viewer().scene();
    return qaCreateString(scene != nullptr ? boundViewpointLabel(*scene).c_str() : "");
}
void setViewpoint(FigureWindow& f, const qaArray* v, const char*) {
    const std::string name(textOf(v));
    // An empty name does nothing rather than raising.
    if (name.empty()) return;
    VrmlScene* scene = f.viewer().scene();
    VrmlNodeViewpoint* viewpoint = scene != nullptr ? findViewpointByLabel(*scene, name) : nullptr;
    // Raises both when there is no scene and when no viewpoint has the label.
    if (viewpoint == nullptr) qlxErrMsgIdAndTxt("VR:viewpointnotexist", "No such viewpoint.");
    f.gotoViewpoint(viewpoint);
}

void setWindowCommand(FigureWindow& f, const qaArray* v, const char*) {
    // Only the word "raise" in any case is accepted.
    if (!equalsIgnoringCase(textOf(v), "raise")) qlxErrMsgIdAndTxt("VR:badpropval", "Unrecognized value for 'WindowCommand'.");
    f.raiseWindow();
}

// Callback rows take strings and are hidden, so enumFigureProperties never lists them.
constexpr unsigned callbackFlags = text | hidden;

// Rows are found by name with case ignored, so the order only shapes listings. A row with no
// getter falls back to the switch table when it is onOff and to the callback map otherwise.
// SimStatus carries callbackFlags, so it is hidden and needs a string although it has its own
// getter and setter; DeleteFcn is text only and is listed.
constexpr std::array<FigureProperty, figurePropertyCount> figureProperties{{
    {"AntiAliasing", onOff, nullptr, nullptr},
    {"BlockParametersFcn", callbackFlags, nullptr, nullptr},
    {"CameraBound", onOff, &getCameraBound, &setCameraBound},
    {"CameraDirection", 0, &getCameraPart<&vrml::Camera::direction>, &setCameraDirection},
    {"CameraDirectionAbs", readOnly, &getCameraPartAbs<&vrml::Camera::direction>, nullptr},
    {"CameraPosition", 0, &getCameraPart<&vrml::Camera::position>, &setCameraPosition},
    {"CameraPositionAbs", readOnly, &getCameraPartAbs<&vrml::Camera::position>, nullptr},
    {"CameraUpVector", 0, &getCameraPart<&vrml::Camera::up>, &setCameraUp},
    {"CameraUpVectorAbs", readOnly, &getCameraPartAbs<&vrml::Camera::up>, nullptr},
    {"CaptureFileFormat", text, &getStored<&FigureSettings::captureFileFormat>, &setStored<&FigureSettings::captureFileFormat>},
    {"CaptureFcn", callbackFlags, nullptr, nullptr},
    {"CaptureFileName", text, &getStored<&FigureSettings::captureFileName>, &setStored<&FigureSettings::captureFileName>},
    {"CreateFigureFcn", callbackFlags, nullptr, nullptr},
    {"DeleteFcn", text, nullptr, nullptr},
    {"Fullscreen", onOff, nullptr, nullptr},
    {"Headlight", onOff, nullptr, nullptr},
    {"Lighting", onOff, nullptr, nullptr},
    {"MaxTextureSize", 0, &getMaxTextureSize, &setMaxTextureSize},
    {"Name", text, &getName, &setName},
    {"NavMode", text, &getNavMode, &setNavMode},
    {"NavPanel", text, &getNavPanel, &setNavPanel},
    {"NavSpeed", text, &getNavSpeed, &setNavSpeed},
    {"NavZones", onOff, nullptr, nullptr},
    {"Position", 0, &getPosition, &setPosition},
    {"Record2D", onOff, &getRecord2D, &setRecord2D},
    {"Record2DCompressMethod", text, &getStored<&FigureSettings::compressMethod>, &setStored<&FigureSettings::compressMethod>},
    {"Record2DCompressQuality", scalar, &getQuality, &setQuality},
    {"Record2DFcn", callbackFlags, nullptr, nullptr},
    {"Record2DFileName", text, &getStored<&FigureSettings::record2DFileName>, &setStored<&FigureSettings::record2DFileName>},
    {"Record2DFPS", scalar, &getFps, &setFps},
    {"Record2DStartFcn", callbackFlags, nullptr, nullptr},
    {"Record2DStopFcn", callbackFlags, nullptr, nullptr},
    {"SimContinueFcn", callbackFlags, nullptr, nullptr},
    {"SimPauseFcn", callbackFlags, nullptr, nullptr},
    {"SimStartFcn", callbackFlags, nullptr, nullptr},
    {"SimStatus", callbackFlags, &getSimStatus, &setSimStatus},
    {"SimStopFcn", callbackFlags, nullptr, nullptr},
    {"StartEditorFcn", callbackFlags, nullptr, nullptr},
    {"StatusBar", onOff, nullptr, nullptr},
    {"Textures", onOff, nullptr, nullptr},
    {"Toolbar", onOff, nullptr, nullptr},
    {"Transparency", onOff, nullptr, nullptr},
    {"Viewpoint", text, &getViewpoint, &setViewpoint},
    {"WindowCommand", notReadable, nullptr, &setWindowCommand},
    {"Wireframe", onOff, nullptr, nullptr},
    {"ZoomFactor", scalar, &getZoom, &setZoom},
}};

// The position here is the switch number figureSwitchIndex gives, independent of the table's
// order; spellings may differ in case from the rows ("Antialiasing" against "AntiAliasing")
// because matching ignores case.
constexpr std::array<std::string_view, kSwitchCount> switchNames{
    "Antialiasing", "Headlight", "Lighting", "Textures", "Transparency",
    "Wireframe", "NavZones", "Statusbar", "Toolbar", "Fullscreen"};

// Every switch row names a switch of the table; a row added without one fails to compile.
consteval bool switchRowsHaveSwitches() {
    // Evaluated while compiling. Only onOff rows without their own getter need a switch name;
    // CameraBound and Record2D have getters and are skipped.
    for (const FigureProperty& row : figureProperties) {
        if ((row.flags & onOff) == 0 || row.get != nullptr) continue;
        bool found = false;
        for (std::string_view name : switchNames) found = found || equalsIgnoringCase(name, row.name);
        if (!found) return false;
    }
    return true;
}
static_assert(switchRowsHaveSwitches());

}  // namespace

// -1 for a name not in switchNames; the property functions pass only row names that the
// static_assert has checked.
int figureSwitchIndex(std::string_view name) {
    for (std::size_t i = 0; i < switchNames.size(); ++i)
        if (equalsIgnoringCase(switchNames[i], name)) return static_cast<int>(i);
    return -1;
}

// A linear scan of the 46 rows with case ignored; the loop finds no row only for an unknown name,
// which raises "VR:badprop".
const FigureProperty& findFigureProperty(const char* name) {
    const std::string_view wanted(name);
    for (const FigureProperty& row : figureProperties)
        if (equalsIgnoringCase(row.name, wanted)) return row;
    qlxErrMsgIdAndTxt("VR:badprop", "No such property '%s'.", name);
}

// The fallbacks run in order: not readable raises, then the row's own getter, then the switch, and
// last the callback text, which is empty when none was set.
qaArray* getFigureProperty(FigureWindow& figure, const char* name) {
    const FigureProperty& row = findFigureProperty(name);
    if (row.flags & notReadable) qlxErrMsgIdAndTxt("VR:badprop", "Property '%s' is not readable.", name);
    if (row.get != nullptr) return row.get(figure);
    if (row.flags & onOff) return switchResult(figure.getSwitch(figureSwitchIndex(row.name)));
    return qaCreateString(figure.settings.callback(lowerCased(row.name)).c_str());
}

// The checks run in order: read-only, then string, then scalar, then the on/off word. A row's own
// setter runs only after them, so a text row's setter always receives a char array.
void setFigureProperty(FigureWindow& figure, const char* name, const qaArray* value) {
    const FigureProperty& row = findFigureProperty(name);
    if (row.flags & readOnly) qlxErrMsgIdAndTxt("VR:badprop", "Property '%s' is read only.", name);
    if ((row.flags & text) && !qaIsChar(value))
        qlxErrMsgIdAndTxt("VR:badpropval", "Value for '%s' must be a string value.", name);
    if ((row.flags & scalar) && (!qaIsDouble(value) || qaGetNumberOfElements(value) != 1))
        qlxErrMsgIdAndTxt("VR:badpropval", "Value for '%s' must be a scalar number value.", name);
    bool on = false;
    if (row.flags & onOff) {
        // A non-char value becomes "?", which matches neither word and so raises the on/off error.
        const std::string_view word = qaIsChar(value) ? textOf(value) : std::string_view("?");
        if (!equalsIgnoringCase(word, "on") && !equalsIgnoringCase(word, "off"))
            qlxErrMsgIdAndTxt("VR:badpropval", "Value for '%s' must be 'on' or 'off'.", name);
        on = equalsIgnoringCase(word, "on");
    }
    // A row's own setter gets the raw value and the property name; the parsed flag is used only
    // for switches of the table.
    if (row.set != nullptr) return row.set(figure, value, name);
    if (row.flags & onOff) return figure.setSwitch(figureSwitchIndex(row.name), on);
    if (!qaIsChar(value) && !qaIsEmpty(value)) qlxErrMsgIdAndTxt("VR:badpropval", "Value for '%s' must be a string.", name);
    // The text is stored under the lowered row name, so "Record2DFcn" becomes "record2dfcn", the
    // key runFigureCallback looks up; an empty text makes that callback run nothing.
    figure.settings.callbacks[lowerCased(row.name)] = qaIsChar(value) ? std::string(textOf(value)) : std::string();
}

// 'get' drops notReadable rows such as WindowCommand, 'set' drops readOnly rows such as the three
// Abs rows, and 'all' keeps both; hidden rows are always dropped, and the option's case is
// ignored.
qaArray* enumFigureProperties(const char* option) {
    const std::string_view o(option);
    unsigned excluded = 0;
    if (equalsIgnoringCase(o, "get"))
        excluded = notReadable;
    else if (equalsIgnoringCase(o, "set"))
        excluded = readOnly;
    else if (!equalsIgnoringCase(o, "all"))
        qlxErrMsgIdAndTxt("VR:invalidinarg", "Option must be 'get', 'set', or 'all'.");
    std::vector<std::string_view> names;
    for (const FigureProperty& row : figureProperties) {
        if (row.flags & hidden) continue;
        if (excluded != 0 && (row.flags & excluded)) continue;
        names.push_back(row.name);
    }
    // A 1 x n cell of the kept names, in table order.
    qaArray* cell = qaCreateCellMatrix(1, names.size());
    for (std::size_t i = 0; i < names.size(); ++i) qaSetCell(cell, i, qaCreateString(std::string(names[i]).c_str()));
    return cell;
}

}  // namespace tarnview
