// The corpus worlds with Script nodes. Their scripts are written in another script language: they
// load with one warning per script and the rest of the world runs. The PROTO world, with its code
// rewritten in ECMAScript, computes what its comments describe through the PROTO's IS clauses.
#include "../support/CapturingSystem.h"
#include "../support/TempWorld.h"

#include "vrml/VrmlScene.h"
#include "vrml/fields.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Loads two kinds of worlds from the shared castle corpus and skips any world that is not on disk.
// The parameterized test opens each world in kScriptWorlds, sets the time to 0, 0.5 and 1 with an
// update after each, and then counts the url warning that CapturingSystem caught. The second test
// rewrites one world's script url in memory and loads the copy from a temporary folder. It then
// sends three eventIns to the prototype instance and reads obj3's translation after each one.
std::string corpusFile(const char* name) {
    return sourceDir() + "/../shared/corpus/castle/" + name;
}

// Paths are relative to the corpus folder, and each entry becomes one instance of the
// parameterized test.
const char* const kScriptWorlds[] = {
    "castle_script/script_inside_prototype.wrl",
    "nurbs/errors/no_longer_supported_vrml97_amendment_nurbs/nurbs_curve_interpolators.wrl",
};

class CorpusScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusScripts, OtherLanguagesWarnOnceAndTheWorldRuns) {
    const std::string file = corpusFile(GetParam());
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is absent";
    CapturingSystem system;
    VrmlScene scene(file);
    scene.open();
    for (double t : {0.0, 0.5, 1.0}) {
        scene.setTime(t);
        scene.update();
    }
    // The count covers the load and all three updates, so the warning must not come back on later
    // updates.
    EXPECT_EQ(CapturingSystem::count(system.warnings, "no entry of its url gives script code"), 1);
}

INSTANTIATE_TEST_SUITE_P(Castle, CorpusScripts, ::testing::ValuesIn(kScriptWorlds));

TEST(CorpusScriptsInEcmaScript, ScriptInsidePrototypeGivesTheMidpoint) {
    const std::string file = corpusFile("castle_script/script_inside_prototype.wrl");
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is absent";
    std::string text = readWholeFile(file);
    const auto from = text.find("url[\"castlescript:");
    // The search starts at from, so the first closing quote-bracket after the castlescript entry
    // ends the cut; to + 2 - from reaches through both of its characters.
    const auto to = text.find("\"]", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    text.replace(from, to + 2 - from, R"(url "javascript:
function location1(value, ts) { loc1 = value; intermediateLocation = loc1.add(loc2).multiply(0.5); }
function location2(value, ts) { loc2 = value; intermediateLocation = loc1.add(loc2).multiply(0.5); }")");
    TempFolder folder;
    CapturingSystem system;
    VrmlScene scene(folder.write("script_inside_prototype.wrl", text));
    scene.open();
    VrmlNodePtr proto = scene.findNode("calculateIntermediateLocation1");
    VrmlNodePtr obj3 = scene.findNode("obj3");
    ASSERT_TRUE(proto && obj3);
    // The first midpoint means loc2 starts as 1 0 0: (-3+1)/2 = -1. Then (-3+5)/2 = 1 and (0+2)/2
    // = 1 give 1 1 0. Then loc1 = 1 0 4 gives (1+5)/2 = 3, (0+2)/2 = 1 and (4+0)/2 = 2.
    const struct {
        const char* eventIn;
        VrmlSFVec3f value;
        VrmlSFVec3f midpoint;
    } steps[] = {
        {"location1", VrmlSFVec3f(-3, 0, 0), VrmlSFVec3f(-1, 0, 0)},
        {"location2", VrmlSFVec3f(5, 2, 0), VrmlSFVec3f(1, 1, 0)},
        {"location1", VrmlSFVec3f(1, 0, 4), VrmlSFVec3f(3, 1, 2)},
    };
    // Each eventIn gets a later timestamp than the one before: 1, 2, then 3.
    double t = 1.0;
    for (const auto& step : steps) {
        proto->eventIn(t++, step.eventIn, step.value);
        const auto& got = *static_cast<const VrmlSFVec3f*>(obj3->getField("translation"));
        EXPECT_TRUE(got.equals(step.midpoint)) << step.eventIn << " -> " << got;
    }
    // The streamed message is only built when the expectation fails, and by then there is a
    // warning to show.
    EXPECT_TRUE(system.warnings.empty()) << system.warnings.front();
}

}  // namespace
