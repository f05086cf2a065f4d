// Color: a list of RGB colours for the geometry nodes.
#include "Properties.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr colorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Color", {
        {ExposedField,  MFCOLOR,  "color", "[]"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
