// Cone: a cone along the Y axis centred at the origin.
#include "Geometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr coneType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Cone", {
        {Field,  SFFLOAT,  "bottomRadius", "1"},
        {Field,  SFFLOAT,  "height", "2"},
        {Field,  SFBOOL,   "side", "TRUE"},
        {Field,  SFBOOL,   "bottom", "TRUE"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
