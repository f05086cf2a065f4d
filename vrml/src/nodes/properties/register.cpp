// Registration of the geometric property nodes.
#include "Properties.h"

namespace vrml::detail {

void registerPropertiesNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&colorType, &coordinateType, &fontStyleType, &normalType, &textureCoordinateType})
        registry.add(makeType());
}

}  // namespace vrml::detail
