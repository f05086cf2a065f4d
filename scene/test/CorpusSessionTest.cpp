// A scripted host session over real worlds: the fixture with every field type, the example world
// and worlds of the shared corpus. Each is loaded and opened; every named node is listed with its
// interface; every readable entry is read; every exposedField holding values is written back with
// what was read and reads the same; the world is saved, loaded again and compared; finally it is
// reloaded, closed and removed.
#include "SceneTestSupport.h"

#include <filesystem>

using namespace scenetest;

namespace {

struct Entry {
    std::string name;
    std::string type;
    std::string access;
};

class CorpusSessionTest : public ::testing::TestWithParam<std::string> {
protected:
    std::vector<Entry> interfaceOf(double world, const std::string& node) {
        auto table = tv.result(Args{"LMT3ListNodeFields"}.number(world).text(node.c_str()));
        const qaSize rows = qaGetM(table.get());
        std::vector<Entry> entries;
        for (qaSize r = 0; r < rows; ++r)
            entries.push_back({textOf(qaGetCell(table.get(), r)), textOf(qaGetCell(table.get(), rows + r)),
                               textOf(qaGetCell(table.get(), 2 * rows + r))});
        return entries;
    }
    std::vector<std::string> nodeNames(double world) {
        return describe(tv.result(Args{"ListSceneNodes"}.number(world)).get()).texts;
    }

    Tarnview tv;
};

bool holdsNodes(const std::string& type) { return type == "SFNode" || type == "MFNode"; }

TEST_P(CorpusSessionTest, LoadListReadWriteSaveAndReload) {
    const std::string file = GetParam();
    // The shared corpus lies outside the repository and may be absent; the repository's own worlds may not.
    if (!std::filesystem::exists(file) && file.rfind(corpusDir(), 0) == 0) GTEST_SKIP() << file << " is not there";
    const double world = tv.open(file);
    const auto names = nodeNames(world);
    std::size_t read = 0;
    std::size_t written = 0;
    for (const auto& node : names) {
        SCOPED_TRACE(node);
        EXPECT_TRUE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(world).text(node.c_str())).get()));
        EXPECT_FALSE(textOf(tv.result(Args{"LMT3NodeType"}.number(world).text(node.c_str())).get()).empty());
        for (const auto& entry : interfaceOf(world, node)) {
            SCOPED_TRACE(entry.name);
            if (entry.access != "exposedField" && entry.access != "eventOut") continue;
            const Raised raisedOnRead = tv.raisedBy(1, Args{"LMT3GetField"}.number(world).array(textCell({node.c_str()}))
                                                           .array(textCell({entry.name.c_str()})));
            if (entry.access == "eventOut") {
                // A pure eventOut has a value once it has sent one; before that there is none to read.
                EXPECT_TRUE(raisedOnRead.identifier == "<none>" || raisedOnRead.identifier == "VR:invalidfield");
                continue;
            }
            ASSERT_EQ(raisedOnRead.identifier, "<none>") << raisedOnRead.message;
            ++read;
            if (holdsNodes(entry.type)) continue;  // unnamed nodes have no name to write back
            auto value = tv.get(world, node.c_str(), entry.name.c_str());
            const HostValue before = describe(value.get());
            tv.set(world, node.c_str(), entry.name.c_str(), value.release());
            EXPECT_TRUE(sameValue(tv.getValue(world, node.c_str(), entry.name.c_str()), before));
            ++written;
        }
    }
    if (!names.empty()) {
        EXPECT_GT(read, 0u) << "named nodes have exposedFields to read";
    }
    RecordProperty("fieldsWrittenBack", static_cast<int>(written));

    TemporaryDirectory dir;
    const std::string saved = dir.file("saved.wrl");
    tv.run(Args{"SaveScene"}.number(world).text(saved.c_str()));
    const double copy = tv.open(saved);
    EXPECT_EQ(nodeNames(copy), names);
    for (const auto& node : names) {
        for (const auto& entry : interfaceOf(world, node)) {
            if (entry.access != "exposedField" || holdsNodes(entry.type)) continue;
            EXPECT_TRUE(sameValue(tv.getValue(copy, node.c_str(), entry.name.c_str()),
                                  tv.getValue(world, node.c_str(), entry.name.c_str())))
                << node << "." << entry.name;
        }
    }
    EXPECT_FALSE(textOf(tv.result(Args{"GetSceneSimpleChain"}.number(world)).get()).empty());

    tv.run(Args{"Reload"}.number(world));
    EXPECT_EQ(nodeNames(world), names);
    for (const double w : {world, copy}) {
        tv.run(Args{"LMT3SceneClose"}.number(w));
        tv.run(Args{"LMT3RemoveScene"}.number(w));
    }
    EXPECT_EQ(qaGetM(tv.result(Args{"LMT3ListScenes"}).get()), 0u);
}

// The worlds are named, never found by listing a folder: examples/worlds also receives what users
// make there (a recording started on showcase.wrl writes showcase_anim_1.wrl beside it), and such a
// file must not become a test case.
std::vector<std::string> sessionWorlds() {
    std::vector<std::string> worlds{fixture("every_field_type.wrl"), exampleWorld("showcase.wrl")};
    for (const char* relative : {
             "vrml_engine_doc_simple_examples/moving.wrl",
             "vrml_engine_doc_simple_examples/reuse_switch.wrl",
             "animation/simple_tests_interpolation_and_time/orientation_interpolator_alum_box.wrl",
             "sensors_environmental/deranged_house.wrl",
             "castle_script/script_inside_prototype.wrl",
             "lights_materials/transparent_materials.wrl",
             "vrml_2/camera_orient.wrl",
             "shadow_volumes/fountain.wrl",
             "castle/old/vrml_2/castle.wrl",
         })
        worlds.push_back(corpusWorld(relative));
    return worlds;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::to_string(info.index) + "_" + std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Worlds, CorpusSessionTest, ::testing::ValuesIn(sessionWorlds()), testName);

}  // namespace
