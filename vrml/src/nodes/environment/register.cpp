// Registration of the bindable environment and viewpoint nodes.
#include "Environment.h"

namespace vrml::detail {

void registerEnvironmentNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&backgroundType, &fogType, &navigationInfoType, &viewpointType})
        registry.add(makeType());
}

}  // namespace vrml::detail
