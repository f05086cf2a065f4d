// SphereSensor: turns pointer drags into rotations about the local origin.
#include "Sensors.h"
#include "vrml/VrmlNodeSensor.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// All three fields are exposed. The default offset 0 1 0 0 is a zero-angle rotation about Y, so
// drags start from no rotation.
VrmlNodeTypePtr sphereSensorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // Uses the generic VrmlNodeSensor. Unlike the other drag sensors, it has no angle or position
    // limits in its table.
    return makeNodeType("SphereSensor", {
        {ExposedField,  SFBOOL,      "autoOffset", "TRUE"},
        {ExposedField,  SFBOOL,      "enabled", "TRUE"},
        {ExposedField,  SFROTATION,  "offset", "0 1 0 0"},
        {EventOut,      SFBOOL,      "isActive"},
        {EventOut,      SFROTATION,  "rotation_changed"},
        {EventOut,      SFVEC3F,     "trackPoint_changed"},
    }, factoryOf<VrmlNodeSensor>());
}

}  // namespace vrml::detail
