/*
 * Turns the six mouse axes into motion for the block and the read command. filterAxes zeroes
 * switched-off or non-dominant axes. integratePosition accumulates a position and angles with an
 * optional clamp and angle wrap. poseFrom builds a dual-quaternion pose from a position and an
 * axis-angle rotation. viewpointStep composes that state with a per-step rotation and translation
 * and renormalises it, and viewpointOutputs turns the state back into a position and an axis-angle
 * rotation.
 */
#include "PuckMotion.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace puck {

namespace {

using Quaternion = std::array<double, 4>;  // x, y, z, w

// Hamilton product with the scalar w stored last, at index 3.
Quaternion multiply(const Quaternion& a, const Quaternion& b) noexcept {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Quaternion realOf(const DualQuaternion& q) noexcept { return {q[0], q[1], q[2], q[3]}; }
Quaternion dualOf(const DualQuaternion& q) noexcept { return {q[4], q[5], q[6], q[7]}; }

DualQuaternion join(const Quaternion& r, const Quaternion& d) noexcept { return {r[0], r[1], r[2], r[3], d[0], d[1], d[2], d[3]}; }

DualQuaternion multiply(const DualQuaternion& a, const DualQuaternion& b) noexcept {
    // Dual product: real part ra·rb, dual part ra·db + da·rb; there is no da·db term, since the
    // dual unit squares to zero.
    const Quaternion rr = multiply(realOf(a), realOf(b));
    const Quaternion rd = multiply(realOf(a), dualOf(b));
    const Quaternion dr = multiply(dualOf(a), realOf(b));
    return join(rr, {rd[0] + dr[0], rd[1] + dr[1], rd[2] + dr[2], rd[3] + dr[3]});
}

}  // namespace

void filterAxes(AxisRecord& record, const AxisFilter& filter) noexcept {
    if (filter.disableTranslation) record[0] = record[1] = record[2] = 0;
    if (filter.disableRotation) record[3] = record[4] = record[5] = 0;
    if (filter.dominant) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::llabs(record[static_cast<std::size_t>(i)]) > std::llabs(record[static_cast<std::size_t>(best)])) best = i;
        for (int i = 0; i < 6; ++i)
            if (i != best) record[static_cast<std::size_t>(i)] = 0;
    }
}

void integratePosition(const AxisRecord& record, const PositionSettings& s, double* position, double* angles) noexcept {
    constexpr double pi = std::numbers::pi;
    for (std::size_t i = 0; i < 3; ++i) {
        double& p = position[i];
        p += s.positionSensitivity * record[i];
        if (s.limitPosition) {
            // The clamp follows the step: with upper 10, p 9.5 and a step of 1, p becomes 10.
            if (p > s.upper[i])
                p = s.upper[i];
            else if (p < s.lower[i])
                p = s.lower[i];
        }
        double& a = angles[i];
        a += s.rotationSensitivity * record[3 + i];
        if (s.normalizeAngles) {
            // fmod keeps the sign, and the fold below maps the result into (-pi, pi]: a = 4
            // becomes 4 - 2pi, about -2.283.
            a = std::fmod(a, 2 * pi);
            if (a > pi)
                a -= 2 * pi;
            else if (a <= -pi)
                a += 2 * pi;
        }
    }
}

DualQuaternion poseFrom(const double* p, const double* axisAngle) noexcept {
    const double n = std::sqrt(axisAngle[0] * axisAngle[0] + axisAngle[1] * axisAngle[1] + axisAngle[2] * axisAngle[2]);
    Quaternion real{0, 0, 0, 1};
    // An axis shorter than 0.001 counts as no rotation, whatever the angle.
    if (n >= 0.001) {
        const double s = std::sin(axisAngle[3] / 2) / n;
        real = {s * axisAngle[0], s * axisAngle[1], s * axisAngle[2], std::cos(axisAngle[3] / 2)};
    }
    // Dual part = half of the position (as a pure quaternion) times the rotation.
    const Quaternion d = multiply(Quaternion{p[0], p[1], p[2], 0}, real);
    return join(real, {d[0] / 2, d[1] / 2, d[2] / 2, d[3] / 2});
}

void viewpointStep(DualQuaternion& state, const AxisRecord& r, double P, double R) noexcept {
    // With all axes zero the state is neither changed nor renormalised.
    if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0 && r[4] == 0 && r[5] == 0) return;
    const double a = R * r[3], b = R * r[4], c = R * r[5];
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c), cc = std::cos(c);
    // The rotation quaternion is built from the three rotation axes scaled by R.
    const DualQuaternion q{cc * sa * cb + sb * ca * sc, cc * ca * sb - sa * cb * sc, sc * ca * cb + sb * cc * sa, cc * ca * cb,
                           0, 0, 0, 0};
    // Pure translation: identity real part and P-scaled axes 0..2 in the dual part, not halved.
    const DualQuaternion t{0, 0, 0, 1, P * r[0], P * r[1], P * r[2], 0};
    // Applying q·t on the right composes the step in the viewpoint's own frame.
    state = multiply(state, multiply(q, t));
    double sum = 0;
    for (double v : state) sum += v * v;
    const double norm = std::sqrt(sum);
    // All eight components are divided by the length of all eight; below 0.0001 the state is left
    // unscaled.
    if (norm >= 0.0001)
        for (double& v : state) v /= norm;
}

void viewpointOutputs(DualQuaternion& state, double* position, double* axisAngle) noexcept {
    const double e = std::sqrt(state[0] * state[0] + state[1] * state[1] + state[2] * state[2] + state[3] * state[3]);
    // The negated test also sends NaN to the identity output.
    if (!(e >= 0.001)) {
        position[0] = position[1] = position[2] = 0;
        axisAngle[0] = axisAngle[1] = 0, axisAngle[2] = 1, axisAngle[3] = 0;
        return;
    }
    for (double& v : state) v /= e;
    const DualQuaternion conj{-state[0], -state[1], -state[2], state[3], 0, 0, 0, 0};
    const DualQuaternion product = multiply(state, conj);
    // The dual part of state times the conjugate of its real part is half the position, hence the
    // factor of 2.
    for (int i = 0; i < 3; ++i) position[i] = 2 * product[static_cast<std::size_t>(4 + i)];
    const double s = std::sqrt(state[0] * state[0] + state[1] * state[1] + state[2] * state[2]);
    if (s < 0.001) {
        axisAngle[0] = axisAngle[1] = 0, axisAngle[2] = 1, axisAngle[3] = 0;
        return;
    }
    for (int i = 0; i < 3; ++i) axisAngle[i] = state[static_cast<std::size_t>(i)] / s;
    // The clamp keeps acos defined when rounding pushes w just past ±1.
    axisAngle[3] = 2 * std::acos(std::clamp(state[3], -1.0, 1.0));
}

}  // namespace puck
