// Anchor: a grouping node whose children, when chosen, load the world or viewpoint named by url.
#include "Grouping.h"
#include "vrml/VrmlNodeGroup.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr anchorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Anchor", {
        {EventIn,       MFNODE,    "addChildren"},
        {EventIn,       MFNODE,    "removeChildren"},
        {ExposedField,  MFNODE,    "children", "[]"},
        {ExposedField,  SFSTRING,  "description", "\"\""},
        {ExposedField,  MFSTRING,  "parameter", "[]"},
        {ExposedField,  MFSTRING,  "url", "[]"},
        {Field,         SFVEC3F,   "bboxCenter", "0 0 0"},
        {Field,         SFVEC3F,   "bboxSize", "-1 -1 -1"},
    }, factoryOf<VrmlNodeGroup>());
}

}  // namespace vrml::detail
