// Registration of the texture nodes.
#include "Texturing.h"

namespace vrml::detail {

void registerTexturingNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&imageTextureType, &movieTextureType, &pixelTextureType, &textureTransformType})
        registry.add(makeType());
}

}  // namespace vrml::detail
