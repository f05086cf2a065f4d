// The off-screen context: sizes it refuses, and contexts that come and go independently.
#include "vrml/HeadlessContext.h"
#include "vrml/ViewerOpenGL.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Each parameter is a width and height that create must refuse.
class RefusedSizeTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RefusedSizeTest, NoContextAndAReason)
{
    std::string error;
    // A refused size must give no context and a reason that mentions "size"; the reason is printed
    // if the check fails.
    EXPECT_EQ(vrml::HeadlessContext::create(GetParam().first, GetParam().second, &error), nullptr);
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

// Zero in either dimension, a negative width, one past kMaxSize, and a square whose pixel count,
// 10^10, is beyond what a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P(Sizes, RefusedSizeTest,
                         ::testing::Values(std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 10},
                                           std::pair{vrml::HeadlessContext::kMaxSize + 1, 10},
                                           std::pair{100000, 100000}));

TEST(HeadlessContextTest, ClosingOneContextLeavesAnotherWorking)
{
    std::string error;
    auto first = vrml::HeadlessContext::create(8, 8, &error);
    ASSERT_NE(first, nullptr) << error;
    {
        auto second = vrml::HeadlessContext::create(4, 4, &error);
        ASSERT_NE(second, nullptr) << error;
        ViewerOpenGL viewer;
        EXPECT_TRUE(viewer.draw(4, 4)) << viewer.error();
    }
    // The first context is made current explicitly, so the draw and read below go to it after the
    // second has gone.
    ASSERT_TRUE(first->makeCurrent());
    ViewerOpenGL viewer;   // no scene: the picture is cleared to black
    ASSERT_TRUE(viewer.draw(8, 8)) << viewer.error();
    const auto pixels = first->readPixels();
    // 8 × 8 pixels at four bytes each is 256 bytes; the first byte is black and the fourth is
    // opaque 255.
    ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[3], 255);
}

TEST(HeadlessContextTest, PngOfWrongSizeIsRefused)
{
    std::string error;
    // Three bytes are too few for a 2 × 2 picture, so the call must fail and leave a reason.
    EXPECT_FALSE(vrml::writePng("/tmp/never-written.png", 2, 2, std::vector<std::uint8_t>(3), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
