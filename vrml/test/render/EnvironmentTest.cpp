// Point and spot lights, Fog, Background bands, LOD and Billboard: each world with a short table
// of the pixels it must show. The camera is the default one: at 0 0 10 looking down -Z, 45°.
#include "ExpectedPixels.h"

#include "TestImages.h"

#include "vrml/fields.h"

#include <gtest/gtest.h>

namespace {

class EnvironmentPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(EnvironmentPixels, ShowTheExpectedColours)
{
    RenderedWorld world(GetParam().world);
    expectPixels(world.draw(), GetParam().pixels);
}

// A white wall facing the camera, 2 units before the origin plane.
#define WALL "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } } geometry Box { size 20 20 0.1 } }\n"
#define NO_HEADLIGHT "NavigationInfo { headlight FALSE }\n"

INSTANTIATE_TEST_SUITE_P(EnvironmentTest, EnvironmentPixels, ::testing::Values(
    // A point light 1 in front of the wall's middle: full in the middle, nothing beyond its radius.
    PixelCase{"PointLightReachesItsRadius",
              NO_HEADLIGHT "PointLight { location 0 0 1 radius 2 color 0 1 0 }\n" WALL,
              {{32, 32, {0, 255, 0}, 3}, {2, 32, {0, 0, 0}, 0}, {32, 2, {0, 0, 0}, 0}}},
    // Attenuation 0 0 1 at distance 1 still gives full light; at the edge of a 4-unit radius it is
    // a sixteenth (times the angle's cosine).
    PixelCase{"PointLightAttenuates",
              NO_HEADLIGHT "PointLight { location 0 0 1 radius 100 attenuation 0 0 1 }\n" WALL,
              {{32, 32, {255, 255, 255}, 3}, {2, 32, {8, 8, 8}, 8}}},
    // A narrow spot straight at the wall lights its middle and nothing off its cone.
    PixelCase{"SpotLightLightsItsCone",
              NO_HEADLIGHT "SpotLight { location 0 0 5 direction 0 0 -1 cutOffAngle 0.1 beamWidth 0.05 color 1 0 0 }\n" WALL,
              {{32, 32, {255, 0, 0}, 3}, {12, 32, {0, 0, 0}, 0}, {32, 52, {0, 0, 0}, 0}}},
    // Point lights are not scoped: one inside a group lights a shape outside it.
    PixelCase{"PointLightIsNotScoped",
              NO_HEADLIGHT "Group { children PointLight { location 0 0 1 color 0 0 1 } }\n" WALL,
              {{32, 32, {0, 0, 255}, 3}}},
    // Linear fog over 20 units: the wall at distance 10 is half fogged; the sky is not.
    PixelCase{"LinearFogHalfWay",
              "Fog { color 1 0 0 visibilityRange 20 }\n"
              "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } }"
              " geometry Box { size 2 2 0.01 } }\n",
              {{32, 32, {128, 0, 128}, 4}, {2, 2, {0, 0, 0}, 0}}},
    // Exponential fog at distance 10 of 20: 1 - e^-1 of the fog colour.
    PixelCase{"ExponentialFog",
              "Fog { color 1 1 1 fogType \"EXPONENTIAL\" visibilityRange 20 }\n"
              "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 } } geometry Box { size 2 2 0.01 } }\n",
              {{32, 32, {161, 161, 161}, 4}}},
    // Sky from blue at the zenith to red at the horizon, green ground: the horizon splits the picture.
    PixelCase{"BackgroundBands",
              "Background { skyColor [ 0 0 1, 1 0 0 ] skyAngle [ 1.5708 ] groundColor [ 0 1 0, 0 1 0 ] groundAngle [ 1.5708 ] }\n",
              {{32, 31, {254, 0, 1}, 3}, {32, 0, {192, 0, 63}, 6}, {32, 40, {0, 255, 0}, 0}}},
    // One sky colour fills everything; ground colours without angles draw no ground.
    PixelCase{"BackgroundOneColourNoGround",
              "Background { skyColor 0 1 1 groundColor 1 0 0 }\n",
              {{32, 5, {0, 255, 255}, 0}, {32, 60, {0, 255, 255}, 0}}},
    // LOD: the camera is 10 away; ranges [ 5 ] choose the second level.
    PixelCase{"LodChoosesByDistance",
              "LOD { range [ 5 ] level [\n"
              "  Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry Box { } }\n"
              "  Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box { } } ] }\n",
              {{32, 32, {0, 255, 0}, 0}}},
    // A Billboard turns its +Z to the eye: a one-sided (solid) face on +Z is seen although the
    // Billboard's coordinate system starts turned away by a half turn.
    PixelCase{"BillboardFacesTheViewer",
              "Transform { rotation 0 1 0 3.14159 children Billboard { children Shape {"
              " appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 1 0 } }"
              " geometry IndexedFaceSet { coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] }"
              " coordIndex [ 0 1 2 3 -1 ] } } } }\n",
              {{32, 32, {255, 255, 0}, 0}}}),
    caseName);

// The rendering switches change the picture, and turning one back restores it.
TEST(EnvironmentTest, RenderingSwitches)
{
    RenderedWorld world("Shape { appearance Appearance { material Material { diffuseColor 1 0 0 transparency 0.5 } }"
                        " geometry Box { size 4 4 4 } }\n"
                        "Background { skyColor 0 0 1 }\n");
    const Picture lit = world.draw();
    ASSERT_EQ(lit.width, 64);
    EXPECT_GT(lit.at(32, 32).b, 60) << "half transparent: the sky shows through " << lit.at(32, 32);

    world.viewer().setSwitch(ViewerOpenGL::Switch::Transparency, false);
    EXPECT_TRUE(world.viewer().redrawNeeded());
    EXPECT_EQ(world.draw().at(32, 32).b, 0);

    world.viewer().setSwitch(ViewerOpenGL::Switch::Headlight, false);
    EXPECT_TRUE(near(world.draw().at(32, 32), {0, 0, 0}, 0)) << "no light, no emissive colour";

    world.viewer().setSwitch(ViewerOpenGL::Switch::Lighting, false);
    EXPECT_TRUE(near(world.draw().at(32, 32), {255, 0, 0}, 0)) << "unlit shapes show their diffuse colour";

    world.viewer().setSwitch(ViewerOpenGL::Switch::Wireframe, true);
    const Picture wire = world.draw();
    EXPECT_TRUE(near(wire.at(32, 32), {0, 0, 255}, 0)) << "wireframe leaves the faces open " << wire.at(32, 32);
    int red = 0;
    for (int x = 0; x < 64; ++x) red += wire.at(x, 32).r > 200;
    EXPECT_GE(red, 2) << "the box's edges are drawn";
}

// Shapes outside the view are not drawn at all.
TEST(EnvironmentTest, ShapesOutsideTheViewAreCulled)
{
    RenderedWorld world("Shape { geometry Box { } }\n"
                        "Transform { translation 0 0 30 children Shape { geometry Box { } } }\n"
                        "Transform { translation 100 0 0 children Shape { geometry Box { } } }\n");
    world.draw();
    EXPECT_EQ(world.viewer().drawnShapes(), 1u);
    EXPECT_EQ(world.viewer().culledShapes(), 2u);
}

}  // namespace

namespace {

const VrmlField* eventOut(RenderedWorld& world, const char* node, const char* name)
{
    return world.scene().findNode(node)->getEventOut(name);
}

// ProximitySensors follow the camera and VisibilitySensors what it sees, frame by frame.
TEST(EnvironmentalSensorTest, FollowTheCamera)
{
    RenderedWorld world("DEF P ProximitySensor { size 4 4 4 }\n"
                        "DEF SEEN VisibilitySensor { size 1 1 1 }\n"
                        "Transform { translation 100 0 0 children DEF HIDDEN VisibilitySensor { size 1 1 1 } }\n");
    world.scene().setTime(2.0);
    world.draw();
    auto active = [&](const char* node) { return dynamic_cast<const VrmlSFBool*>(eventOut(world, node, "isActive"))->get(); };
    EXPECT_FALSE(active("P")) << "the camera starts at 0 0 10, outside";
    EXPECT_TRUE(active("SEEN"));
    EXPECT_FALSE(active("HIDDEN"));
    world.viewer().step(9);   // to 0 0 1
    EXPECT_TRUE(world.viewer().redrawNeeded());
    world.draw();
    EXPECT_TRUE(active("P"));
    const auto* position = dynamic_cast<const VrmlSFVec3f*>(eventOut(world, "P", "position_changed"));
    EXPECT_NEAR(position->get()[2], 1.0f, 1e-4);
    const auto* enter = dynamic_cast<const VrmlSFTime*>(eventOut(world, "P", "enterTime"));
    EXPECT_DOUBLE_EQ(enter->get(), 2.0);
    world.viewer().rotateH(3.14159);   // looking back: the box near the origin is behind
    world.draw();
    EXPECT_FALSE(active("SEEN"));
}

}  // namespace

namespace {

// Antialiasing blends the edges of a shape into what lies behind it.
TEST(AntialiasingTest, EdgesGetInBetweenColours)
{
    RenderedWorld world("Transform { rotation 0 0 1 0.3 children Shape { appearance Appearance { material Material {"
                        " diffuseColor 0 0 0 emissiveColor 1 1 1 } } geometry Box { size 4 4 1 } } }\n");
    auto blended = [&world] {
        const Picture p = world.draw();
        int between = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) between += p.at(x, y).r > 20 && p.at(x, y).r < 235;
        return between;
    };
    EXPECT_EQ(blended(), 0) << "without antialiasing every pixel is the box or the background";
    world.viewer().setSwitch(ViewerOpenGL::Switch::Antialiasing, true);
    EXPECT_GT(blended(), 20);
}

}  // namespace

namespace {

// The panorama images hang on a cube around the eye, the sky's bands showing where there is none.
TEST(BackgroundPanoramaTest, ImagesOnTheCubeAroundTheEye)
{
    RenderedWorld world("Background { skyColor 0 0 1 frontUrl \"red.png\" rightUrl \"green.png\" }\n",
                        {{"red.png", test_images::png(1, 1, 3, {255, 0, 0})},
                         {"green.png", test_images::png(1, 1, 3, {0, 255, 0})}});
    EXPECT_TRUE(near(world.draw().at(32, 32), {255, 0, 0}, 2));
    world.viewer().rotateH(-1.5707963);   // turn right, to +x
    EXPECT_TRUE(near(world.draw().at(32, 32), {0, 255, 0}, 2));
    world.viewer().rotateV(1.5707963);   // look up: no top image
    EXPECT_TRUE(near(world.draw().at(32, 32), {0, 0, 255}, 2));
}

}  // namespace
