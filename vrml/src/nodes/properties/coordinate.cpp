// Coordinate: a list of 3-D points for the geometry nodes.
#include "Properties.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr coordinateType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Coordinate", {
        {ExposedField,  MFVEC3F,  "point", "[]"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
