// Collision: a grouping node that tells when the viewer collides with its children or proxy.
#include "Grouping.h"
#include "vrml/VrmlNodeGroup.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr collisionType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Collision", {
        {EventIn,       MFNODE,   "addChildren"},
        {EventIn,       MFNODE,   "removeChildren"},
        {ExposedField,  MFNODE,   "children", "[]"},
        {ExposedField,  SFBOOL,   "collide", "TRUE"},
        {Field,         SFVEC3F,  "bboxCenter", "0 0 0"},
        {Field,         SFVEC3F,  "bboxSize", "-1 -1 -1"},
        {Field,         SFNODE,   "proxy", "NULL"},
        {EventOut,      SFTIME,   "collideTime"},
    }, factoryOf<VrmlNodeGroup>());
}

}  // namespace vrml::detail
