// CoordinateInterpolator: point lists interpolated linearly between keys.
#include "Interpolation.h"
#include "Interpolators.h"
#include "../../core/InterfaceTable.h"

#include "vrml/VrmlSField.h"

#include <algorithm>
#include <vector>

namespace vrml::detail {

// Builds the CoordinateInterpolator node type.
VrmlNodeTypePtr coordinateInterpolatorType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // keyValue and value_changed are both MFVEC3F, since each key maps to a whole list of points.
    return makeNodeType("CoordinateInterpolator", {
        {EventIn,       SFFLOAT,  "set_fraction"},
        {ExposedField,  MFFLOAT,  "key", "[]"},
        {ExposedField,  MFVEC3F,  "keyValue", "[]"},
        {EventOut,      MFVEC3F,  "value_changed"},
    }, factoryOf<VrmlNodeCoordinateInterpolator>());
}

}  // namespace vrml::detail

// keyValue holds one list of points per key, all of the same length.
void VrmlNodeCoordinateInterpolator::interpolate(float f, double timeStamp) {
    // values[i] is taken as a pointer to point i's floats. lerp and copy_n then read perKey * 3
    // floats from it, which requires one key's points to lie contiguously.
    const auto& values = keyValues<VrmlMFVec3f>();
    std::size_t perKey = 0;
    Span s;
    // perKey is the point count divided by the key count. With 2 keys and 7 points, perKey is 3
    // and the 7th point is unused. Fewer points than keys gives 0, and nothing is sent.
    if (!locateLists(f, values.size(), perKey, s)) return;
    std::vector<float> out(perKey * 3);
    // Example with perKey 3: span index 1 starts at point 3.
    const float* a = values[s.index * perKey];
    if (s.t == 0.0f)
        std::copy_n(a, perKey * 3, out.begin());
    else
        vrml::detail::lerp(a, values[(s.index + 1) * perKey], s.t, static_cast<int>(perKey * 3), out.data());
    // Sends perKey points, the same number for every fraction.
    sendValue(timeStamp, VrmlMFVec3f(std::move(out)));
}
