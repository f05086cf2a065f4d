// A field changed by an event shows on the next frame; nothing unchanged is compiled again.
#include "RenderFixture.h"

#include "vrml/fields.h"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

const char* const kWorld =
    "DEF T Transform { children Shape { appearance Appearance { material Material { diffuseColor 0 0 0"
    " emissiveColor 1 0 0 } } geometry DEF B Box { size 1 1 1 } } }";

// Box.size is a plain field (no eventIn): hosts and editors change it by writing it.
TEST(ChangeTrackingTest, WrittenSizeRebuildsTheBox)
{
    RenderedWorld world(kWorld);
    Picture before = world.draw();
    ASSERT_EQ(before.width, 64);
    EXPECT_TRUE(near(before.at(48, 32), {0, 0, 0}, 0));
    const std::size_t builds = world.viewer().geometryBuilds();
    world.draw();
    EXPECT_EQ(world.viewer().geometryBuilds(), builds) << "an unchanged box was compiled again";

    VrmlNodePtr box = world.scene().findNode("B");
    box->eventIn(1.0, "set_size", VrmlSFVec3f(std::array<float, 3>{5, 1, 1}));   // not an eventIn: ignored
    world.scene().update();
    world.draw();
    EXPECT_EQ(world.viewer().geometryBuilds(), builds);
    ASSERT_TRUE(box->setField("size", VrmlSFVec3f(std::array<float, 3>{5, 1, 1})));
    box->setModified();
    Picture after = world.draw();
    EXPECT_TRUE(near(after.at(48, 32), {255, 0, 0}, 2)) << after.at(48, 32);
    EXPECT_EQ(world.viewer().geometryBuilds(), builds + 1);
}

TEST(ChangeTrackingTest, SetTranslationMovesTheShape)
{
    RenderedWorld world(kWorld);
    Picture before = world.draw();
    ASSERT_EQ(before.width, 64);
    EXPECT_TRUE(near(before.at(32, 32), {255, 0, 0}, 2));
    world.scene().findNode("T")->eventIn(1.0, "set_translation", VrmlSFVec3f(std::array<float, 3>{3, 0, 0}));
    world.scene().update();
    Picture after = world.draw();
    EXPECT_TRUE(near(after.at(32, 32), {0, 0, 0}, 0)) << after.at(32, 32);
    EXPECT_TRUE(near(after.at(55, 32), {255, 0, 0}, 2)) << after.at(55, 32);
}

TEST(ChangeTrackingTest, SetCoordIndexRebuildsTheFaceSet)
{
    RenderedWorld world("Shape { geometry DEF F IndexedFaceSet { coord Coordinate { point [ -3 -3 0, 3 -3 0, 0 3 0,"
                        " 0 -20 0 ] } coordIndex [ 0 1 2 -1 ] } }");
    Picture before = world.draw();
    ASSERT_EQ(before.width, 64);
    EXPECT_TRUE(near(before.at(32, 40), {255, 255, 255}, 0));
    world.scene().findNode("F")->eventIn(1.0, "set_coordIndex", VrmlMFInt32({1, 0, 3, -1}));
    world.scene().update();
    Picture after = world.draw();
    EXPECT_TRUE(near(after.at(32, 40), {0, 0, 0}, 0)) << after.at(32, 40);
    EXPECT_TRUE(near(after.at(32, 60), {255, 255, 255}, 0)) << after.at(32, 60);
}

TEST(ChangeTrackingTest, ChangedCoordinatesRebuildTheFaceSet)
{
    RenderedWorld world("Shape { geometry IndexedFaceSet { coord DEF C Coordinate { point [ -3 -3 0, 3 -3 0, 0 3 0 ] }"
                        " coordIndex [ 0 1 2 -1 ] } }");
    Picture before = world.draw();
    ASSERT_EQ(before.width, 64);
    EXPECT_TRUE(near(before.at(32, 40), {255, 255, 255}, 0));
    // Moved far up: the old place is empty now.
    world.scene().findNode("C")->eventIn(1.0, "set_point", VrmlMFVec3f({-3, 10, 0, 3, 10, 0, 0, 16, 0}));
    world.scene().update();
    Picture after = world.draw();
    EXPECT_TRUE(near(after.at(32, 40), {0, 0, 0}, 0)) << after.at(32, 40);
}

TEST(ChangeTrackingTest, NonFiniteCoordinatesAreSkipped)
{
    RenderedWorld world("Shape { geometry IndexedFaceSet { coord DEF C Coordinate { point [ 0 0 0 ] }"
                        " coordIndex [ 0 1 2 -1 3 4 5 -1 ] } }\nDEF B Box { }");
    Picture first = world.draw();
    ASSERT_EQ(first.width, 64);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    world.scene().findNode("C")->eventIn(1.0, "set_point",
                                         VrmlMFVec3f({-3, -3, 0, 3, -3, 0, 0, 3, 0, nan, 0, 0, 1, inf, 0, 2, 2, 2}));
    world.scene().update();
    Picture after = world.draw();
    EXPECT_TRUE(near(after.at(32, 40), {255, 255, 255}, 0)) << after.at(32, 40);
    EXPECT_TRUE(near(after.at(2, 2), {0, 0, 0}, 0));
}

}  // namespace
