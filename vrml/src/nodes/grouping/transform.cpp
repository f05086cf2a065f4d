// Transform: a grouping node with its own coordinate system.
#include "Grouping.h"
#include "vrml/VrmlNodeTransform.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the Transform node type for registerGroupingNodes.
VrmlNodeTypePtr transformType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // VrmlNodeTransform looks up children and all five transform fields with requireEntry, so
    // these names must stay. With unit scale, zero translation and zero-angle rotations, a fresh
    // node's matrix is identity.
    return makeNodeType("Transform", {
        {EventIn,       MFNODE,      "addChildren"},
        {EventIn,       MFNODE,      "removeChildren"},
        {ExposedField,  SFVEC3F,     "center", "0 0 0"},
        {ExposedField,  MFNODE,      "children", "[]"},
        {ExposedField,  SFROTATION,  "rotation", "0 0 1 0"},
        {ExposedField,  SFVEC3F,     "scale", "1 1 1"},
        {ExposedField,  SFROTATION,  "scaleOrientation", "0 0 1 0"},
        {ExposedField,  SFVEC3F,     "translation", "0 0 0"},
        {Field,         SFVEC3F,     "bboxCenter", "0 0 0"},
        {Field,         SFVEC3F,     "bboxSize", "-1 -1 -1"},
    }, factoryOf<VrmlNodeTransform>());
}

}  // namespace vrml::detail
