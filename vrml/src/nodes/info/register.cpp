// Registration of the informational nodes.
#include "Info.h"

namespace vrml::detail {

void registerInfoNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&worldInfoType})
        registry.add(makeType());
}

}  // namespace vrml::detail
