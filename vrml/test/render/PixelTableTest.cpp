// Small worlds drawn at 64×64 from the default viewpoint (0 0 10, 45°): at the distance of the
// origin, one unit spans about 7.7 pixels, so x = 3 lies near pixel column 55.
#include "ExpectedPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

// Expected colours for the cases below; each expected pixel is x, y, colour and the allowed
// difference, as near() takes it elsewhere.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

const char* const kRedBox = "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }"
                            " geometry Box { } }";

// Each case is a name, a world in VRML text and the pixels to check in its 64 × 64 picture; the
// name becomes the test's name.
std::vector<PixelCase> cases()
{
    // Worked values. At 7.7 pixels per unit, x = ±3 lands at column 32 ± 23, so 55 or 9. With the
    // headlight off, emissive 0.5 alone gives green 128. Half-transparent red over blue gives
    // (128, 0, 128). Back to front over white: green at 0.5 makes (128, 255, 128); red at 0.5 over
    // that makes (191, 128, 64). colorIndex [1] with colorPerVertex FALSE paints the one face
    // green. The vertex-colour case allows 40 because each corner blends with the other two.
    return {
        {"EmissiveBoxOnBackground",
         "Background { skyColor 0 0 1 }\n"
         "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry Box { } }",
         {{32, 32, kRed, 2}, {1, 1, kBlue, 2}, {62, 62, kBlue, 2}}},
        {"HeadlightLightsDiffuseFace",
         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } geometry Box { } }",
         {{32, 32, kRed, 3}, {2, 2, kBlack, 0}}},
        {"NoMaterialIsUnlitWhite", "Shape { geometry Sphere { } }", {{32, 32, {255, 255, 255}, 0}}},
        {"EmissiveAddsToDiffuse",
         "NavigationInfo { headlight FALSE }\n"
         "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 emissiveColor 0 0.5 0 } }"
         " geometry Box { } }",
         {{32, 32, {0, 128, 0}, 2}}},
        {"TransformMovesShapeOffCentre",
         "Transform { translation 3 0 0 children Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box { size 1 1 1 } } }",
         {{55, 32, kGreen, 2}, {32, 32, kBlack, 0}, {9, 32, kBlack, 0}}},
        {"UsedTwiceIsDrawnTwice",
         "Transform { translation -3 0 0 children DEF S Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box { size 1 1 1 } } }\n"
         "Transform { translation 3 0 0 children USE S }",
         {{9, 32, kGreen, 2}, {55, 32, kGreen, 2}, {32, 32, kBlack, 0}}},
        {"SwitchDrawsOnlyItsChoice",
         "Switch { whichChoice 1 choice [\n"
         "  Transform { translation -3 0 0 children Shape { appearance Appearance { material Material {"
         "    emissiveColor 1 0 0 diffuseColor 0 0 0 } } geometry Box { size 1 1 1 } } }\n"
         "  Transform { translation 3 0 0 children Shape { appearance Appearance { material Material {"
         "    emissiveColor 0 1 0 diffuseColor 0 0 0 } } geometry Box { size 1 1 1 } } } ] }",
         {{55, 32, kGreen, 2}, {9, 32, kBlack, 0}}},
        {"ProtoInstanceDrawsItsFirstBodyNode",
         "PROTO Marker [ field SFColor c 1 0 0 ] {\n"
         "  Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor IS c } }"
         "    geometry Box { } }\n"
         "  Shape { appearance Appearance { material Material { emissiveColor 0 1 0 } } geometry Sphere { radius 4 } } }\n"
         "Marker { c 0 0 1 }",
         {{32, 32, kBlue, 2}, {32, 8, kBlack, 0}}},
        {"BoundViewpointPlacesTheCamera",
         "Viewpoint { position 3 0 10 }\n"
         "Transform { translation 3 0 0 children Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry Box { size 1 1 1 } } }",
         {{32, 32, kRed, 2}, {9, 32, kBlack, 0}}},
        {"ViewpointInsideATransform",
         "Transform { rotation 0 1 0 1.5708 children Viewpoint { } }\n"
         "Transform { translation -3 0 0 children Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 0 0 1 } } geometry Box { } } }",
         {{32, 32, kBlue, 2}, {2, 2, kBlack, 0}}},
        {"FaceSetVertexColours",
         "Shape { geometry IndexedFaceSet { coord Coordinate { point [ -3 -3 0, 3 -3 0, 0 3 0 ] }\n"
         "  color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } coordIndex [ 0 1 2 -1 ] } }",
         {{11, 53, {230, 15, 10}, 40}, {53, 53, {15, 230, 10}, 40}, {32, 12, {10, 15, 230}, 40}, {2, 2, kBlack, 0}}},
        {"FaceSetColourPerFace",
         "Shape { geometry IndexedFaceSet { coord Coordinate { point [ -3 -3 0, 3 -3 0, 3 3 0, -3 3 0 ] }\n"
         "  color Color { color [ 1 0 0, 0 1 0 ] } colorPerVertex FALSE colorIndex [ 1 ]"
         "  coordIndex [ 0 1 2 3 -1 ] } }",
         {{32, 32, kGreen, 0}, {12, 12, kGreen, 0}}},
        {"FaceSetNormalsPerFace",
         "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } }\n"
         "  geometry IndexedFaceSet { coord Coordinate { point [ -4 -2 0, -1 -2 0, -1 2 0, -4 2 0,"
         "    1 -2 0, 4 -2 0, 4 2 0, 1 2 0 ] }\n"
         "  normal Normal { vector [ 0 0 -1, 0 0 1 ] } normalPerVertex FALSE normalIndex [ 0 1 ]"
         "  coordIndex [ 0 1 2 3 -1 4 5 6 7 -1 ] } }",
         {{12, 32, kBlack, 0}, {52, 32, {255, 255, 255}, 2}}},
        {"FaceSetNormalsPerVertex",
         "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } }\n"
         "  geometry IndexedFaceSet { coord Coordinate { point [ -3 -3 0, 3 -3 0, 3 3 0, -3 3 0 ] }\n"
         "  normal Normal { vector [ 0 0 1, 0 0 -1 ] } normalIndex [ 1 1 0 0 -1 ]"
         "  coordIndex [ 0 1 2 3 -1 ] } }",
         {{32, 53, kBlack, 2}, {32, 11, {255, 255, 255}, 2}}},
        {"TransparentShapeBlendsOverWhatLiesBehind",
         "Transform { translation 0 0 1 children Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 1 0 0 transparency 0.5 } } geometry Box { } } }\n"
         "Transform { translation 0 0 -1 children Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 0 0 1 } } geometry Box { size 4 4 0.1 } } }",
         {{32, 32, {128, 0, 128}, 3}, {32, 20, kBlue, 2}}},
        {"TransparentShapesBackToFront",
         "Background { skyColor 1 1 1 }\n"
         "Transform { translation 0 0 2 children Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 1 0 0 transparency 0.5 } } geometry Box { size 1 1 0.1 } } }\n"
         "Transform { translation 0 0 -2 children Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 0 1 0 transparency 0.5 } } geometry Box { size 6 6 0.1 } } }",
         {{32, 32, {191, 128, 64}, 3}, {32, 16, {128, 255, 128}, 3}}},
        {"FaceSetClockwiseSolidIsCulled",
         "Shape { geometry IndexedFaceSet { ccw FALSE coord Coordinate { point [ -3 -3 0, 3 -3 0, 0 3 0 ] }"
         " coordIndex [ 0 1 2 -1 ] } }",
         {{32, 40, kBlack, 0}}},
        {"FaceSetNotSolidShowsItsBack",
         "Shape { geometry IndexedFaceSet { ccw FALSE solid FALSE coord Coordinate { point [ -3 -3 0, 3 -3 0, 0 3 0 ] }"
         " coordIndex [ 0 1 2 -1 ] } }",
         {{32, 40, {255, 255, 255}, 0}}},
        {"DegenerateGeometryDrawsWhatIsLeft",
         "Shape { geometry IndexedFaceSet { coord Coordinate { point [ -3 -3 0, 3 -3 0, 0 3 0, 1 1 1 ] }\n"
         "  coordIndex [ 0 1 2 -1, 0 1 99 -1, 5 -1, 0 0 0 -1, -7 2 1 -1, 3 ] } }\n"
         "Shape { geometry IndexedFaceSet { } }\n"
         "Shape { geometry IndexedFaceSet { coord Coordinate { } coordIndex [ 0 1 2 ] } }\n"
         "Shape { geometry Box { size 0 0 0 } }\n"
         "Shape { geometry Sphere { radius 0 } }\n"
         "Shape { geometry Cone { height 0 bottomRadius 0 } }\n"
         "Shape { }\n"
         "Transform { scale 0 0 0 children Shape { geometry Cylinder { } } }",
         {{32, 40, {255, 255, 255}, 0}, {2, 2, kBlack, 0}}},
        // A 3 × 3 grid 4 units wide, raised to 1 at its far middle: seen from the front and above
        // its upper side shows green; the lower half of the picture stays empty.
        {"ElevationGridFacesUp",
         "Viewpoint { position 0 6 8 orientation 1 0 0 -0.6 }\n"
         "Transform { translation -2 0 -2 children Shape { appearance Appearance { material Material {"
         " diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry ElevationGrid { xDimension 3 zDimension 3"
         " xSpacing 2 zSpacing 2 height [ 0 1 0, 0 0 0, 0 0 0 ] } } }",
         {{32, 32, kGreen, 0}, {32, 63, kBlack, 0}}},
        // Too few heights: nothing is drawn rather than heights made up.
        {"ElevationGridWithTooFewHeightsIsSkipped",
         "Shape { geometry ElevationGrid { xDimension 1000000 zDimension 1000000 height [ 0 1 ] } }",
         {{32, 32, kBlack, 0}}},
        // The default Extrusion is a 2-unit square tube along y from 0 to 1 with caps; bent along a
        // spine it still shows its outside.
        {"ExtrusionDefaultIsAClosedBlock",
         "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }"
         " geometry Extrusion { } }",
         {{32, 28, kRed, 0}, {32, 40, kBlack, 0}, {20, 28, kBlack, 0}}},
        {"ExtrusionFollowsItsSpine",
         "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } }"
         " geometry Extrusion { crossSection [ 0.3 0.3, 0.3 -0.3, -0.3 -0.3, -0.3 0.3, 0.3 0.3 ]"
         " spine [ -3 0 0, 0 0 0, 0 3 0 ] } }",
         {{16, 32, kBlue, 0}, {32, 16, kBlue, 0}, {48, 48, kBlack, 0}}},
        {"ExtrusionWithEmptySpineIsSkipped", "Shape { geometry Extrusion { spine [ ] } }", {{32, 32, kBlack, 0}}},
        // Lines and points are unlit: they show their colours, or the emissive colour. They lie at
        // 0.45 (pixel 35 across, row 28 down), clear of the pixels' edges.
        {"LineSetShowsItsColours",
         "Shape { geometry IndexedLineSet { coord Coordinate { point [ -4 0.45 0, 4 0.45 0, 0.45 -4 0, 0.45 4 0 ] }"
         " color Color { color [ 1 0 0, 0 1 0 ] } colorPerVertex FALSE coordIndex [ 0 1 -1, 2 3 -1, 0 99 ] } }",
         {{10, 28, kRed, 0}, {35, 50, kGreen, 0}, {10, 10, kBlack, 0}}},
        {"PointSetDrawsItsPoints",
         "Shape { appearance Appearance { material Material { emissiveColor 1 1 0 } }"
         " geometry PointSet { coord Coordinate { point [ 0.45 0.45 0 ] } } }",
         {{35, 28, {255, 255, 0}, 0}, {20, 20, kBlack, 0}}},
    };
}

// Each parameter is one PixelCase from cases().
class PixelTableTest : public ::testing::TestWithParam<PixelCase> {};

// The case's world is parsed and drawn once, then every listed pixel is checked against its
// colour.
TEST_P(PixelTableTest, PixelsAsExpected)
{
    RenderedWorld world(GetParam().world);
    expectPixels(world.draw(), GetParam().pixels);
}

// caseName turns each PixelCase into the name gtest shows for that instance.
INSTANTIATE_TEST_SUITE_P(Worlds, PixelTableTest, ::testing::ValuesIn(cases()), caseName);

}  // namespace

namespace {

// A big smooth mesh is drawn in chunks, and chunks turned away from the eye are skipped: the
// picture is the same as with every triangle drawn (solid FALSE draws them all).
TEST(ChunkedMeshTest, SkippingChunksChangesNothingSeen)
{
    // points and faces collect the mesh as VRML text for Coordinate and coordIndex.
    std::string points, faces;
    // 120 × 120 = 14,400 points; 119 × 119 grid cells with two triangles each gives 28,322
    // triangles.
    const int side = 120;   // 2 × 119² ≈ 28,000 triangles
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // theta is offset by half a step, so no row sits on a pole: i = 0 gives π/240. phi
            // runs from 0 to 2π inclusive, so the last column repeats the first at the seam.
            const double theta = 3.14159265 * (i + 0.5) / side, phi = 2 * 3.14159265 * j / (side - 1);
            // A sphere of radius 3 about the origin, with y along cos θ, so rows run from top to
            // bottom.
            points += std::to_string(3 * std::sin(theta) * std::cos(phi)) + " " + std::to_string(3 * std::cos(theta)) + " " +
                      std::to_string(3 * std::sin(theta) * std::sin(phi)) + ",";
        }
    // Faces stop one short in each direction, since each cell takes its corners from row i+1 and
    // column j+1.
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side; ++j) {
            // Corners of one grid cell: a, b to its right, d one row on, and c diagonal. For
            // example, i = 0, j = 0 gives 0, 1, 121, 120, split into triangles a b c and a c d.
            const int a = i * side + j, b = a + 1, c = a + side + 1, d = a + side;
            faces += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " -1 " + std::to_string(a) + " " +
                     std::to_string(c) + " " + std::to_string(d) + " -1 ";
        }
    // Builds the same mesh with only the solid flag changed, so any difference between the two
    // pictures comes from culling.
    auto world = [&](const char* solid) {
        // creaseAngle 3.2 radians is above π, so every angle between neighbouring faces is
        // smoothed and the sphere is shaded smooth throughout.
        return "Shape { appearance Appearance { material Material { diffuseColor 1 0.5 0 } } geometry IndexedFaceSet {"
               " creaseAngle 3.2 solid " + std::string(solid) + " coord Coordinate { point [ " + points + " ] } coordIndex [ " +
               faces + " ] } }";
    };
    // TRUE lets back-facing chunks be skipped; FALSE makes every triangle drawn, as the reference
    // picture.
    RenderedWorld chunked(world("TRUE")), whole(world("FALSE"));
    const Picture a = chunked.draw(), b = whole.draw();
    ASSERT_EQ(a.width, 64);
    // differing counts pixels more than 2 apart between the two pictures; covered counts pixels of
    // the chunked picture that are not black.
    int differing = 0, covered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            differing += !near(a.at(x, y), b.at(x, y), 2);
            covered += brightness(a.at(x, y)) > 0;
        }
    // Any difference means skipping a chunk dropped something that could be seen.
    EXPECT_EQ(differing, 0);
    // The sphere's radius of 3 spans about 23 pixels, roughly 1,700 pixels in area, so 600 shows
    // it was drawn while allowing for a dim rim.
    EXPECT_GT(covered, 600) << "the sphere is there";
}

}  // namespace
