// Sphere: a sphere centred at the origin.
#include "Geometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr sphereType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Sphere", {
        {Field,  SFFLOAT,  "radius", "1"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
