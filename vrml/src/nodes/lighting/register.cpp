// Registration of the light nodes.
#include "Lighting.h"

namespace vrml::detail {

void registerLightingNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&directionalLightType, &pointLightType, &spotLightType})
        registry.add(makeType());
}

}  // namespace vrml::detail
