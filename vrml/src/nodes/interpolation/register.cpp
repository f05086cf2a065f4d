// Registration of the interpolator nodes.
#include "Interpolation.h"

namespace vrml::detail {

// Builds the table of each of the six interpolator types by calling its function, and adds each
// result to the registry.
void registerInterpolationNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&colorInterpolatorType, &coordinateInterpolatorType, &normalInterpolatorType, &orientationInterpolatorType, &positionInterpolatorType, &scalarInterpolatorType})
        registry.add(makeType());
}

}  // namespace vrml::detail
