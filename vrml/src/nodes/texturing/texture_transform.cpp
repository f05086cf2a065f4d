// TextureTransform: a 2-D transformation of texture coordinates.
#include "Texturing.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the TextureTransform type. center, scale and translation are 2-D vectors and rotation is
// one float. The defaults 0 0, 0, 1 1 and 0 0 give the identity transform.
VrmlNodeTypePtr textureTransformType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("TextureTransform", {
        {ExposedField,  SFVEC2F,  "center", "0 0"},
        {ExposedField,  SFFLOAT,  "rotation", "0"},
        {ExposedField,  SFVEC2F,  "scale", "1 1"},
        {ExposedField,  SFVEC2F,  "translation", "0 0"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
