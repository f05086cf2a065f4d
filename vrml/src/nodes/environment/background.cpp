// Background: the bindable sky and ground colours and panorama images.
#include "Environment.h"
#include "EnvironmentNodes.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr backgroundType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // The table has no bindTime, so setBound emits only isBound. Defaults are given as VRML text.
    // skyColor defaults to a single black colour, and the angle, colour and URL lists default to
    // empty.
    return makeNodeType("Background", {
        {EventIn,       SFBOOL,    "set_bind"},
        {ExposedField,  MFFLOAT,   "groundAngle", "[]"},
        {ExposedField,  MFCOLOR,   "groundColor", "[]"},
        {ExposedField,  MFSTRING,  "backUrl", "[]"},
        {ExposedField,  MFSTRING,  "bottomUrl", "[]"},
        {ExposedField,  MFSTRING,  "frontUrl", "[]"},
        {ExposedField,  MFSTRING,  "leftUrl", "[]"},
        {ExposedField,  MFSTRING,  "rightUrl", "[]"},
        {ExposedField,  MFSTRING,  "topUrl", "[]"},
        {ExposedField,  MFFLOAT,   "skyAngle", "[]"},
        {ExposedField,  MFCOLOR,   "skyColor", "0 0 0"},
        {EventOut,      SFBOOL,    "isBound"},
    }, factoryOf<VrmlNodeBackground>());
}

}  // namespace vrml::detail
