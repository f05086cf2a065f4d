// Registration of the sensor nodes.
#include "Sensors.h"

namespace vrml::detail {

void registerSensorsNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&cylinderSensorType, &planeSensorType, &proximitySensorType, &sphereSensorType, &timeSensorType, &touchSensorType, &visibilitySensorType})
        registry.add(makeType());
}

}  // namespace vrml::detail
