// Registration of the the Script node.
#include "Scripting.h"

namespace vrml::detail {

void registerScriptingNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&scriptType})
        registry.add(makeType());
}

}  // namespace vrml::detail
