// The pucklink block in the host's block engine, with a serial device emulated on COM1.
#include "PuckModuleSupport.hpp"
#include "SerialEmulator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace blocktest;
using namespace pucktest;
using namespace qlx::engine;

namespace {

// The 13 parameters, by position.
struct Parameters {
    // Factories rather than arrays, so each run builds fresh arrays and a test can replace one
    // position. Defaults: port 1, output type 1, zero position and rotation, sensitivities 1,
    // zeros for 6 to 9, limits -10 and 10, limiting off.
    std::function<qlx::ArrayPtr()> at[13] = {
        [] { return number(1); },           [] { return number(1); },           [] { return row({0, 0, 0}); },
        [] { return row({0, 0, 0}); },      [] { return number(1); },           [] { return number(1); },
        [] { return number(0); },           [] { return number(0); },           [] { return number(0); },
        [] { return number(0); },           [] { return row({-10, -10, -10}); }, [] { return row({10, 10, 10}); },
        [] { return number(0); }};
    std::vector<qlx::ArrayPtr> arrays() const {
        std::vector<qlx::ArrayPtr> v;
        for (const auto& f : at) v.push_back(f());
        return v;
    }
};

// ports[i][k] is the value of output port i at the k-th sample.
struct Recorded {
    std::vector<std::vector<double>> ports[3];
};

// Runs a model of the block and a scope on each port for steps steps of 0.1.
Recorded runBlock(const Parameters& p, int steps) {
    // Step 0.1 and stop time 0.1 × (steps - 1): with steps 3 the run stops at 0.2, giving samples
    // at 0, 0.1 and 0.2.
    Model model("m", 0.1, 0.1 * (steps - 1));
    // The model and block names make up the 'm/puck' of every error message.
    auto& block = model.add(std::make_unique<ModuleBlock>("puck", pucklink(), "pucklink", p.arrays()));
    ScopeBlock* scopes[3];
    for (int i = 0; i < 3; ++i) {
        scopes[i] = &static_cast<ScopeBlock&>(model.add(std::make_unique<ScopeBlock>("s" + std::to_string(i))));
        model.connect(block, i, *scopes[i], 0);
    }
    model.run();
    Recorded run;
    for (int i = 0; i < 3; ++i) {
        // A scope keeps its samples flat, width values each, so sample k spans [k·w, (k+1)·w).
        const auto w = static_cast<std::size_t>(scopes[i]->width());
        for (std::size_t k = 0; k < scopes[i]->times().size(); ++k)
            run.ports[i].emplace_back(scopes[i]->values().begin() + static_cast<std::ptrdiff_t>(k * w),
                                      scopes[i]->values().begin() + static_cast<std::ptrdiff_t>((k + 1) * w));
    }
    return run;
}

// Compares element by element within 1e-9, naming the element that differs.
void expectNear(const std::vector<double>& got, const std::vector<double>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << "element " << i;
}

struct CheckCase {
    int parameter;
    std::function<qlx::ArrayPtr()> value;
    int outputType;
    const char* message;
};

class BlockParameterTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BlockParameterTest, ReportsTheFirstFailingCheck) {
    Parameters p;
    // The output type is set first because some checks depend on it, such as three or four
    // elements for the initial rotation. The case's own parameter is set after it and wins when it
    // is parameter 1.
    p.at[1] = [t = GetParam().outputType] { return number(t); };
    p.at[GetParam().parameter] = GetParam().value;
    const Raised r = raisedBy([&] { runBlock(p, 1); });
    EXPECT_EQ(r.message, std::string("Error in block 'm/puck': ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, BlockParameterTest,
    ::testing::Values(
        CheckCase{0, [] { return number(9); }, 1, "Communication port must be an integer between 1 and 8."},
        CheckCase{0, [] { return row({1, 2}); }, 1, "Communication port must be an integer between 1 and 8."},
        CheckCase{1, [] { return number(4); }, 1, "Output type must be an integer between 1 and 3."},
        CheckCase{2, [] { return row({0, 0}); }, 2, "Initial position must be a vector of three elements."},
        CheckCase{3, [] { return row({0, 0, 0, 0}); }, 2, "Initial rotation must be a vector of three elements."},
        CheckCase{3, [] { return row({0, 0, 0}); }, 3, "Initial viewpoint rotation must be a vector of four elements."},
        CheckCase{10, [] { return number(0); }, 3, "Lower position limit must be a vector of three elements."},
        CheckCase{11, [] { return number(0); }, 2, "Upper position limit must be a vector of three elements."},
        CheckCase{4, [] { return row({1, 1}); }, 1, "Position sensitivity must be a scalar."},
        CheckCase{5, [] { return text("x"); }, 1, "Rotation sensitivity must be a scalar."},
        CheckCase{6, [] { return number(2); }, 1, "Dominant mode must be either 0 or 1."},
        CheckCase{8, [] { return number(-1); }, 1, "Value of parameter \"Disable position movement\" must be either 0 or 1."},
        CheckCase{9, [] { return number(3); }, 1, "Value of parameter \"Disable rotation movement\" must be either 0 or 1."},
        CheckCase{12, [] { return number(7); }, 1, "Value of parameter \"Limit position\" must be either 0 or 1."}));

struct SizesCase {
    double outputType;
    double realWork;
};
class BlockSizesTest : public ::testing::TestWithParam<SizesCase> {};

// The sizes call from the prompt: t, x, u, flag 0, then the 13 parameters.
TEST_P(BlockSizesTest, DeclaresPortsAndWorkVectors) {
    Parameters p;
    p.at[1] = [t = GetParam().outputType] { return number(t); };
    // Type 3 takes a four-element initial rotation, so parameter 3 is sized to pass its check.
    p.at[3] = [t = GetParam().outputType] { return t == 3 ? row({0, 0, 1, 0}) : row({0, 0, 0}); };
    const auto t = number(0), x = empty(), u = empty(), flag = number(0);
    const auto parameters = p.arrays();
    std::vector<const qaArray*> args{t.get(), x.get(), u.get(), flag.get()};
    for (const auto& a : parameters) args.push_back(a.get());
    const auto result = call(1, args);
    ASSERT_EQ(qaGetNumberOfElements(result[0].get()), 38u);
    const double* sizes = qaGetPr(result[0].get());
    EXPECT_EQ(sizes[qlxSizeParameters], 13);
    EXPECT_EQ(sizes[qlxSizeOutputPorts], 3);
    EXPECT_EQ(sizes[qlxSizeInputPorts], 0);
    EXPECT_EQ(sizes[qlxSizeSampleTimes], 1);
    EXPECT_EQ(sizes[qlxSizeIntegerWork], 40);
    EXPECT_EQ(sizes[qlxSizePointerWork], 2);
    // Only output type 3 asks for real work, 8 values.
    EXPECT_EQ(sizes[qlxSizeRealWork], GetParam().realWork);
    EXPECT_EQ(static_cast<int>(sizes[qlxSizeOptions]) & 0xff, 2);
}

INSTANTIATE_TEST_SUITE_P(OutputTypes, BlockSizesTest, ::testing::Values(SizesCase{1, 0}, SizesCase{2, 0}, SizesCase{3, 8}));

// LUMORA_COM2 names a path that does not exist, so open fails with the file-not-found text, raised
// at the first step. The variable is removed right after raisedBy returns, before any assertion.
TEST(PuckBlockTest, AMissingDeviceIsReportedAtTheFirstStep) {
    setenv("LUMORA_COM2", "/nonexistent/tty", 1);
    Parameters p;
    p.at[0] = [] { return number(2); };
    const Raised r = raisedBy([&] { runBlock(p, 2); });
    unsetenv("LUMORA_COM2");
    EXPECT_EQ(r.message, "Error in block 'm/puck': Unable to initialize Space Mouse.\nThe system cannot find the file specified.");
}

class PuckBlockRunTest : public ::testing::Test {
protected:
    // Each test sees the emulator's device as COM1, and the variable is removed afterwards.
    void SetUp() override { setenv("LUMORA_COM1", emulator.devicePath().c_str(), 1); }
    void TearDown() override { unsetenv("LUMORA_COM1"); }
    SerialEmulator emulator;
};

TEST_F(PuckBlockRunTest, SpeedOutputsAndButtons) {
    // Translation 2, 4, 6 is halved by position sensitivity 0.5 to 1, 2, 3. Rotation is disabled,
    // so its port stays zero. Word 5 sets buttons 1 and 3, checked at the second sample.
    emulator.sendAfterModes("d8002800480068008800A800C\rk500\r");
    Parameters p;
    p.at[4] = [] { return number(0.5); };
    p.at[5] = [] { return number(2); };
    p.at[9] = [] { return number(1); };  // rotation disabled
    const Recorded run = runBlock(p, 2);
    ASSERT_EQ(run.ports[0].size(), 2u);
    EXPECT_EQ(run.ports[0][0], (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(run.ports[1][0], (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(run.ports[2][1], (std::vector<double>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The modes command "b9\r" is the last one the emulator received.
    EXPECT_EQ(emulator.commands().back(), "b9\r");
}

TEST_F(PuckBlockRunTest, PositionIntegratesWithLimitsAndNormalisedAngles) {
    emulator.sendAfterModes("d800280008000800080008001\r");  // x 2, rz 1
    Parameters p;
    p.at[1] = [] { return number(2); };
    p.at[2] = [] { return row({0, 5, 0}); };
    p.at[3] = [] { return row({0, 0, 3.0}); };
    // Each sample adds sensitivity × value: x gains 2 × 0.45 = 0.9, and the angle about z gains 1
    // × 0.5 = 0.5. That takes it from 3 to 3.5, shown less 2π since it passed π.
    p.at[4] = [] { return number(0.45); };
    p.at[5] = [] { return number(0.5); };
    p.at[7] = [] { return number(1); };
    p.at[11] = [] { return row({1, 10, 10}); };
    p.at[12] = [] { return number(1); };
    const Recorded run = runBlock(p, 3);
    ASSERT_EQ(run.ports[0].size(), 3u);
    expectNear(run.ports[0][0], {0.9, 5, 0});
    expectNear(run.ports[0][1], {1, 5, 0});  // 0.9 + 0.9 held at the upper limit 1
    expectNear(run.ports[1][0], {0, 0, 3.5 - 2 * std::numbers::pi});
    expectNear(run.ports[1][1], {0, 0, 4.0 - 2 * std::numbers::pi});
}

TEST_F(PuckBlockRunTest, ViewpointFollowsTheDualQuaternionSteps) {
    emulator.sendAfterModes("d800180008000800080008000\r");  // x 1
    Parameters p;
    p.at[1] = [] { return number(3); };
    p.at[2] = [] { return row({1, 2, 3}); };
    // Output type 3 takes the initial rotation as axis and angle: a quarter turn about z.
    p.at[3] = [] { return row({0, 0, 1, std::numbers::pi / 2}); };
    p.at[4] = [] { return number(0.25); };
    const Recorded run = runBlock(p, 3);
    ASSERT_EQ(run.ports[1].size(), 3u);
    // Each step moves 2 * P * t = 0.5 along the viewpoint's own x axis, which the quarter turn
    // about z points along world y.
    expectNear(run.ports[0][0], {1, 2.5, 3});
    expectNear(run.ports[0][2], {1, 3.5, 3});
    // The rotation output keeps the initial axis and angle, since the line carries no rotation.
    expectNear(run.ports[1][2], {0, 0, 1, std::numbers::pi / 2});
}

}  // namespace
