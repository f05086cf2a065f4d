// The device structure of the commands: 'Id', 'PrivateIWork' (40 int32: axes, buttons, from entry
// 7 the device state), 'PrivatePWork' (2 uint32) and 'PrivateRWork' (14 doubles: viewpoint, then
// position and angles). The arrays are the user's: every entry read from them is checked, and the
// only thing taken from the device state is the handle, looked up in the module's table.
#pragma once

#include "AxisRecord.hpp"
#include "PuckMotion.hpp"
#include "qlx.h"

#include <cstdint>

namespace puck {

constexpr int kIWorkLength = 40;
constexpr int kStateStart = 7;
constexpr int kRWorkLength = 14;
// What PrivatePWork entry 1 holds: which read the device takes. Informative only: the read is
// chosen from 'Id'.
enum ReadKind : uint32_t { kSerialRead = 1, kHidRead = 2 };

struct DeviceStructure {
    int port = 0;
    int32_t* iwork = nullptr;
    uint32_t* pwork = nullptr;
    double* rwork = nullptr;

    int32_t handle() const noexcept { return iwork[kStateStart]; }
    AxisRecord axes() const noexcept;
    void storeAxes(const AxisRecord& record) const noexcept;
};

// A new structure for port, all zero but 'Id', the closed handle, the read kind and the identity
// viewpoint.
qaArray* createDeviceStructure(int port);

// The structure the argument is; raises "VR:invalidinarg" when it is not one, or its arrays are
// missing, of another class or too short, or 'Id' is no port.
DeviceStructure deviceStructureOf(const qaArray* argument);

// A settings field: a logical or numeric scalar; raises "VR:invalidinarg" when missing.
bool switchField(const qaArray* s, const char* name);
double scalarField(const qaArray* s, const char* name);
// n doubles of a numeric field into out.
void vectorField(const qaArray* s, const char* name, int n, double* out);

}  // namespace puck
