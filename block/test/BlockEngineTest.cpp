// The host's block engine with a small gain block module: sizes calls, propagation, sample times,
// ordering, errors and terminate.
#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace blocktest;
using namespace qlx::engine;

namespace {

// Parameters are the gain k and the port width, in that order. kInherited as the width lets the
// port take its width from its driver. A functionName other than "gainblock" builds a block whose
// record names another block function.
std::unique_ptr<ModuleBlock> gain(const std::string& name, double k, double width, std::string functionName = "gainblock") {
    return std::make_unique<ModuleBlock>(name, gainModule(), std::move(functionName), arrays(number(k), number(width)));
}

// Splits the scope's flat value log into one row per recorded time, each width() values long. For
// example, width 3 and four times take values[0..2], [3..5], [6..8] and [9..11]. This assumes
// values holds times().size() * width entries in time order.
std::vector<std::vector<double>> rowsOf(const ScopeBlock& scope) {
    std::vector<std::vector<double>> rows;
    const auto w = static_cast<std::size_t>(scope.width());
    for (std::size_t i = 0; i < scope.times().size(); ++i)
        rows.emplace_back(scope.values().begin() + static_cast<std::ptrdiff_t>(i * w),
                          scope.values().begin() + static_cast<std::ptrdiff_t>((i + 1) * w));
    return rows;
}

// The prefix the gain module puts on its argument-check messages; the guard cases append their own
// wording to it.
const std::string kBlockText = "QLX level2 block function \"gainblock\"";

TEST(BlockEngineTest, SizesCallFromThePromptUsesARecordOfItsOwn) {
    // The module is called directly, with no model: t, x and u, flag 0, then the two block
    // parameters k and w.
    auto t = number(0), x = empty(), u = empty(), flag = number(0), k = number(2), w = number(4);
    const std::vector<const qaArray*> args{t.get(), x.get(), u.get(), flag.get(), k.get(), w.get()};
    auto result = gainModule()->call(1, args);
    // One result is requested, and it must be the 38-element sizes column.
    ASSERT_EQ(qaGetNumberOfElements(result[0].get()), 38u);
    const double* sizes = qaGetPr(result[0].get());
    EXPECT_EQ(sizes[19], 5200229);
    EXPECT_NE(static_cast<unsigned>(sizes[23]) & 0x2000u, 0u);
    EXPECT_EQ(sizes[7], 2);  // parameters expected
    EXPECT_EQ(sizes[3], 1);  // input ports, set through the gateway's own setter
    EXPECT_EQ(sizes[2], 1);
    EXPECT_EQ(static_cast<int>(sizes[31]) & 2, 2);
}

TEST(BlockEngineTest, SizesCallWithTheHostsRecordInstallsTheMethods) {
    // A stop time equal to the start gives a single sample at t = 0, which is enough for the host
    // to fill the block's record.
    Model model("m", 0.1, 0.0);
    auto& block = static_cast<ModuleBlock&>(model.add(gain("g", 2, 1)));
    auto& c = model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1}));
    auto& scope = model.add(std::make_unique<ScopeBlock>("s"));
    model.connect(c, 0, block, 0);
    model.connect(block, 0, scope, 0);
    model.run();
    ASSERT_EQ(block.sizesColumn().size(), 38u);
    EXPECT_EQ(block.sizesColumn()[19], 5200229);
    // The same marker value appears in the returned column and in the host record, so the module
    // wrote into the record the host passed.
    EXPECT_EQ(block.record().sizes[qlxSizeMarker], 5200229);
    EXPECT_NE(block.record().outputs, nullptr);
    EXPECT_NE(block.record().setInputPortWidth, nullptr);
    // The path is the model name, a slash and the block name; error messages quote the same form.
    EXPECT_EQ(std::string(block.record().path), "m/g");
}

struct SizesGuardCase {
    const char* what;
    int nlhs;
    // A captureless lambda that builds fresh arrays for each case, so every call gets arrays of
    // its own.
    std::vector<qlx::ArrayPtr> (*args)();
    std::string message;
};

TEST(BlockEngineTest, SizesCallGuards) {
    const SizesGuardCase cases[] = {
        {"three arguments", 1, [] { return arrays(number(0), empty(), empty()); },
         kBlockText + " must be called with at least 4 right hand arguments"},
        {"two results", 2, [] { return arrays(number(0), empty(), empty(), number(0)); },
         kBlockText + " called with too many left hand arguments"},
        {"fractional flag", 1, [] { return arrays(number(0), empty(), empty(), number(0.5)); },
         "The 4th right hand argument, FLAG, passed to " + kBlockText + " must be an integer"},
        {"flag of two elements", 1, [] { return arrays(number(0), empty(), empty(), row({0, 0})); },
         "The 4th right hand argument, FLAG, passed to " + kBlockText + " must be an integer"},
        {"flag three", 1, [] { return arrays(number(0), empty(), empty(), number(3)); },
         "Invalid flag passed to " + kBlockText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // owned keeps the arrays alive for the whole call, while view only borrows their raw
        // pointers.
        auto owned = c.args();
        std::vector<const qaArray*> view;
        for (auto& a : owned) view.push_back(a.get());
        // If nothing is thrown, raisedBy returns an empty message, so the EXPECT below fails
        // rather than passing silently.
        const Raised raised = raisedBy([&] { gainModule()->call(c.nlhs, view); });
        EXPECT_EQ(raised.message, c.message);
    }
}

TEST(BlockEngineTest, ARecordOfAnotherBlockFunctionIsRefused) {
    Model model("m", 0.1, 0.0);
    model.add(gain("g", 2, 1, "otherblock"));
    const Raised raised = raisedBy([&] { model.run(); });
    // The mismatch must be reported even though g's input is left unconnected. The message also
    // has to quote the block path.
    EXPECT_NE(raised.message.find("Block function name mismatch. Name in source is \"#define BLOCK_FUNCTION_NAME "
                                  "gainblock\", whereas name of the block function QLX file is \"otherblock\". The "
                                  "source needs to be updated"),
              std::string::npos)
        << raised.message;
    EXPECT_NE(raised.message.find("'m/g'"), std::string::npos);
}

TEST(BlockEngineTest, WidthsAndTypesPropagateFromSourceToScope) {
    Model model("m", 0.1, 0.3);
    auto& c = model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1, 2, 3}));
    // With kInherited, g's width comes from the three-element constant. At step 0.1 and stop 0.3
    // there are four samples (0, 0.1, 0.2, 0.3), each 2 * {1, 2, 3}.
    auto& g = model.add(gain("g", 2, kInherited));
    auto& scope = static_cast<ScopeBlock&>(model.add(std::make_unique<ScopeBlock>("s")));
    model.connect(c, 0, g, 0);
    model.connect(g, 0, scope, 0);
    model.run();
    EXPECT_EQ(g.inputs()[0].width, 3);
    EXPECT_EQ(g.outputs()[0].width, 3);
    EXPECT_EQ(g.inputs()[0].dataType, qlxTypeDouble);
    EXPECT_EQ(scope.width(), 3);
    ASSERT_EQ(scope.times().size(), 4u);
    for (const auto& r : rowsOf(scope)) EXPECT_EQ(r, (std::vector<double>{2, 4, 6}));
}

TEST(BlockEngineTest, InheritedSampleTimesFollowTheFastestDriver) {
    // The base step is 0.02, and only f states a rate (0.1). g and the plain scope inherit it even
    // though g also feeds the 0.02 scope. Up to 0.4 that gives 5 slow hits with values 3t, and 0.4
    // / 0.02 + 1 = 21 fast hits.
    Model model("m", 0.02, 0.4);
    auto& f = model.add(std::make_unique<FunctionBlock>("f", 1, [](double t, double* y) { y[0] = t; }, 0.1));
    auto& g = model.add(gain("g", 3, 1));
    auto& scope = static_cast<ScopeBlock&>(model.add(std::make_unique<ScopeBlock>("s")));
    auto& fast = static_cast<ScopeBlock&>(model.add(std::make_unique<ScopeBlock>("fast", 0.02)));
    model.connect(f, 0, g, 0);
    model.connect(g, 0, scope, 0);
    model.connect(g, 0, fast, 0);
    model.run();
    EXPECT_DOUBLE_EQ(g.sampleTime(), 0.1);
    EXPECT_DOUBLE_EQ(scope.sampleTime(), 0.1);
    ASSERT_EQ(scope.times().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(scope.times()[i], 0.1 * static_cast<double>(i), 1e-12);
        EXPECT_NEAR(scope.values()[i], 0.3 * static_cast<double>(i), 1e-12);
    }
    // The fast scope sees the slow signal held between its hits.
    ASSERT_EQ(fast.times().size(), 21u);
    // Index 6 of the fast scope is 6 * 0.02 = 0.12, between slow hits, so it still shows 3 * 0.1.
    EXPECT_NEAR(fast.values()[6], 0.3, 1e-12);  // t = 0.12 holds the value of t = 0.1
}

TEST(BlockEngineTest, ASampleTimeThatIsNoMultipleOfTheStepIsRefused) {
    // 0.03 is 1.5 base steps of 0.02, so f's rate cannot be hit on the step grid.
    Model model("m", 0.02, 0.1);
    model.add(std::make_unique<FunctionBlock>("f", 1, [](double, double* y) { y[0] = 0; }, 0.03));
    const Raised raised = raisedBy([&] { model.run(); });
    EXPECT_EQ(raised.identifier, "QLX:sampletime");
}

TEST(BlockEngineTest, AnAlgebraicLoopIsReportedWithItsBlocks) {
    Model model("m", 0.1, 0.1);
    auto& a = model.add(gain("a", 1, 1));
    auto& b = model.add(gain("b", 1, 1));
    model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1}));
    model.connect(a, 0, b, 0);
    // a and b feed each other. c has no inputs and is no part of the loop, so the message must
    // leave it out.
    model.connect(b, 0, a, 0);
    const auto before = counts();
    const Raised raised = raisedBy([&] { model.run(); });
    EXPECT_EQ(raised.identifier, "QLX:algebraicloop");
    EXPECT_NE(raised.message.find("'m/a'"), std::string::npos) << raised.message;
    EXPECT_NE(raised.message.find("'m/b'"), std::string::npos) << raised.message;
    EXPECT_EQ(raised.message.find("'m/c'"), std::string::npos) << raised.message;
    // Unchanged start and finish counts show the loop is found before any gain block starts.
    EXPECT_EQ(counts(), before);  // nothing was started
}

struct BadModelCase {
    const char* what;
    std::function<void(Model&)> build;
    std::string identifier;
    std::string message;
};

TEST(BlockEngineTest, BadModelsAreReportedBeforeAnythingStarts) {
    const BadModelCase cases[] = {
        {"mismatched widths",
         [](Model& m) {
             auto& c = m.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1, 2}));
             auto& g = m.add(gain("g", 1, 3));
             m.connect(c, 0, g, 0);
         },
         "QLX:portwidth",
         "Mismatched port widths: output port 1 of block 'm/c' has width 2, but input port 1 of block 'm/g' has width "
         "3."},
        {"unconnected input", [](Model& m) { m.add(gain("g", 1, 3)); }, "QLX:unconnected",
         "Input port 1 of block 'm/g' is not connected."},
        {"no such output port",
         [](Model& m) {
             auto& c = m.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1}));
             auto& g = m.add(gain("g", 1, 1));
             // Ports are counted from 0 in connect but from 1 in messages, so index 1 is reported
             // as "Output port 2".
             m.connect(c, 1, g, 0);
         },
         "QLX:badconnection", "Output port 2 of block 'm/c' does not exist."},
        {"wrong parameter count",
         [](Model& m) {
             // A single parameter is given where the gain module declares two.
             m.add(std::make_unique<ModuleBlock>("g", gainModule(), "gainblock", arrays(number(1))));
         },
         "QLX:blockparameters", "Block 'm/g' expects 2 parameters but 1 were given."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model model("m", 0.1, 0.1);
        c.build(model);
        // Each case uses a fresh model, and the unchanged counts prove that the checks run before
        // any block starts.
        const auto before = counts();
        const Raised raised = raisedBy([&] { model.run(); });
        EXPECT_EQ(raised.identifier, c.identifier);
        EXPECT_EQ(raised.message, c.message);
        EXPECT_EQ(counts(), before);
    }
}

TEST(BlockEngineTest, AnErrorStatusIsRaisedNamingTheBlockAndEveryStartedBlockTerminates) {
    Model model("m", 0.1, 1.0);
    auto& c = model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1}));
    auto& good = model.add(gain("good", 1, 1));
    // The gain parameter "k" is text. The error comes from the module after this block has
    // started, not from the host's checks.
    auto& bad = model.add(std::make_unique<ModuleBlock>("bad", gainModule(), "gainblock", arrays(text("k"), number(1))));
    model.connect(c, 0, good, 0);
    model.connect(good, 0, bad, 0);
    const auto before = counts();
    const Raised raised = raisedBy([&] { model.run(); });
    EXPECT_EQ(raised.identifier, "QLX:blockerror");
    EXPECT_EQ(raised.message, "Error in block 'm/bad': Gain must be a number.");
    const auto after = counts();
    // good and bad both started, and both were terminated before the error reached the caller.
    EXPECT_EQ(after.first - before.first, 2);   // both gains started
    EXPECT_EQ(after.second - before.second, 2); // and both terminated
}

TEST(BlockEngineTest, AMethodWithoutItsSlotStoresItsMessage) {
    Model model("m", 0.1, 0.0);
    auto& c = model.add(std::make_unique<ConstantBlock>("c", std::vector<double>{1}));
    auto& g = static_cast<ModuleBlock&>(model.add(gain("g", 1, 1)));
    model.connect(c, 0, g, 0);
    // The run must finish first so that g has a record to call methods on.
    model.run();
    // Each flag is paired with the message the block stores for a method it has no slot for. The
    // host raises that message prefixed with the block path.
    for (auto [flag, message] : {std::pair{111, "Unexpected call to mdlSetWorkWidths"},
                                 std::pair{102, "Invalid flag encountered in dynarc"},
                                 std::pair{108, "To have nonsampled zero crossings, you must define MDL_ZERO_CROSSINGS "
                                                "and have a mdlZeroCrossings routine"}}) {
        const Raised raised = raisedBy([&] { g.methodCall(flag); });
        EXPECT_EQ(raised.message, std::string("Error in block 'm/g': ") + message);
    }
}

TEST(BlockEngineTest, TablesInterpolateAndHoldTheirEnds) {
    Model model("m", 0.5, 3.0);
    // The breakpoints 0, 1 and 2 carry the two-wide rows (0, 10), (1, 20) and (3, 40). At step 0.5
    // up to 3.0 there are 7 samples.
    auto& table = model.add(std::make_unique<TableBlock>("t", std::vector<double>{0, 1, 2},
                                                         std::vector<double>{0, 10, 1, 20, 3, 40}, 2));
    auto& scope = static_cast<ScopeBlock&>(model.add(std::make_unique<ScopeBlock>("s")));
    model.connect(table, 0, scope, 0);
    model.run();
    const auto rows = rowsOf(scope);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[1], (std::vector<double>{0.5, 15}));
    // rows[3] is t = 1.5, halfway between (1, 20) and (3, 40), which gives (2, 30).
    EXPECT_EQ(rows[3], (std::vector<double>{2, 30}));
    // rows[6] is t = 3, past the last breakpoint, so the last row is held.
    EXPECT_EQ(rows[6], (std::vector<double>{3, 40}));
}

TEST(BlockEngineTest, RepeatedRunsLeaveNothingBehind) {
    auto runOnce = [] {
        Model model("m", 0.01, 0.1);
        auto& f = model.add(std::make_unique<FunctionBlock>("f", 2, [](double t, double* y) { y[0] = y[1] = t; }));
        auto& g = model.add(gain("g", 2, kInherited));
        auto& s = model.add(std::make_unique<ScopeBlock>("s"));
        model.connect(f, 0, g, 0);
        model.connect(g, 0, s, 0);
        model.run();
    };
    // The first run loads the module and does any other one-time setup. Only the later runs are
    // measured.
    runOnce();
    const auto arraysBefore = qlx::liveArrayCount();
    const auto blocksBefore = qlx::liveBlockCount();
    // Each run builds and drops its own model, so any array or block left alive would add up over
    // the 100 runs.
    for (int i = 0; i < 100; ++i) runOnce();
    EXPECT_EQ(qlx::liveArrayCount(), arraysBefore);
    EXPECT_EQ(qlx::liveBlockCount(), blocksBefore);
}

TEST(BlockEngineTest, ProgressIsReportedUpToTheLastStep) {
    // At step 0.001 up to 1.0 there are 1001 steps. Progress must be reported in order, end at
    // 1001 and come in at most 102 calls.
    Model model("m", 0.001, 1.0);
    auto& f = model.add(std::make_unique<FunctionBlock>("f", 1, [](double t, double* y) { y[0] = t; }));
    auto& s = model.add(std::make_unique<ScopeBlock>("s"));
    model.connect(f, 0, s, 0);
    std::vector<std::size_t> seen;
    model.run([&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 1001u);
        seen.push_back(done);
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1001u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.size(), 102u);
}

}  // namespace
