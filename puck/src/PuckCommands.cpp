/*
 * Implements the host commands that open, read, close and configure the mouse through a device
 * structure. mlOpen turns a port name or number into a port, opens it and stores the handle at
 * kStateStart in the structure's PrivateIWork. mlRead polls the device, filters the axes, stores
 * them back and returns speeds, a position, a viewpoint or the buttons. mlClose closes the handle,
 * and mlProperty resends mode switches or reseeds the initial pose. State lives in the structure's
 * work arrays and is written through DeviceStructure; a fresh copy of that state is returned when
 * the caller asks for one.
 */
#include "PuckCommands.hpp"

#include "DeviceOpening.hpp"
#include "DeviceStructure.hpp"
#include "PuckMotion.hpp"
#include "ResultCodes.hpp"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace puck {

namespace {

struct HostText {
    // Host-allocated text is released with qaFree when the unique_ptr goes out of scope.
    void operator()(char* text) const noexcept { qaFree(text); }
};

std::string textOf(const qaArray* a) {
    const std::unique_ptr<char, HostText> text(qaArrayToString(a));
    // A failed conversion yields an empty string instead of a null pointer.
    return text ? std::string(text.get()) : std::string();
}

// Argument 1 must be the device structure that mlOpen returned.
void needDevice(int nrhs, const qaArray* prhs[]) {
    if (nrhs < 2) qlxErrMsgIdAndTxt("VR:invalidinarg", "Not enough input arguments.");
    if (!qaIsStruct(prhs[1])) qlxErrMsgIdAndTxt("VR:invalidinarg", "Invalid input argument.");
}

int portFrom(const qaArray* a) {
    if (qaIsChar(a)) {
        const std::string name = textOf(a);
        // A name sets the port from its fourth character: "COM3" gives 3 and "USB2" gives 6.
        if (name.size() >= 4 && std::isdigit(static_cast<unsigned char>(name[3]))) {
            const int digit = name[3] - '0';
            if (name.compare(0, 3, "COM") == 0) return digit;
            if (name.compare(0, 3, "USB") == 0) return digit + 4;
        }
        qlxErrMsgIdAndTxt("VR:invalidinarg", "Invalid Space Mouse port: '%s'.", name.c_str());
    }
    if (!qaIsNumeric(a) || qaGetNumberOfElements(a) != 1 || qaIsComplex(a))
        qlxErrMsgIdAndTxt("VR:invalidinarg", "Invalid input argument.");
    // Numbers are truncated, so 2.9 gives port 2; values outside 1..1000 are reported with the
    // file-not-found text.
    const double port = std::trunc(qaGetScalar(a));
    if (!(port >= 1 && port <= 1000)) qlxErrMsgIdAndTxt("VR:pucklinkerr", "%s", initializeFailure(kFileNotFound).c_str());
    return static_cast<int>(port);
}

// A read on the device the structure names; 6 when it names none.
int poll(const DeviceStructure& d) {
    PuckDevice* device = deviceTable().find(d.handle(), isSerialPort(d.port));
    if (device == nullptr) return kNotOpen;
    // The read starts from the stored axes and is stored back whatever the code, so a failed read
    // keeps the last values.
    AxisRecord record = d.axes();
    const int code = device->read(record);
    d.storeAxes(record);
    // After kNotOpen both the table entry and the structure's handle are closed, so later reads
    // get kNotOpen from the lookup.
    if (code == kNotOpen) {  // the device went away: its handle is of no further use
        deviceTable().close(d.handle(), isSerialPort(d.port));
        d.iwork[kStateStart] = DeviceTable::kClosed;
    }
    return code;
}

// The structure's state as a new device structure, for callers whose arrays are copies.
qaArray* copyOfState(const DeviceStructure& d) {
    qaArray* s = createDeviceStructure(d.port);
    // Copies the three work arrays field by field, so the new structure holds the same handle,
    // pointers and motion state.
    std::memcpy(qaGetData(qaGetField(s, 0, "PrivateIWork")), d.iwork, sizeof(int32_t) * kIWorkLength);
    std::memcpy(qaGetData(qaGetField(s, 0, "PrivatePWork")), d.pwork, sizeof(uint32_t) * 2);
    std::memcpy(qaGetData(qaGetField(s, 0, "PrivateRWork")), d.rwork, sizeof(double) * kRWorkLength);
    return s;
}

qaArray* rowOf(const double* values, int n) {
    // Every numeric result goes back as a 1-by-n row.
    qaArray* a = qaCreateDoubleMatrix(1, static_cast<qaSize>(n), qaREAL);
    std::memcpy(qaGetPr(a), values, sizeof(double) * static_cast<std::size_t>(n));
    return a;
}

}  // namespace

void mlOpen(int, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    if (nrhs < 2) qlxErrMsgIdAndTxt("VR:invalidinarg", "Not enough input arguments.");
    const int port = portFrom(prhs[1]);
    qaArray* s = createDeviceStructure(port);
    int code = kOk;
    const int32_t handle = openPort(port, code);
    if (handle == DeviceTable::kClosed) qlxErrMsgIdAndTxt("VR:pucklinkerr", "%s", initializeFailure(code).c_str());
    // The handle goes in PrivateIWork at kStateStart, where deviceStructureOf and the other
    // commands look for it.
    static_cast<int32_t*>(qaGetData(qaGetField(s, 0, "PrivateIWork")))[kStateStart] = handle;
    plhs[0] = s;
}

void mlRead(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    needDevice(nrhs, prhs);
    const DeviceStructure d = deviceStructureOf(prhs[1]);
    if (const int code = poll(d); code != kOk)
        qlxErrMsgIdAndTxt("VR:pucklinkerr", "Error reading Space Mouse\n%s", messageFor(code).c_str());
    const qaArray* s = prhs[1];
    AxisRecord axes = d.axes();
    // The filter switches come from the structure's fields, and the filtered axes are stored back
    // into it.
    filterAxes(axes, {switchField(s, "DisableTranslation"), switchField(s, "DisableRotation"), switchField(s, "DominantMode")});
    d.storeAxes(axes);
    if (nlhs <= 0) return;
    const double P = scalarField(s, "PositionSensitivity");
    const double R = scalarField(s, "RotationSensitivity");
    std::string kind = "SPEED";
    if (nrhs >= 3 && qaIsChar(prhs[2])) {
        const std::string asked = textOf(prhs[2]);
        // Any other text, and a missing third argument, fall back to SPEED.
        if (asked == "POSITION" || asked == "VIEWPOINT" || asked == "BUTTONS") kind = asked;
    }
    if (kind == "SPEED") {
        // Six values: axes 0..2 scaled by P, then axes 3..5 scaled by R.
        const double v[6] = {P * axes[0], P * axes[1], P * axes[2], R * axes[3], R * axes[4], R * axes[5]};
        plhs[0] = rowOf(v, 6);
    } else if (kind == "POSITION") {
        PositionSettings settings;
        settings.positionSensitivity = P;
        settings.rotationSensitivity = R;
        settings.normalizeAngles = switchField(s, "NormalizeOutputAngle");
        settings.limitPosition = switchField(s, "LimitPosition");
        vectorField(s, "LowerPositionLimit", 3, settings.lower.data());
        vectorField(s, "UpperPositionLimit", 3, settings.upper.data());
        double v[6];
        // rwork entries 8..13 hold the running position and angles, and entries 0..7 the viewpoint
        // dual quaternion, so both kinds can be read from one structure.
        std::memcpy(v, d.rwork + 8, sizeof v);
        integratePosition(axes, settings, v, v + 3);
        std::memcpy(d.rwork + 8, v, sizeof v);
        plhs[0] = rowOf(v, 6);
    } else if (kind == "VIEWPOINT") {
        DualQuaternion state;
        std::memcpy(state.data(), d.rwork, sizeof(double) * 8);
        viewpointStep(state, axes, P, R);
        double v[7];
        viewpointOutputs(state, v, v + 3);
        std::memcpy(d.rwork, state.data(), sizeof(double) * 8);
        // Seven values: the position, then the axis-angle rotation.
        plhs[0] = rowOf(v, 7);
    } else {
        qaArray* buttons = qaCreateLogicalMatrix(1, 12);
        for (int i = 0; i < 12; ++i) qaGetLogicals(buttons)[i] = ((static_cast<uint32_t>(axes[kButtonWord]) >> i) & 1u) != 0;
        plhs[0] = buttons;
    }
    // A second output returns the updated state as a new structure.
    if (nlhs >= 2) plhs[1] = copyOfState(d);
}

void mlClose(int, qaArray*[], int nrhs, const qaArray* prhs[]) {
    needDevice(nrhs, prhs);
    const DeviceStructure d = deviceStructureOf(prhs[1]);
    deviceTable().close(d.handle(), isSerialPort(d.port));
    // The structure's handle is marked closed after the table closes the device.
    d.iwork[kStateStart] = DeviceTable::kClosed;
}

void mlProperty(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    needDevice(nrhs, prhs);
    const DeviceStructure d = deviceStructureOf(prhs[1]);
    if (nrhs < 3 || !qaIsChar(prhs[2])) qlxErrMsgIdAndTxt("VR:pucklinkerr", "Space Mouse property name is missing.");
    const std::string name = textOf(prhs[2]);
    const qaArray* s = prhs[1];
    // Any of the three names resends all three switches together, read from the structure's
    // current fields.
    if (name == "DominantMode" || name == "DisableRotation" || name == "DisableTranslation") {
        const bool translation = switchField(s, "DisableTranslation");
        const bool rotation = switchField(s, "DisableRotation");
        const bool dominant = switchField(s, "DominantMode");
        PuckDevice* device = deviceTable().find(d.handle(), isSerialPort(d.port));
        const int code = device == nullptr ? kNotOpen : device->setModes(translation, rotation, dominant);
        if (code != kOk) qlxErrMsgIdAndTxt("VR:pucklinkerr", "Error setting Space Mouse parameters");
    } else if (name == "InitialPosition" || name == "InitialRotation") {
        double position[3], rotation[4];
        vectorField(s, "InitialPosition", 3, position);
        vectorField(s, "InitialRotation", 4, rotation);
        std::memcpy(d.rwork + 8, position, sizeof position);
        // Only the first three of the four InitialRotation values seed the position-mode angles.
        std::memcpy(d.rwork + 11, rotation, sizeof(double) * 3);
        const DualQuaternion pose = poseFrom(position, rotation);
        std::memcpy(d.rwork, pose.data(), sizeof(double) * 8);
    }
    if (nlhs >= 1) plhs[0] = copyOfState(d);
}

}  // namespace puck
