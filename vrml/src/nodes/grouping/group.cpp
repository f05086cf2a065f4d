// Group: a plain grouping node.
#include "Grouping.h"
#include "vrml/VrmlNodeGroup.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the Group node type for registerGroupingNodes.
VrmlNodeTypePtr groupType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // Only the shared grouping fields appear here. Anchor, Billboard, Collision and Transform
    // repeat this set and add their own.
    return makeNodeType("Group", {
        {EventIn,       MFNODE,   "addChildren"},
        {EventIn,       MFNODE,   "removeChildren"},
        {ExposedField,  MFNODE,   "children", "[]"},
        {Field,         SFVEC3F,  "bboxCenter", "0 0 0"},
        {Field,         SFVEC3F,  "bboxSize", "-1 -1 -1"},
    }, factoryOf<VrmlNodeGroup>());
}

}  // namespace vrml::detail
