// VrmlNodeVisibilitySensor: a VisibilitySensor — tells when its box becomes visible or hidden.
// The renderer decides visibility and reports it each frame.
#pragma once

#include "VrmlNodeSensor.h"

class VrmlNodeVisibilitySensor : public VrmlNodeSensor {
public:
    VrmlNodeVisibilitySensor(const VrmlNodeType& type, VrmlScene* scene);

    bool isActive() const { return active_; }
    const float* center() const;
    const float* size() const;

    // Whether any part of the box is visible at time t: sends isActive with enterTime or exitTime
    // when that changes. Ignored while disabled.
    void setVisible(double t, bool visible);

protected:
    void exposedFieldIn(int index, double timeStamp, const VrmlField& value) override;

private:
    int center_, size_;
    int enterTime_, exitTime_, isActive_;
    bool active_ = false;
};
