// Video port benchmarks, 640 x 480 (rows 480, columns 640).
//  - VideoLayoutCopy: the copy of a read-back frame into the port's column-major image.
//    Goal: 1 ms or less.
//  - SceneLinkVideoStep: whole steps of a source moving the ball, the redraw of a 640 x 480 figure
//    and the video port; bound by the render (llvmpipe under Xvfb). Needs an X display.
//  - FrameCapture: CaptureFigure on the same figure, the read-back's own cost (plus one array).
#include "block/scenelink/VideoLayout.h"
#include "qlxengine.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qlx::engine;

namespace {

// A frame holds kRows × kColumns × 3 bytes, 480 × 640 × 3 = 921,600.
constexpr int kRows = 480;
constexpr int kColumns = 640;

std::string moduleDir() {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return dir != nullptr ? dir : LUMORA_BENCH_MODULE_DIR;
}

// A DISPLAY that is set but empty counts as no display.
bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

void VideoLayoutCopy(benchmark::State& state) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kRows) * kColumns * 3);
    // i × 7 wraps modulo 256 in the cast to uint8, so neighbouring bytes differ.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
    // The output buffer has the same byte count as frame.
    std::vector<std::uint8_t> image(frame.size());
    for (auto _ : state) {
        tarnview::scenelink::frameToImage(frame.data(), kRows, kColumns, image.data());
        benchmark::DoNotOptimize(image.data());
        // DoNotOptimize and ClobberMemory together keep the copy into image from being dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    // Bytes processed are iterations × 921,600, so the report also shows throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(VideoLayoutCopy)->Unit(benchmark::kMicrosecond);

qaArray* structOf(std::vector<std::pair<const char*, qaArray*>> fields) {
    std::vector<const char*> names;
    for (auto& f : fields) names.push_back(f.first);
    qaArray* s = qaCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data());
    for (auto& f : fields) qaSetField(s, 0, f.first, f.second);
    return s;
}

// A 1xN real double row filled from values in order.
qaArray* rowOf(std::vector<double> values) {
    qaArray* a = qaCreateDoubleMatrix(1, values.size(), qaREAL);
    for (std::size_t i = 0; i < values.size(); ++i) qaGetPr(a)[i] = values[i];
    return a;
}

// A 1x1 cell holding one string.
qaArray* cellOf(const char* text) {
    qaArray* c = qaCreateCellMatrix(1, 1);
    qaSetCell(c, 0, qaCreateString(text));
    return c;
}

// tarnview started with a world and a 640 x 480 figure on it.
struct VideoSession {
    // Loaded by the member initializer, before the constructor body's calls use it; it is declared
    // first for that reason.
    std::shared_ptr<qlx::Module> tarnview = qlx::Module::load(moduleDir() + "/tarnview.qlx");
    double world = 0;
    double figure = 0;

    VideoSession() {
        // Initialize, with isdeployed true, comes before the scene is loaded, opened and viewed.
        call(0, {qaCreateString("Initialize"), structOf({{"isdeployed", qaCreateLogicalScalar(true)}})});
        world = number({qaCreateString("LMT3LoadScene"), qaCreateString(LUMORA_BENCH_WORLD)});
        call(0, {qaCreateString("LMT3SceneOpen"), qaCreateDoubleScalar(world)});
        // LMT3ViewScene takes the world, a row {0, 0, 640, 480} and 0, and answers the figure
        // handle used by VideoFigure and CaptureFigure.
        figure = number({qaCreateString("LMT3ViewScene"), qaCreateDoubleScalar(world), rowOf({0, 0, kColumns, kRows}),
                         qaCreateDoubleScalar(0)});
        // DrawNow is called five times before any benchmark starts timing.
        for (int i = 0; i < 5; ++i) call(0, {qaCreateString("DrawNow")});
    }
    // Cleanup is sent on destruction, so each benchmark's session is torn down when it returns,
    // skips included.
    ~VideoSession() { call(0, {qaCreateString("Cleanup")}); }

    // Each raw argument is taken into owned, so it is freed when this returns. nlhs is the number
    // of results asked for.
    std::vector<qlx::ArrayPtr> call(int nlhs, std::vector<qaArray*> args) {
        std::vector<qlx::ArrayPtr> owned;
        std::vector<const qaArray*> view;
        for (qaArray* a : args) {
            owned.emplace_back(a);
            view.push_back(a);
        }
        return tarnview->call(nlhs, view);
    }
    // Asks for one result and reads it as a scalar; at(0) throws if the call returned none.
    double number(std::vector<qaArray*> args) { return qaGetScalar(call(1, std::move(args)).at(0).get()); }
};

void SceneLinkVideoStep(benchmark::State& state) {
    if (!hasDisplay()) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    VideoSession session;
    const char* sizeName[] = {"Size"};
    const char* portNames[] = {"Size", "Class"};
    // One input port of width 3, matching the 3-wide source and the single written field.
    qaArray* inputs = qaCreateStructMatrix(1, 1, 1, sizeName);
    qaSetField(inputs, 0, "Size", qaCreateDoubleScalar(3));
    qlx::ArrayPtr userData(structOf({{"World", structOf({{"id", qaCreateDoubleScalar(session.world)}})},
                                     {"NodesWritten", cellOf("Ball")},
                                     {"FieldsWritten", cellOf("translation")},
                                     {"VideoFigure", structOf({{"handle", qaCreateDoubleScalar(session.figure)}})}}));
    // VideoPort gives the frame size as rows then columns: {480, 640}.
    qlx::ArrayPtr ports(structOf({{"OutputPorts", qaCreateStructMatrix(1, 0, 2, portNames)},
                                  {"VideoPort", rowOf({kRows, kColumns})},
                                  {"InputPorts", inputs}}));
    const int steps = 50;
    const double step = 0.02;
    // 50 steps of 0.02, stopping at 0.02 × 49 = 0.98.
    Model model("bench", step, step * (steps - 1));
    // The ball moves every step, so every step draws a new frame.
    auto& src = model.add(std::make_unique<FunctionBlock>("src", 3, [](double t, double* y) {
        y[0] = std::sin(3 * t);
        y[1] = std::cos(2 * t);
        y[2] = 0;
    }));
    std::vector<qlx::ArrayPtr> params;
    // Same parameter pattern as the scene-link step: index 6 gets the step size, here 0.02.
    for (int i = 0; i < 8; ++i) params.emplace_back(qaCreateDoubleScalar(i == 6 ? step : 0));
    // userData and ports are moved in, not duplicated, since this function builds only one block
    // from them.
    auto& link = model.add(std::make_unique<ModuleBlock>("link", session.tarnview, "blockshim", std::move(params),
                                                         std::move(userData), std::move(ports)));
    model.connect(src, 0, link, 0);
    for (auto _ : state) model.run();
    state.counters["per_step"] = benchmark::Counter(
        steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Without kInvert, this is steps per second: 3 × 50 steps divided by the total wall time.
    state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
}
// llvmpipe draws on its own threads: wall time is what counts.
BENCHMARK(SceneLinkVideoStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void FrameCapture(benchmark::State& state) {
    if (!hasDisplay()) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    VideoSession session;
    // Each iteration asks for one result; the returned vector is freed at the end of the
    // iteration, so its release is timed too.
    for (auto _ : state) benchmark::DoNotOptimize(session.call(1, {qaCreateString("CaptureFigure"), qaCreateDoubleScalar(session.figure)}));
}
BENCHMARK(FrameCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
