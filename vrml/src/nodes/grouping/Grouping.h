// The grouping nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr anchorType();
VrmlNodeTypePtr billboardType();
VrmlNodeTypePtr collisionType();
VrmlNodeTypePtr groupType();
VrmlNodeTypePtr inlineType();
VrmlNodeTypePtr lodType();
VrmlNodeTypePtr switchType();
VrmlNodeTypePtr transformType();

void registerGroupingNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
