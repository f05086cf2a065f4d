// MLRead with nothing new to read, the device layer's read alone, and steps of the pucklink block.
#include "BlockTestSupport.h"
#include "PuckModuleSupport.hpp"
#include "SerialDevice.hpp"
#include "SerialEmulator.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace blocktest;

namespace {

void pointCom1(const pucktest::SerialEmulator& e) { setenv("LUMORA_COM1", e.devicePath().c_str(), 1); }

void MLReadNoNewData(benchmark::State& state) {
    pucktest::SerialEmulator emulator;
    pointCom1(emulator);
    const auto open = text("MLOpen"), port = text("COM1"), read = text("MLRead"), close = text("MLClose");
    auto device = std::move(pucktest::call(1, {open.get(), port.get()})[0]);
    const auto s = pucktest::withSettings(device.get(), {});
    for (auto _ : state) pucktest::pucklink()->call(0, std::vector<const qaArray*>{read.get(), s.get()});
    pucktest::call(0, {close.get(), s.get()});
}
BENCHMARK(MLReadNoNewData);

void SerialReadNoNewData(benchmark::State& state) {
    pucktest::SerialEmulator emulator;
    pointCom1(emulator);
    int code = 0;
    auto device = puck::SerialDevice::open(1, code);
    if (device == nullptr) return state.SkipWithError("the emulated device did not open");
    puck::AxisRecord record{};
    for (auto _ : state) benchmark::DoNotOptimize(device->read(record));
}
BENCHMARK(SerialReadNoNewData);

// A model of the block (viewpoint output) and a scope on each port, 10,000 steps a run; the
// counter gives the time of one step, the device's open included once.
void BlockSteps(benchmark::State& state) {
    pucktest::SerialEmulator emulator;
    pointCom1(emulator);
    constexpr int kSteps = 10000;
    for (auto _ : state) {
        using namespace qlx::engine;
        Model model("m", 0.01, 0.01 * (kSteps - 1));
        std::vector<qlx::ArrayPtr> p;
        for (double v : {1.0, 3.0}) p.push_back(number(v));
        p.push_back(row({0, 0, 0}));
        p.push_back(row({0, 0, 1, 0}));
        for (double v : {1.0, 1.0, 0.0, 0.0, 0.0, 0.0}) p.push_back(number(v));
        p.push_back(row({-1, -1, -1}));
        p.push_back(row({1, 1, 1}));
        p.push_back(number(0));
        auto& block = model.add(std::make_unique<ModuleBlock>("puck", pucktest::pucklink(), "pucklink", std::move(p)));
        for (int i = 0; i < 3; ++i) {
            auto& scope = model.add(std::make_unique<ScopeBlock>("s" + std::to_string(i)));
            model.connect(block, i, scope, 0);
        }
        model.run();
    }
    // CPU seconds per step (shown in ns): the block's step with the three scopes' steps.
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BlockSteps)->Unit(benchmark::kMillisecond);

}  // namespace
