// CylinderSensor: turns pointer drags into rotations about the local Y axis.
#include "Sensors.h"
#include "vrml/VrmlNodeSensor.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// All six fields are exposed. maxAngle -1 lies below minAngle 0, which the standard reads as no
// clamping. diskAngle is in radians, and offset in radians about the Y axis.
VrmlNodeTypePtr cylinderSensorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // The factory makes the shared VrmlNodeSensor class, as PlaneSensor and SphereSensor do. Only
    // the tables differ.
    return makeNodeType("CylinderSensor", {
        {ExposedField,  SFBOOL,      "autoOffset", "TRUE"},
        {ExposedField,  SFFLOAT,     "diskAngle", "0.262"},
        {ExposedField,  SFBOOL,      "enabled", "TRUE"},
        {ExposedField,  SFFLOAT,     "maxAngle", "-1"},
        {ExposedField,  SFFLOAT,     "minAngle", "0"},
        {ExposedField,  SFFLOAT,     "offset", "0"},
        {EventOut,      SFBOOL,      "isActive"},
        {EventOut,      SFROTATION,  "rotation_changed"},
        {EventOut,      SFVEC3F,     "trackPoint_changed"},
    }, factoryOf<VrmlNodeSensor>());
}

}  // namespace vrml::detail
