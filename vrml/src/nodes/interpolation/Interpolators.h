// The interpolator nodes: set_fraction in, value_changed out, over key / keyValue tables.
#pragma once

#include "vrml/VrmlMField.h"
#include "vrml/VrmlNode.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vrml::detail {

// Blends `width` floats: out = a + t (b - a).
void lerp(const float* a, const float* b, float t, int width, float* out);
// Spherical interpolation of two directions (normalised first); the result has unit length.
void slerpDirection(const float a[3], const float b[3], float t, float out[3]);
// Rotation (axis, angle) blended along the shorter of the two arcs between them.
void slerpRotation(const float a[4], const float b[4], float t, float out[4]);

}  // namespace vrml::detail

// Shared key handling. A fraction before the first key gives the first value, after the last key
// the last value; between keys the two neighbouring values are blended. Where two keys are equal
// the value jumps there: at the key itself the later value holds.
class VrmlNodeInterpolator : public VrmlNode {
public:
    VrmlNodeInterpolator(const VrmlNodeType& type, VrmlScene* scene);

    bool isDrawn() const override { return false; }

    // Where fraction f falls: blend values `index` and `index + 1` with weight `t` of the second
    // (t == 0 means value `index` alone).
    struct Span {
        std::size_t index;
        float t;
    };
    // The span of f over keys, using only the first `usable` keys (those with values); false when
    // there is none.
    static bool locate(const VrmlMFFloat& keys, std::size_t usable, float f, Span& span);

protected:
    void pureEventIn(int index, double timeStamp, const VrmlField& value) override;
    // Computes the value for fraction f and sends it with sendValue; nothing when keys or values
    // are missing.
    virtual void interpolate(float f, double timeStamp) = 0;
    const VrmlMFFloat& keys() const { return fieldAs<VrmlMFFloat>(keyIndex_); }
    template <typename F> const F& keyValues() const { return fieldAs<F>(keyValueIndex_); }
    void sendValue(double timeStamp, const VrmlField& value) { emit(valueChangedIndex_, timeStamp, value); }
    // Where f falls when keyValue holds one list of `perKey` values per key (coordinates, normals);
    // false when keys or values are missing.
    bool locateLists(float f, std::size_t valueCount, std::size_t& perKey, Span& span) const {
        const std::size_t n = keys().size();
        if (n == 0) return false;
        perKey = valueCount / n;
        return perKey != 0 && locate(keys(), n, f, span);
    }
    // Straight-line blend of one fixed-width value per key (colours, positions).
    template <typename MF, typename SF>
    void interpolateLinear(float f, double timeStamp) {
        const auto& values = keyValues<MF>();
        Span s;
        if (!locate(keys(), values.size(), f, s)) return;
        std::array<float, SF::width> out;
        if (s.t == 0.0f)
            std::copy_n(values[s.index], SF::width, out.begin());
        else
            vrml::detail::lerp(values[s.index], values[s.index + 1], s.t, SF::width, out.data());
        sendValue(timeStamp, SF(out));
    }

private:
    int setFractionIndex_, keyIndex_, keyValueIndex_, valueChangedIndex_;
};

#define LUMORA_INTERPOLATOR(Name)                                                    \
    class Name final : public VrmlNodeInterpolator {                                 \
    public:                                                                          \
        using VrmlNodeInterpolator::VrmlNodeInterpolator;                            \
                                                                                     \
    protected:                                                                       \
        void interpolate(float f, double timeStamp) override;                        \
    }
LUMORA_INTERPOLATOR(VrmlNodeColorInterpolator);
LUMORA_INTERPOLATOR(VrmlNodeCoordinateInterpolator);
LUMORA_INTERPOLATOR(VrmlNodeNormalInterpolator);
LUMORA_INTERPOLATOR(VrmlNodeOrientationInterpolator);
LUMORA_INTERPOLATOR(VrmlNodePositionInterpolator);
LUMORA_INTERPOLATOR(VrmlNodeScalarInterpolator);
#undef LUMORA_INTERPOLATOR
