/*
 * Checks that warnings, printed text and errors, whether raised by a module or called directly,
 * reach the host's handlers with their identifier and full text. The fixture installs handlers
 * that collect warnings as identifier and message pairs and append printed text to one string.
 * Formatting is checked for lengths from empty to very long, and errors are checked for their
 * identifier, their literal text and what(). A separate test without the fixture checks where
 * warnings and prints go when no handler is set.
 */
#include "TestSupport.hpp"

#include <string>
#include <utility>
#include <vector>

using qlxtest::Args;
using qlxtest::call;
using qlxtest::errorIdOf;

namespace {

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambdas capture this, so TearDown must clear both handlers before the fixture is
        // destroyed.
        qlx::setWarningHandler([this](const std::string& id, const std::string& message) {
            warnings_.emplace_back(id, message);
        });
        qlx::setPrintHandler([this](const std::string& text) { printed_ += text; });
    }
    void TearDown() override {
        qlx::setWarningHandler(nullptr);
        qlx::setPrintHandler(nullptr);
    }
    std::vector<std::pair<std::string, std::string>> warnings_;
    std::string printed_;
};

TEST_F(MessagesTest, ModuleWarningsAndPrintsReachTheHandlers) {
    auto probe = qlxtest::loadProbe();
    call(*probe, 0, Args().text("warnandprint"));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0].first, "Probe:warning");
    EXPECT_EQ(warnings_[0].second, "Careful with the probe.");
    EXPECT_EQ(printed_, "value=3\n");
}

TEST_F(MessagesTest, FormattingHasNoLengthLimit) {
    // The lengths run from empty to 100000, including the neighbours 511 and 512. Every one must
    // come back whole through all three formatting paths.
    for (std::size_t length : {0u, 1u, 511u, 512u, 4096u, 100000u}) {
        const std::string text(length, 'y');
        warnings_.clear();
        printed_.clear();
        qlxWarnMsgIdAndTxt("Test:long", "<%s>", text.c_str());
        // qlxPrintf returns the number of characters written: the text plus '[', ']' and '7', so
        // length 511 gives 514.
        EXPECT_EQ(qlxPrintf("[%s]%d", text.c_str(), 7), static_cast<int>(length + 3));
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_EQ(warnings_[0].second, "<" + text + ">");
        EXPECT_EQ(printed_, "[" + text + "]7");
        std::string message;
        EXPECT_EQ(errorIdOf([&] { qlxErrMsgIdAndTxt("Test:long", "%s!", text.c_str()); }, &message), "Test:long");
        EXPECT_EQ(message, text + "!");
    }
}

TEST_F(MessagesTest, ErrorsCarryIdentifierAndText) {
    std::string message;
    EXPECT_EQ(errorIdOf([&] { qlxErrMsgTxt("100% literal"); }, &message), "");
    EXPECT_EQ(message, "100% literal");  // not a format
    // A null identifier behaves like a text-only error and yields an empty identifier.
    EXPECT_EQ(errorIdOf([&] { qlxErrMsgIdAndTxt(nullptr, "n=%d", 3); }, &message), "");
    EXPECT_EQ(message, "n=3");
    // The thrown error is also a std::exception whose what() is the formatted message alone,
    // without the identifier.
    try {
        qlxErrMsgIdAndTxt("Test:what", "shown by %s", "what()");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "shown by what()");
    }
}

TEST(DefaultHandlersTest, WarningsGoToStderrAndPrintsToStdout) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    qlxWarnMsgIdAndTxt("Test:default", "value %d", 5);
    const int printed = qlxPrintf("plain %s\n", "text");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "plain text\n");
    // The default warning output adds "Warning: " and a newline but leaves out the identifier. The
    // print count 11 is the length of "plain text\n".
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: value 5\n");
    EXPECT_EQ(printed, 11);
}

}  // namespace
