// The cost of a script event: a TimeSensor's fraction goes to n scripts, each of which sends an
// SFVec3f to its own Transform. The figure per item is one script event with its eventOut.
#include "vrml/VrmlScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string worldText(int scripts) {
    std::string text = "#VRML V2.0 utf8\nDEF CLOCK TimeSensor { loop TRUE cycleInterval 10 }\n";
    for (int i = 0; i < scripts; ++i) {
        const std::string n = std::to_string(i);
        text += "DEF T" + n + " Transform { }\n";
        text += "DEF S" + n + " Script { eventIn SFFloat set_fraction eventOut SFVec3f position\n"
                "  url \"javascript: function set_fraction(f, t) { position = new SFVec3f(f, " + n + ", 0); }\" }\n";
        text += "ROUTE CLOCK.fraction_changed TO S" + n + ".set_fraction\n";
        text += "ROUTE S" + n + ".position TO T" + n + ".set_translation\n";
    }
    return text;
}

void BM_ScriptsDrivenByTimeSensor(benchmark::State& state) {
    const int scripts = static_cast<int>(state.range(0));
    char path[] = "/tmp/lumora-script-bench-XXXXXX.wrl";
    const int fd = mkstemps(path, 4);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    std::ofstream(path) << worldText(scripts);
    VrmlScene scene(path);
    scene.open();
    std::remove(path);
    double t = 0.0;
    scene.setTime(t);
    scene.update();   // scripts start
    for (auto _ : state) {
        t += 0.01;
        scene.setTime(t);
        benchmark::DoNotOptimize(scene.update());
    }
    state.SetItemsProcessed(state.iterations() * scripts);
}
BENCHMARK(BM_ScriptsDrivenByTimeSensor)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
