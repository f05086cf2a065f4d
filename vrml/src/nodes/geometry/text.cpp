// Text: strings laid out in the XY plane by a FontStyle.
#include "Geometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr textType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Text", {
        {ExposedField,  MFSTRING,  "string", "[]"},
        {ExposedField,  SFNODE,    "fontStyle", "NULL"},
        {ExposedField,  MFFLOAT,   "length", "[]"},
        {ExposedField,  SFFLOAT,   "maxExtent", "0.0"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
