// ProximitySensor: tells when the viewer enters, moves in and leaves a box.
#include "Sensors.h"
#include "vrml/VrmlNodeProximitySensor.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"

#include <cmath>

namespace vrml::detail {

// size defaults to 0 0 0, and contains rejects any axis whose size is not above zero. So a sensor
// left at its defaults never becomes active.
VrmlNodeTypePtr proximitySensorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("ProximitySensor", {
        {ExposedField,  SFVEC3F,     "center", "0 0 0"},
        {ExposedField,  SFVEC3F,     "size", "0 0 0"},
        {ExposedField,  SFBOOL,      "enabled", "TRUE"},
        {EventOut,      SFBOOL,      "isActive"},
        {EventOut,      SFVEC3F,     "position_changed"},
        {EventOut,      SFROTATION,  "orientation_changed"},
        {EventOut,      SFTIME,      "enterTime"},
        {EventOut,      SFTIME,      "exitTime"},
    }, factoryOf<VrmlNodeProximitySensor>());
}

}  // namespace vrml::detail

// Each interface entry is looked up by name once here. fieldAs, valueAt and emit then take the
// stored indices.
VrmlNodeProximitySensor::VrmlNodeProximitySensor(const VrmlNodeType& type, VrmlScene* scene)
    : VrmlNodeSensor(type, scene),
      center_(vrml::detail::requireEntry(type, "center")),
      size_(vrml::detail::requireEntry(type, "size")),
      isActive_(vrml::detail::requireEntry(type, "isActive")),
      positionChanged_(vrml::detail::requireEntry(type, "position_changed")),
      orientationChanged_(vrml::detail::requireEntry(type, "orientation_changed")),
      enterTime_(vrml::detail::requireEntry(type, "enterTime")),
      exitTime_(vrml::detail::requireEntry(type, "exitTime")) {}


// Inside means every axis has |point - center| <= size/2. With center 0 0 0 and size 2 4 6, the
// corner point 1 2 3 counts and 1.1 0 0 does not. The !(s > 0) form also rejects a NaN size, and a
// disabled sensor contains nothing.
bool VrmlNodeProximitySensor::contains(const float point[3]) const {
    if (!isEnabled()) return false;
    const float* c = fieldAs<VrmlSFVec3f>(center_).get();
    const float* s = fieldAs<VrmlSFVec3f>(size_).get();
    for (int i = 0; i < 3; ++i) {
        if (!(s[i] > 0)) return false;
        if (std::fabs(point[i] - c[i]) > s[i] / 2) return false;
    }
    return true;
}

void VrmlNodeProximitySensor::viewerMoved(double t, const float position[3], const float orientation[4]) {
    // Leaving the box ends a visit only if one is under way. Staying outside sends nothing.
    if (!contains(position)) {
        if (active_) leave(t);
        return;
    }
    const VrmlSFVec3f pos(position[0], position[1], position[2]);
    const VrmlSFRotation rot(orientation[0], orientation[1], orientation[2], orientation[3]);
    // Entering sends isActive, enterTime, position and orientation together, even if they equal
    // earlier values.
    if (!active_) {
        active_ = true;
        emit(isActive_, t, VrmlSFBool(true));
        emit(enterTime_, t, VrmlSFTime(t));
        emit(positionChanged_, t, pos);
        emit(orientationChanged_, t, rot);
        return;
    }
    // While inside, each value is sent only when it differs from the value held for that eventOut,
    // so a viewer at rest sends nothing.
    if (!valueAt(positionChanged_)->equals(pos)) emit(positionChanged_, t, pos);
    if (!valueAt(orientationChanged_)->equals(rot)) emit(orientationChanged_, t, rot);
}

// active_ is cleared before the events go out, and exitTime precedes isActive FALSE.
void VrmlNodeProximitySensor::leave(double t) {
    active_ = false;
    emit(exitTime_, t, VrmlSFTime(t));
    emit(isActive_, t, VrmlSFBool(false));
}

void VrmlNodeProximitySensor::exposedFieldIn(int index, double timeStamp, const VrmlField& value) {
    VrmlNode::exposedFieldIn(index, timeStamp, value);
    // The base call stores the new value first, so isEnabled already reports it. Turning the
    // sensor off mid-visit ends it at the event's time stamp instead of waiting for the next
    // viewer move.
    if (index == enabledIndex() && active_ && !isEnabled()) leave(timeStamp);
}
