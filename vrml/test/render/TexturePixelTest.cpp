// Textured shapes drawn at 64×64 from the default viewpoint (0 0 10, 45°). The front of a 6×6 Box
// spans pixels 9..55, so the centres of its four quarters lie near (20, 20) top left, (44, 20) top
// right, (20, 44) bottom left and (44, 44) bottom right.
#include "ExpectedPixels.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

using Files = std::vector<std::pair<std::string, std::string>>;

struct TextureCase {
    const char* name;
    std::string world;
    Files files;
    std::vector<ExpectedPixel> pixels;
    friend void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }
};

// Top row red, green; bottom row blue, white (as the image is seen).
const std::vector<std::uint8_t> kQuartersRgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
// The same, as a PixelTexture lists it: bottom row first.
const char* const kQuartersPixels = "PixelTexture { image 2 2 3 0x0000FF 0xFFFFFF 0xFF0000 0x00FF00 }";
const std::vector<ExpectedPixel> kQuartersSeen{
    {20, 20, kRed, 48}, {44, 20, kGreen, 48}, {20, 44, kBlue, 48}, {44, 44, kWhite, 48}};

// Viewpoints 10 units away looking at the origin, each with the up direction that shows a face's
// texture upright.
const std::map<std::string, std::string> kFrom{
    {"behind", "Viewpoint { position 0 0 -10 orientation 0 1 0 3.14159265 }\n"},
    {"right", "Viewpoint { position 10 0 0 orientation 0 1 0 1.57079633 }\n"},
    {"left", "Viewpoint { position -10 0 0 orientation 0 1 0 -1.57079633 }\n"},
    {"above", "Viewpoint { position 0 10 0 orientation 1 0 0 -1.57079633 }\n"},
    {"below", "Viewpoint { position 0 -10 0 orientation 1 0 0 1.57079633 }\n"},
};

std::string box(const std::string& appearance, const char* size = "6 6 0.1")
{
    return "Shape { appearance Appearance { " + appearance + " } geometry Box { size " + size + " } }";
}

std::string imageBox(const std::string& url, const std::string& more = "")
{
    return box("texture ImageTexture { url \"" + url + "\" } " + more);
}

// 16×16, quarters coloured like kQuartersRgb, so that a JPEG keeps them apart.
std::vector<std::uint8_t> bigQuarters()
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::size_t q = static_cast<std::size_t>((y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0));
            for (std::size_t k = 0; k < 3; ++k) out.push_back(kQuartersRgb[q * 3 + k]);
        }
    return out;
}

std::vector<TextureCase> cases()
{
    using namespace test_images;
    return {
        {"PngRgbUnlit", imageBox("quarters.png"), {{"quarters.png", png(2, 2, 3, kQuartersRgb)}}, kQuartersSeen},
        {"JpegRgbUnlit", imageBox("quarters.jpg"), {{"quarters.jpg", jpeg(16, 16, bigQuarters())}},
         {{20, 20, kRed, 40}, {44, 20, kGreen, 40}, {20, 44, kBlue, 40}, {44, 44, kWhite, 40}}},
        {"GifPaletteUnlit", imageBox("quarters.gif"),
         {{"quarters.gif", gif(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, {0, 1, 2, 3})}}, kQuartersSeen},
        {"PixelTextureBottomRowFirst", box(std::string("texture ") + kQuartersPixels), {}, kQuartersSeen},
        {"ImageUrlRelativeToTheInlinedFile", "Inline { url \"sub/inlined.wrl\" }",
         {{"sub/inlined.wrl", "#VRML V2.0 utf8\n" + imageBox("quarters.png")},
          {"sub/quarters.png", png(2, 2, 3, kQuartersRgb)}},
         kQuartersSeen},
        {"FirstUrlThatLoadsWins", box("texture ImageTexture { url [ \"missing.png\" \"quarters.png\" ] }"),
         {{"quarters.png", png(2, 2, 3, kQuartersRgb)}}, kQuartersSeen},
        // Lit: a grey texture scales the diffuse colour, a coloured one replaces it.
        {"GreyTextureScalesDiffuse",
         box("material Material { diffuseColor 1 0 0 } texture PixelTexture { image 2 1 1 0xFF 0x80 }"), {},
         {{20, 32, kRed, 48}, {44, 32, {128, 0, 0}, 48}}},
        {"ColourTextureReplacesDiffuse",
         box("material Material { diffuseColor 1 0 0 } texture PixelTexture { image 1 1 3 0x00FF00 }"), {},
         {{32, 32, kGreen, 48}}},
        {"GreyAlphaTextureBlendsUnlit",
         "Background { skyColor 0 0 1 }\n" + box("texture PixelTexture { image 1 1 2 0xFF80 }"), {},
         {{32, 32, {128, 128, 255}, 48}}},
        {"RgbaTextureAlphaShowsTheBackground",
         "Background { skyColor 0 0 1 }\n" + box("texture PixelTexture { image 2 1 4 0xFF0000FF 0x00FF0000 }"), {},
         {{20, 32, kRed, 48}, {44, 32, kBlue, 48}}},
        {"GreyPngWithAlpha", "Background { skyColor 0 0 1 }\n" + imageBox("grey.png"),
         {{"grey.png", png(1, 1, 2, {255, 0})}}, {{32, 32, kBlue, 48}}},
        // Texture coordinates scaled by 2 show the image twice across the face.
        {"TextureTransformScale",
         box(std::string("texture ") + kQuartersPixels + " textureTransform TextureTransform { scale 2 2 }"), {},
         {{15, 15, kRed, 48}, {27, 15, kGreen, 48}, {15, 27, kBlue, 48}}},
        {"TextureTransformTranslation",
         box(std::string("texture ") + kQuartersPixels + " textureTransform TextureTransform { translation 0.5 0 }"), {},
         {{20, 20, kGreen, 48}, {44, 20, kRed, 48}}},
        // A quarter turn takes (s, t) to (-t, s): the top left quarter samples the bottom left.
        {"TextureTransformRotation",
         box(std::string("texture ") + kQuartersPixels + " textureTransform TextureTransform { rotation 1.5708 }"), {},
         {{20, 20, kBlue, 48}, {44, 44, kGreen, 48}}},
        // Stretched twice along s: without repeating, the far half shows the image's right edge.
        {"RepeatSFalseClampsToTheEdge",
         box("texture PixelTexture { image 2 2 3 0x0000FF 0xFFFFFF 0xFF0000 0x00FF00 repeatS FALSE }"
             " textureTransform TextureTransform { scale 2 1 }"),
         {}, {{38, 20, kGreen, 48}, {52, 20, kGreen, 48}}},
        {"RepeatSTrueWraps",
         box(std::string("texture ") + kQuartersPixels + " textureTransform TextureTransform { scale 2 1 }"), {},
         {{38, 20, kRed, 48}}},
        // Face sets: texture coordinates spread over the bounding box, or given.
        {"FaceSetDefaultMapping",
         std::string("Shape { appearance Appearance { texture ") + kQuartersPixels +
             " } geometry IndexedFaceSet { coord Coordinate { point [ -3 -3 0, 3 -3 0, 3 3 0, -3 3 0 ] }"
             " coordIndex [ 0 1 2 3 -1 ] } }",
         {}, kQuartersSeen},
        {"FaceSetTexCoordMirrored",
         std::string("Shape { appearance Appearance { texture ") + kQuartersPixels +
             " } geometry IndexedFaceSet { coord Coordinate { point [ -3 -3 0, 3 -3 0, 3 3 0, -3 3 0 ] }"
             " coordIndex [ 0 1 2 3 -1 ] texCoord TextureCoordinate { point [ 1 0, 0 0, 0 1, 1 1 ] } } }",
         {}, {{20, 20, kGreen, 48}, {44, 20, kRed, 48}}},
        // A sphere wraps its texture from the back: the left half of the image lies on the -x side.
        {"SphereWrapsFromTheBack",
         "Shape { appearance Appearance { texture PixelTexture { image 16 1 3 "
         "0xFF0000 0xFF0000 0xFF0000 0xFF0000 0xFF0000 0xFF0000 0xFF0000 0xFF0000 "
         "0x00FF00 0x00FF00 0x00FF00 0x00FF00 0x00FF00 0x00FF00 0x00FF00 0x00FF00 } }"
         " geometry Sphere { radius 3 } }",
         {}, {{21, 32, kRed, 48}, {43, 32, kGreen, 48}}},
        // Every face of a box, and the caps of cylinders and cones, show the image upright as seen
        // from outside: sides with +y up, the top from above with -z up, the bottom from below with
        // +z up.
        {"BoxBackFromBehind", kFrom.at("behind") + box(std::string("texture ") + kQuartersPixels), {}, kQuartersSeen},
        {"BoxRightFromTheRight", kFrom.at("right") + box(std::string("texture ") + kQuartersPixels, "0.1 6 6"), {},
         kQuartersSeen},
        {"BoxLeftFromTheLeft", kFrom.at("left") + box(std::string("texture ") + kQuartersPixels, "0.1 6 6"), {},
         kQuartersSeen},
        {"BoxTopFromAbove", kFrom.at("above") + box(std::string("texture ") + kQuartersPixels, "6 0.1 6"), {},
         kQuartersSeen},
        {"BoxBottomFromBelow", kFrom.at("below") + box(std::string("texture ") + kQuartersPixels, "6 0.1 6"), {},
         kQuartersSeen},
        {"CylinderTopFromAbove",
         kFrom.at("above") + "Shape { appearance Appearance { texture " + kQuartersPixels +
             " } geometry Cylinder { radius 3 height 0.1 } }",
         {}, kQuartersSeen},
        {"CylinderBottomFromBelow",
         kFrom.at("below") + "Shape { appearance Appearance { texture " + kQuartersPixels +
             " } geometry Cylinder { radius 3 height 0.1 } }",
         {}, kQuartersSeen},
        {"ConeBottomFromBelow",
         kFrom.at("below") + "Shape { appearance Appearance { texture " + kQuartersPixels +
             " } geometry Cone { bottomRadius 3 height 0.1 } }",
         {}, kQuartersSeen},
        // Broken textures draw the shape untextured (white, unlit).
        {"MissingImageDrawsUntextured", imageBox("nowhere.png"), {}, {{20, 20, kWhite, 0}, {44, 44, kWhite, 0}}},
        {"HugeImageIsRefused", imageBox("huge.png"), {{"huge.png", pngHeaderClaiming(100000, 100000)}},
         {{20, 20, kWhite, 0}}},
        {"NotAnImage", imageBox("text.png"), {{"text.png", "#VRML V2.0 utf8\n"}}, {{20, 20, kWhite, 0}}},
    };
}

class TexturePixelTest : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TexturePixelTest, PixelsAsExpected)
{
    RenderedWorld world(GetParam().world, GetParam().files);
    expectPixels(world.draw(), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Worlds, TexturePixelTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.name); });

TEST(TextureWarningTest, BrokenTextureWarnsOnceOverFrames)
{
    RenderedWorld world(imageBox("nowhere.png"), Files{});
    world.draw();
    world.draw();
    world.draw();
    EXPECT_EQ(CapturingSystem::count(world.messages().warnings, "nowhere.png"), 1)
        << ::testing::PrintToString(world.messages().warnings);
}

// Wider than the limit on a side, though small enough in all for the decoder itself to accept.
TEST(TextureWarningTest, WideImageWarningNamesItsSize)
{
    RenderedWorld world(imageBox("wide.png"), Files{{"wide.png", test_images::pngHeaderClaiming(20000, 10)}});
    world.draw();
    ASSERT_EQ(world.messages().warnings.size(), 1u) << ::testing::PrintToString(world.messages().warnings);
    EXPECT_NE(world.messages().warnings[0].find("20000x10 pixels exceeds"), std::string::npos) << world.messages().warnings[0];
}

// The maximum texture size scales the 2×2 image down to one pixel: the mean of its four colours.
TEST(MaxTextureSizeTest, LargerImagesAreScaledDown)
{
    RenderedWorld world(imageBox("quarters.png"), Files{{"quarters.png", test_images::png(2, 2, 3, kQuartersRgb)}});
    world.viewer().setMaxTextureSize(1);
    EXPECT_EQ(world.viewer().maxTextureSize(), 1);
    const Picture small = world.draw();
    EXPECT_TRUE(near(small.at(20, 20), {128, 128, 128}, 2)) << small.at(20, 20);
    EXPECT_TRUE(near(small.at(44, 44), {128, 128, 128}, 2)) << small.at(44, 44);
    world.viewer().setMaxTextureSize(0);
    EXPECT_EQ(world.viewer().maxTextureSize(), ViewerOpenGL::kDefaultMaxTextureSize);
    expectPixels(world.draw(), kQuartersSeen);
}

}  // namespace
