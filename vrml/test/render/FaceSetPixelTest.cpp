// IndexedFaceSet shapes drawn at 64×64 from the default viewpoint (0 0 10, 45°): one unit at the
// origin spans about 7.7 pixels, so (0, 1, 0) lies near pixel (32, 24).
#include "ExpectedPixels.h"

#include <gtest/gtest.h>

namespace {

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

// A U open at the top: the notch between x = -1 and 1 above y = -1 is outside the face, and a fan
// from the first corner would cover it.
const char* const kUPoints = "point [ -3 -3 0, 3 -3 0, 3 3 0, 1 3 0, 1 -1 0, -1 -1 0, -1 3 0, -3 3 0 ]";

// A ridge along y at x = 0 (z = 1) between two faces tilted ±18° about y, lit from the right.
std::string ridge(const char* creaseAngle)
{
    return std::string("NavigationInfo { headlight FALSE }\n"
                       "DirectionalLight { direction -1 0 -1 }\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } }\n"
                       "  geometry IndexedFaceSet { creaseAngle ") + creaseAngle +
           "\n    coord Coordinate { point [ -3 -2 0, -3 2 0, 0 -2 1, 0 2 1, 3 -2 0, 3 2 0 ] }\n"
           "    coordIndex [ 0 2 3 1 -1, 2 4 5 3 -1 ] } }";
}

std::vector<PixelCase> cases()
{
    return {
        {"ConcaveFaceLeavesItsNotchOpen",
         std::string("Shape { geometry IndexedFaceSet { convex FALSE coord Coordinate { ") + kUPoints +
             " } coordIndex [ 0 1 2 3 4 5 6 7 -1 ] } }",
         {{32, 24, kBlack, 0}, {32, 50, kWhite, 0}, {12, 24, kWhite, 0}, {52, 24, kWhite, 0}, {32, 14, kBlack, 0}}},
        {"ConcaveFaceClockwise",
         std::string("Shape { geometry IndexedFaceSet { convex FALSE ccw FALSE solid FALSE coord Coordinate { ") +
             kUPoints + " } coordIndex [ 7 6 5 4 3 2 1 0 -1 ] } }",
         {{32, 24, kBlack, 0}, {32, 50, kWhite, 0}, {12, 24, kWhite, 0}, {52, 24, kWhite, 0}}},
        // A bow tie crossing itself at (1.5, 0): both halves are drawn, and the crossing is where the
        // tessellator adds a corner.
        {"SelfCrossingFaceDrawsBothHalves",
         "Shape { geometry IndexedFaceSet { convex FALSE solid FALSE"
         " coord Coordinate { point [ -3 -3 0, 3 1 0, 3 -1 0, -3 3 0 ] } coordIndex [ 0 1 2 3 -1 ] } }",
         {{14, 32, kWhite, 0}, {53, 32, kWhite, 0}, {32, 14, kBlack, 0}, {32, 50, kBlack, 0}, {53, 22, kBlack, 0}}},
        // Without smoothing each face is flat: the right one faces the light (0.9), the left one less
        // (0.45). Smoothed, both share the normal (0 0 1) on the ridge and look alike beside it.
        {"CreaseAngleZeroKeepsFacesFlat", ridge("0"),
         {{29, 32, {114, 114, 114}, 8}, {35, 32, {228, 228, 228}, 8}, {12, 32, {114, 114, 114}, 8}}},
        {"CreaseAngleSmoothsAcrossTheRidge", ridge("1"),
         {{30, 32, {180, 180, 180}, 14}, {34, 32, {190, 190, 190}, 14}, {12, 32, {130, 130, 130}, 14}}},
        {"CreaseAngleSmallerThanTheRidgeKeepsItSharp", ridge("0.5"),
         {{29, 32, {114, 114, 114}, 8}, {35, 32, {228, 228, 228}, 8}}},
    };
}

class FaceSetPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(FaceSetPixelTest, PixelsAsExpected)
{
    RenderedWorld world(GetParam().world);
    expectPixels(world.draw(), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Worlds, FaceSetPixelTest, ::testing::ValuesIn(cases()), caseName);

}  // namespace
