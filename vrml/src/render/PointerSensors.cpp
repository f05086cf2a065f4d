/*
 * Drives VRML pointing-device sensors from picking results. sensorsOf rebuilds the coordinate
 * system of each node on the hit path and returns the enabled sensors in the lowest group that has
 * any. hover sends isOver and hit events to TouchSensors. pressed turns the found sensors into
 * Active records holding the press point, moved lets each active sensor follow the ray, and
 * released ends them with touchTime or a new offset. active_ and over_ hold weak pointers, so a
 * sensor deleted between events is skipped. Each public call runs scene.update() after sending its
 * events.
 */
#include "PointerSensors.h"

#include "FieldAccess.h"
#include "Traversal.h"

#include "vrml/VrmlNodeSensor.h"
#include "vrml/VrmlScene.h"
#include "vrml/fields.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vrml::render {
namespace {

using vrml::Vec3d;

bool isPointingSensor(const VrmlNode& node)
{
    const std::string& type = node.nodeType().getName();
    return type == "TouchSensor" || type == "PlaneSensor" || type == "CylinderSensor" || type == "SphereSensor";
}

bool enabled(const VrmlNode& node) { return boolField(node, "enabled", true); }

// Points take the matrix's translation; vectors such as ray directions and normals do not.
Vec3d apply(const Matrix4x4& m, const Vec3d& v, bool point)
{
    const float in[3] = {float(v[0]), float(v[1]), float(v[2])};
    float out[3];
    if (point) m.transformPoint(in, out); else m.transformVector(in, out);
    return {out[0], out[1], out[2]};
}

// Narrows to float, the precision of SFVec3f.
VrmlSFVec3f vec3(const Vec3d& v) { return VrmlSFVec3f(std::array<float, 3>{float(v[0]), float(v[1]), float(v[2])}); }

// Rotations as quaternions (x, y, z, w), for composing a drag's rotation with the offset.
using Quat = std::array<double, 4>;
// A VRML rotation (axis, angle in radians) becomes a unit quaternion: axis (0,0,2) with angle pi
// gives (0,0,1,0). A zero axis falls back to +z.
Quat quatOf(const std::array<float, 4>& r)
{
    const Vec3d axis = vrml::normalized({r[0], r[1], r[2]}, {0, 0, 1});
    const double h = r[3] / 2, s = std::sin(h);
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(h)};
}
// Hamilton product: the result rotates by b first, then by a.
Quat multiply(const Quat& a, const Quat& b)
{
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}
// Back to axis and angle. w is clamped because rounding can push it just past 1, where acos gives
// NaN. For example, (0,0,1,0) gives angle 2*acos(0) = pi about z, and a zero vector part falls
// back to +y.
std::array<float, 4> rotationOf(const Quat& q)
{
    const double w = std::clamp(q[3], -1.0, 1.0);
    const double angle = 2 * std::acos(w);
    const Vec3d axis = vrml::normalized({q[0], q[1], q[2]}, {0, 1, 0});
    return {float(axis[0]), float(axis[1]), float(axis[2]), float(angle)};
}

}  // namespace

std::vector<PointerSensors::Sensed> PointerSensors::sensorsOf(const std::optional<PickHit>& hit, const Vec3d& eye) const
{
    std::vector<Sensed> out;
    // At least a group and the shape under it are needed; with no parent there are no siblings to
    // be sensors.
    if (!hit || hit->path.size() < 2) return out;
    // The coordinate systems down the path: spaces[i] is what path[i]'s children live in.
    std::vector<Matrix4x4> spaces;
    Matrix4x4 model;
    for (VrmlNode* node : hit->path) {
        // Each space composes the parent's space with what childSpace adds for this node, so the
        // matrices accumulate from the root.
        model = childSpace(*node, model, eye);
        spaces.push_back(model);
    }
    // Walks upward from the shape's parent: i-- > 0 starts at size-2 and ends after 0, so a path
    // of 4 nodes visits groups 2, 1 and 0.
    for (std::size_t i = hit->path.size() - 1; i-- > 0;) {
        VrmlNode& group = *hit->path[i];
        // shownChildren gets the space the group itself lives in; the root group's is the
        // identity.
        const Matrix4x4 parentSpace = i == 0 ? Matrix4x4() : spaces[i - 1];
        for (VrmlNode* child : shownChildren(group, parentSpace, eye)) {
            if (!child || !isPointingSensor(*child) || !enabled(*child)) continue;
            Matrix4x4 toLocal;
            // toLocal is the inverse of the space the group's children live in, taking world
            // points to the sensor's coordinates. A singular space has no inverse, so such a
            // sensor cannot be mapped to and is skipped.
            if (!spaces[i].inverse(toLocal)) continue;
            out.push_back({child->weak_from_this(), toLocal});
        }
        // Sensors in the lowest group that has any hide those in groups further up.
        if (!out.empty()) break;
    }
    return out;
}

void PointerSensors::hover(const std::vector<Sensed>& now, const std::optional<PickHit>& hit, double t)
{
    // Compares by locked pointer, so an expired entry never matches a live node.
    auto contains = [](const std::vector<Sensed>& list, const VrmlNode* node) {
        return std::any_of(list.begin(), list.end(), [node](const Sensed& s) { return s.sensor.lock().get() == node; });
    };
    // Touch sensors the pointer has left get isOver FALSE. Expired ones are dropped.
    for (const Sensed& was : over_)
        if (VrmlNodePtr node = was.sensor.lock(); node && !contains(now, node.get()))
            node->eventOut(t, "isOver", VrmlSFBool(false));
    std::vector<Sensed> touch;
    for (const Sensed& s : now) {
        VrmlNodePtr node = s.sensor.lock();
        // Only TouchSensors report hover, so over_ holds only them.
        if (!node || node->nodeType().getName() != "TouchSensor") continue;
        if (!contains(over_, node.get())) node->eventOut(t, "isOver", VrmlSFBool(true));
        // Where the pointer is, in the sensor's coordinates.
        const Matrix4x4 shapeToSensor = s.toLocal * hit->model;
        // The sensors in now come from this same hit, so hit has a value whenever the loop body
        // runs.
        node->eventOut(t, "hitPoint_changed", vec3(apply(s.toLocal, hit->point, true)));
        node->eventOut(t, "hitNormal_changed",
                       vec3(vrml::normalized(apply(shapeToSensor, hit->localNormal, false), {0, 0, 1})));
        node->eventOut(t, "hitTexCoord_changed", VrmlSFVec2f(hit->texCoord[0], hit->texCoord[1]));
        touch.push_back(s);
    }
    over_ = std::move(touch);
}

bool PointerSensors::moved(VrmlScene& scene, const Ray& ray, const std::optional<PickHit>& hit, const Vec3d& eye, double t)
{
    // Hover events continue during a drag, and every active sensor follows the ray even off its
    // geometry.
    hover(sensorsOf(hit, eye), hit, t);
    for (Active& a : active_) track(a, ray, t);
    scene.update();
    return active();
}

bool PointerSensors::pressed(VrmlScene& scene, const Ray& ray, const std::optional<PickHit>& hit, const Vec3d& eye, double t)
{
    std::vector<Sensed> sensors = sensorsOf(hit, eye);
    // With nothing under the pointer the press is left to the caller and any active set stays as
    // it is.
    if (sensors.empty()) return false;
    (void)ray;
    // A press starts a fresh set of active sensors.
    active_.clear();
    for (const Sensed& s : sensors) {
        VrmlNodePtr node = s.sensor.lock();
        if (!node) continue;
        Active a;
        // Copies the sensor and its toLocal into the Active record's base part.
        static_cast<Sensed&>(a) = s;
        // The press point in sensor coordinates is the reference for every later drag.
        a.start = apply(s.toLocal, hit->point, true);
        const std::string& type = node->nodeType().getName();
        if (type == "PlaneSensor") a.lastTranslation = vec3Field(*node, "offset", {0, 0, 0});
        if (type == "SphereSensor" || type == "CylinderSensor")
            a.lastRotation = floatsField<VrmlSFRotation, 4>(*node, "offset", {0, 1, 0, 0});
        node->eventOut(t, "isActive", VrmlSFBool(true));
        active_.push_back(a);
    }
    scene.update();
    return true;
}

bool PointerSensors::released(VrmlScene& scene, const std::optional<PickHit>& hit, const Vec3d& eye, double t)
{
    // A release with no press in progress is left to the caller.
    if (active_.empty()) return false;
    const std::vector<Sensed> under = sensorsOf(hit, eye);
    for (Active& a : active_) {
        VrmlNodePtr node = a.sensor.lock();
        if (!node) continue;
        node->eventOut(t, "isActive", VrmlSFBool(false));
        const std::string& type = node->nodeType().getName();
        if (type == "TouchSensor") {
            // A click counts when the pointer is still over the sensor's geometry.
            const bool stillOver = std::any_of(under.begin(), under.end(),
                                               [&](const Sensed& s) { return s.sensor.lock() == node; });
            if (stillOver) node->eventOut(t, "touchTime", VrmlSFTime(t));
        } else if (a.moved && boolField(*node, "autoOffset", true)) {
            if (type == "PlaneSensor")
                node->eventIn(t, "set_offset", VrmlSFVec3f(a.lastTranslation));
            else
                node->eventIn(t, "set_offset", VrmlSFRotation(a.lastRotation));
        }
    }
    // One release ends every active sensor.
    active_.clear();
    scene.update();
    return true;
}

void PointerSensors::track(Active& a, const Ray& ray, double t)
{
    VrmlNodePtr node = a.sensor.lock();
    if (!node) return;
    const std::string& type = node->nodeType().getName();
    if (type == "TouchSensor") return;
    // Uses the toLocal taken at the press, so the drag stays in the coordinates the press was
    // measured in.
    const Vec3d o = apply(a.toLocal, ray.origin, true), d = apply(a.toLocal, ray.direction, false);

    if (type == "PlaneSensor") {
        // The drag plane is the sensor's XY plane through the point first hit.
        if (std::abs(d[2]) < 1e-9) return;
        // The ray parameter where o + s*d reaches z = start.z: o=(0,0,5), d=(0,0,-1), start.z=0
        // gives s=5 and p=(0,0,0).
        const double s = (a.start[2] - o[2]) / d[2];
        // !(s > 0) also rejects NaN; hits behind the ray origin are ignored.
        if (!(s > 0) || !std::isfinite(s)) return;
        const Vec3d p{o[0] + s * d[0], o[1] + s * d[1], o[2] + s * d[2]};
        const std::array<float, 3> offset = vec3Field(*node, "offset", {0, 0, 0});
        const std::array<float, 2> low = floatsField<VrmlSFVec2f, 2>(*node, "minPosition", {0, 0});
        const std::array<float, 2> high = floatsField<VrmlSFVec2f, 2>(*node, "maxPosition", {-1, -1});
        // Offset plus the drag in x and y, with z kept from the offset: offset (1,0,0), start
        // (0,0,0) and p (2,3,0) give (3,3,0).
        std::array<float, 3> moved{float(offset[0] + p[0] - a.start[0]), float(offset[1] + p[1] - a.start[1]), offset[2]};
        for (int k = 0; k < 2; ++k)
            if (high[k] >= low[k]) moved[k] = std::clamp(moved[k], low[k], high[k]);
        node->eventOut(t, "trackPoint_changed", vec3(p));
        node->eventOut(t, "translation_changed", VrmlSFVec3f(moved));
        a.lastTranslation = moved;
        a.moved = true;
        return;
    }

    if (type == "CylinderSensor") {
        // Turning about the sensor's Y axis, by the pointer's angle on the plane through the
        // first hit point across that axis.
        if (std::abs(d[1]) < 1e-9) return;
        // Same intersection as the plane sensor, but with the plane y = start.y.
        const double s = (a.start[1] - o[1]) / d[1];
        if (!(s > 0) || !std::isfinite(s)) return;
        const Vec3d p{o[0] + s * d[0], o[1] + s * d[1], o[2] + s * d[2]};
        // Angles about Y run from +z towards +x: start (0,y,1) gives 0 and p (1,y,0) gives pi/2, a
        // quarter turn.
        const double from = std::atan2(a.start[0], a.start[2]), to = std::atan2(p[0], p[2]);
        const std::array<float, 4> offset = floatsField<VrmlSFRotation, 4>(*node, "offset", {0, 1, 0, 0});
        double angle = offset[3] + (to - from);
        const float minAngle = floatField(*node, "minAngle", 0), maxAngle = floatField(*node, "maxAngle", -1);
        // As with the plane, the defaults 0 and -1 leave the angle unclamped.
        if (maxAngle >= minAngle) angle = std::clamp(angle, double(minAngle), double(maxAngle));
        a.lastRotation = {0, 1, 0, float(angle)};
        node->eventOut(t, "trackPoint_changed", vec3(p));
        node->eventOut(t, "rotation_changed", VrmlSFRotation(a.lastRotation));
        a.moved = true;
        return;
    }

    if (type == "SphereSensor") {
        // The pointer on the sphere through the first hit point around the sensor's origin (or the
        // point of the ray nearest to it when the ray passes by).
        const double radius = std::sqrt(vrml::dot(a.start, a.start));
        if (!(radius > 1e-9)) return;
        const Vec3d dir = vrml::normalized(d, {0, 0, -1});
        // dir is a unit vector, so projecting -o onto it gives the ray parameter of the point
        // nearest the origin.
        const double along = -vrml::dot(o, dir);
        const Vec3d closest{o[0] + along * dir[0], o[1] + along * dir[1], o[2] + along * dir[2]};
        const double miss2 = vrml::dot(closest, closest);
        Vec3d p = closest;
        // When the ray meets the sphere, step back from the nearest point to the near
        // intersection. For example, o=(0,0,5), dir (0,0,-1) and radius 1 give along 5, closest
        // (0,0,0), back 1 and p (0,0,1).
        if (miss2 <= radius * radius) {
            const double back = std::sqrt(radius * radius - miss2);
            p = {closest[0] - back * dir[0], closest[1] - back * dir[1], closest[2] - back * dir[2]};
        }
        // If p is the origin, v1 falls back to v0 and the turn is zero.
        const Vec3d v0 = vrml::normalized(a.start, {0, 0, 1}), v1 = vrml::normalized(p, v0);
        const Vec3d axis = vrml::cross(v0, v1);
        // atan2 of |v0 x v1| and v0.v1 gives the angle in [0, pi] and stays accurate near both
        // ends.
        const double angle = std::atan2(std::sqrt(vrml::dot(axis, axis)), vrml::dot(v0, v1));
        const std::array<float, 4> offset = floatsField<VrmlSFRotation, 4>(*node, "offset", {0, 1, 0, 0});
        const std::array<float, 4> turn{float(axis[0]), float(axis[1]), float(axis[2]), float(angle)};
        // The drag's turn is applied after the offset. Near-zero angles reuse the offset, because
        // their cross-product axis is too short to normalize.
        a.lastRotation = angle > 1e-9 ? rotationOf(multiply(quatOf(turn), quatOf(offset))) : offset;
        node->eventOut(t, "trackPoint_changed", vec3(p));
        node->eventOut(t, "rotation_changed", VrmlSFRotation(a.lastRotation));
        a.moved = true;
    }
}

}  // namespace vrml::render
