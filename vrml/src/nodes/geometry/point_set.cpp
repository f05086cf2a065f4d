// PointSet: points at the given coordinates.
#include "Geometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr pointSetType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("PointSet", {
        {ExposedField,  SFNODE,  "color", "NULL"},
        {ExposedField,  SFNODE,  "coord", "NULL"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
