// The geometric property nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr colorType();
VrmlNodeTypePtr coordinateType();
VrmlNodeTypePtr fontStyleType();
VrmlNodeTypePtr normalType();
VrmlNodeTypePtr textureCoordinateType();

void registerPropertiesNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
