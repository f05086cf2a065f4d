// The sound nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr audioClipType();
VrmlNodeTypePtr soundType();

void registerSoundNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
