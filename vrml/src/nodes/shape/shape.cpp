// Shape: a geometry drawn with an appearance.
#include "Shape.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr shapeType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Shape", {
        {ExposedField,  SFNODE,  "appearance", "NULL"},
        {ExposedField,  SFNODE,  "geometry", "NULL"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
