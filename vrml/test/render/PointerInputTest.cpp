// Pointer input through the viewer: sensors picked against the real geometry (on every path of a
// shared node), and the navigation modes with gravity and collision.
#include "RenderFixture.h"

#include "vrml/fields.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {


const VrmlSFVec3f& vec3Of(VrmlScene& scene, const char* node, const char* field)
{
    return *dynamic_cast<const VrmlSFVec3f*>(scene.findNode(node)->getField(field));
}

// A PlaneSensor beside a box moves the box's Transform: the drag moves the picture with it.
TEST(PointerInputTest, PlaneSensorDragMovesItsTransform)
{
    RenderedWorld world("DEF T Transform { children [ DEF P PlaneSensor { }\n"
                        "  Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }"
                        " geometry Box { size 2 2 2 } } ] }\n"
                        "ROUTE P.translation_changed TO T.set_translation\n");
    ViewerOpenGL& v = world.viewer();
    EXPECT_TRUE(near(world.draw().at(32, 32), {255, 0, 0}, 0));
    v.input({ViewerOpenGL::Press, 1, 32, 32});
    EXPECT_EQ(v.pointerGrab(), 1) << "the sensor holds the pointer";
    v.input({ViewerOpenGL::Drag, 1, 48, 32});
    v.input({ViewerOpenGL::Release, 1, 48, 32});
    EXPECT_EQ(v.pointerGrab(), 0);
    // 16 pixels of 64 across a 45° view at distance 9 (the box's front face): 9·tan(22.5°)/2.
    const float moved = vec3Of(world.scene(), "T", "translation").get()[0];
    EXPECT_NEAR(moved, 9 * std::tan(0.3927) / 2, 0.15);
    EXPECT_FLOAT_EQ(vec3Of(world.scene(), "P", "offset").get()[0], moved) << "autoOffset keeps the place";
    const Picture after = world.draw();
    EXPECT_TRUE(near(after.at(16, 32), {0, 0, 0}, 0)) << after.at(16, 32);
    EXPECT_TRUE(near(after.at(52, 32), {255, 0, 0}, 0)) << after.at(52, 32);
}

// A TouchSensor under a node USE'd twice senses both places; a click there sets touchTime, and
// hitPoint is in the sensor's coordinates.
TEST(PointerInputTest, TouchSensorSensesEveryUse)
{
    RenderedWorld world("DEF G Group { children [ DEF S TouchSensor { }\n"
                        "  Shape { geometry Box { size 2 2 2 } } ] }\n"
                        "Transform { translation 4 0 0 children USE G }\n"
                        "Transform { translation -4 0 0 children USE G }\n");
    ViewerOpenGL& v = world.viewer();
    world.draw();
    world.scene().setTime(5.0);
    v.input({ViewerOpenGL::Motion, 0, 32, 2});
    EXPECT_EQ(v.cursor(), 0) << "nothing under the pointer";
    // The copy in the middle (the other two lie off the picture's sides).
    v.input({ViewerOpenGL::Motion, 0, 36, 32});
    EXPECT_EQ(v.cursor(), 1) << "over sensed geometry";
    const auto* over = dynamic_cast<const VrmlSFBool*>(world.scene().findNode("S")->getEventOut("isOver"));
    ASSERT_TRUE(over);
    EXPECT_TRUE(over->get());
    const VrmlSFVec3f& hit = *dynamic_cast<const VrmlSFVec3f*>(world.scene().findNode("S")->getEventOut("hitPoint_changed"));
    EXPECT_NEAR(hit.get()[2], 1.0f, 1e-3) << "on the box's front face";
    EXPECT_GT(hit.get()[0], 0.1f);
    v.input({ViewerOpenGL::Press, 1, 36, 32});
    v.input({ViewerOpenGL::Release, 1, 36, 32});
    const auto* touch = dynamic_cast<const VrmlSFTime*>(world.scene().findNode("S")->getEventOut("touchTime"));
    ASSERT_TRUE(touch);
    EXPECT_DOUBLE_EQ(touch->get(), 5.0);
}

TEST(PointerInputTest, ProjectBeamFindsTheSurfaceUnderThePixel)
{
    RenderedWorld world("Shape { geometry Box { size 2 2 2 } }\n");
    world.draw();
    const vrml::Vec3d p = world.viewer().projectBeam(32, 32);
    EXPECT_NEAR(p[2], 1.0, 1e-3);
    EXPECT_NEAR(p[0], 0.0, 0.2);
}

// Walking: up the picture moves forward, stops short of a wall by the avatar's width, and gravity
// keeps the eye at avatar height above the floor.
TEST(PointerInputTest, WalkStopsAtWallsAndKeepsToTheFloor)
{
    RenderedWorld world("Viewpoint { position 0 3 10 }\n"
                        "NavigationInfo { type \"WALK\" speed 1 avatarSize [ 0.25 1.6 0.75 ] }\n"
                        "Shape { geometry Box { size 100 0.2 100 } }\n"                               // floor at y 0.1
                        "Transform { translation 0 1 4 children Shape { geometry Box { size 100 10 0.2 } } }\n");  // wall at z 4.1
    ViewerOpenGL& v = world.viewer();
    v.setNavigationMode(Viewer::NavigationMode::Walk);
    world.draw();
    v.input({ViewerOpenGL::Press, 1, 32, 60});
    v.input({ViewerOpenGL::Drag, 1, 32, 40});   // 20/64 of the picture: 10·step·20/64 ≈ 3.1 forward
    const vrml::Camera c = v.getCameraAbsolute();
    EXPECT_NEAR(c.position[2], 10 - 10.0 * 20 / 64, 1e-3);
    EXPECT_NEAR(c.position[1], 0.1 + 1.6, 1e-3) << "gravity brought the eye down to avatar height";
    for (int y = 40; y > 0; y -= 5) v.input({ViewerOpenGL::Drag, 1, 32, y});
    EXPECT_NEAR(v.getCameraAbsolute().position[2], 4.1 + 0.25, 1e-3) << "stopped by the wall";
    v.input({ViewerOpenGL::Release, 1, 32, 0});
    v.popCameraState();
    EXPECT_NEAR(v.getCameraAbsolute().position[2], 10, 1e-4) << "the drag can be undone";
}

// The world's NavigationInfo chooses how a new viewer moves: its first type, FLY when it names
// none of the modes.
TEST(PointerInputTest, NavigationInfoChoosesTheMode)
{
    const std::pair<const char*, Viewer::NavigationMode> cases[] = {
        {"", Viewer::NavigationMode::Fly},                        // no NavigationInfo at all
        {"NavigationInfo { }", Viewer::NavigationMode::Walk},     // the default type list starts with WALK
        {"NavigationInfo { type \"EXAMINE\" }", Viewer::NavigationMode::Examine},
        {"NavigationInfo { type [ \"NONE\", \"WALK\" ] }", Viewer::NavigationMode::None},
        {"NavigationInfo { type \"ANY\" }", Viewer::NavigationMode::Fly},
        {"NavigationInfo { type \"walk\" }", Viewer::NavigationMode::Fly},
    };
    for (const auto& [world, mode] : cases) {
        RenderedWorld w(world);
        EXPECT_EQ(w.viewer().navigationMode(), mode) << world;
    }
}

TEST(PointerInputTest, ExamineTurnsAboutTheScenesCentre)
{
    RenderedWorld world("Transform { translation 0 0 -5 children Shape { geometry Box { } } }\n");
    ViewerOpenGL& v = world.viewer();
    v.setNavigationMode(Viewer::NavigationMode::Examine);
    world.draw();
    v.input({ViewerOpenGL::Press, 1, 16, 32});
    v.input({ViewerOpenGL::Drag, 1, 48, 32});   // half the picture: a quarter turn
    const vrml::Camera c = v.getCameraAbsolute();
    // From 15 in front of the box's centre (0 0 -5) to 15 beside it, still looking at it.
    EXPECT_NEAR(std::hypot(c.position[0], c.position[2] + 5), 15, 1e-3);
    EXPECT_NEAR(std::abs(c.position[0]), 15, 1e-3);
    EXPECT_NEAR(c.direction[0] * c.position[0] + c.direction[2] * (c.position[2] + 5), -15, 1e-3);
}

}  // namespace

namespace {

// A click on an Anchor's geometry goes to the viewpoint it names, or hands another world to the
// System; a press that ends elsewhere follows nothing.
TEST(AnchorTest, ClickFollowsTheLink)
{
    RenderedWorld world("DEF FAR Viewpoint { position 0 0 50 }\n"
                        "DEF NEAR Viewpoint { position 0 0 5 }\n"
                        "Anchor { url \"#NEAR\" children Shape { geometry Box { } } }\n"
                        "Transform { translation 0 1.2 0 children Anchor { url \"other.wrl\" parameter \"target=x\""
                        "  children Shape { geometry Box { size 20 1 1 } } } }\n");
    ViewerOpenGL& v = world.viewer();
    world.draw();
    v.input({ViewerOpenGL::Motion, 0, 32, 32});
    EXPECT_EQ(v.cursor(), 1) << "links show as something to click";
    v.input({ViewerOpenGL::Press, 1, 32, 32});
    v.input({ViewerOpenGL::Release, 1, 2, 2});
    EXPECT_EQ(world.scene().bindableViewpointTop(), world.scene().findNode("FAR").get()) << "released elsewhere";
    v.input({ViewerOpenGL::Press, 1, 32, 32});
    v.input({ViewerOpenGL::Release, 1, 32, 32});
    EXPECT_EQ(world.scene().bindableViewpointTop(), world.scene().findNode("NEAR").get());

    world.draw();   // from NEAR (0 0 5): the upper box fills rows 3 to 20
    v.input({ViewerOpenGL::Press, 1, 32, 10});
    v.input({ViewerOpenGL::Release, 1, 32, 10});
    ASSERT_EQ(world.messages().loadedUrls.size(), 1u);
    EXPECT_NE(world.messages().loadedUrls[0].find("other.wrl"), std::string::npos);
    EXPECT_EQ(world.messages().loadedUrls[0].front(), '/') << "resolved against the world's folder";
}

// A Collision node with collide FALSE lets the avatar walk through; its proxy stands in for it.
TEST(CollisionTest, CollideFalseAndProxy)
{
    const char* walls =
        "NavigationInfo { avatarSize [ 0.25 1.6 0.75 ] }\n"
        "Collision { collide FALSE children Transform { translation 0 0 6 children Shape { geometry Box { size 100 100 0.2 } } } }\n"
        "Collision { proxy Transform { translation 0 0 2 children Shape { geometry Box { size 100 100 0.2 } } }"
        "  children Transform { translation 0 0 -20 children Shape { geometry Box { } } } }\n";
    RenderedWorld world(walls);
    ViewerOpenGL& v = world.viewer();
    v.setNavigationMode(Viewer::NavigationMode::Fly);
    world.draw();
    v.input({ViewerOpenGL::Press, 1, 32, 63});
    for (int y = 58; y >= 0; y -= 6) v.input({ViewerOpenGL::Drag, 1, 32, y});
    EXPECT_NEAR(v.getCameraAbsolute().position[2], 2.1 + 0.25, 1e-3) << "through the first wall, stopped by the proxy";
}

}  // namespace
