// The texture nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr imageTextureType();
VrmlNodeTypePtr movieTextureType();
VrmlNodeTypePtr pixelTextureType();
VrmlNodeTypePtr textureTransformType();

void registerTexturingNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
