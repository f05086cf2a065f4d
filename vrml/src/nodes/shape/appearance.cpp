// Appearance: the material, texture and texture transform of a Shape.
#include "Shape.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr appearanceType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Appearance", {
        {ExposedField,  SFNODE,  "material", "NULL"},
        {ExposedField,  SFNODE,  "texture", "NULL"},
        {ExposedField,  SFNODE,  "textureTransform", "NULL"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
