// Fog: bindable fog blending distant objects into a colour.
#include "Environment.h"
#include "EnvironmentNodes.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr fogType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // fogType defaults to the quoted text LINEAR. Like Background, this table has no bindTime
    // entry.
    return makeNodeType("Fog", {
        {ExposedField,  SFCOLOR,   "color", "1 1 1"},
        {ExposedField,  SFSTRING,  "fogType", "\"LINEAR\""},
        {ExposedField,  SFFLOAT,   "visibilityRange", "0"},
        {EventIn,       SFBOOL,    "set_bind"},
        {EventOut,      SFBOOL,    "isBound"},
    }, factoryOf<VrmlNodeFog>());
}

}  // namespace vrml::detail
