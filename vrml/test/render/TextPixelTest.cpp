// Text drawn at 64×64 from the default viewpoint (0 0 10, 45°), unlit white on black: one unit at
// the origin spans about 7.7 pixels, so x = 1.5 lies near column 43 and y = -0.5 near row 36. The
// strings are made of full-block characters of the monospaced face (0.6 wide, from below the
// baseline to about 0.75 above it at size 1), so each line is a solid bar whose place shows the
// layout.
#include "ExpectedPixels.h"

#include <gtest/gtest.h>

namespace {

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

const std::string kBlock = "\xe2\x96\x88";

std::string blocks(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += kBlock;
    return out;
}

// A Text of the given strings (already quoted) with more FontStyle fields and Text fields.
std::string text(const std::string& strings, const std::string& style, const std::string& more = "")
{
    return "Shape { geometry Text { string [ " + strings + " ] " + more +
           " fontStyle FontStyle { family \"TYPEWRITER\" " + style + " } } }";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::vector<PixelCase> cases()
{
    const std::string five = quoted(blocks(5));   // 3 units long
    return {
        {"MajorBeginStartsAtTheOrigin", text(five, ""), {{43, 30, kWhite, 0}, {20, 30, kBlack, 0}}},
        {"MajorMiddleCentresTheLine", text(five, "justify \"MIDDLE\""),
         {{32, 30, kWhite, 0}, {42, 30, kWhite, 0}, {47, 30, kBlack, 0}, {17, 30, kBlack, 0}}},
        {"MajorEndEndsAtTheOrigin", text(five, "justify \"END\""), {{20, 30, kWhite, 0}, {43, 30, kBlack, 0}}},
        {"RightToLeftRunsTowardsMinusX", text(five, "leftToRight FALSE"), {{20, 30, kWhite, 0}, {43, 30, kBlack, 0}}},
        {"MinorBeginHangsBelowTheOrigin", text(five, "justify [ \"BEGIN\" \"BEGIN\" ]"),
         {{43, 36, kWhite, 0}, {43, 28, kBlack, 0}}},
        {"MinorEndStandsAboveTheOrigin", text(five, "justify [ \"BEGIN\" \"END\" ]"),
         {{43, 28, kWhite, 0}, {43, 36, kBlack, 0}}},
        // Two lines: a short one and a long one under it (or over it, bottom to top).
        {"SecondLineGoesDown", text(quoted(blocks(1)) + " " + quoted(blocks(6)), ""),
         {{51, 38, kWhite, 0}, {51, 24, kBlack, 0}}},
        {"BottomToTopPutsTheSecondLineAbove", text(quoted(blocks(1)) + " " + quoted(blocks(6)), "topToBottom FALSE"),
         {{51, 24, kWhite, 0}, {51, 38, kBlack, 0}}},
        {"SpacingSeparatesTheLines", text(quoted(blocks(1)) + " " + quoted(blocks(6)), "spacing 2"),
         {{51, 43, kWhite, 0}, {51, 37, kBlack, 0}}},
        {"SizeScalesTheGlyphs", text(quoted(blocks(1)), "size 4"), {{48, 20, kWhite, 0}, {52, 20, kBlack, 0}}},
        {"LengthStretchesTheLine", text(quoted(blocks(1)), "", "length [ 3 ]"),
         {{51, 30, kWhite, 0}, {57, 30, kBlack, 0}}},
        {"MaxExtentCompressesLongLines", text(five, "", "maxExtent 1.5"),
         {{40, 30, kWhite, 0}, {47, 30, kBlack, 0}}},
        {"MaxExtentLeavesShortLines", text(five, "", "maxExtent 10"), {{51, 30, kWhite, 0}}},
        // Vertical: characters go down from the origin in a column centred on x = 0.
        {"VerticalColumnGoesDown", text(quoted(blocks(3)), "horizontal FALSE"),
         {{32, 43, kWhite, 0}, {32, 20, kBlack, 0}, {39, 43, kBlack, 0}}},
        {"VerticalBottomToTopGoesUp", text(quoted(blocks(3)), "horizontal FALSE topToBottom FALSE"),
         {{32, 20, kWhite, 0}, {32, 43, kBlack, 0}}},
        {"EmptyStringsDrawNothing", text("\"\" \"\"", "size 0"), {{32, 32, kBlack, 0}}},
    };
}

class TextPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(TextPixelTest, PixelsAsExpected)
{
    RenderedWorld world(GetParam().world);
    expectPixels(world.draw(), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Worlds, TextPixelTest, ::testing::ValuesIn(cases()), caseName);

// A family that is not installed warns once and draws in the default face.
TEST(TextFontTest, UnknownFamilyWarnsOnceAndFallsBack)
{
    RenderedWorld world("Shape { geometry Text { string \"" + blocks(5) +
                        "\" fontStyle FontStyle { family \"NoSuchFamilyAnywhere\" } } }");
    const Picture first = world.draw();
    world.draw();
    EXPECT_EQ(CapturingSystem::count(world.messages().warnings, "NoSuchFamilyAnywhere"), 1)
        << ::testing::PrintToString(world.messages().warnings);
    EXPECT_EQ(brightness(first.at(40, 30)), 3 * 255);
}

}  // namespace
