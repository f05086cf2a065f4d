// DirectionalLight: parallel light rays along a direction, lighting its siblings.
#include "Lighting.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr directionalLightType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("DirectionalLight", {
        {ExposedField,  SFFLOAT,  "ambientIntensity", "0"},
        {ExposedField,  SFCOLOR,  "color", "1 1 1"},
        {ExposedField,  SFVEC3F,  "direction", "0 0 -1"},
        {ExposedField,  SFFLOAT,  "intensity", "1"},
        {ExposedField,  SFBOOL,   "on", "TRUE"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
