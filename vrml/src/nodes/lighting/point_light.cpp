// PointLight: light radiating from a point with distance attenuation.
#include "Lighting.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Every field is exposed, so each can be set by an event and reports its changes. The defaults are
// parsed from the strings by field type.
VrmlNodeTypePtr pointLightType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // The factory makes a plain VrmlNode, so this table is all that defines the node here.
    return makeNodeType("PointLight", {
        {ExposedField,  SFFLOAT,  "ambientIntensity", "0"},
        {ExposedField,  SFVEC3F,  "attenuation", "1 0 0"},
        {ExposedField,  SFCOLOR,  "color", "1 1 1"},
        {ExposedField,  SFFLOAT,  "intensity", "1"},
        {ExposedField,  SFVEC3F,  "location", "0 0 0"},
        {ExposedField,  SFBOOL,   "on", "TRUE"},
        {ExposedField,  SFFLOAT,  "radius", "100"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
