// PlaneSensor: turns pointer drags into translations in the local XY plane.
#include "Sensors.h"
#include "vrml/VrmlNodeSensor.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// maxPosition -1 -1 lies below minPosition 0 0, which the standard reads as no clamping. offset is
// a 3-D translation even though the limits are 2-D.
VrmlNodeTypePtr planeSensorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // Instances are the generic VrmlNodeSensor. The three eventOuts are the only outputs this
    // table declares.
    return makeNodeType("PlaneSensor", {
        {ExposedField,  SFBOOL,   "autoOffset", "TRUE"},
        {ExposedField,  SFBOOL,   "enabled", "TRUE"},
        {ExposedField,  SFVEC2F,  "maxPosition", "-1 -1"},
        {ExposedField,  SFVEC2F,  "minPosition", "0 0"},
        {ExposedField,  SFVEC3F,  "offset", "0 0 0"},
        {EventOut,      SFBOOL,   "isActive"},
        {EventOut,      SFVEC3F,  "trackPoint_changed"},
        {EventOut,      SFVEC3F,  "translation_changed"},
    }, factoryOf<VrmlNodeSensor>());
}

}  // namespace vrml::detail
