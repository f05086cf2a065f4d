// The light nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr directionalLightType();
VrmlNodeTypePtr pointLightType();
VrmlNodeTypePtr spotLightType();

void registerLightingNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
