// Field value throughput: an n x 3 point list between its packed form and host arrays, and its
// stream form. The host layout is column-major, so each copy is a transpose.
#include "HostClass.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"
#include "vrml/VrmlMField.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Builds n points whose packed floats run 0, 0.5, 1.0, ... in storage order. For example, n = 2
// gives the six values 0 to 2.5, so every component differs from every other.
VrmlMFVec3f points(std::size_t n) {
    std::vector<float> packed(3 * n);
    for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<float>(i) * 0.5f;
    return VrmlMFVec3f(std::move(packed));
}

// The field and the host buffer of 3 * n elements of T are built once, before the timed loop, so
// only getExtValue itself is measured.
template <typename T>
void GetPoints(benchmark::State& state, int classId) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const VrmlMFVec3f field = points(n);
    std::vector<T> host(3 * n);
    for (auto _ : state) {
        field.getExtValue(classId, host.data());
        // DoNotOptimize on the buffer pointer, together with ClobberMemory, stops the compiler
        // from treating the copied values as unused and dropping the call.
        benchmark::DoNotOptimize(host.data());
        benchmark::ClobberMemory();
    }
    // Items are counted in points, not scalars, so rates at 1000 and 1000000 points compare per
    // point.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

template <typename T>
void SetPoints(benchmark::State& state, int classId) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<T> host(3 * n);
    // The values i % 1000 are small integers, which float and double both hold exactly.
    for (std::size_t i = 0; i < host.size(); ++i) host[i] = static_cast<T>(i % 1000);
    // One field object receives every call, so its construction stays outside the timing.
    VrmlMFVec3f field;
    for (auto _ : state) {
        const bool ok = field.setExtValue(classId, n, 3, host.data());
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void BM_GetPointsSingle(benchmark::State& s) { GetPoints<float>(s, vrml::host::Single); }
void BM_GetPointsDouble(benchmark::State& s) { GetPoints<double>(s, vrml::host::Double); }
void BM_SetPointsSingle(benchmark::State& s) { SetPoints<float>(s, vrml::host::Single); }
void BM_SetPointsDouble(benchmark::State& s) { SetPoints<double>(s, vrml::host::Double); }

// A fresh writer is built in each iteration, so every run serializes into a new stream, and
// building the writer is part of the timed work.
void BM_SerializePoints(benchmark::State& state) {
    const VrmlMFVec3f field = points(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        StreamWriter out;
        field.serialize(out);
        benchmark::DoNotOptimize(out.data().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadSerializedPoints(benchmark::State& state) {
    // The stream is written once, before the loop. Each iteration then reads it from its start
    // with a new reader into the same field.
    StreamWriter out;
    points(static_cast<std::size_t>(state.range(0))).serialize(out);
    VrmlMFVec3f field;
    for (auto _ : state) {
        StreamReader in(out.data());
        const bool ok = field.readSerialized(in);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Each host conversion runs at 1000, 100000 and 1000000 points; the stream benchmarks run only at
// 100000.
BENCHMARK(BM_GetPointsSingle)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_GetPointsDouble)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SetPointsSingle)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SetPointsDouble)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SerializePoints)->Arg(100000);
BENCHMARK(BM_ReadSerializedPoints)->Arg(100000);
