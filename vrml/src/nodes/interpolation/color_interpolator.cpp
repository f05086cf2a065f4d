// ColorInterpolator: RGB colours interpolated linearly between keys.
#include "Interpolation.h"
#include "Interpolators.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"


namespace vrml::detail {

// Builds the ColorInterpolator node type from the shared interpolator entries.
VrmlNodeTypePtr colorInterpolatorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // Colours go in as MFCOLOR and come out as SFCOLOR, matching the MF/SF pair used by
    // interpolateLinear.
    return makeNodeType("ColorInterpolator", {
        {EventIn,       SFFLOAT,  "set_fraction"},
        {ExposedField,  MFFLOAT,  "key", "[]"},
        {ExposedField,  MFCOLOR,  "keyValue", "[]"},
        {EventOut,      SFCOLOR,  "value_changed"},
    }, factoryOf<VrmlNodeColorInterpolator>());
}

}  // namespace vrml::detail

// Blends each component of the two neighbouring colours separately with lerp; nothing is converted
// to another colour space.
void VrmlNodeColorInterpolator::interpolate(float f, double timeStamp) {
    interpolateLinear<VrmlMFColor, VrmlSFColor>(f, timeStamp);
}
