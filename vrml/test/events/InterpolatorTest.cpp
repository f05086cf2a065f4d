// Interpolator values at, between and outside keys, equal keys as steps, the shortest arc for
// orientations and great circles for normals.
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeType.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

VrmlNodePtr interpolator(const char* type, const VrmlField& key, const VrmlField& keyValue) {
    VrmlNodePtr n = (*VrmlNodeTypeRegistry::builtins().find(type))->newNode();
    EXPECT_TRUE(n->setField("key", key));
    EXPECT_TRUE(n->setField("keyValue", keyValue));
    return n;
}

const VrmlField& at(VrmlNode& n, float f) {
    n.eventIn(0.0, "set_fraction", VrmlSFFloat(f));
    return *n.getEventOut("value_changed");
}

struct ScalarCase {
    float fraction;
    float expected;
};

TEST(Interpolator, ScalarKeysClampAndBlend) {
    VrmlNodePtr n = interpolator("ScalarInterpolator", VrmlMFFloat({0.f, 0.5f, 1.f}), VrmlMFFloat({10.f, 20.f, 40.f}));
    const ScalarCase cases[] = {{-1.f, 10.f}, {0.f, 10.f}, {0.25f, 15.f}, {0.5f, 20.f}, {0.75f, 30.f}, {1.f, 40.f}, {7.f, 40.f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(static_cast<const VrmlSFFloat&>(at(*n, c.fraction)).get(), c.expected) << c.fraction;
}

TEST(Interpolator, EqualKeysMakeASteppedChange) {
    VrmlNodePtr n = interpolator("ScalarInterpolator", VrmlMFFloat({0.f, 0.5f, 0.5f, 1.f}), VrmlMFFloat({0.f, 1.f, 5.f, 6.f}));
    const ScalarCase cases[] = {{0.25f, 0.5f}, {0.5f, 5.f}, {0.75f, 5.5f}, {1.f, 6.f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(static_cast<const VrmlSFFloat&>(at(*n, c.fraction)).get(), c.expected) << c.fraction;
    EXPECT_NEAR(static_cast<const VrmlSFFloat&>(at(*n, 0.4999f)).get(), 1.f, 1e-3);
}

TEST(Interpolator, MissingKeysOrValuesSendNothing) {
    VrmlNodePtr n = interpolator("ScalarInterpolator", VrmlMFFloat(), VrmlMFFloat({1.f}));
    EXPECT_FLOAT_EQ(static_cast<const VrmlSFFloat&>(at(*n, 0.5f)).get(), 0.f);
    // More keys than values: only keys with values count.
    VrmlNodePtr m = interpolator("ScalarInterpolator", VrmlMFFloat({0.f, 1.f, 2.f}), VrmlMFFloat({3.f, 5.f}));
    EXPECT_FLOAT_EQ(static_cast<const VrmlSFFloat&>(at(*m, 1.5f)).get(), 5.f);
}

TEST(Interpolator, PositionAndColourBlendLinearly) {
    VrmlNodePtr p = interpolator("PositionInterpolator", VrmlMFFloat({0.f, 1.f}), VrmlMFVec3f({0, 0, 0, 2, 4, -8}));
    EXPECT_TRUE(at(*p, 0.25f).equals(VrmlSFVec3f(0.5f, 1.f, -2.f)));
    EXPECT_TRUE(at(*p, -3.f).equals(VrmlSFVec3f(0, 0, 0)));
    VrmlNodePtr c = interpolator("ColorInterpolator", VrmlMFFloat({0.f, 1.f}), VrmlMFColor({1, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(at(*c, 0.5f).equals(VrmlSFColor(0.5f, 0, 0.5f)));
}

TEST(Interpolator, CoordinatesBlendEveryPoint) {
    VrmlNodePtr n = interpolator("CoordinateInterpolator", VrmlMFFloat({0.f, 1.f}),
                                 VrmlMFVec3f({0, 0, 0, 1, 1, 1, /* key 2 */ 2, 0, 0, 1, 3, 1}));
    const auto& v = static_cast<const VrmlMFVec3f&>(at(*n, 0.5f));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(v.equals(VrmlMFVec3f({1, 0, 0, 1, 2, 1})));
}

TEST(Interpolator, NormalsFollowTheGreatCircle) {
    VrmlNodePtr n = interpolator("NormalInterpolator", VrmlMFFloat({0.f, 1.f}), VrmlMFVec3f({1, 0, 0, 0, 2, 0}));
    const auto& v = static_cast<const VrmlMFVec3f&>(at(*n, 0.5f));
    ASSERT_EQ(v.size(), 1u);
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(v[0][0], s, 1e-5);
    EXPECT_NEAR(v[0][1], s, 1e-5);
    EXPECT_NEAR(v[0][2], 0, 1e-5);
    // A third of the way is 30 degrees along the arc, not a third of the chord.
    const auto& w = static_cast<const VrmlMFVec3f&>(at(*n, 1.f / 3));
    EXPECT_NEAR(w[0][0], std::cos(M_PI / 6), 1e-5);
    EXPECT_NEAR(w[0][1], std::sin(M_PI / 6), 1e-5);
}

// The rotation applied to a vector, to compare rotations whatever their axis sign.
void rotate(const float r[4], const float v[3], float out[3]) {
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const double k[3] = {r[0] / len, r[1] / len, r[2] / len};
    const double c = std::cos(r[3]), s = std::sin(r[3]);
    const double dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const double cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(v[i] * c + cross[i] * s + k[i] * dot * (1 - c));
}

TEST(Interpolator, OrientationsTakeTheShortestArc) {
    // From +0.1 to 6.0 radians about Y: the short way passes through 0 (6.0 is -0.283).
    VrmlNodePtr n = interpolator("OrientationInterpolator", VrmlMFFloat({0.f, 1.f}),
                                 VrmlMFRotation({0, 1, 0, 0.1f, 0, 1, 0, 6.0f}));
    const auto& r = static_cast<const VrmlSFRotation&>(at(*n, 0.5f));
    const double expected = (0.1 + (6.0 - 2 * M_PI)) / 2;
    const float x[3] = {1, 0, 0};
    float got[3];
    rotate(r.get(), x, got);
    EXPECT_NEAR(got[0], std::cos(expected), 1e-4);
    EXPECT_NEAR(got[2], -std::sin(expected), 1e-4);
    // Opposite axes are the same rotation sense reversed: halfway between +60 degrees about Z and
    // +60 about -Z (that is -60 about Z) is no rotation, not the half turn the long way round.
    VrmlNodePtr m = interpolator("OrientationInterpolator", VrmlMFFloat({0.f, 1.f}),
                                 VrmlMFRotation({0, 0, 1, float(M_PI / 3), 0, 0, -1, float(M_PI / 3)}));
    EXPECT_NEAR(static_cast<const VrmlSFRotation&>(at(*m, 0.5f)).get()[3], 0.f, 1e-5);
    // At a key the key's own value comes out.
    EXPECT_TRUE(at(*n, 1.f).equals(VrmlSFRotation(0, 1, 0, 6.0f)));
}

}  // namespace
