// MovieTexture on a 6×6 box face at 64×64, unlit: the movie has three one-second frames, red, green
// and blue, and starts at world time 100; the world's time picks the frame shown.
#include "ExpectedPixels.h"
#include "TestMovies.h"

#include <gtest/gtest.h>

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

struct MovieCase {
    const char* name;
    const char* fields;   // more MovieTexture fields
    double time;          // world time
    Rgb seen;
    friend void PrintTo(const MovieCase& c, std::ostream* os) { *os << c.name; }
};

std::string movieWorld(const std::string& fields)
{
    return "Shape { appearance Appearance { texture MovieTexture { url \"rgb.nut\" startTime 100 " + fields +
           " } } geometry Box { size 6 6 0.1 } }";
}

std::string rgbMovie(const TempFolder& folder)
{
    const std::string file = folder.file("rgb.nut");
    EXPECT_TRUE(test_movies::writeSolidMovie(file, 4, 4, 1, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MovieTexturePixelTest : public ::testing::TestWithParam<MovieCase> {};

TEST_P(MovieTexturePixelTest, FrameFollowsTheWorldsTime)
{
    TempFolder folder;
    RenderedWorld world(movieWorld(GetParam().fields), {{"rgb.nut", rgbMovie(folder)}});
    world.scene().setTime(GetParam().time);
    const Picture picture = world.draw();
    expectPixels(picture, {{32, 32, GetParam().seen, 3}});
    EXPECT_TRUE(world.messages().warnings.empty()) << ::testing::PrintToString(world.messages().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Times, MovieTexturePixelTest,
    ::testing::Values(MovieCase{"BeforeStartShowsTheFirstFrame", "", 50, kRed},
                      MovieCase{"FirstSecond", "", 100.5, kRed},
                      MovieCase{"SecondSecond", "", 101.5, kGreen},
                      MovieCase{"ThirdSecond", "", 102.5, kBlue},
                      MovieCase{"WithoutLoopHoldsTheLastFrame", "", 110, kBlue},
                      MovieCase{"LoopStartsOver", "loop TRUE", 103.5, kRed},
                      MovieCase{"LoopSecondRound", "loop TRUE", 104.5, kGreen},
                      MovieCase{"SpeedTwo", "speed 2", 100.75, kGreen},
                      MovieCase{"StopTimeHoldsItsFrame", "stopTime 101.5", 105, kGreen}),
    [](const ::testing::TestParamInfo<MovieCase>& info) { return std::string(info.param.name); });

// One viewer plays forward and back again: going back in time starts the movie over.
TEST(MovieTextureTest, TimeGoingBackShowsEarlierFrames)
{
    TempFolder folder;
    RenderedWorld world(movieWorld("loop TRUE"), {{"rgb.nut", rgbMovie(folder)}});
    const std::pair<double, Rgb> steps[] = {{100.5, kRed}, {102.5, kBlue}, {101.5, kGreen}, {103.2, kRed}, {102.2, kBlue}};
    for (const auto& [time, color] : steps) {
        world.scene().setTime(time);
        const Picture picture = world.draw();
        EXPECT_TRUE(near(picture.at(32, 32), color, 3)) << "at " << time << ": " << picture.at(32, 32);
    }
}

TEST(MovieTextureTest, BrokenMovieWarnsOnceAndDrawsUntextured)
{
    RenderedWorld world(movieWorld(""), {{"rgb.nut", "not a movie at all"}});
    world.scene().setTime(100.5);
    const Picture picture = world.draw();
    world.draw();
    EXPECT_TRUE(near(picture.at(32, 32), kWhite, 0)) << picture.at(32, 32);
    EXPECT_EQ(CapturingSystem::count(world.messages().warnings, "MovieTexture"), 1)
        << ::testing::PrintToString(world.messages().warnings);
}

}  // namespace
