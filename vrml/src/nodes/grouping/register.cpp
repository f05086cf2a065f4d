// Registration of the grouping nodes.
#include "Grouping.h"

namespace vrml::detail {

void registerGroupingNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&anchorType, &billboardType, &collisionType, &groupType, &inlineType, &lodType, &switchType, &transformType})
        registry.add(makeType());
}

}  // namespace vrml::detail
