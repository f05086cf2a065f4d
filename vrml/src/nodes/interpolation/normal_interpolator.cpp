// NormalInterpolator: normal lists interpolated along great circles between keys.
#include "Interpolation.h"
#include "Interpolators.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"

#include <algorithm>
#include <vector>

namespace vrml::detail {

VrmlNodeTypePtr normalInterpolatorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("NormalInterpolator", {
        {EventIn,       SFFLOAT,  "set_fraction"},
        {ExposedField,  MFFLOAT,  "key", "[]"},
        {ExposedField,  MFVEC3F,  "keyValue", "[]"},
        {EventOut,      MFVEC3F,  "value_changed"},
    }, factoryOf<VrmlNodeNormalInterpolator>());
}

}  // namespace vrml::detail

// keyValue holds one list of normals per key; each normal moves along its great circle.
void VrmlNodeNormalInterpolator::interpolate(float f, double timeStamp) {
    const auto& values = keyValues<VrmlMFVec3f>();
    std::size_t perKey = 0;
    Span s;
    if (!locateLists(f, values.size(), perKey, s)) return;
    std::vector<float> out(perKey * 3);
    for (std::size_t j = 0; j < perKey; ++j) {
        const float* a = values[s.index * perKey + j];
        if (s.t == 0.0f)
            std::copy_n(a, 3, &out[j * 3]);
        else
            vrml::detail::slerpDirection(a, values[(s.index + 1) * perKey + j], s.t, &out[j * 3]);
    }
    sendValue(timeStamp, VrmlMFVec3f(std::move(out)));
}
