// What the six axes become: filters, speeds, integrated positions and the viewpoint as a dual
// quaternion. Shared by the block and the read command.
#pragma once

#include "AxisRecord.hpp"

#include <array>

namespace puck {

struct AxisFilter {
    bool disableTranslation = false;
    bool disableRotation = false;
    bool dominant = false;
};

// Zeroes what the filter switches off; dominant keeps only the largest axis (the lower-numbered
// one among equals).
void filterAxes(AxisRecord& record, const AxisFilter& filter) noexcept;

struct PositionSettings {
    double positionSensitivity = 1;
    double rotationSensitivity = 1;
    bool normalizeAngles = false;
    bool limitPosition = false;
    std::array<double, 3> lower{};
    std::array<double, 3> upper{};
};

// Integrates one step in place: position[0..2] and angles[0..2].
void integratePosition(const AxisRecord& record, const PositionSettings& s, double* position, double* angles) noexcept;

// Real quaternion (x, y, z, w) then dual quaternion (x, y, z, w).
using DualQuaternion = std::array<double, 8>;

// The pose of position p and rotation axis-angle (x, y, z, angle).
DualQuaternion poseFrom(const double* position, const double* axisAngle) noexcept;
// One viewpoint step (nothing when all six axes are 0).
void viewpointStep(DualQuaternion& state, const AxisRecord& record, double positionSensitivity,
                   double rotationSensitivity) noexcept;
// The position (3) and axis-angle rotation (4) of a state; state is normalised on the way.
void viewpointOutputs(DualQuaternion& state, double* position, double* axisAngle) noexcept;

}  // namespace puck
