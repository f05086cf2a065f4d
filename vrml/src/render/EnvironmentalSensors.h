// EnvironmentalSensors: the ProximitySensors and VisibilitySensors a frame passed, each with its
// coordinate systems (one per path to it), told after the frame where the camera is and what it
// sees. A sensor used on several paths counts as inside (or visible) when it is on any of them.
#pragma once

#include "vrml/Camera.h"
#include "vrml/Matrix4x4.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class VrmlNode;

namespace vrml::render {

class EnvironmentalSensors {
public:
    void clear() { seen_.clear(); }
    // A sensor node met at model during the walk (other nodes are ignored).
    void note(VrmlNode& node, const Matrix4x4& model);
    bool empty() const { return seen_.empty(); }

    // Tells every sensor noted the camera's pose at time t; visible(center, radius, model) says
    // whether a sphere of the sensor's coordinates is in view. True when a sensor sent an event.
    bool tell(const vrml::Camera& camera, double t,
              const std::function<bool(const float center[3], float radius, const Matrix4x4& model)>& visible);

private:
    struct Seen {
        std::weak_ptr<VrmlNode> node;
        std::vector<Matrix4x4> models;
    };
    std::map<const VrmlNode*, Seen> seen_;
};

}  // namespace vrml::render
