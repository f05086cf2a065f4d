// PointerSensors: the pointing-device sensors (TouchSensor, PlaneSensor, CylinderSensor,
// SphereSensor) driven by pointer events over the geometry they sense. The sensors of a hit are
// those beside the hit shape in the lowest group above it that has any; a press makes them
// active until the release, and while active they follow the pointer even off their geometry.
#pragma once

#include "ScenePicker.h"

#include <memory>
#include <optional>
#include <vector>

class VrmlNode;
class VrmlScene;

namespace vrml::render {

class PointerSensors {
public:
    // Pointer moved (dragging or not) along ray, over hit (or nothing). True while a sensor is
    // active: the event belongs to it.
    bool moved(VrmlScene& scene, const Ray& ray, const std::optional<PickHit>& hit, const vrml::Vec3d& eye, double t);
    // Button pressed over hit: true when sensors took it.
    bool pressed(VrmlScene& scene, const Ray& ray, const std::optional<PickHit>& hit, const vrml::Vec3d& eye, double t);
    // Button released: true when it ended a sensor's activity.
    bool released(VrmlScene& scene, const std::optional<PickHit>& hit, const vrml::Vec3d& eye, double t);

    bool active() const { return !active_.empty(); }
    // The pointer is over geometry some enabled sensor senses.
    bool over() const { return !over_.empty(); }

private:
    struct Sensed {
        std::weak_ptr<VrmlNode> sensor;
        Matrix4x4 toLocal;          // world to the sensor's coordinates
    };
    struct Active : Sensed {
        vrml::Vec3d start;          // hit point at the press, sensor coordinates
        std::array<float, 4> lastRotation{0, 1, 0, 0};
        std::array<float, 3> lastTranslation{0, 0, 0};
        bool moved = false;
    };
    // The enabled sensors that sense the shape hit, with their coordinate systems.
    std::vector<Sensed> sensorsOf(const std::optional<PickHit>& hit, const vrml::Vec3d& eye) const;
    void track(Active& sensor, const Ray& ray, double t);
    void hover(const std::vector<Sensed>& now, const std::optional<PickHit>& hit, double t);

    std::vector<Active> active_;
    std::vector<Sensed> over_;    // touch sensors the pointer is over
};

}  // namespace vrml::render
