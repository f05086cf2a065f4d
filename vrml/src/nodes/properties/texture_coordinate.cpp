// TextureCoordinate: a list of 2-D texture coordinates for the geometry nodes.
#include "Properties.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr textureCoordinateType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("TextureCoordinate", {
        {ExposedField,  MFVEC2F,  "point", "[]"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
