// Sound: a sound source placed in space with its audible ellipsoids.
#include "Sound.h"
#include "../../core/UndrawnNode.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the Sound type as an UndrawnNode. The min and max pairs, defaulting to 1 and 10, bound
// the inner and outer ellipsoids along direction. spatialize is a plain Field, so it is set in the
// file and takes no events.
VrmlNodeTypePtr soundType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Sound", {
        {ExposedField,  SFVEC3F,  "direction", "0 0 1"},
        {ExposedField,  SFFLOAT,  "intensity", "1"},
        {ExposedField,  SFVEC3F,  "location", "0 0 0"},
        {ExposedField,  SFFLOAT,  "maxBack", "10"},
        {ExposedField,  SFFLOAT,  "maxFront", "10"},
        {ExposedField,  SFFLOAT,  "minBack", "1"},
        {ExposedField,  SFFLOAT,  "minFront", "1"},
        {ExposedField,  SFFLOAT,  "priority", "0"},
        {ExposedField,  SFNODE,   "source", "NULL"},
        {Field,         SFBOOL,   "spatialize", "TRUE"},
    }, factoryOf<vrml::detail::UndrawnNode>());
}

}  // namespace vrml::detail
