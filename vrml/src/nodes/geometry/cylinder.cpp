// Cylinder: a capped cylinder along the Y axis centred at the origin.
#include "Geometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr cylinderType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Cylinder", {
        {Field,  SFBOOL,   "bottom", "TRUE"},
        {Field,  SFFLOAT,  "height", "2"},
        {Field,  SFFLOAT,  "radius", "1"},
        {Field,  SFBOOL,   "side", "TRUE"},
        {Field,  SFBOOL,   "top", "TRUE"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
