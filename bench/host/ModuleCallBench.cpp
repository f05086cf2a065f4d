// Cost of calling a module through the host runtime, and of the array work around a call.
#include "qlxhost.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kScalarModule = LUMORA_BENCH_MODULE_DIR "/bench_scalar.qlx";

// One Module::call of a module that returns a double scalar: frame, result hand-over, ArrayPtr.
void moduleCall(benchmark::State& state) {
    auto module = qlx::Module::load(kScalarModule);
    for (auto _ : state) {
        auto results = module->call(1, {});
        benchmark::DoNotOptimize(qaGetScalar(results[0].get()));
    }
}
BENCHMARK(moduleCall);

// The same call with one argument, which the call borrows for its length.
void moduleCallWithArgument(benchmark::State& state) {
    auto module = qlx::Module::load(kScalarModule);
    qlx::ArrayPtr argument(qaCreateString("an argument"));
    const qaArray* args[] = {argument.get()};
    for (auto _ : state) {
        auto results = module->call(1, args);
        benchmark::DoNotOptimize(results[0].get());
    }
}
BENCHMARK(moduleCallWithArgument);

// Creating and destroying one scalar outside any call: the floor under every call above.
void scalarLifetime(benchmark::State& state) {
    for (auto _ : state) {
        qlx::ArrayPtr a(qaCreateDoubleScalar(2.0));
        benchmark::DoNotOptimize(a.get());
    }
}
BENCHMARK(scalarLifetime);

}  // namespace

BENCHMARK_MAIN();
