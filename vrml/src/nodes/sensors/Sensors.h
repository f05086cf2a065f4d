// The sensor nodes of the standard: their node type tables and registration.
#pragma once

#include "vrml/VrmlNodeType.h"

namespace vrml::detail {

VrmlNodeTypePtr cylinderSensorType();
VrmlNodeTypePtr planeSensorType();
VrmlNodeTypePtr proximitySensorType();
VrmlNodeTypePtr sphereSensorType();
VrmlNodeTypePtr timeSensorType();
VrmlNodeTypePtr touchSensorType();
VrmlNodeTypePtr visibilitySensorType();

void registerSensorsNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
