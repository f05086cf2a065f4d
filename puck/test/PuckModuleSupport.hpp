// Test support for pucklink.qlx: the module, device structures with their settings fields, and
// waiting for the emulator's lines to arrive.
#pragma once

#include "BlockTestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pucktest {

// Loads the module once, on the first call, into a function-local static; each later call returns
// that same shared pointer, so every test in the process shares one loaded module and it stays
// loaded until static destruction.
inline std::shared_ptr<qlx::Module> pucklink() {
    static const auto module = qlx::Module::load(blocktest::moduleDir() + "/pucklink.qlx");
    return module;
}

// Forwards to the shared module, so any state the module keeps between calls, such as devices left
// open, carries over from one test to the next.
inline std::vector<qlx::ArrayPtr> call(int nlhs, const std::vector<const qaArray*>& args) {
    return pucklink()->call(nlhs, args);
}

// The settings fields the front end adds to a device structure, with these values.
struct Settings {
    // The defaults are all flags false, both sensitivities 1, limits of -10 and 10 on each of
    // three axes, a zero initial position and a four-element initial rotation of {0, 0, 1, 0}.
    bool disableTranslation = false, disableRotation = false, dominant = false, normalize = false, limit = false;
    double positionSensitivity = 1, rotationSensitivity = 1;
    std::vector<double> lower{-10, -10, -10}, upper{10, 10, 10}, initialPosition{0, 0, 0}, initialRotation{0, 0, 1, 0};
};

// A copy of device with the settings fields added.
inline qlx::ArrayPtr withSettings(const qaArray* device, const Settings& s) {
    using blocktest::row;
    // Duplicates the named field of the device's first element, so the new structure holds its own
    // Id and work arrays rather than sharing them with device.
    auto copy = [&](const char* name) { return qlx::duplicateArray(qaGetField(device, 0, name)); };
    // The row arrays are released so the new structure takes them over, together with the scalars
    // created inline.
    return blocktest::makeStruct({{"Id", copy("Id")},
                                  {"PrivateIWork", copy("PrivateIWork")},
                                  {"PrivatePWork", copy("PrivatePWork")},
                                  {"PrivateRWork", copy("PrivateRWork")},
                                  {"DisableRotation", qaCreateLogicalScalar(s.disableRotation)},
                                  {"DisableTranslation", qaCreateLogicalScalar(s.disableTranslation)},
                                  {"DominantMode", qaCreateLogicalScalar(s.dominant)},
                                  {"NormalizeOutputAngle", qaCreateLogicalScalar(s.normalize)},
                                  {"LimitPosition", qaCreateLogicalScalar(s.limit)},
                                  {"PositionSensitivity", qaCreateDoubleScalar(s.positionSensitivity)},
                                  {"RotationSensitivity", qaCreateDoubleScalar(s.rotationSensitivity)},
                                  {"LowerPositionLimit", row(s.lower).release()},
                                  {"UpperPositionLimit", row(s.upper).release()},
                                  {"InitialPosition", row(s.initialPosition).release()},
                                  {"InitialRotation", row(s.initialRotation).release()}});
}

// Both return pointers into the device's own work arrays rather than copies, so writes through
// them change the device structure in place; iwork reads PrivateIWork as 32-bit integers.
inline int32_t* iwork(const qaArray* device) { return static_cast<int32_t*>(qaGetData(qaGetField(device, 0, "PrivateIWork"))); }
inline double* rwork(const qaArray* device) { return qaGetPr(qaGetField(device, 0, "PrivateRWork")); }

// Reads every element as a double, taking logicals through qaGetLogicals so true becomes 1; a
// logical [true false true] gives {1, 0, 1}.
inline std::vector<double> values(const qaArray* a) {
    std::vector<double> v(qaGetNumberOfElements(a));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = qaIsLogical(a) ? qaGetLogicals(a)[i] : qaGetPr(a)[i];
    return v;
}

}  // namespace pucktest
