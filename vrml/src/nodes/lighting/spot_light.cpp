// SpotLight: a cone of light from a point.
#include "Lighting.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Every field is exposed. The angles are in radians: beamWidth defaults to 1.570796 (π/2) and
// cutOffAngle to 0.785398 (π/4), so the default beam is wider than its cut-off.
VrmlNodeTypePtr spotLightType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // Instances are plain VrmlNode objects, and the defaults are written in file syntax and parsed
    // by field type.
    return makeNodeType("SpotLight", {
        {ExposedField,  SFFLOAT,  "ambientIntensity", "0"},
        {ExposedField,  SFVEC3F,  "attenuation", "1 0 0"},
        {ExposedField,  SFFLOAT,  "beamWidth", "1.570796"},
        {ExposedField,  SFCOLOR,  "color", "1 1 1"},
        {ExposedField,  SFFLOAT,  "cutOffAngle", "0.785398"},
        {ExposedField,  SFVEC3F,  "direction", "0 0 -1"},
        {ExposedField,  SFFLOAT,  "intensity", "1"},
        {ExposedField,  SFVEC3F,  "location", "0 0 0"},
        {ExposedField,  SFBOOL,   "on", "TRUE"},
        {ExposedField,  SFFLOAT,  "radius", "100"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
