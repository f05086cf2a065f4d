// LOD: levels of detail chosen by the viewer distance from center.
#include "Grouping.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr lodType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("LOD", {
        {ExposedField,  MFNODE,   "level", "[]"},
        {Field,         SFVEC3F,  "center", "0 0 0"},
        {Field,         MFFLOAT,  "range", "[]"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
