// The scene library's diagnostics reach the host through tarnview: once Initialize has run, its
// error reports arrive as "VR:engineerr" warnings and its warnings as "VR:enginewarn", and neither
// ends the command that caused them. Initialize starts wxWidgets and so needs a display.
#include "SceneTestSupport.h"

#include <utility>

using namespace scenetest;

namespace {

class EngineMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "Initialize needs an X display (run under xvfb-run)";
        qlx::setWarningHandler([this](const std::string& id, const std::string& message) {
            warnings.emplace_back(id, message);
            if (failingHandler) throw qlx::HostError("Test:warningaserror", message);
        });
        tv.run(Args{"Initialize"}.array(tarnviewtest::makeStruct({{"isdeployed", qaCreateLogicalScalar(true)}})));
    }
    void TearDown() override {
        qlx::setWarningHandler(nullptr);
        if (haveDisplay()) tv.run(Args{"Cleanup"});
    }

    std::size_t count(const std::string& identifier) const {
        std::size_t n = 0;
        for (const auto& w : warnings) n += w.first == identifier;
        return n;
    }

    Tarnview tv;
    TemporaryDirectory dir;
    std::vector<std::pair<std::string, std::string>> warnings;
    bool failingHandler = false;
};

TEST_F(EngineMessagesTest, ErrorReportsArriveAsWarningsBeforeTheCommandsOwnError) {
    const std::string broken = dir.file("broken.wrl");
    writeFile(broken, "#VRML V2.0 utf8\nDEF T Transform { translation 1 2 }\n");
    const double w = tv.load(broken);
    const Raised raised = tv.raisedBy(0, Args{"LMT3SceneOpen"}.number(w));
    EXPECT_EQ(raised.identifier, "VR:vrmlfileerror");
    ASSERT_GE(count("VR:engineerr"), 1u);
    for (const auto& warning : warnings) {
        if (warning.first == "VR:engineerr") {
            EXPECT_NE(warning.second.find("broken.wrl"), std::string::npos) << warning.second;
        }
    }
}

TEST_F(EngineMessagesTest, LibraryWarningsNeverEndACommand) {
    const std::string odd = dir.file("odd.wrl");
    writeFile(odd, "#VRML V2.0 utf8\nDEF S Shape { appearance Appearance { texture ImageTexture { alphaChannel \"AUTO\" } } }\n"
                   "DEF L Inline { url \"no-such-file.wrl\" }\n");
    const double w = tv.open(odd);
    EXPECT_GE(count("VR:enginewarn"), 1u);
    EXPECT_TRUE(qaIsLogicalScalarTrue(tv.result(Args{"LMT3NodeExists"}.number(w).text("S")).get()));

    // Even a host that turns warnings into errors sees the command finish.
    failingHandler = true;
    warnings.clear();
    const double again = tv.load(odd);
    EXPECT_EQ(tv.raisedBy(0, Args{"LMT3SceneOpen"}.number(again)).identifier, "<none>");
    EXPECT_GE(count("VR:enginewarn"), 1u);
    EXPECT_EQ(tv.numberProperty(again, "OpenCount"), 1);
}

}  // namespace
