// The geometry nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr boxType();
VrmlNodeTypePtr coneType();
VrmlNodeTypePtr cylinderType();
VrmlNodeTypePtr elevationGridType();
VrmlNodeTypePtr extrusionType();
VrmlNodeTypePtr indexedFaceSetType();
VrmlNodeTypePtr indexedLineSetType();
VrmlNodeTypePtr pointSetType();
VrmlNodeTypePtr sphereType();
VrmlNodeTypePtr textType();

void registerGeometryNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
