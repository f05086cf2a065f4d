// The bindable environment and viewpoint nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr backgroundType();
VrmlNodeTypePtr fogType();
VrmlNodeTypePtr navigationInfoType();
VrmlNodeTypePtr viewpointType();

void registerEnvironmentNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
