// Interpolator basics: set_fraction handling, key lookup and the blending maths.
#include "Interpolators.h"

#include "vrml/VrmlSField.h"

#include "../../core/InterfaceTable.h"

#include <algorithm>
#include <cmath>

// All four entries are required in the type; each interpolator table declares them.
VrmlNodeInterpolator::VrmlNodeInterpolator(const VrmlNodeType& type, VrmlScene* scene)
    : VrmlNode(type, scene),
      setFractionIndex_(vrml::detail::requireEntry(type, "set_fraction")),
      keyIndex_(vrml::detail::requireEntry(type, "key")),
      keyValueIndex_(vrml::detail::requireEntry(type, "keyValue")),
      valueChangedIndex_(vrml::detail::requireEntry(type, "value_changed")) {}

// Only set_fraction is handled. NaN is dropped because it fails both range tests in locate and
// would fall through to the interior search.
void VrmlNodeInterpolator::pureEventIn(int index, double timeStamp, const VrmlField& value) {
    if (index != setFractionIndex_) return;
    const float f = static_cast<const VrmlSFFloat&>(value).get();
    if (std::isnan(f)) return;
    interpolate(f, timeStamp);
}

// Example with keys [0, 0.5, 0.5, 1]: f = 0.25 gives index 0 and t 0.5. f = 0.5 gives upper_bound
// index 3, so i = 2 and t = 0, meaning the later of the equal keys holds.
bool VrmlNodeInterpolator::locate(const VrmlMFFloat& keys, std::size_t usable, float f, Span& span) {
    // Keys beyond the number of values are ignored; 4 keys with 3 colours use only the first 3.
    const std::size_t n = std::min(keys.size(), usable);
    if (n == 0) return false;
    const float* k = keys.get();
    // Example with keys [0, 0, 1] and f = 0: upper_bound gives 2, decremented to 1. Any f below
    // k[0] resets the index to 0.
    if (f <= k[0]) {
        // Equal first keys: the value jumps at the key, so the later one holds there.
        span = {static_cast<std::size_t>(std::upper_bound(k, k + n, f) - k), 0.0f};
        if (span.index > 0) --span.index;
        if (f < k[0]) span.index = 0;
        return true;
    }
    if (f >= k[n - 1]) {
        span = {n - 1, 0.0f};
        return true;
    }
    // The last key not above f; the next key is above f, so the interval has a length.
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(k, k + n, f) - k) - 1;
    const float width = k[i + 1] - k[i];
    // Within the interval k[i] <= f < k[i+1]; a non-positive width leaves t at 0.
    span = {i, width > 0 ? (f - k[i]) / width : 0.0f};
    return true;
}

namespace vrml::detail {

// t = 0 gives a and t = 1 gives b; t outside that range extrapolates.
void lerp(const float* a, const float* b, float t, int width, float* out) {
    for (int i = 0; i < width; ++i) out[i] = a[i] + t * (b[i] - a[i]);
}

namespace {

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

struct Quat {
    double x, y, z, w;
};

// Dividing by the axis length means the axis need not be unit. Axis (0,0,2) with angle pi gives
// (0, 0, 1, 0). A zero or non-finite axis gives the identity quaternion.
Quat fromAxisAngle(const float r[4]) {
    double axis[3] = {r[0], r[1], r[2]};
    const double len = length3(axis);
    if (len == 0.0 || !std::isfinite(len)) return {0, 0, 0, 1};
    const double s = std::sin(r[3] / 2.0) / len;
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(r[3] / 2.0)};
}

}  // namespace

void slerpDirection(const float a[3], const float b[3], float t, float out[3]) {
    double u[3] = {a[0], a[1], a[2]}, v[3] = {b[0], b[1], b[2]};
    const double lu = length3(u), lv = length3(v);
    // A zero-length input stays zero rather than dividing by 0.
    if (lu > 0)
        for (double& c : u) c /= lu;
    if (lv > 0)
        for (double& c : v) c /= lv;
    // The clamp keeps acos inside its domain when rounding pushes the dot slightly past 1.
    const double dot = std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0, 1.0);
    const double theta = std::acos(dot);
    double r[3];
    if (std::sin(theta) < 1e-6) {
        // Parallel (or opposite, where no arc is preferred): blend straight and normalise.
        for (int i = 0; i < 3; ++i) r[i] = u[i] + t * (v[i] - u[i]);
    } else {
        // Example: u = (1,0,0), v = (0,1,0), t = 0.5 gives theta pi/2 and both weights about
        // 0.7071, so r is about (0.707, 0.707, 0).
        const double wa = std::sin((1 - t) * theta) / std::sin(theta);
        const double wb = std::sin(t * theta) / std::sin(theta);
        for (int i = 0; i < 3; ++i) r[i] = wa * u[i] + wb * v[i];
    }
    const double lr = length3(r);
    // A zero result, such as opposite inputs at t = 0.5, is passed out as zero.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(lr > 0 ? r[i] / lr : r[i]);
}

void slerpRotation(const float a[4], const float b[4], float t, float out[4]) {
    const Quat qa = fromAxisAngle(a);
    Quat qb = fromAxisAngle(b);
    double dot = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    if (dot < 0) {   // q and -q are the same rotation: take the one on the shorter arc
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        dot = -dot;
    }
    double wa, wb;
    // Nearly equal rotations use linear weights, avoiding division by a near-zero sin(theta).
    if (dot > 0.9999) {
        wa = 1 - t;
        wb = t;
    } else {
        const double theta = std::acos(std::min(dot, 1.0));
        wa = std::sin((1 - t) * theta) / std::sin(theta);
        wb = std::sin(t * theta) / std::sin(theta);
    }
    Quat q{wa * qa.x + wb * qb.x, wa * qa.y + wb * qb.y, wa * qa.z + wb * qb.z, wa * qa.w + wb * qb.w};
    const double len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len > 0) q = {q.x / len, q.y / len, q.z / len, q.w / len};
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};   // angle in [0, pi]
    // s is sin(angle/2) of the blended rotation.
    const double s = std::sqrt(std::max(0.0, 1.0 - q.w * q.w));
    if (s < 1e-7) {
        // No rotation: keep the first key's axis so the output stays a readable rotation.
        double axis[3] = {a[0], a[1], a[2]};
        const double l = length3(axis);
        out[0] = static_cast<float>(l > 0 ? axis[0] / l : 0);
        out[1] = static_cast<float>(l > 0 ? axis[1] / l : 0);
        out[2] = static_cast<float>(l > 0 ? axis[2] / l : 1);
        out[3] = 0.0f;
        return;
    }
    // Example: a = (0,0,1,0), b = (0,0,1,pi), t = 0.5 gives q of about (0, 0, 0.707, 0.707). That
    // makes s about 0.707, axis (0,0,1) and angle pi/2.
    out[0] = static_cast<float>(q.x / s);
    out[1] = static_cast<float>(q.y / s);
    out[2] = static_cast<float>(q.z / s);
    out[3] = static_cast<float>(2.0 * std::acos(std::clamp(q.w, -1.0, 1.0)));
}

}  // namespace vrml::detail
