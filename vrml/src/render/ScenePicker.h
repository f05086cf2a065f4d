// ScenePicker: what a ray from the eye meets first — the shape, the path down to it (through every
// USE of a shared node) and where and how it was hit. Pointing-device sensors, walking with
// gravity and collision, and the orbit centre under the pointer all ask it.
#pragma once

#include "Mesh.h"

#include "vrml/Camera.h"
#include "vrml/Matrix4x4.h"
#include "vrml/ScenePaths.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

class VrmlNode;
class VrmlScene;

namespace vrml::render {

struct Ray {
    vrml::Vec3d origin;
    vrml::Vec3d direction;   // unit length
};

struct PickHit {
    vrml::NodePath path;       // root to the Shape
    Matrix4x4 model;           // the Shape's coordinate system in world coordinates
    double distance = 0;       // along the ray, in world units
    vrml::Vec3d point;         // world coordinates
    vrml::Vec3d localPoint;    // the Shape's coordinates
    vrml::Vec3d localNormal;   // the Shape's coordinates, unit length
    std::array<float, 2> texCoord{0, 0};
};

class ScenePicker {
public:
    // The nearest hit of ray against the shapes drawn with the eye at eye, within maxDistance;
    // forCollision: against what the avatar collides with instead (Collision nodes decide).
    std::optional<PickHit> pick(VrmlScene& scene, const Ray& ray, const vrml::Vec3d& eye,
                                double maxDistance = 1e30, bool forCollision = false);

    // The box around everything drawn, in world coordinates; nothing for an empty scene.
    std::optional<std::pair<vrml::Vec3d, vrml::Vec3d>> bounds(VrmlScene& scene, const vrml::Vec3d& eye);

private:
    struct Cached {
        std::weak_ptr<VrmlNode> node;
        std::uint64_t stamp = 0;
        Mesh mesh;                     // empty for the primitives, which are cheap to make again
        bool primitive = false;
        vrml::Vec3d low{0, 0, 0}, high{0, 0, 0};   // the mesh's box
    };
    const Cached* meshFor(VrmlNode& geometry);
    // The triangles of a cached entry (made again for a primitive into scratch).
    const Mesh& trianglesOf(const Cached& cached, VrmlNode& geometry, Mesh& scratch);

    std::unordered_map<const VrmlNode*, Cached> meshes_;
};

}  // namespace vrml::render
