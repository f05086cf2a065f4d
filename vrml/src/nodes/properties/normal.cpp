// Normal: a list of normal vectors for the geometry nodes.
#include "Properties.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr normalType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Normal", {
        {ExposedField,  MFVEC3F,  "vector", "[]"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
