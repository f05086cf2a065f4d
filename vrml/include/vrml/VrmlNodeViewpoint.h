// VrmlNodeViewpoint: a Viewpoint node — a bindable camera placement (position, orientation,
// fieldOfView, jump, description) in the coordinate system of its parent.
#pragma once

#include "Matrix4x4.h"
#include "VrmlNodeBindable.h"

#include <string>

class VrmlNodeGroup;
class VrmlNodeTransform;

class VrmlNodeViewpoint : public VrmlNodeBindable {
public:
    VrmlNodeViewpoint(const VrmlNodeType& type, VrmlScene* scene);

    VrmlNodeViewpoint* toViewpoint() override { return this; }

    float fieldOfView() const;
    bool jump() const;
    const float* orientation() const;        // axis x y z, angle
    const float* position() const;
    const std::string& description() const;

    void setFieldOfView(float radians);
    void setOrientation(const float axisAngle[4]);
    void setPosition(const float xyz[3]);
    void setDescription(const std::string& text);

    // The Transform directly above this viewpoint, or nullptr; the grouping node directly above it.
    // A viewpoint USE'd in several places answers for the first in file order.
    VrmlNodeTransform* getParentTransform() const;
    VrmlNodeGroup* getParentGroup() const;

    void onJoinScene() override;
    void removeFromScene() override;

private:
    int fieldOfView_, jump_, orientation_, position_, description_;
};
