// A figure of the showcase world as host code uses it: captured, asked for a property, left idle.
#include "qlxhost.hpp"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string tarnviewPath() {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_DEFAULT_MODULE_DIR) + "/tarnview.qlx";
}

std::string showcase() {
    const char* dir = std::getenv("LUMORA_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_SOURCE_DIR_DEFAULT) + "/examples/worlds/showcase.wrl";
}

// Arguments of one call, kept alive for as long as the calls that use them.
class Call {
public:
    explicit Call(const char* command) { text(command); }
    Call& text(const char* value) { return keep(qaCreateString(value)); }
    Call& number(double value) { return keep(qaCreateDoubleScalar(value)); }
    Call& row(std::vector<double> values) {
        qaArray* a = qaCreateDoubleMatrix(1, values.size(), qaREAL);
        for (std::size_t i = 0; i < values.size(); ++i) qaGetPr(a)[i] = values[i];
        return keep(a);
    }
    std::vector<qlx::ArrayPtr> on(qlx::Module& module, int nlhs) const { return module.call(nlhs, views_); }

private:
    Call& keep(qaArray* a) {
        owned_.emplace_back(a);
        views_.push_back(a);
        return *this;
    }
    std::vector<qlx::ArrayPtr> owned_;
    std::vector<const qaArray*> views_;
};

// One Normal figure of the showcase world, its canvas width x height, without the panel band.
class ShowcaseFigure {
public:
    ShowcaseFigure(double width, double height) : tarnview_(qlx::Module::load(tarnviewPath())) {
        // Deployed: no servers, nothing but the figure running.
        const char* names[] = {"isdeployed"};
        const qlx::ArrayPtr settings(qaCreateStructMatrix(1, 1, 1, names));
        qaSetField(settings.get(), 0, "isdeployed", qaCreateLogicalScalar(true));
        const qlx::ArrayPtr initName(qaCreateString("Initialize"));
        const qaArray* initArgs[] = {initName.get(), settings.get()};
        tarnview_->call(0, initArgs);
        world_ = scalar(Call("LMT3LoadScene").text(showcase().c_str()));
        Call("LMT3SceneOpen").number(world_).on(*tarnview_, 0);
        figure_ = scalar(Call("LMT3ViewScene").number(world_).row({0, 0, width, height}).number(0));
        Call("SetFigureProperty").number(figure_).text("NavPanel").text("none").on(*tarnview_, 0);
        runEventsFor(0.5);
    }
    ~ShowcaseFigure() { Call("Cleanup").on(*tarnview_, 0); }

    qlx::Module& tarnview() { return *tarnview_; }
    double figure() const { return figure_; }
    double world() const { return world_; }
    double scalar(const Call& call) { return qaGetScalar(call.on(*tarnview_, 1).at(0).get()); }

    // Runs the host's events (the module's timers, the window's) for the given wall-clock time,
    // sleeping in the poll between them as an idle host does.
    static void runEventsFor(double seconds) {
        bool done = false;
        g_timeout_add(static_cast<guint>(seconds * 1000), [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        }, &done);
        while (!done) g_main_context_iteration(nullptr, TRUE);
    }

private:
    std::shared_ptr<qlx::Module> tarnview_;
    double world_ = 0;
    double figure_ = 0;
};

bool haveDisplay(benchmark::State& state) {
    const char* d = std::getenv("DISPLAY");
    if (d != nullptr && *d != '\0') return true;
    state.SkipWithError("needs an X display (run under xvfb-run)");
    return false;
}

void CaptureFigure1280x720(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    ShowcaseFigure shown(1280, 720);
    Call capture("CaptureFigure");
    capture.number(shown.figure());
    for (auto _ : state) {
        auto image = capture.on(shown.tarnview(), 1);
        const qaSize* dims = qaGetDimensions(image.at(0).get());
        if (dims[1] != 1280 || dims[2] != 720) {
            state.SkipWithError("the capture is not 1280 x 720");
            break;
        }
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CaptureFigure1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

void GetFigureProperty(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    ShowcaseFigure shown(640, 360);
    Call get("GetFigureProperty");
    get.number(shown.figure()).text("Record2DFPS");
    for (auto _ : state) {
        auto value = get.on(shown.tarnview(), 1);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(GetFigureProperty);

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// An idle figure on a World where nothing moves: the host sleeps in its event loop, the module's
// background pass runs, and the window should not be drawn again.
void IdleFigureCpu(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    ShowcaseFigure shown(800, 600);
    Call("SetSceneProperty").number(shown.world()).text("TimeSource").text("external").on(shown.tarnview(), 0);
    ShowcaseFigure::runEventsFor(0.5);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        const double seconds = 2.0;
        ShowcaseFigure::runEventsFor(seconds);
        cpu += processCpuSeconds() - before;
        wall += seconds;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(IdleFigureCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
