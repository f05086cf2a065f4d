// NavigationInfo: bindable viewer avatar, speed, headlight and navigation types.
#include "Environment.h"
#include "EnvironmentNodes.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr navigationInfoType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // speed defaults to 1.0. getRecommendedMovementStep uses it as the step length and replaces a
    // non-positive or non-finite speed with 1.
    return makeNodeType("NavigationInfo", {
        {EventIn,       SFBOOL,    "set_bind"},
        {ExposedField,  MFFLOAT,   "avatarSize", "[ 0.25, 1.6, 0.75 ]"},
        {ExposedField,  SFBOOL,    "headlight", "TRUE"},
        {ExposedField,  SFFLOAT,   "speed", "1.0"},
        {ExposedField,  MFSTRING,  "type", "[ \"WALK\", \"ANY\" ]"},
        {ExposedField,  SFFLOAT,   "visibilityLimit", "0.0"},
        {EventOut,      SFBOOL,    "isBound"},
    }, factoryOf<VrmlNodeNavigationInfo>());
}

}  // namespace vrml::detail
