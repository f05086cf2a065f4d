// The interpolator nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr colorInterpolatorType();
VrmlNodeTypePtr coordinateInterpolatorType();
VrmlNodeTypePtr normalInterpolatorType();
VrmlNodeTypePtr orientationInterpolatorType();
VrmlNodeTypePtr positionInterpolatorType();
VrmlNodeTypePtr scalarInterpolatorType();

void registerInterpolationNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
