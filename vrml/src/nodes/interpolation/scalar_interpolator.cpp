// ScalarInterpolator: floats interpolated linearly between keys.
#include "Interpolation.h"
#include "Interpolators.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"

#include <algorithm>
#include <vector>

namespace vrml::detail {

// key and keyValue are both float lists, and value_changed sends a single SFFloat.
VrmlNodeTypePtr scalarInterpolatorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("ScalarInterpolator", {
        {EventIn,       SFFLOAT,  "set_fraction"},
        {ExposedField,  MFFLOAT,  "key", "[]"},
        {ExposedField,  MFFLOAT,  "keyValue", "[]"},
        {EventOut,      SFFLOAT,  "value_changed"},
    }, factoryOf<VrmlNodeScalarInterpolator>());
}

}  // namespace vrml::detail

void VrmlNodeScalarInterpolator::interpolate(float f, double timeStamp) {
    const auto& values = keyValues<VrmlMFFloat>();
    Span s;
    // When locate returns false there is no span to read and no event is sent.
    if (!locate(keys(), values.size(), f, s)) return;
    // out starts as the value at the span's first key, which is already the answer when t is zero.
    // Otherwise lerp overwrites it from that key and the next, with a component count of 1.
    float out = *values[s.index];
    if (s.t != 0.0f) vrml::detail::lerp(values[s.index], values[s.index + 1], s.t, 1, &out);
    sendValue(timeStamp, VrmlSFFloat(out));
}
