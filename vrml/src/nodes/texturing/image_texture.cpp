// ImageTexture: a texture read from an image file.
#include "Texturing.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr imageTextureType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("ImageTexture", {
        {ExposedField,  MFSTRING,  "url", "[]"},
        {Field,         SFBOOL,    "repeatS", "TRUE"},
        {Field,         SFBOOL,    "repeatT", "TRUE"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
