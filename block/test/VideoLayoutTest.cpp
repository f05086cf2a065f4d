// The video port's layout on the 2 x 2 example and on a frame with unequal sides.
#include "block/scenelink/VideoLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using tarnview::scenelink::frameToImage;

TEST(VideoLayoutTest, TwoByTwoFrameBottomRowFirst) {
    // Bottom row pixels 1-2-3 and 4-5-6, top row 7-8-9 and 10-11-12.
    const std::vector<std::uint8_t> frame{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<std::uint8_t> image(12, 0);
    frameToImage(frame.data(), 2, 2, image.data());
    // Plane 0 is [7 10; 1 4], column-major: 7, 1, 10, 4.
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 4), (std::vector<std::uint8_t>{7, 1, 10, 4}));
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 4, image.begin() + 8), (std::vector<std::uint8_t>{8, 2, 11, 5}));
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 8, image.end()), (std::vector<std::uint8_t>{9, 3, 12, 6}));
}

struct FrameShape {
    std::size_t rows;
    std::size_t columns;
};

class VideoLayoutShapes : public ::testing::TestWithParam<FrameShape> {};

TEST_P(VideoLayoutShapes, EveryPixelLandsAtItsRowColumnAndPlane) {
    // Pixel value from the frame row (0 = bottom), the column and the plane; unique per element.
    const auto [rows, columns] = GetParam();
    const auto value = [](std::size_t frameRow, std::size_t c, std::size_t p) {
        return static_cast<std::uint8_t>((frameRow * 31 + c * 7 + p * 101) % 251);
    };
    std::vector<std::uint8_t> frame;
    for (std::size_t fr = 0; fr < rows; ++fr)
        for (std::size_t c = 0; c < columns; ++c)
            for (std::size_t p = 0; p < 3; ++p) frame.push_back(value(fr, c, p));
    // One spare byte on each side: nothing is written outside the image.
    std::vector<std::uint8_t> image(rows * columns * 3 + 2, 0xEE);
    frameToImage(frame.data(), rows, columns, image.data() + 1);
    EXPECT_EQ(image.front(), 0xEE);
    EXPECT_EQ(image.back(), 0xEE);
    std::size_t wrong = 0;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            for (std::size_t p = 0; p < 3; ++p)
                if (image[1 + r + c * rows + p * rows * columns] != value(rows - 1 - r, c, p)) ++wrong;
    EXPECT_EQ(wrong, 0u);
}

// Sizes around the 32-column strips the copy works in, and the port's usual 480 x 640.
INSTANTIATE_TEST_SUITE_P(Shapes, VideoLayoutShapes,
                         ::testing::Values(FrameShape{3, 2}, FrameShape{1, 1}, FrameShape{5, 32}, FrameShape{4, 33},
                                           FrameShape{7, 70}, FrameShape{480, 640}));
