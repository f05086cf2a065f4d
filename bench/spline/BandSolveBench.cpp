// bandsolve's cost: factor M, then W(j,j) · qⱼᵀ M⁻¹ qⱼ for all n + 2 columns, by the inverse band of M
// or by one banded solve per column, and the whole module call as the host makes it.
#include "BandFactorization.hpp"
#include "ColumnChecks.hpp"
#include "ColumnValues.hpp"
#include "HostArrays.hpp"
#include "SplineProblem.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using namespace bandsolve;
using namespace bandsolve::testing;

// Caches one problem per (n, kd) pair so that repeated runs with the same arguments skip
// regeneration. The returned reference stays valid because inserting into a std::map never moves
// existing elements.
const SplineProblem& problemOf(std::size_t n, int kd) {
    static std::map<std::pair<std::size_t, int>, SplineProblem> problems;
    auto found = problems.find({n, kd});
    if (found == problems.end()) found = problems.emplace(std::pair{n, kd}, makeSmoothingSpline(n, kd, 0.5, 1u)).first;
    return found->second;
}

// This is a non-owning view that is valid only while m lives; the count of stored entries is taken
// from ir.size().
SparseView viewOf(const SparseMatrix& m) {
    return {m.rows, m.cols, m.ir.size(), m.jc.data(), m.ir.data(), m.pr.data()};
}

void solveAll(benchmark::State& state, ColumnMethod method) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const int kd = static_cast<int>(state.range(1));
    const SplineProblem& problem = problemOf(n, kd);
    const auto k = static_cast<std::size_t>(kd);
    // The symmetric band has kd+1 rows and the general band 3·kd+1 rows, each with n columns; for
    // example, kd = 2 gives 3 and 7 rows.
    const BandView symmetric{problem.symmetricBand.data(), k + 1, n};
    const BandView general{problem.generalBand.data(), 3 * k + 1, n};
    std::vector<double> out(n + 2);
    // Factorization, column checks and column values all run inside the timed loop, so each
    // iteration includes a fresh factorization.
    for (auto _ : state) {
        const auto f = BandFactorization::factor(symmetric, general, kd);
        checkColumns(viewOf(problem.qt), viewOf(problem.w));
        computeColumnValues(f, viewOf(problem.qt), viewOf(problem.w), out, method);
        benchmark::DoNotOptimize(out.data());
    }
    // Each iteration counts as n + 2 items, one per column value.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n + 2));
}

void BM_InverseBand(benchmark::State& state) {
    solveAll(state, ColumnMethod::inverseBand);
}

void BM_PerColumnSolve(benchmark::State& state) {
    solveAll(state, ColumnMethod::perColumnSolve);
}

// What a host user waits for: argument checks, band copies, factorization, columns, result array.
void BM_ModuleCall(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const int kd = static_cast<int>(state.range(1));
    // The module is loaded once per process and shared by every argument pair of this benchmark.
    static const auto module = loadBandsolve();
    const BandsolveInputs inputs = inputsOf(problemOf(n, kd));
    const auto args = inputs.args();
    for (auto _ : state) {
        auto results = module->call(1, args);
        benchmark::DoNotOptimize(results[0].get());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n + 2));
}

// The inverse-band and module-call benchmarks use n up to 1,000,000.
void bandSizes(benchmark::internal::Benchmark* b) {
    for (int kd : {1, 2}) {
        for (std::int64_t n : {1000, 10000, 100000, 1000000}) b->Args({n, kd});
    }
}

// The per-column benchmark uses n only up to 30,000.
void columnSizes(benchmark::internal::Benchmark* b) {
    for (int kd : {1, 2}) {
        for (std::int64_t n : {1000, 3000, 10000, 30000}) b->Args({n, kd});
    }
}

BENCHMARK(BM_InverseBand)->Apply(bandSizes)->ArgNames({"n", "kd"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerColumnSolve)->Apply(columnSizes)->ArgNames({"n", "kd"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModuleCall)->Apply(bandSizes)->ArgNames({"n", "kd"})->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
