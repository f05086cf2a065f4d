// The the Script node of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr scriptType();

void registerScriptingNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
