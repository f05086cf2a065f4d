// The shape and appearance nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr appearanceType();
VrmlNodeTypePtr materialType();
VrmlNodeTypePtr shapeType();

void registerShapeNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
