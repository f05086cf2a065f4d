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

TEST(VideoLayoutTest, ThreeRowsTwoColumns) {
    // Pixel value = 10 * frame row (0 = bottom) + column, same in all planes plus the plane.
    const std::size_t rows = 3, columns = 2;
    std::vector<std::uint8_t> frame;
    for (std::size_t fr = 0; fr < rows; ++fr)
        for (std::size_t c = 0; c < columns; ++c)
            for (std::size_t p = 0; p < 3; ++p) frame.push_back(static_cast<std::uint8_t>(100 * p + 10 * fr + c));
    std::vector<std::uint8_t> image(rows * columns * 3, 0);
    frameToImage(frame.data(), rows, columns, image.data());
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            for (std::size_t p = 0; p < 3; ++p)
                EXPECT_EQ(image[r + c * rows + p * rows * columns], 100 * p + 10 * (rows - 1 - r) + c)
                    << r << "," << c << "," << p;
}
