// Extrusion: a 2-D cross-section swept along a 3-D spine.
#include "Geometry.h"
#include "SettableGeometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the Extrusion node type; registerGeometryNodes adds it to the registry.
VrmlNodeTypePtr extrusionType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // Each of the four events in has the same type as its plain, unexposed field (crossSection,
    // orientation, scale, spine). The default cross-section lists five points whose last repeats
    // the first, closing a square with corners at plus and minus 1. The default spine runs from
    // the origin one unit up Y.
    return makeNodeType("Extrusion", {
        {EventIn,  MFVEC2F,     "set_crossSection"},
        {EventIn,  MFROTATION,  "set_orientation"},
        {EventIn,  MFVEC2F,     "set_scale"},
        {EventIn,  MFVEC3F,     "set_spine"},
        {Field,    SFBOOL,      "beginCap", "TRUE"},
        {Field,    SFBOOL,      "ccw", "TRUE"},
        {Field,    SFBOOL,      "convex", "TRUE"},
        {Field,    SFFLOAT,     "creaseAngle", "0"},
        {Field,    MFVEC2F,     "crossSection", "[ 1 1, 1 -1, -1 -1, -1 1, 1 1 ]"},
        {Field,    SFBOOL,      "endCap", "TRUE"},
        {Field,    MFROTATION,  "orientation", "0 0 1 0"},
        {Field,    MFVEC2F,     "scale", "1 1"},
        {Field,    SFBOOL,      "solid", "TRUE"},
        {Field,    MFVEC3F,     "spine", "[ 0 0 0, 0 1 0 ]"},
    }, factoryOf<SettableGeometry>());
}

}  // namespace vrml::detail
