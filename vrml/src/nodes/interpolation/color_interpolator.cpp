// ColorInterpolator: RGB colours interpolated linearly between keys.
#include "Interpolation.h"
#include "Interpolators.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"

#include <algorithm>
#include <vector>

namespace vrml::detail {

VrmlNodeTypePtr colorInterpolatorType() {
    using enum Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("ColorInterpolator", {
        {EventIn,       SFFLOAT,  "set_fraction"},
        {ExposedField,  MFFLOAT,  "key", "[]"},
        {ExposedField,  MFCOLOR,  "keyValue", "[]"},
        {EventOut,      SFCOLOR,  "value_changed"},
    }, factoryOf<VrmlNodeColorInterpolator>());
}

}  // namespace vrml::detail

void VrmlNodeColorInterpolator::interpolate(float f, double timeStamp) {
    const auto& values = keyValues<VrmlMFColor>();
    Span s;
    if (!locate(keys(), values.size(), f, s)) return;
    float out[3];
    if (s.t == 0.0f)
        std::copy_n(values[s.index], 3, out);
    else
        vrml::detail::lerp(values[s.index], values[s.index + 1], s.t, 3, out);
    sendValue(timeStamp, VrmlSFColor(out[0], out[1], out[2]));
}
