// VrmlNodeProximitySensor: a ProximitySensor — tells when the viewer enters, moves in and leaves
// its box. The renderer drives it with the viewer's pose in the sensor's coordinates each frame.
#pragma once

#include "VrmlNodeSensor.h"

class VrmlNodeProximitySensor : public VrmlNodeSensor {
public:
    VrmlNodeProximitySensor(const VrmlNodeType& type, VrmlScene* scene);

    bool isActive() const { return active_; }
    // True when a point (in the sensor's coordinates) lies inside the enabled box; an empty box
    // (any size component 0) contains nothing.
    bool contains(const float point[3]) const;

    // The viewer's position and orientation (axis, angle) in the sensor's coordinates at time t:
    // sends isActive and enterTime on entering, position_changed / orientation_changed while inside
    // when they change, and exitTime and isActive FALSE on leaving.
    void viewerMoved(double t, const float position[3], const float orientation[4]);

protected:
    void exposedFieldIn(int index, double timeStamp, const VrmlField& value) override;

private:
    void leave(double t);
    int center_, size_;
    int isActive_, positionChanged_, orientationChanged_, enterTime_, exitTime_;
    bool active_ = false;
};
