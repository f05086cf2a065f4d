// The viewer's camera: relative to the bound viewpoint, the moves navigation makes, the undo stack,
// going from viewpoint to viewpoint, and a camera that stays put when unbound.
#include "../support/TempWorld.h"

#include "vrml/Viewer.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlSField.h"
#include "vrml/VrmlScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using vrml::Camera;
using vrml::Vec3d;

// Compares the three components within 1e-4, labelling each failure with what and the component
// index.
void expectNear(const Vec3d& actual, const Vec3d& expected, const char* what)
{
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << what << " [" << i << "]";
}

// Three viewpoints; the second inside a Transform that moves it 10 along x.
const char* const kWorld =
    "#VRML V2.0 utf8\n"
    "DEF A Viewpoint { position 0 0 5 description \"front\" }\n"
    "Transform { translation 10 0 0 children DEF B Viewpoint { position 0 0 5 orientation 0 1 0 1.5707963 } }\n"
    "DEF C Viewpoint { position 0 3 0 orientation 1 0 0 -1.5707963 jump FALSE }\n"
    "NavigationInfo { speed 2 }\n";

class ViewerCameraTest : public ::testing::Test {
protected:
    // The scene is opened and updated once before the Viewer is made; the tests then find A, the
    // first viewpoint, bound.
    void SetUp() override
    {
        scene = std::make_unique<VrmlScene>(folder.write("world.wrl", kWorld));
        scene->open();
        scene->update();
        viewer = std::make_unique<Viewer>(scene.get());
    }
    // The viewer goes before the scene it is registered with; the folder, declared first, is
    // destroyed last.
    void TearDown() override
    {
        viewer.reset();
        scene.reset();
    }
    TempFolder folder;
    std::unique_ptr<VrmlScene> scene;
    std::unique_ptr<Viewer> viewer;
};

TEST_F(ViewerCameraTest, FreshCameraSitsAtTheBoundViewpoint)
{
    // getCamera is the offset from the bound viewpoint, so a fresh camera equals the default
    // Camera, while getCameraAbsolute gives A's position and the default -z view.
    EXPECT_EQ(viewer->getCamera(), Camera{});
    const Camera c = viewer->getCameraAbsolute();
    expectNear(c.position, {0, 0, 5}, "position");
    expectNear(c.direction, {0, 0, -1}, "direction");
    expectNear(c.up, {0, 1, 0}, "up");
    EXPECT_DOUBLE_EQ(viewer->getRecommendedMovementStep(), 2.0) << "the NavigationInfo's speed";
}

TEST_F(ViewerCameraTest, MovesAreInTheViewpointsFrame)
{
    // B's quarter turn about y takes the default -z view to -x, and its Transform adds 10 to x.
    viewer->gotoViewpoint(1);   // B: at 10 0 5, turned to look down -x
    expectNear(viewer->getCameraAbsolute().position, {10, 0, 5}, "at B");
    expectNear(viewer->getCameraAbsolute().direction, {-1, 0, 0}, "B looks down -x");
    viewer->step(2);
    // step moves along the relative forward axis, -z: 2 forward is x 10 - 2 = 8 in the world.
    expectNear(viewer->getCamera().position, {0, 0, -2}, "relative: forward");
    expectNear(viewer->getCameraAbsolute().position, {8, 0, 5}, "absolute: along -x");
    viewer->slideH(1);
    // Right is direction × up = (-1,0,0) × (0,1,0) = (0,0,-1), so z falls from 5 to 4.
    expectNear(viewer->getCameraAbsolute().position, {8, 0, 4}, "right of -x is -z");
    viewer->slideV(1);
    expectNear(viewer->getCameraAbsolute().position, {8, 1, 4}, "up");
    viewer->rotateH(1.5707963);   // a quarter turn to the left
    expectNear(viewer->getCameraAbsolute().direction, {0, 0, 1}, "turned left from -x");
    viewer->rotateV(0.3);
    EXPECT_GT(viewer->getCameraAbsolute().direction[1], 0.29) << "looking up";
    viewer->rotateS(0.2);
    // straightenUp levels the view: up becomes +y and the relative direction loses its vertical
    // part.
    viewer->straightenUp();
    expectNear(viewer->getCamera().up, {0, 1, 0}, "straight");
    EXPECT_NEAR(viewer->getCamera().direction[1], 0, 1e-9);
}

TEST_F(ViewerCameraTest, UndoRestoresAndGoingToViewpointsCycles)
{
    // pushCameraState saves the current relative camera; popCameraState brings it back, undoing
    // the step and the turn.
    viewer->pushCameraState();
    viewer->step(3);
    viewer->rotateH(0.5);
    viewer->popCameraState();
    EXPECT_EQ(viewer->getCamera(), Camera{});
    viewer->popCameraState();   // nothing left: no change
    EXPECT_EQ(viewer->getCamera(), Camera{});

    // Next goes A, B, C, then wraps to A; previous from A gives C.
    viewer->gotoNextViewpoint();
    EXPECT_EQ(scene->bindableViewpointTop(), scene->findNode("B").get());
    viewer->gotoNextViewpoint();
    viewer->gotoNextViewpoint();
    EXPECT_EQ(scene->bindableViewpointTop(), scene->findNode("A").get()) << "wraps around";
    viewer->gotoPrevViewpoint();
    EXPECT_EQ(scene->bindableViewpointTop(), scene->findNode("C").get());
    viewer->popCameraState();   // going to a viewpoint pushed the camera of before
    expectNear(viewer->getCameraAbsolute().position, {0, 0, 5}, "back where A had it");
}

TEST_F(ViewerCameraTest, UnboundCameraStaysWhenTheViewpointMoves)
{
    // Unbound, the absolute camera stays put and its offset absorbs the move: 5 - 50 = -45.
    viewer->bindCamera(false);
    auto* a = scene->findNode("A")->toViewpoint();
    const float far[3] = {0, 0, 50};
    a->setPosition(far);
    expectNear(viewer->getCameraAbsolute().position, {0, 0, 5}, "unbound: stays");
    expectNear(viewer->getCamera().position, {0, 0, -45}, "relative to the moved viewpoint");
    // Rebinding keeps the offset of -45, so moving A to 60 puts the camera at 60 - 45 = 15.
    viewer->bindCamera(true);
    expectNear(viewer->getCameraAbsolute().position, {0, 0, 5}, "binding keeps it in place");
    a->setPosition(std::array<float, 3>{0, 0, 60}.data());
    expectNear(viewer->getCameraAbsolute().position, {0, 0, 15}, "bound: moves along");
}

TEST_F(ViewerCameraTest, LeavingAViewpointKeepsTheView)
{
    viewer->step(1);
    const Camera before = viewer->getCameraAbsolute();
    // leaveViewpoint unbinds A but keeps the absolute position and direction the camera had.
    viewer->leaveViewpoint();
    EXPECT_NE(scene->bindableViewpointTop(), scene->findNode("A").get());
    const Camera after = viewer->getCameraAbsolute();
    expectNear(after.position, before.position, "position");
    expectNear(after.direction, before.direction, "direction");
}

TEST_F(ViewerCameraTest, WorldBindingFollowsJump)
{
    viewer->step(1);
    // A route or script binds C, whose jump is FALSE: the camera stays where it was.
    const Camera before = viewer->getCameraAbsolute();
    scene->findNode("C")->eventIn(1.0, "set_bind", VrmlSFBool(true));
    scene->update();
    // followBoundViewpoint applies the new binding to the camera: with jump FALSE the absolute
    // view is kept.
    viewer->followBoundViewpoint();
    expectNear(viewer->getCameraAbsolute().position, before.position, "jump FALSE keeps the view");
    // B jumps.
    scene->findNode("B")->eventIn(2.0, "set_bind", VrmlSFBool(true));
    scene->update();
    viewer->followBoundViewpoint();
    expectNear(viewer->getCameraAbsolute().position, {10, 0, 5}, "jump TRUE goes there");
}

TEST(CameraTest, OrbitTurnsPositionAndViewAboutTheCentre)
{
    Camera c;
    c.position = {0, 0, 10};
    // A quarter turn about +y through the origin takes (0,0,10) to (10,0,0) and the -z view to -x,
    // still toward the centre.
    c.orbit({0, 0, 0}, {0, 1, 0}, 1.5707963);
    expectNear(c.position, {10, 0, 0}, "position");
    expectNear(c.direction, {-1, 0, 0}, "still looking at the centre");
    expectNear(c.up, {0, 1, 0}, "up");
}

}  // namespace
