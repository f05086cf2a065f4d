// The corpus worlds that animate (TimeSensor → interpolator → transform) give the field values
// the standard's interpolation rules predict, at times across their cycles.
#include "../support/CapturingSystem.h"
#include "../support/TempWorld.h"
#include "vrml/VrmlSField.h"
#include "vrml/VrmlScene.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979;

using Vec3 = std::array<double, 3>;

// Rotates v by an axis-angle rotation (Rodrigues' formula).
Vec3 rotate(const float* r, const Vec3& v)
{
    double x = r[0], y = r[1], z = r[2];
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0) return v;
    x /= len;
    y /= len;
    z /= len;
    const double c = std::cos(r[3]), s = std::sin(r[3]);
    const double dot = x * v[0] + y * v[1] + z * v[2];
    const Vec3 cross = {y * v[2] - z * v[1], z * v[0] - x * v[2], x * v[1] - y * v[0]};
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        const double axis = i == 0 ? x : i == 1 ? y : z;
        out[i] = v[i] * c + cross[i] * s + axis * dot * (1 - c);
    }
    return out;
}

struct Sample {
    double time;
    std::array<float, 4> expected;  // a position (3 values) or an axis-angle rotation
};

struct AnimationCase {
    const char* world;
    const char* node;
    const char* field;
    std::vector<Sample> samples;
};

class CorpusAnimation : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(CorpusAnimation, GivesTheInterpolatedValues)
{
    const AnimationCase& c = GetParam();
    const std::string file = sourceDir() + "/../shared/corpus/castle/" + c.world;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is absent";
    CapturingSystem quiet;
    VrmlScene scene(file);
    scene.open();
    VrmlNodePtr node = scene.findNode(c.node);
    ASSERT_TRUE(node);
    for (const Sample& s : c.samples) {
        scene.setTime(s.time);
        scene.update();
        const VrmlField* value = node->getField(c.field);
        ASSERT_NE(value, nullptr);
        if (value->fieldType() == VrmlField::SFVEC3F) {
            const auto& v = static_cast<const VrmlSFVec3f*>(value)->value();
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], s.expected[i], 1e-3) << "t=" << s.time;
        } else {
            // Rotations compare by what they do to two vectors: axis-angle has several spellings.
            const float* r = static_cast<const VrmlSFRotation*>(value)->get();
            for (const Vec3& probe : {Vec3{1, 0, 0}, Vec3{0, 1, 0.5}}) {
                const Vec3 got = rotate(r, probe);
                const Vec3 want = rotate(s.expected.data(), probe);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2e-3) << "t=" << s.time;
            }
        }
    }
}

const float kTurn = static_cast<float>(2 * kPi);

INSTANTIATE_TEST_SUITE_P(Castle, CorpusAnimation, ::testing::Values(
    // Keys 0 .25 .5 .75 1 over 5 s: a square path in the x-y plane.
    AnimationCase{"vrml_engine_doc_simple_examples/moving.wrl", "MySphere", "translation",
                  {{0.625, {5, 0, 0}}, {1.25, {10, 0, 0}}, {1.875, {10, 5, 0}}, {3.125, {5, 10, 0}},
                   {4.375, {0, 5, 0}}, {5.625, {5, 0, 0}}, {11.875, {10, 5, 0}}}},
    // Keys 0 .33 .66 1 over 4 s about y: 0, 120, 240, 0 degrees, the last step along the short arc.
    AnimationCase{"animation/simple_tests_interpolation_and_time/orientation_interpolator_alum_box.wrl", "TTR", "rotation",
                  {{0.66, {0, 1, 0, 1.047f}}, {1.32, {0, 1, 0, 2.094f}}, {1.98, {0, 1, 0, static_cast<float>(kPi)}},
                   {3.32, {0, 1, 0, -1.047f}}, {4.66, {0, 1, 0, 1.047f}}}},
    AnimationCase{"animation/simple_tests_interpolation_and_time/orientation_interpolator_aluminium.wrl", "TTR", "rotation",
                  {{0.66, {0, 1, 0, 1.047f}}, {1.98, {0, 1, 0, static_cast<float>(kPi)}}}},
    // A sky turning once around x in 4 s, keys every quarter turn.
    AnimationCase{"background/background_animate_rotation.wrl", "MyBackgroundTransform", "rotation",
                  {{0.5, {1, 0, 0, kTurn / 8}}, {1.5, {1, 0, 0, 3 * kTurn / 8}}, {2.5, {1, 0, 0, 5 * kTurn / 8}},
                   {3.5, {1, 0, 0, 7 * kTurn / 8}}}}));

}  // namespace
