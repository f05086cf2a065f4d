// ExpectedPixels: a named world with the pixels it must show, for tables of small rendering cases.
#pragma once

#include "RenderFixture.h"

#include <ostream>
#include <vector>

struct ExpectedPixel {
    int x, y;
    Rgb color;
    int tolerance;
};

struct PixelCase {
    const char* name;
    std::string world;
    std::vector<ExpectedPixel> pixels;
    // gtest prints a failing parameter through PrintTo, so a failure names the case instead of
    // dumping the struct.
    friend void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }
};

// Used as the test-name generator, so each case name must be unique and hold only letters, digits
// and underscores.
inline std::string caseName(const ::testing::TestParamInfo<PixelCase>& info) { return info.param.name; }

inline void expectPixels(const Picture& picture, const std::vector<ExpectedPixel>& pixels)
{
    // An empty picture stops here, before any at() call, and is reported once rather than at every
    // pixel.
    ASSERT_GT(picture.width, 0);
    for (const ExpectedPixel& expected : pixels) {
        const Rgb seen = picture.at(expected.x, expected.y);
        EXPECT_TRUE(near(seen, expected.color, expected.tolerance))
            << "pixel " << expected.x << "," << expected.y << " is " << seen << ", expected " << expected.color;
    }
}
