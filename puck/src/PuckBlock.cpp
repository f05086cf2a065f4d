/*
 * Implements the "pucklink" host block on top of the device table and the motion math.
 * initializeSizes checks the parameters and declares three output ports and the work vector sizes.
 * start opens the port, keeps the device handle in integer work entry 7 and seeds the position
 * outputs or the viewpoint state. outputs then reads the device at each step, filters the axes and
 * writes speeds, an integrated position or a viewpoint, plus twelve button flags. finish closes
 * the handle. A failed open is kept as text in pointer work entry 0 and reported at the first
 * outputs call; finish then skips closing.
 */
#include "PuckBlock.hpp"

#include "DeviceOpening.hpp"
#include "DeviceTable.hpp"
#include "PuckMotion.hpp"
#include "block/protocol/BlockErrors.h"

#include <cmath>
#include <cstring>
#include <string>

namespace puck {

namespace {

// The enumerators give each parameter's position in the block's parameter list; kParameterCount is
// the count initializeSizes expects.
enum Parameter {
    kPort, kOutputType, kInitialPosition, kInitialRotation, kPositionSensitivity, kRotationSensitivity, kDominant,
    kNormalize, kDisablePosition, kDisableRotation, kLowerLimit, kUpperLimit, kLimitPosition, kParameterCount
};
enum OutputType { kSpeed = 1, kPosition = 2, kViewpoint = 3 };

// What PWork entry 1 points at: the read the block was started with (never called: the read is
// chosen from the port parameter).
constexpr int kSerialReadTag = 1;
constexpr int kHidReadTag = 2;

// A missing parameter list or an out-of-range index gives null, and every checker below treats
// null as invalid.
const qaArray* parameter(const qlxBlockRecord* r, int i) {
    return r->parameters != nullptr && i < r->parameterCount ? r->parameters[i] : nullptr;
}

bool isDoubleScalar(const qaArray* a) {
    return a != nullptr && qaGetClassID(a) == qaDOUBLE_CLASS && qaGetNumberOfElements(a) == 1 && !qaIsSparse(a);
}

// The value is truncated before the range test, so 3.7 passes as 3 for a 1..8 range.
bool integerIn(const qaArray* a, int low, int high) {
    if (!isDoubleScalar(a)) return false;
    const double v = std::trunc(qaGetScalar(a));
    return v >= low && v <= high;
}

bool isVector(const qaArray* a, qaSize n) {
    return a != nullptr && qaGetClassID(a) == qaDOUBLE_CLASS && !qaIsSparse(a) && qaGetNumberOfElements(a) == n;
}

double scalar(const qlxBlockRecord* r, int i) { return qaGetScalar(parameter(r, i)); }

// n values of a vector parameter (zeros where it has fewer).
void vectorOf(const qlxBlockRecord* r, int i, int n, double* out) {
    const qaArray* a = parameter(r, i);
    // A parameter of another class yields zeros. A 2-element initial position [1, 2] read with n =
    // 3 gives [1, 2, 0].
    const double* v = qaGetClassID(a) == qaDOUBLE_CLASS ? qaGetPr(a) : nullptr;
    const qaSize have = v != nullptr ? qaGetNumberOfElements(a) : 0;
    for (int k = 0; k < n; ++k) out[k] = static_cast<qaSize>(k) < have ? v[k] : 0;
}

// Truncates the same way integerIn does, so the type used matches the value sizesCheck accepted.
int outputType(const qlxBlockRecord* r) { return static_cast<int>(std::trunc(scalar(r, kOutputType))); }
int port(const qlxBlockRecord* r) { return static_cast<int>(std::trunc(scalar(r, kPort))); }

// The first failing check of the parameters the sizes call checks, or null.
const char* sizesCheck(const qlxBlockRecord* r) {
    // Port and output type come first because the vector checks depend on the type; speed output
    // needs no vectors at all.
    if (!integerIn(parameter(r, kPort), 1, 8)) return "Communication port must be an integer between 1 and 8.";
    if (!integerIn(parameter(r, kOutputType), 1, 3)) return "Output type must be an integer between 1 and 3.";
    const int type = outputType(r);
    if (type == kSpeed) return nullptr;
    if (!isVector(parameter(r, kInitialPosition), 3)) return "Initial position must be a vector of three elements.";
    if (!isVector(parameter(r, kLowerLimit), 3)) return "Lower position limit must be a vector of three elements.";
    if (!isVector(parameter(r, kUpperLimit), 3)) return "Upper position limit must be a vector of three elements.";
    if (type == kPosition && !isVector(parameter(r, kInitialRotation), 3))
        return "Initial rotation must be a vector of three elements.";
    if (type == kViewpoint && !isVector(parameter(r, kInitialRotation), 4))
        return "Initial viewpoint rotation must be a vector of four elements.";
    return nullptr;
}

// Reports only the first failing switch or sensitivity. It runs inside initializeSizes and is also
// installed as the host's parameter check.
void checkParameters(qlxBlockRecord* r) {
    const char* message = nullptr;
    if (!isDoubleScalar(parameter(r, kPositionSensitivity)))
        message = "Position sensitivity must be a scalar.";
    else if (!isDoubleScalar(parameter(r, kRotationSensitivity)))
        message = "Rotation sensitivity must be a scalar.";
    else if (!integerIn(parameter(r, kDominant), 0, 1))
        message = "Dominant mode must be either 0 or 1.";
    else if (!integerIn(parameter(r, kDisablePosition), 0, 1))
        message = "Value of parameter \"Disable position movement\" must be either 0 or 1.";
    else if (!integerIn(parameter(r, kDisableRotation), 0, 1))
        message = "Value of parameter \"Disable rotation movement\" must be either 0 or 1.";
    else if (!integerIn(parameter(r, kLimitPosition), 0, 1))
        message = "Value of parameter \"Limit position\" must be either 0 or 1.";
    if (message != nullptr) blockgate::setError(r, message);
}

// Buttons are boolean only when the host's extension methods say the data type access supports
// booleans; otherwise they fall back to doubles.
bool booleanButtons(const qlxBlockRecord* r) {
    const qlxBlockExtMethods* ext = r->extMethods;
    return ext != nullptr && ext->booleanSupported != nullptr && ext->booleanSupported(r->dataTypeAccess) != 0;
}

void initializeSizes(qlxBlockRecord* r) {
    // The parameter count is declared before the count check, so the host learns the expected
    // count even when the given count is wrong.
    r->sizes[qlxSizeParameters] = kParameterCount;
    if (r->parameterCount != kParameterCount) return;
    if (r->parameterAttributes != nullptr)
        for (int i = 0; i < kParameterCount; ++i) r->parameterAttributes[i] = (r->parameterAttributes[i] & ~7) | (i <= 3 ? 1 : 2);
    // Size errors stop here, so checkParameters and the port setup never see a malformed vector or
    // type.
    if (const char* message = sizesCheck(r)) return blockgate::setError(r, message);
    checkParameters(r);
    const int type = outputType(r);
    if (r->setInputPortCount != nullptr) r->setInputPortCount(r->inputPortCountContext, 0);
    if (r->setOutputPortCount == nullptr || !r->setOutputPortCount(r->outputPortCountContext, 3) || r->outputPorts == nullptr)
        return;
    // Port 0 carries three speeds or positions. Port 1 carries three angles, or four axis-angle
    // values for the viewpoint type. Port 2 carries twelve buttons.
    const int widths[3] = {3, type == kViewpoint ? 4 : 3, 12};
    for (int i = 0; i < 3; ++i) {
        r->outputPorts[i].width = widths[i];
        r->outputPorts[i].dataType = i == 2 && booleanButtons(r) ? qlxTypeBoolean : qlxTypeDouble;
        r->outputPorts[i].flags = (r->outputPorts[i].flags & ~3) | 1;
    }
    // Integer work holds the stored axis record from entry 0 and the device handle at entry 7.
    // Pointer work holds the failure text and the read tag. Real work holds the 8-value dual
    // quaternion, and is needed only for the viewpoint type.
    r->sizes[qlxSizeIntegerWork] = 40;
    r->sizes[qlxSizePointerWork] = 2;
    r->sizes[qlxSizeRealWork] = type == kViewpoint ? 8 : 0;
    r->sizes[qlxSizeSampleTimes] = 1;
    r->sizes[qlxSizeOptions] = 2;
}

void initSampleTimes(qlxBlockRecord* r) {
    if (r->sampleTimes != nullptr) r->sampleTimes[0] = 0;
    if (r->offsetTimes != nullptr) r->offsetTimes[0] = 0;
}

// Null when there is no integer work or when the table has no device for the handle start stored.
PuckDevice* deviceOf(const qlxBlockRecord* r) {
    return r->integerWork == nullptr ? nullptr : deviceTable().find(r->integerWork[7], isSerialPort(port(r)));
}

void processParameters(qlxBlockRecord* r) {
    // The device takes "enabled" flags, so each disable parameter is inverted here while the
    // dominant flag passes straight through.
    if (PuckDevice* device = deviceOf(r))
        (void)device->setModes(scalar(r, kDisablePosition) == 0, scalar(r, kDisableRotation) == 0, scalar(r, kDominant) != 0);
}

// The start-up failure text the block reports at its first step.
std::string& failureText() {
    // A function-local static keeps the c_str() pointer stored in pointerWork[0] valid after start
    // returns; every block instance shares this one string.
    static std::string text;
    return text;
}

void start(qlxBlockRecord* r) {
    if (r->integerWork == nullptr || r->pointerWork == nullptr) return blockgate::setError(r, "Work vectors are missing.");
    const int p = port(r);
    static const int serialTag = kSerialReadTag, hidTag = kHidReadTag;
    // Static tags give pointerWork[1] an address that outlives this call.
    r->pointerWork[1] = const_cast<int*>(isSerialPort(p) ? &serialTag : &hidTag);
    // Clears all 40 entries so the first step starts from a zero axis record.
    std::memset(r->integerWork, 0, sizeof(int32_t) * 40);
    int code = 0;
    r->integerWork[7] = openPort(p, code);
    if (r->integerWork[7] == DeviceTable::kClosed) {
        // No output seeding on failure: outputs reports this text at its first step and finish
        // sees pointerWork[0] set and closes nothing.
        failureText() = initializeFailure(code);
        r->pointerWork[0] = const_cast<char*>(failureText().c_str());
        return;
    }
    r->pointerWork[0] = nullptr;
    const int type = outputType(r);
    // For the position type, the output signals themselves are the integration state, because
    // integratePosition adds onto them at each step.
    if (type == kPosition && r->outputPorts != nullptr) {
        if (auto* y = static_cast<double*>(r->outputPorts[0].signal)) vectorOf(r, kInitialPosition, 3, y);
        if (auto* y = static_cast<double*>(r->outputPorts[1].signal)) vectorOf(r, kInitialRotation, 3, y);
    } else if (type == kViewpoint && r->realWork != nullptr) {
        double position[3], rotation[4];
        vectorOf(r, kInitialPosition, 3, position);
        vectorOf(r, kInitialRotation, 4, rotation);
        // The viewpoint state starts as the pose of the initial position and axis-angle rotation,
        // kept in realWork between steps.
        const DualQuaternion pose = poseFrom(position, rotation);
        std::memcpy(r->realWork, pose.data(), sizeof(double) * 8);
    }
    processParameters(r);
}

void outputs(qlxBlockRecord* r, int) {
    if (r->pointerWork == nullptr || r->integerWork == nullptr || r->outputPorts == nullptr) return;
    // A failed start is reported again at every step, not only once.
    if (r->pointerWork[0] != nullptr) return blockgate::setError(r, static_cast<const char*>(r->pointerWork[0]));
    AxisRecord axes{};
    // Starting from the stored values means a read that brings nothing new keeps the last axes.
    for (std::size_t i = 0; i < axes.size(); ++i) axes[i] = r->integerWork[i];
    if (PuckDevice* device = deviceOf(r)) (void)device->read(axes);  // a failed read keeps the last values
    filterAxes(axes, {scalar(r, kDisablePosition) != 0, scalar(r, kDisableRotation) != 0, scalar(r, kDominant) != 0});
    // The filtered values are what gets stored, so a disabled axis stays zero in the next step's
    // starting record.
    for (std::size_t i = 0; i < axes.size(); ++i) r->integerWork[i] = axes[i];
    auto* y0 = static_cast<double*>(r->outputPorts[0].signal);
    auto* y1 = static_cast<double*>(r->outputPorts[1].signal);
    const double P = scalar(r, kPositionSensitivity), R = scalar(r, kRotationSensitivity);
    const int type = outputType(r);
    if (y0 != nullptr && y1 != nullptr) {
        if (type == kSpeed) {
            // With P = 0.5 and axis 0 at 100, y0[0] becomes 50; rotation axes 3..5 go to y1 scaled
            // by R.
            for (int i = 0; i < 3; ++i) y0[i] = P * axes[static_cast<std::size_t>(i)], y1[i] = R * axes[static_cast<std::size_t>(3 + i)];
        } else if (type == kPosition) {
            PositionSettings s;
            s.positionSensitivity = P;
            s.rotationSensitivity = R;
            s.normalizeAngles = scalar(r, kNormalize) != 0;
            s.limitPosition = scalar(r, kLimitPosition) != 0;
            vectorOf(r, kLowerLimit, 3, s.lower.data());
            vectorOf(r, kUpperLimit, 3, s.upper.data());
            // Adds one step onto y0 and y1 in place, clamping and wrapping as the settings ask.
            integratePosition(axes, s, y0, y1);
        } else if (type == kViewpoint && r->realWork != nullptr) {
            DualQuaternion state;
            std::memcpy(state.data(), r->realWork, sizeof(double) * 8);
            viewpointStep(state, axes, P, R);
            viewpointOutputs(state, y0, y1);
            // The advanced state is written back so the next step continues from it.
            std::memcpy(r->realWork, state.data(), sizeof(double) * 8);
        }
    }
    // Bit i of the button word sets button i: a word of 5 turns on buttons 0 and 2.
    const uint32_t word = static_cast<uint32_t>(axes[kButtonWord]);
    if (void* y2 = r->outputPorts[2].signal) {
        for (int i = 0; i < 12; ++i) {
            const bool on = ((word >> i) & 1u) != 0;
            if (r->outputPorts[2].dataType == qlxTypeBoolean)
                static_cast<uint8_t*>(y2)[i] = on ? 1 : 0;
            else
                static_cast<double*>(y2)[i] = on ? 1.0 : 0.0;
        }
    }
}

void finish(qlxBlockRecord* r) {
    // Nothing was opened when start failed or never ran, so there is nothing to close.
    if (r->integerWork == nullptr || r->pointerWork == nullptr || r->pointerWork[0] != nullptr) return;
    deviceTable().close(r->integerWork[7], isSerialPort(port(r)));
    // The handle slot is marked closed once the device is closed.
    r->integerWork[7] = DeviceTable::kClosed;
}

// Wires the block's callbacks into the host record; next-variable-hit and zero-crossing calls go
// to the shared stubs.
void install(qlxBlockRecord* r) {
    r->initializeSizes = &initializeSizes;
    r->initSampleTimes = &initSampleTimes;
    r->start = &start;
    r->checkParameters = &checkParameters;
    r->processParameters = &processParameters;
    r->getTimeOfNextVarHit = &blockgate::timeOfNextVarHitStub;
    r->outputs = &outputs;
    r->zeroCrossings = &blockgate::zeroCrossingsStub;
    r->finish = &finish;
}

// The definition puckBlock returns; it names the same callbacks that install wires into the
// record.
constexpr blockgate::BlockDefinition kBlock{"pucklink", 5,       true,    &initializeSizes, &initSampleTimes,
                                            &outputs,   &start,  &finish, &install};

}  // namespace

const blockgate::BlockDefinition& puckBlock() noexcept { return kBlock; }

}  // namespace puck
