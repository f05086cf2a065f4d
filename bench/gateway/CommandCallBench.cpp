// One tarnview command call through the host, as host code makes it: GetCallbackFigure answering 0.
#include "qlxhost.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

std::string tarnviewPath() {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_DEFAULT_MODULE_DIR) + "/tarnview.qlx";
}

void GetCallbackFigureCall(benchmark::State& state) {
    const auto tarnview = qlx::Module::load(tarnviewPath());
    const qlx::ArrayPtr name(qaCreateString("GetCallbackFigure"));
    const qaArray* args[] = {name.get()};
    for (auto _ : state) {
        auto results = tarnview->call(1, args);
        if (qaGetScalar(results[0].get()) != 0.0) {
            state.SkipWithError("GetCallbackFigure did not answer 0");
            break;
        }
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(GetCallbackFigureCall);

// The same call by an abbreviation that the lookup has to resolve by prefix.
void AbbreviatedCommandCall(benchmark::State& state) {
    const auto tarnview = qlx::Module::load(tarnviewPath());
    const qlx::ArrayPtr name(qaCreateString("getca"));
    const qaArray* args[] = {name.get()};
    for (auto _ : state) {
        auto results = tarnview->call(1, args);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(AbbreviatedCommandCall);

}  // namespace
