// A field changed by an event shows on the next frame; nothing unchanged is compiled again.
#include "RenderFixture.h"

#include "vrml/fields.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

const char* const kWorld =
    "DEF T Transform { children Shape { appearance Appearance { material Material { diffuseColor 0 0 0"
    " emissiveColor 1 0 0 } } geometry DEF B Box { size 1 1 1 } } }";

// Box.size is a plain field (no eventIn): hosts and editors change it by writing it.
TEST(ChangeTrackingTest, WrittenSizeResizesTheBox)
{
    RenderedWorld world(kWorld);
    Picture before = world.draw();
    ASSERT_EQ(before.width, 64);
    EXPECT_TRUE(near(before.at(48, 32), {0, 0, 0}, 0));

    VrmlNodePtr box = world.scene().findNode("B");
    box->eventIn(1.0, "set_size", VrmlSFVec3f(std::array<float, 3>{5, 1, 1}));   // not an eventIn: ignored
    world.scene().update();
    EXPECT_TRUE(near(world.draw().at(48, 32), {0, 0, 0}, 0));
    ASSERT_TRUE(box->setField("size", VrmlSFVec3f(std::array<float, 3>{5, 1, 1})));
    box->setModified();
    Picture after = world.draw();
    EXPECT_TRUE(near(after.at(48, 32), {255, 0, 0}, 2)) << after.at(48, 32);
}

// A face set is compiled into a vertex buffer once, and again only when it or its coordinates change.
TEST(ChangeTrackingTest, FaceSetsAreCompiledOnlyWhenChanged)
{
    RenderedWorld world("Shape { geometry IndexedFaceSet { coord DEF C Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
                        " coordIndex [ 0 1 2 ] } }");
    world.draw();
    const std::size_t builds = world.viewer().geometryBuilds();
    EXPECT_EQ(builds, 1u);
    world.draw();
    EXPECT_EQ(world.viewer().geometryBuilds(), builds) << "an unchanged face set was compiled again";
    world.scene().findNode("C")->eventIn(1.0, "set_point", VrmlMFVec3f(std::vector<float>{0, 0, 0, 2, 0, 0, 0, 2, 0}));
    world.scene().update();
    world.draw();
    EXPECT_EQ(world.viewer().geometryBuilds(), builds + 1);
}

// An event on a node of the world; the picture before and after it, each at one place.
struct EventCase {
    const char* name;
    const char* world;
    const char* node;
    const char* event;
    std::function<std::unique_ptr<VrmlField>()> value;
    int x, y;                             // where the picture changes
    Rgb before;
    int beforeTolerance;
    Rgb after;                            // drawn exactly
    int afterX = -1, afterY = -1;         // a second place that must show `before` afterwards
};

class EventChangesThePicture : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventChangesThePicture, OnTheNextFrame)
{
    const EventCase& c = GetParam();
    RenderedWorld world(c.world);
    Picture first = world.draw();
    ASSERT_EQ(first.width, 64);
    EXPECT_TRUE(near(first.at(c.x, c.y), c.before, c.beforeTolerance)) << first.at(c.x, c.y);
    world.scene().findNode(c.node)->eventIn(1.0, c.event, *c.value());
    world.scene().update();
    Picture after = world.draw();
    EXPECT_TRUE(near(after.at(c.x, c.y), c.after, 0)) << after.at(c.x, c.y);
    if (c.afterX >= 0) {
        EXPECT_TRUE(near(after.at(c.afterX, c.afterY), c.before, c.beforeTolerance)) << after.at(c.afterX, c.afterY);
    }
}

INSTANTIATE_TEST_SUITE_P(ChangeTrackingTest, EventChangesThePicture, ::testing::Values(
    EventCase{"SetTranslationMovesTheShape", kWorld, "T", "set_translation",
              [] { return std::make_unique<VrmlSFVec3f>(std::array<float, 3>{3, 0, 0}); },
              32, 32, {255, 0, 0}, 2, {0, 0, 0}, 55, 32},
    EventCase{"SetCoordIndexRebuildsTheFaceSet",
              "Shape { geometry DEF F IndexedFaceSet { coord Coordinate { point [ -3 -3 0, 3 -3 0, 0 3 0,"
              " 0 -20 0 ] } coordIndex [ 0 1 2 -1 ] } }",
              "F", "set_coordIndex", [] { return std::make_unique<VrmlMFInt32>(std::vector<int>{1, 0, 3, -1}); },
              32, 40, {255, 255, 255}, 0, {0, 0, 0}, 32, 60},
    // Moved far up: the old place is empty now.
    EventCase{"ChangedCoordinatesRebuildTheFaceSet",
              "Shape { geometry IndexedFaceSet { coord DEF C Coordinate { point [ -3 -3 0, 3 -3 0, 0 3 0 ] }"
              " coordIndex [ 0 1 2 -1 ] } }",
              "C", "set_point",
              [] { return std::make_unique<VrmlMFVec3f>(std::vector<float>{-3, 10, 0, 3, 10, 0, 0, 16, 0}); },
              32, 40, {255, 255, 255}, 0, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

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

namespace {

// An idle world is not drawn again; a change, a camera move or a switch asks for one frame.
TEST(IdleFrameTest, OnlyChangesAreDrawn)
{
    RenderedWorld world(kWorld);
    ViewerOpenGL& v = world.viewer();
    v.resize(64, 64);
    EXPECT_TRUE(v.redrawIfNeeded()) << "the first frame";
    EXPECT_FALSE(v.redrawIfNeeded()) << "nothing changed";
    world.scene().update();
    EXPECT_FALSE(v.redrawIfNeeded()) << "a pass without events changes nothing";
    world.scene().findNode("T")->eventIn(1.0, "set_translation", VrmlSFVec3f(std::array<float, 3>{1, 0, 0}));
    world.scene().update();
    EXPECT_TRUE(v.redrawIfNeeded()) << "an event moved the box";
    v.step(1);
    EXPECT_TRUE(v.redrawIfNeeded()) << "the camera moved";
    v.setSwitch(ViewerOpenGL::Switch::Wireframe, true);
    EXPECT_TRUE(v.redrawIfNeeded());
    EXPECT_FALSE(v.redrawIfNeeded());
}

}  // namespace
