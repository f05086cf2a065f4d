// Viewpoint: a bindable camera position and orientation.
#include "Environment.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr viewpointType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // position defaults to 0 0 10 and fieldOfView to about π/4, matching Viewer's own fallbacks.
    // description is a plain field. bindTime is listed, so binding also emits it.
    return makeNodeType("Viewpoint", {
        {EventIn,       SFBOOL,      "set_bind"},
        {ExposedField,  SFFLOAT,     "fieldOfView", "0.785398"},
        {ExposedField,  SFBOOL,      "jump", "TRUE"},
        {ExposedField,  SFROTATION,  "orientation", "0 0 1 0"},
        {ExposedField,  SFVEC3F,     "position", "0 0 10"},
        {Field,         SFSTRING,    "description", "\"\""},
        {EventOut,      SFTIME,      "bindTime"},
        {EventOut,      SFBOOL,      "isBound"},
    }, factoryOf<VrmlNodeViewpoint>());
}

}  // namespace vrml::detail
