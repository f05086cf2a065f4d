// PositionInterpolator: 3-D vectors interpolated linearly between keys.
#include "Interpolation.h"
#include "Interpolators.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"


namespace vrml::detail {

// The interface matches the other key-driven interpolators, except that value_changed carries one
// SFVEC3F rather than a list.
VrmlNodeTypePtr positionInterpolatorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("PositionInterpolator", {
        {EventIn,       SFFLOAT,  "set_fraction"},
        {ExposedField,  MFFLOAT,  "key", "[]"},
        {ExposedField,  MFVEC3F,  "keyValue", "[]"},
        {EventOut,      SFVEC3F,  "value_changed"},
    }, factoryOf<VrmlNodePositionInterpolator>());
}

}  // namespace vrml::detail

// All the work is in interpolateLinear, which is told to read keyValue as VrmlMFVec3f and to send
// a VrmlSFVec3f. This node type adds nothing else.
void VrmlNodePositionInterpolator::interpolate(float f, double timeStamp) {
    interpolateLinear<VrmlMFVec3f, VrmlSFVec3f>(f, timeStamp);
}
