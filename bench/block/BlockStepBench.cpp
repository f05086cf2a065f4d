// Block engine benchmarks.
//  - SceneLinkStep: per step, a 30-wide source feeds a scene-link block with 10 input fields (no
//    video). Goal: 20 us or less per step.
//  - SourceToScope: 10,000 steps of a source into a recording scope. Goal: 50 ms or less.
#include "qlxengine.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace qlx::engine;

namespace {

// The environment variable LUMORA_MODULE_DIR, when set, overrides the build-time default
// LUMORA_BENCH_MODULE_DIR; an unset variable falls back to the default.
std::string moduleDir() {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return dir != nullptr ? dir : LUMORA_BENCH_MODULE_DIR;
}

// Takes the arguments as owning pointers, so they stay alive until the call returns, and passes
// borrowed raw pointers in view. It asks for one output and moves out the first result.
qlx::ArrayPtr call1(qlx::Module& m, std::vector<qlx::ArrayPtr> args) {
    std::vector<const qaArray*> view;
    for (auto& a : args) view.push_back(a.get());
    return std::move(m.call(1, view)[0]);
}

// Wraps each raw array in an ArrayPtr, in argument order, so call1 can take ownership of the whole
// list.
template <typename... T>
std::vector<qlx::ArrayPtr> list(T... arrays) {
    std::vector<qlx::ArrayPtr> v;
    (v.emplace_back(arrays), ...);
    return v;
}

// Builds a 1x1 struct whose field names come from the pairs in their given order, then sets each
// field to its paired value.
qaArray* fieldStruct(std::vector<std::pair<const char*, qaArray*>> fields) {
    std::vector<const char*> names;
    for (auto& f : fields) names.push_back(f.first);
    qaArray* s = qaCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data());
    for (auto& f : fields) qaSetField(s, 0, f.first, f.second);
    return s;
}

// Ten input ports: the Ball's translation, scale and rotation axis/center and the lamp's fields,
// each written every step.
void SceneLinkStep(benchmark::State& state) {
    auto tarnview = qlx::Module::load(moduleDir() + "/tarnview.qlx");
    // LMT3LoadScene answers one scalar, the world handle. It is opened next with zero outputs and
    // reused below as World.id.
    const double world = qaGetScalar(call1(*tarnview, list(qaCreateString("LMT3LoadScene"), qaCreateString(LUMORA_BENCH_WORLD))).get());
    tarnview->call(0, std::vector<const qaArray*>{qlx::ArrayPtr(qaCreateString("LMT3SceneOpen")).get(),
                                                  qlx::ArrayPtr(qaCreateDoubleScalar(world)).get()});
    // Entry i names the node and field that input port i writes, so this order must match widths
    // and the connect loop below.
    const std::vector<std::pair<const char*, const char*>> fields{
        {"Ball", "translation"}, {"Ball", "scale"},    {"Ball", "center"},    {"Lamp", "location"},
        {"Lamp", "color"},       {"Lamp", "attenuation"}, {"Ball", "scaleOrientation"}, {"Lamp", "intensity"},
        {"Lamp", "radius"},      {"Lamp", "ambientIntensity"}};
    // One width per entry of fields, in the same order: scaleOrientation takes 4 values,
    // intensity, radius and ambientIntensity 1 each, the rest 3.
    const std::vector<int> widths{3, 3, 3, 3, 3, 3, 4, 1, 1, 1};
    qaArray* nodes = qaCreateCellMatrix(1, fields.size());
    qaArray* names = qaCreateCellMatrix(1, fields.size());
    const char* sizeName[] = {"Size"};
    // A 1xN struct array with a single Size field, one element per input port.
    qaArray* inputs = qaCreateStructMatrix(1, fields.size(), 1, sizeName);
    // Fills cell i of both cell arrays and sets port i's Size to its width, so index i lines up
    // across nodes, names and inputs.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        qaSetCell(nodes, i, qaCreateString(fields[i].first));
        qaSetCell(names, i, qaCreateString(fields[i].second));
        qaSetField(inputs, i, "Size", qaCreateDoubleScalar(widths[i]));
    }
    // Field names for the OutputPorts struct array; it is created 1x0, so the block has no
    // outputs.
    const char* portNames[] = {"Size", "Class"};
    // NodesRead and FieldsRead are empty 1x0 cells, so this block only writes fields and reads
    // none back.
    qlx::ArrayPtr userData(fieldStruct({{"World", fieldStruct({{"id", qaCreateDoubleScalar(world)}})},
                                        {"NodesWritten", nodes},
                                        {"FieldsWritten", names},
                                        {"NodesRead", qaCreateCellMatrix(1, 0)},
                                        {"FieldsRead", qaCreateCellMatrix(1, 0)}}));
    // VideoPort is an empty 0x0 double matrix.
    qlx::ArrayPtr ports(fieldStruct({{"OutputPorts", qaCreateStructMatrix(1, 0, 2, portNames)},
                                     {"VideoPort", qaCreateDoubleMatrix(0, 0, qaREAL)},
                                     {"InputPorts", inputs}}));

    const int steps = 10000;
    const double step = 0.01;
    // Stop time is 0.01 × 9999 = 99.99. Counting t = 0, that gives the 10,000 steps the per_step
    // counter divides by.
    Model model("bench", step, step * (steps - 1));
    std::vector<Block*> sources;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int w = widths[i];
        // Each source's width w is captured by value, so the lambda writes exactly as many values
        // as its port's Size.
        sources.push_back(&model.add(std::make_unique<FunctionBlock>(
            "src" + std::to_string(i), w, [w](double t, double* y) {
                // Values change with t, so every step writes new data. For example, at t = 1, k =
                // 2 the value is 0.5 + 0.25 × 0.5 + 0.02 = 0.645.
                for (int k = 0; k < w; ++k) y[k] = 0.5 + 0.25 * t / (1.0 + t) + 0.01 * k;
            })));
    }
    std::vector<qlx::ArrayPtr> params;
    // Eight scalar parameters, all 0 except index 6, which gets the step size 0.01.
    for (int i = 0; i < 8; ++i) params.emplace_back(qaCreateDoubleScalar(i == 6 ? step : 0));
    // The block gets duplicates of userData and ports, so the originals stay owned by this
    // function.
    auto& link = model.add(std::make_unique<ModuleBlock>("link", tarnview, "blockshim", std::move(params),
                                                         qlx::ArrayPtr(qlx::duplicateArray(userData.get())),
                                                         qlx::ArrayPtr(qlx::duplicateArray(ports.get()))));
    // Source i's output 0 feeds link input i, matching the order of fields and widths.
    for (std::size_t i = 0; i < fields.size(); ++i) model.connect(*sources[i], 0, link, static_cast<int>(i));
    // Each iteration runs the whole model once: all 10,000 steps, with the model built only once,
    // outside the loop.
    for (auto _ : state) model.run();
    // Seconds per step.
    state.counters["per_step"] = benchmark::Counter(
        steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Three fixed iterations. With the counter flags, per_step is the measured time divided by 3 ×
// 10,000 steps.
BENCHMARK(SceneLinkStep)->Unit(benchmark::kMillisecond)->Iterations(3);

void SourceToScope(benchmark::State& state) {
    for (auto _ : state) {
        // Built inside the loop, so model construction is timed too. A step of 0.001 up to 9.999
        // gives 10,000 steps counting t = 0.
        Model model("bench", 0.001, 9.999);
        // A 3-wide source whose values grow linearly with t.
        auto& src = model.add(std::make_unique<FunctionBlock>("src", 3, [](double t, double* y) {
            y[0] = t;
            y[1] = 2 * t;
            y[2] = 3 * t;
        }));
        auto& scope = model.add(std::make_unique<ScopeBlock>("scope"));
        model.connect(src, 0, scope, 0);
        model.run();
        // The cast is needed because add returns the base Block. Passing the recorded data to
        // DoNotOptimize keeps the recording from being discarded.
        benchmark::DoNotOptimize(static_cast<ScopeBlock&>(scope).values().data());
    }
}
BENCHMARK(SourceToScope)->Unit(benchmark::kMillisecond);

}  // namespace
