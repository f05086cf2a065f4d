// OrientationInterpolator: rotations interpolated along the shortest arc between keys.
#include "Interpolation.h"
#include "Interpolators.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"

#include <algorithm>
#include <vector>

namespace vrml::detail {

// The key and keyValue lists both default to empty. interpolate reads keyValue as rotations and
// sends one rotation through value_changed for each set_fraction.
VrmlNodeTypePtr orientationInterpolatorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("OrientationInterpolator", {
        {EventIn,       SFFLOAT,     "set_fraction"},
        {ExposedField,  MFFLOAT,     "key", "[]"},
        {ExposedField,  MFROTATION,  "keyValue", "[]"},
        {EventOut,      SFROTATION,  "value_changed"},
    }, factoryOf<VrmlNodeOrientationInterpolator>());
}

}  // namespace vrml::detail

void VrmlNodeOrientationInterpolator::interpolate(float f, double timeStamp) {
    const auto& values = keyValues<VrmlMFRotation>();
    Span s;
    // locate picks the span of keys around f and the fraction t within it. When it returns false,
    // nothing is sent.
    if (!locate(keys(), values.size(), f, s)) return;
    float out[4];
    // A t of zero copies the span's first rotation as it stands. Only a nonzero t reads the
    // following key value for slerpRotation.
    if (s.t == 0.0f)
        std::copy_n(values[s.index], 4, out);
    else
        vrml::detail::slerpRotation(values[s.index], values[s.index + 1], s.t, out);
    sendValue(timeStamp, VrmlSFRotation(out[0], out[1], out[2], out[3]));
}
