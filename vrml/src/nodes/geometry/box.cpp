// Box: an axis-aligned box centred at the origin.
#include "Geometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr boxType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Box", {
        {Field,  SFVEC3F,  "size", "2 2 2"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
