// The set_x eventIns of geometry nodes replace the field x and count as a change of the node.
#include "NodeTestWorld.h"

#include "vrml/fields.h"

#include <functional>
#include <memory>

namespace {

// One row per eventIn. The value is a factory rather than a stored field, so each test gets a
// fresh unique_ptr while the row itself stays copyable for ValuesIn.
struct SetEventCase {
    const char* name;
    const char* world;           // defines node G
    const char* eventIn;
    const char* field;
    std::function<std::unique_ptr<VrmlField>()> value;
};

// Each new value differs from what the world text gives the field. The test asserts this before
// sending the event.
std::vector<SetEventCase> cases()
{
    return {
        {"FaceSetCoordIndex", "DEF G IndexedFaceSet { coordIndex [ 0 1 2 -1 ] }", "set_coordIndex", "coordIndex",
         [] { return std::make_unique<VrmlMFInt32>(std::vector<std::int32_t>{2, 1, 0, -1}); }},
        {"FaceSetColorIndex", "DEF G IndexedFaceSet { }", "set_colorIndex", "colorIndex",
         [] { return std::make_unique<VrmlMFInt32>(std::vector<std::int32_t>{4}); }},
        {"FaceSetNormalIndex", "DEF G IndexedFaceSet { }", "set_normalIndex", "normalIndex",
         [] { return std::make_unique<VrmlMFInt32>(std::vector<std::int32_t>{1, 2}); }},
        {"FaceSetTexCoordIndex", "DEF G IndexedFaceSet { }", "set_texCoordIndex", "texCoordIndex",
         [] { return std::make_unique<VrmlMFInt32>(std::vector<std::int32_t>{3}); }},
        {"LineSetCoordIndex", "DEF G IndexedLineSet { }", "set_coordIndex", "coordIndex",
         [] { return std::make_unique<VrmlMFInt32>(std::vector<std::int32_t>{0, 1, -1}); }},
        {"LineSetColorIndex", "DEF G IndexedLineSet { }", "set_colorIndex", "colorIndex",
         [] { return std::make_unique<VrmlMFInt32>(std::vector<std::int32_t>{0}); }},
        {"ElevationGridHeight", "DEF G ElevationGrid { xDimension 2 zDimension 1 height [ 0 0 ] }", "set_height",
         "height", [] { return std::make_unique<VrmlMFFloat>(std::vector<float>{1, 2}); }},
        {"ExtrusionSpine", "DEF G Extrusion { }", "set_spine", "spine",
         [] { return std::make_unique<VrmlMFVec3f>(std::vector<float>{0, 0, 0, 0, 5, 0}); }},
        {"ExtrusionCrossSection", "DEF G Extrusion { }", "set_crossSection", "crossSection",
         [] { return std::make_unique<VrmlMFVec2f>(std::vector<float>{0, 0, 1, 0, 1, 1}); }},
        {"ExtrusionScale", "DEF G Extrusion { }", "set_scale", "scale",
         [] { return std::make_unique<VrmlMFVec2f>(std::vector<float>{2, 2}); }},
        {"ExtrusionOrientation", "DEF G Extrusion { }", "set_orientation", "orientation",
         [] { return std::make_unique<VrmlMFRotation>(std::vector<float>{0, 1, 0, 1}); }},
    };
}

class GeometrySetEventsTest : public ::testing::TestWithParam<SetEventCase> {};

TEST_P(GeometrySetEventsTest, EventReplacesTheField)
{
    auto scene = vrml::test::openWorld(GetParam().world);
    ASSERT_TRUE(scene);
    VrmlNode& node = vrml::test::nodeOf(*scene, "G");
    const auto value = GetParam().value();
    // Checking that the value differs first means the later equality can only come from the event.
    ASSERT_FALSE(node.getField(GetParam().field)->equals(*value));
    // The revision must rise strictly, so a replacement that skipped the change count fails even
    // when the field is correct.
    const auto revision = node.revision();
    node.eventIn(1.0, GetParam().eventIn, *value);
    EXPECT_TRUE(node.getField(GetParam().field)->equals(*value)) << *node.getField(GetParam().field);
    EXPECT_GT(node.revision(), revision);
}

TEST(GeometrySetEventsTest, WrongTypeIsIgnored)
{
    auto scene = vrml::test::openWorld("DEF G IndexedFaceSet { coordIndex [ 0 1 2 ] }");
    VrmlNode& node = vrml::test::nodeOf(*scene, "G");
    // MFFloat does not match the MFInt32 coordIndex, so the event is dropped and the field keeps 0
    // 1 2.
    node.eventIn(1.0, "set_coordIndex", VrmlMFFloat(std::vector<float>{5}));
    EXPECT_TRUE(node.getField("coordIndex")->equals(VrmlMFInt32(std::vector<std::int32_t>{0, 1, 2})));
}

// The test name is taken from each row's name, so those names must be unique and valid as gtest
// names.
INSTANTIATE_TEST_SUITE_P(Nodes, GeometrySetEventsTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
