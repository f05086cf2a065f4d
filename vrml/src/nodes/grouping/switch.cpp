// Switch: shows the one child of choice that whichChoice selects (none when out of range).
#include "Grouping.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr switchType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Switch", {
        {ExposedField,  MFNODE,   "choice", "[]"},
        {ExposedField,  SFINT32,  "whichChoice", "-1"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
