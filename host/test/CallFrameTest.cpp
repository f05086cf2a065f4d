/*
 * Checks that the host runtime releases every array and memory block a module call creates,
 * whether the call ends normally or with an error, and that arguments and results each keep a
 * single owner. The fixture loads the probe module and records the live array and block counts.
 * Each test runs probe commands through qlxtest::call. It then compares the counts with that
 * baseline through expectNothingLeft, allowing for arrays the test still holds. Failure cases are
 * parameterised over probe commands: each checks the error identifier and message, that nothing
 * leaked, and that the same module still answers afterwards.
 */
#include "TestSupport.hpp"

#include <string>

using qlx::ArrayPtr;
using qlxtest::Args;
using qlxtest::call;
using qlxtest::errorIdOf;

namespace {

class CallFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counts are taken after loading, so the baseline already includes whatever the loaded
        // module leaves alive.
        probe_ = qlxtest::loadProbe();
        arrays_ = qlx::liveArrayCount();
        blocks_ = qlx::liveBlockCount();
    }
    // Everything a call made is gone again, except what the test itself still holds.
    void expectNothingLeft(std::size_t heldArrays = 0) {
        // heldArrays covers results the test has not released yet: holding one result array means
        // the expected count is the baseline plus 1.
        EXPECT_EQ(qlx::liveArrayCount(), arrays_ + heldArrays);
        EXPECT_EQ(qlx::liveBlockCount(), blocks_);
    }
    std::shared_ptr<qlx::Module> probe_;
    std::size_t arrays_ = 0;
    std::size_t blocks_ = 0;
};

TEST_F(CallFrameTest, TemporariesAreReleasedAfterANormalEnd) {
    auto results = call(*probe_, 1, Args().text("temporaries"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(qaGetScalar(results[0].get()), 1.0);
    // The single result is the only array still alive. Clearing the vector releases it and brings
    // the count back to the baseline.
    expectNothingLeft(1);
    results.clear();
    expectNothingLeft();
}

struct FailureCase {
    const char* command;
    const char* identifier;
    const char* messagePart;
};

// Combines the leak-checking fixture with a FailureCase parameter, so every failure gets the same
// SetUp baseline.
class FailingCallTest : public CallFrameTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingCallTest, ReachesTheCallerAsHostErrorAndLeavesNothing) {
    const FailureCase& c = GetParam();
    std::string message;
    const std::string id = errorIdOf([&] { call(*probe_, 1, Args().text(c.command)); }, &message);
    EXPECT_EQ(id, c.identifier);
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    expectNothingLeft();
    // The runtime is still usable: the same module answers the next call.
    auto results = call(*probe_, 1, Args().text("scalar"));
    EXPECT_EQ(qaGetScalar(results[0].get()), 42.0);
}

// Each entry shows how a module-side failure is mapped. An explicit identifier passes through
// unchanged, and a text-only error arrives with an empty identifier. std::bad_alloc becomes
// QLX:outofmemory, with a message naming the module file. Other exceptions, including a thrown
// int, become QLX:moduleexception. An unknown command gets the probe's own error.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailingCallTest,
    ::testing::Values(FailureCase{"error", "Probe:failed", "Failed after 7 temporaries in 'probe'."},
                      FailureCase{"errortext", "", "A failure without identifier."},
                      FailureCase{"badalloc", "QLX:outofmemory", "hosttest_probe"},
                      FailureCase{"runtimeerror", "QLX:moduleexception", "the probe gave up"},
                      FailureCase{"throwint", "QLX:moduleexception", "unknown exception"},
                      FailureCase{"nosuchcommand", "Probe:unknowncommand", "'nosuchcommand'"}),
    [](const auto& info) { return std::string(info.param.command); });

TEST_F(CallFrameTest, MessagesOfAnyLengthArriveWhole) {
    std::string message;
    // With nlhs 0 the error still travels whole: the expected message is 20000 'x' characters
    // followed by "|5".
    EXPECT_EQ(errorIdOf([&] { call(*probe_, 0, Args().text("longerror")); }, &message), "Probe:long");
    EXPECT_EQ(message, std::string(20000, 'x') + "|5");
}

TEST_F(CallFrameTest, PersistentBlocksOutliveTheCall) {
    auto kept = call(*probe_, 1, Args().text("keepblock"));
    // keepblock marks its block persistent, so one more block stays alive after its call ends.
    EXPECT_EQ(qlx::liveBlockCount(), blocks_ + 1);
    auto freed = call(*probe_, 1, Args().text("freeblock"));
    char text[16];
    // Sixteen chars leave room for "kept" and its terminator.
    qaGetString(freed[0].get(), text, sizeof text);
    EXPECT_STREQ(text, "kept");  // the block's contents survived between calls
    kept.clear();
    freed.clear();
    expectNothingLeft();
}

TEST_F(CallFrameTest, ArgumentsStayWithTheCaller) {
    Args args;
    args.text("returninput").number(8);
    auto returned = call(*probe_, 1, args);
    // The module handed back its argument: the caller gets a copy, the argument is untouched.
    EXPECT_NE(returned[0].get(), args.view()[1]);
    EXPECT_EQ(qaGetScalar(returned[0].get()), 8.0);

    Args destroy;
    destroy.text("destroyinput").number(6);
    auto value = call(*probe_, 1, destroy);
    EXPECT_EQ(qaGetScalar(value[0].get()), 6.0);
    EXPECT_EQ(qaGetScalar(destroy.view()[1]), 6.0);  // still alive

    Args store;
    store.text("storeinputtwice").number(4);
    auto cell = call(*probe_, 1, store);
    // Each stored element is a copy distinct from the caller's argument and from the other
    // element, yet holds the same value 4.
    EXPECT_NE(qaGetCell(cell[0].get(), 0), store.view()[1]);
    EXPECT_NE(qaGetCell(cell[0].get(), 1), qaGetCell(cell[0].get(), 0));
    EXPECT_EQ(qaGetScalar(qaGetCell(cell[0].get(), 1)), 4.0);
}

TEST_F(CallFrameTest, ResultsAlwaysHaveOneOwner) {
    // The module puts one array into both result slots, but the caller receives two distinct
    // arrays, the second still holding 7.
    auto twice = call(*probe_, 2, Args().text("sameresulttwice"));
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_NE(twice[0].get(), twice[1].get());
    EXPECT_EQ(qaGetScalar(twice[1].get()), 7.0);

    auto element = call(*probe_, 1, Args().text("storedelement"));
    EXPECT_EQ(qaGetScalar(element[0].get()), 3.0);

    // A cell stored into itself comes back holding a cell in its first element rather than a
    // reference to itself.
    auto self = call(*probe_, 1, Args().text("storeintoitself"));
    EXPECT_TRUE(qaIsCell(qaGetCell(self[0].get(), 0)));
    twice.clear();
    element.clear();
    self.clear();
    expectNothingLeft();
}

TEST_F(CallFrameTest, ResultCountFollowsNlhs) {
    struct {
        int nlhs;
        std::size_t slots;
    } const cases[] = {{0, 1}, {1, 1}, {3, 3}, {-1, 1}};
    for (const auto& c : cases) {
        auto results = call(*probe_, c.nlhs, Args().text("nlhs"));
        ASSERT_EQ(results.size(), c.slots) << c.nlhs;
        EXPECT_EQ(qaGetScalar(results[0].get()), c.nlhs);
        for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], nullptr);
    }
    expectNothingLeft();
}

TEST_F(CallFrameTest, RawCallsClearTheirResultsOnError) {
    // The slots start with non-null markers, so the checks below show that callRaw overwrote them
    // with null when the call failed.
    qaArray* plhs[2] = {reinterpret_cast<qaArray*>(0x1), reinterpret_cast<qaArray*>(0x2)};
    ArrayPtr command(qaCreateString("error"));
    const qaArray* prhs[] = {command.get()};
    EXPECT_EQ(errorIdOf([&] { probe_->callRaw(2, plhs, 1, prhs); }), "Probe:failed");
    EXPECT_EQ(plhs[0], nullptr);
    EXPECT_EQ(plhs[1], nullptr);
    // One array is still held: the command string owned by the test.
    expectNothingLeft(1);
}

TEST_F(CallFrameTest, ArraysMadeOutsideCallsBelongToTheirMaker) {
    // Made outside any module call, so no call frame owns it and the test must destroy it itself.
    qaArray* mine = qaCreateDoubleScalar(1);
    call(*probe_, 1, Args().text("temporaries"));
    EXPECT_EQ(qaGetScalar(mine), 1.0);  // no module call released it
    qaDestroyArray(mine);
    expectNothingLeft();
}

}  // namespace
