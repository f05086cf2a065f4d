// A real world of the shared corpus draws headless: shapes cover part of the picture.
#include "RenderFixture.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(CorpusRenderTest, KingsHeadDrawsItsShapes)
{
    const std::string file = sourceDir() + "/../shared/corpus/castle/vrml_2/kings_head.wrl";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    RenderedWorld world(160, 120, file);
    const Picture picture = world.draw();
    ASSERT_EQ(picture.width, 160);
    const Rgb background = picture.at(0, 0);
    int covered = 0, red = 0, blue = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.at(x, y);
            if (!near(c, background, 8)) ++covered;
            if (c.r > 150 && c.g < 60 && c.b < 60) ++red;
            if (c.b > 150 && c.r < 60 && c.g < 60) ++blue;
        }
    // The head (grey), its eyes (red) and its nose (blue) fill about a sixth of the picture.
    EXPECT_GT(covered, picture.width * picture.height / 12);
    EXPECT_LT(covered, picture.width * picture.height / 2);
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 50);
}

}  // namespace

namespace {

// What an Inline loaded is drawn where the Inline stands, once for each place it is used.
TEST(InlineRenderTest, LoadedChildrenAreDrawnOnEveryPath)
{
    TempFolder folder;
    folder.write("part.wrl", "#VRML V2.0 utf8\nShape { appearance Appearance { material Material {"
                             " diffuseColor 0 0 0 emissiveColor 1 1 0 } } geometry Box { size 1 1 1 } }\n");
    const std::string main = folder.write("main.wrl", "#VRML V2.0 utf8\n"
                                                      "Transform { translation -3 0 0 children DEF P Inline { url \"part.wrl\" } }\n"
                                                      "Transform { translation 3 0 0 children USE P }\n");
    RenderedWorld world(64, 64, main);
    const Picture picture = world.draw();
    ASSERT_EQ(picture.width, 64);
    EXPECT_TRUE(near(picture.at(9, 32), {255, 255, 0}, 2)) << picture.at(9, 32);
    EXPECT_TRUE(near(picture.at(55, 32), {255, 255, 0}, 2)) << picture.at(55, 32);
    EXPECT_TRUE(near(picture.at(32, 32), {0, 0, 0}, 0)) << picture.at(32, 32);
}

}  // namespace

namespace {

// Each level uses the one below twice: 2^40 paths down to the innermost group. The frame still
// ends, with the box before them drawn.
TEST(SharedSubtreeRenderTest, ExponentiallyManyPathsEndTheFrame)
{
    std::string world = "DEF L0 Group { }\n";
    for (int level = 1; level <= 40; ++level)
        world = "DEF L" + std::to_string(level) + " Group { children [\n" + world + " USE L" +
                std::to_string(level - 1) + " ] }\n";
    RenderedWorld rendered("Shape { appearance Appearance { material Material { diffuseColor 0 0 0"
                           " emissiveColor 1 0 0 } } geometry Box { } }\n" + world);
    const Picture picture = rendered.draw();
    ASSERT_EQ(picture.width, 64);
    EXPECT_TRUE(near(picture.at(32, 32), {255, 0, 0}, 2)) << picture.at(32, 32);
}

}  // namespace
