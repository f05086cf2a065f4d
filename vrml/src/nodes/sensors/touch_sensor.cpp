// TouchSensor: tells when the pointer is over or clicks its sibling geometry.
#include "Sensors.h"
#include "vrml/VrmlNodeSensor.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr touchSensorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("TouchSensor", {
        {ExposedField,  SFBOOL,   "enabled", "TRUE"},
        {EventOut,      SFVEC3F,  "hitNormal_changed"},
        {EventOut,      SFVEC3F,  "hitPoint_changed"},
        {EventOut,      SFVEC2F,  "hitTexCoord_changed"},
        {EventOut,      SFBOOL,   "isActive"},
        {EventOut,      SFBOOL,   "isOver"},
        {EventOut,      SFTIME,   "touchTime"},
    }, factoryOf<VrmlNodeSensor>());
}

}  // namespace vrml::detail
