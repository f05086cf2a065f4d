// The informational nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr worldInfoType();

void registerInfoNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
