// Directional lights: which side of a shape they light, and which shapes they reach.
#include "RenderFixture.h"

#include <gtest/gtest.h>

namespace {

// A white sphere of radius 2 with the headlight off, so the one DirectionalLight is the only light
// in the world.
const char* const kLitSphere =
    "NavigationInfo { headlight FALSE }\n"
    "DirectionalLight { direction -1 0 0 }\n"
    "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } } geometry Sphere { radius 2 } }";

TEST(LightingTest, DirectionalLightLightsTheSideItShinesOn)
{
    RenderedWorld world(kLitSphere);
    const Picture picture = world.draw();
    // Stops the test before at() reads from a picture that was not drawn at 64 × 64.
    ASSERT_EQ(picture.width, 64);
    // The light travels towards -x: the sphere's +x side (right in the picture) faces it.
    const Rgb right = picture.at(44, 32), left = picture.at(20, 32), centre = picture.at(32, 32);
    // The side facing the light must be bright (over 300), the far side nearly black (under 10),
    // and the centre, hit at an angle, dimmer than the right side.
    EXPECT_GT(brightness(right), 300) << right;
    EXPECT_LT(brightness(left), 10) << left;
    EXPECT_GT(brightness(right), brightness(centre)) << centre;
    // The corner misses the sphere and shows the black that the picture is cleared to.
    EXPECT_TRUE(near(picture.at(1, 1), {0, 0, 0}, 0));
}

TEST(LightingTest, HeadlightOffAndNoLightLeavesOnlyAmbientNothing)
{
    RenderedWorld world("NavigationInfo { headlight FALSE }\n"
                        "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } } geometry Sphere { } }");
    const Picture picture = world.draw();
    ASSERT_EQ(picture.width, 64);
    EXPECT_TRUE(near(picture.at(32, 32), {0, 0, 0}, 0)) << picture.at(32, 32);
}

TEST(LightingTest, DirectionalLightReachesOnlyItsGroup)
{
    // The light is a child of the Group, so it reaches only the Shape there at x = −3 (pixel
    // column 9); the USE copy at x = +3 (column 55) stays black. ambientIntensity 0 keeps the lit
    // face pure red.
    RenderedWorld world(
        "NavigationInfo { headlight FALSE }\n"
        "Group { children [ DirectionalLight { direction 0 0 -1 color 1 0 0 ambientIntensity 0 }\n"
        "  Transform { translation -3 0 0 children DEF S Shape { appearance Appearance { material Material {"
        "    diffuseColor 1 1 1 } } geometry Box { } } } ] }\n"
        "Transform { translation 3 0 0 children USE S }");
    const Picture picture = world.draw();
    ASSERT_EQ(picture.width, 64);
    EXPECT_TRUE(near(picture.at(9, 32), {255, 0, 0}, 3)) << picture.at(9, 32);
    EXPECT_TRUE(near(picture.at(55, 32), {0, 0, 0}, 0)) << picture.at(55, 32);
}

TEST(LightingTest, SpecularHighlightFacesTheHeadlight)
{
    // The black diffuse colour leaves only the specular term. The headlight comes from the eye, so
    // the highlight sits at the centre. Row 12, near the top rim, must be under a quarter of the
    // centre's brightness.
    RenderedWorld world("Shape { appearance Appearance { material Material { diffuseColor 0 0 0"
                        " specularColor 1 1 1 shininess 0.5 } } geometry Sphere { radius 3 } }");
    const Picture picture = world.draw();
    ASSERT_EQ(picture.width, 64);
    EXPECT_GT(brightness(picture.at(32, 32)), 700) << picture.at(32, 32);
    EXPECT_LT(brightness(picture.at(32, 12)), brightness(picture.at(32, 32)) / 4) << picture.at(32, 12);
}

}  // namespace
