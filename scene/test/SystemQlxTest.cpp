// SystemQlx: the scene library's messages as host warnings and prints, cut at 1023 characters,
// never used as a format again, debug output only while verbose, and never failing its caller.
#include "scene/SystemQlx.h"

#include "qlxhost.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarnview {
namespace {

// Before each test, host warnings are captured into heard as "id: text" and prints as "print:
// text", and SystemQlx is installed non-verbose.
class SystemQlxTest : public ::testing::Test {
protected:
    void SetUp() override {
        qlx::setWarningHandler([this](const std::string& id, const std::string& text) {
            heard.push_back(id + ": " + text);
            // The message is recorded before the throw, so a test can count calls that reached the
            // handler even when it failed.
            if (throwing) throw qlx::HostError("Test:asError", text);
        });
        qlx::setPrintHandler([this](const std::string& text) { heard.push_back("print: " + text); });
        SystemQlx::instance().install(false);
    }
    void TearDown() override {
        // theSystem goes back to defaultSystem and both handlers are cleared, so later tests see
        // neither this fixture's object nor its captures.
        theSystem = &defaultSystem();
        qlx::setWarningHandler(nullptr);
        qlx::setPrintHandler(nullptr);
    }

    std::vector<std::string> heard;
    bool throwing = false;
};

TEST_F(SystemQlxTest, InstallMakesItTheLibrarysSystemObject) {
    EXPECT_EQ(theSystem, &SystemQlx::instance());
    EXPECT_FALSE(SystemQlx::instance().verbose());
    SystemQlx::instance().install(true);
    EXPECT_TRUE(SystemQlx::instance().verbose());
}

TEST_F(SystemQlxTest, TheHostsPendingInterruptIsTheLibrarysInterrupt) {
    qlx::setInterruptPending(true);
    EXPECT_TRUE(theSystem->interruptRequested());
    qlx::setInterruptPending(false);
    EXPECT_FALSE(theSystem->interruptRequested());
}

// error and warn become warnings under VR:engineerr and VR:enginewarn, and inform prints its text
// unchanged. debug is dropped until verbose is set; after that it prints with a "VR: " prefix and
// an added newline, giving "tick 0.5".
TEST_F(SystemQlxTest, EachChannelReachesTheHostItsOwnWay) {
    theSystem->error("bad %s at line %d", "token", 3);
    theSystem->warn("odd %s", "field");
    theSystem->inform("loaded %d nodes\n", 12);
    theSystem->debug("hidden while not verbose");
    SystemQlx::instance().setVerbose(true);
    theSystem->debug("tick %.1f", 0.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"VR:engineerr: bad token at line 3", "VR:enginewarn: odd field",
                                               "print: loaded 12 nodes\n", "print: VR: tick 0.5\n"}));
}

// The 5000 x's arrive cut to maxMessageLength. The second message keeps %s, %d and %n literally,
// showing the formatted text is never passed as a format again.
TEST_F(SystemQlxTest, TextIsCutAndNeverFormattedAgain) {
    theSystem->warn("%s", std::string(5000, 'x').c_str());
    theSystem->error("%s", "100% sure: %s %d %n");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "VR:enginewarn: " + std::string(SystemQlx::maxMessageLength, 'x'));
    EXPECT_EQ(heard[1], "VR:engineerr: 100% sure: %s %d %n");
}

// Each handler call records its text before throwing, so heard holds 2 entries while neither
// library call lets the exception out.
TEST_F(SystemQlxTest, AFailingHostHandlerDoesNotReachTheLibrary) {
    throwing = true;
    EXPECT_NO_THROW(theSystem->error("first"));
    EXPECT_NO_THROW(theSystem->warn("second"));
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace tarnview
