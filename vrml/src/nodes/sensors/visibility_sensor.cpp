// VisibilitySensor: tells when a box becomes visible or hidden.
#include "Sensors.h"
#include "vrml/VrmlNodeVisibilitySensor.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"

#include <cmath>

namespace vrml::detail {

VrmlNodeTypePtr visibilitySensorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // Builds the VisibilitySensor type. center and size both default to 0 0 0, a box with no
    // extent, and each instance is made as a VrmlNodeVisibilitySensor.
    return makeNodeType("VisibilitySensor", {
        {ExposedField,  SFVEC3F,  "center", "0 0 0"},
        {ExposedField,  SFBOOL,   "enabled", "TRUE"},
        {ExposedField,  SFVEC3F,  "size", "0 0 0"},
        {EventOut,      SFTIME,   "enterTime"},
        {EventOut,      SFTIME,   "exitTime"},
        {EventOut,      SFBOOL,   "isActive"},
    }, factoryOf<VrmlNodeVisibilitySensor>());
}

}  // namespace vrml::detail

// Each requireEntry looks up an entry by name once and stores its index, so emit and fieldAs below
// work from indices. The names must match ones declared in visibilitySensorType's table.
VrmlNodeVisibilitySensor::VrmlNodeVisibilitySensor(const VrmlNodeType& type, VrmlScene* scene)
    : VrmlNodeSensor(type, scene),
      center_(vrml::detail::requireEntry(type, "center")),
      size_(vrml::detail::requireEntry(type, "size")),
      enterTime_(vrml::detail::requireEntry(type, "enterTime")),
      exitTime_(vrml::detail::requireEntry(type, "exitTime")),
      isActive_(vrml::detail::requireEntry(type, "isActive")) {}

// Returns the x, y, z of the field's current SFVec3f value.
const float* VrmlNodeVisibilitySensor::center() const { return fieldAs<VrmlSFVec3f>(center_).get(); }
const float* VrmlNodeVisibilitySensor::size() const { return fieldAs<VrmlSFVec3f>(size_).get(); }

void VrmlNodeVisibilitySensor::setVisible(double t, bool visible) {
    // Repeated reports of the same state emit nothing, so a caller may report visibility every
    // frame. A disabled sensor ignores reports and keeps active_ as it is.
    if (!isEnabled() || visible == active_) return;
    active_ = visible;
    // Entering sends enterTime and then isActive TRUE. Leaving sends exitTime and then isActive
    // FALSE. Both carry the timestamp t.
    emit(visible ? enterTime_ : exitTime_, t, VrmlSFTime(t));
    emit(isActive_, t, VrmlSFBool(visible));
}

void VrmlNodeVisibilitySensor::exposedFieldIn(int index, double timeStamp, const VrmlField& value) {
    VrmlNode::exposedFieldIn(index, timeStamp, value);
    // The base call runs first so that isEnabled() reads the new value. When enabled turns FALSE
    // while the box is visible, the exit pair is sent here, because setVisible reports nothing
    // once the sensor is disabled.
    if (index == enabledIndex() && active_ && !isEnabled()) {
        active_ = false;
        emit(exitTime_, timeStamp, VrmlSFTime(timeStamp));
        emit(isActive_, timeStamp, VrmlSFBool(false));
    }
}
