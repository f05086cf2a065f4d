// MovieTexture on a 6×6 box face at 64×64, unlit: the movie has three one-second frames, red, green
// and blue, and starts at world time 100; the world's time picks the frame shown.
#include "ExpectedPixels.h"
#include "TestMovies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

std::string movieWorld(const std::string& fields)
{
    return "Shape { appearance Appearance { texture MovieTexture { url \"rgb.nut\" startTime 100 " + fields +
           " } } geometry Box { size 6 6 0.1 } }";
}

std::string rgbMovie()
{
    TempFolder folder;
    const std::string file = folder.file("rgb.nut");
    EXPECT_TRUE(test_movies::writeSolidMovie(file, 4, 4, 1, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One world per case, drawn at each world time in turn (earlier times after later ones too).
struct MovieCase {
    const char* name;
    const char* fields;                          // more MovieTexture fields
    std::vector<std::pair<double, Rgb>> shown;   // world time, colour seen
    friend void PrintTo(const MovieCase& c, std::ostream* os) { *os << c.name; }
};

class MovieTexturePixelTest : public ::testing::TestWithParam<MovieCase> {};

TEST_P(MovieTexturePixelTest, FrameFollowsTheWorldsTime)
{
    RenderedWorld world(movieWorld(GetParam().fields), {{"rgb.nut", rgbMovie()}});
    for (const auto& [time, color] : GetParam().shown) {
        world.scene().setTime(time);
        const Picture picture = world.draw();
        ASSERT_GT(picture.width, 0);
        EXPECT_TRUE(near(picture.at(32, 32), color, 3)) << "at " << time << ": " << picture.at(32, 32);
    }
    EXPECT_TRUE(world.messages().warnings.empty()) << ::testing::PrintToString(world.messages().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Times, MovieTexturePixelTest,
    ::testing::Values(
        // The first frame shows before startTime; without loop the last one stays after the end.
        MovieCase{"PlaysOnceAndHoldsTheLastFrame", "",
                  {{50, kRed}, {100.5, kRed}, {101.5, kGreen}, {102.5, kBlue}, {110, kBlue}}},
        // Going back in time starts the movie over.
        MovieCase{"LoopStartsOver", "loop TRUE",
                  {{100.5, kRed}, {102.5, kBlue}, {103.5, kRed}, {104.5, kGreen}, {101.5, kGreen}, {102.2, kBlue}}},
        MovieCase{"SpeedTwo", "speed 2", {{100.25, kRed}, {100.75, kGreen}, {101.25, kBlue}}},
        MovieCase{"StopTimeHoldsItsFrame", "stopTime 101.5", {{101.2, kGreen}, {105, kGreen}}}),
    [](const ::testing::TestParamInfo<MovieCase>& info) { return std::string(info.param.name); });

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

namespace {

// A playing movie keeps the viewer drawing; before it starts and after it ends, an idle world
// is not drawn again.
TEST(MovieTextureTest, PlayingMovieAsksForFrames)
{
    RenderedWorld world(movieWorld(""), {{"rgb.nut", rgbMovie()}});
    const std::pair<double, bool> cases[] = {{50, false}, {100.5, true}, {102.5, true}, {110, false}};
    for (const auto& [time, playing] : cases) {
        world.scene().setTime(time);
        world.draw();
        EXPECT_EQ(world.viewer().redrawNeeded(), playing) << "at " << time;
    }
}

}  // namespace
