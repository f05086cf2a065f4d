// PixelTexture: a texture given inline as an SFImage.
#include "Texturing.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr pixelTextureType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("PixelTexture", {
        {ExposedField,  SFIMAGE,  "image", "0 0 0"},
        {Field,         SFBOOL,   "repeatS", "TRUE"},
        {Field,         SFBOOL,   "repeatT", "TRUE"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
