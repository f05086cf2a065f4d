// Billboard: a grouping node that turns about axisOfRotation to face the viewer.
#include "Grouping.h"
#include "vrml/VrmlNodeGroup.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr billboardType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Billboard", {
        {EventIn,       MFNODE,   "addChildren"},
        {EventIn,       MFNODE,   "removeChildren"},
        {ExposedField,  SFVEC3F,  "axisOfRotation", "0 1 0"},
        {ExposedField,  MFNODE,   "children", "[]"},
        {Field,         SFVEC3F,  "bboxCenter", "0 0 0"},
        {Field,         SFVEC3F,  "bboxSize", "-1 -1 -1"},
    }, factoryOf<VrmlNodeGroup>());
}

}  // namespace vrml::detail
