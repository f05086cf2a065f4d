// Registration of the shape and appearance nodes.
#include "Shape.h"

namespace vrml::detail {

void registerShapeNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&appearanceType, &materialType, &shapeType})
        registry.add(makeType());
}

}  // namespace vrml::detail
