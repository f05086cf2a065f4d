// Registration of the geometry nodes.
#include "Geometry.h"

namespace vrml::detail {

void registerGeometryNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&boxType, &coneType, &cylinderType, &elevationGridType, &extrusionType, &indexedFaceSetType, &indexedLineSetType, &pointSetType, &sphereType, &textType})
        registry.add(makeType());
}

}  // namespace vrml::detail
