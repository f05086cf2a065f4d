// Real-world worlds (the shared corpus) and our example worlds: each VRML97 world loads, is
// written, and the written text reads back to an equal scene.
#include "../support/CapturingSystem.h"
#include "../support/TempWorld.h"
#include "../../src/writer/SceneEquality.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Resolves the corpus folder next to the source tree; lexically_normal folds the ".." step away,
// so the path printed in skip and failure messages is plain.
std::string corpusDir()
{
    return (fs::path(sourceDir()) / ".." / "shared" / "corpus" / "castle").lexically_normal().string();
}

// Reads at most the first 15 raw bytes and checks that they begin with the VRML97 header; gcount
// keeps a shorter file from being compared against the zero padding, and rfind at position 0 is a
// prefix test.
bool isVrml97(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[15] = {};
    in.read(head, sizeof head);
    return std::string(head, static_cast<std::size_t>(in.gcount())).rfind("#VRML V2.0", 0) == 0;
}

std::vector<std::string> worldsUnder(const std::string& dir, bool onlyVrml97)
{
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code overloads turn a missing or unreadable folder into an empty list instead of
    // an exception.
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
        const std::string ext = e.path().extension().string();
        // A name such as world.wrl.gz has the extension .gz, so compressed worlds are listed too.
        if (!e.is_regular_file() || (ext != ".wrl" && ext != ".gz")) continue;
        if (onlyVrml97 && !isVrml97(e.path())) continue;
        out.push_back(fs::relative(e.path(), dir).string());
    }
    // Directory order is unspecified, so the relative paths are sorted; this keeps the parameter
    // order, and the index in each test name, the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Loads url, writes it, reads the text back as the same address; "" when equal.
std::string roundTrip(const std::string& url, const TempFolder& temp, std::string* written = nullptr)
{
    VrmlScene original(url);
    original.open();
    std::ostringstream text;
    original.save(text);
    if (written) *written = text.str();
    const std::string copy = temp.write("copy.wrl", text.str());
    // The copy is read in place of the original, so relative addresses resolve as before.
    VrmlScene again(url, copy.c_str());
    again.open();
    return vrml::detail::compareScenes(original, again);
}

class CorpusWorld : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusWorld, LoadsAndReadsBackEqual)
{
    // "-" stands for an empty corpus, so the suite still has one case, which skips and names the
    // folder.
    if (GetParam() == "-") GTEST_SKIP() << "the corpus folder " << corpusDir() << " is absent";
    CapturingSystem quiet;
    TempFolder temp;
    const std::string url = corpusDir() + "/" + GetParam();
    std::string written;
    // Loading, saving or reading back may throw; if save got that far, written holds its text, and
    // up to 2000 characters of it go into the failure.
    try {
        EXPECT_EQ(roundTrip(url, temp, &written), "") << url;
    } catch (const std::exception& e) {
        ADD_FAILURE() << url << ": " << e.what() << "\n" << written.substr(0, 2000);
    }
    // gtest evaluates the streamed message only when the expectation fails, so front() is called
    // only on a non-empty list.
    EXPECT_TRUE(quiet.errors.empty()) << quiet.errors.front();
}

std::vector<std::string> corpusWorlds()
{
    std::vector<std::string> worlds = worldsUnder(corpusDir(), true);
    if (worlds.empty()) worlds.push_back("-");
    return worlds;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    // Characters other than letters and digits become underscores, as gtest names need; the index
    // keeps apart paths that map to the same text.
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Castle, CorpusWorld, ::testing::ValuesIn(corpusWorlds()), testName);

TEST(CorpusWorlds, OtherVersionsAreRefusedWithAReason)
{
    CapturingSystem quiet;
    std::vector<std::string> others;
    // Lists every world, then keeps only those whose first bytes are not the VRML97 header.
    for (const auto& w : worldsUnder(corpusDir(), false))
        if (!isVrml97(fs::path(corpusDir()) / w)) others.push_back(w);
    for (const auto& w : others) {
        VrmlScene scene(corpusDir() + "/" + w);
        try {
            scene.open();
            ADD_FAILURE() << w << " opened";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("only VRML97"), std::string::npos) << e.what();
        }
        // A refused open must not count as open.
        EXPECT_EQ(scene.openCount(), 0);
    }
}

class ExampleWorld : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleWorld, LoadsWithoutWarningsAndReadsBackEqual)
{
    CapturingSystem quiet;
    TempFolder temp;
    const std::string url = sourceDir() + "/examples/worlds/" + GetParam();
    EXPECT_EQ(roundTrip(url, temp), "");
    EXPECT_TRUE(quiet.errors.empty()) << quiet.errors.front();
    EXPECT_TRUE(quiet.warnings.empty()) << quiet.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleWorld, ::testing::ValuesIn(worldsUnder(sourceDir() + "/examples/worlds", true)),
                         testName);

}  // namespace
