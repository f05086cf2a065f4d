// HostArrays.hpp - host arrays made from a SplineProblem's plain vectors, and the bandsolve module loaded for tests.
#pragma once

#include "SplineProblem.hpp"
#include "qlxhost.hpp"

#include <array>
#include <memory>
#include <vector>

namespace bandsolve::testing {

qlx::ArrayPtr fullMatrix(std::size_t rows, std::size_t cols, const std::vector<double>& values);
// nzmax defaults to the number of stored entries.
qlx::ArrayPtr sparseMatrix(const SparseMatrix& m, std::size_t nzmax = 0);

// The four inputs in call order: W, Qt, M, M in general band storage.
struct BandsolveInputs {
    std::array<qlx::ArrayPtr, 4> arrays;
    std::vector<const qaArray*> args() const;
};
BandsolveInputs inputsOf(const SplineProblem& problem);

// build/modules/bandsolve.qlx (LUMORA_MODULE_DIR when set).
std::shared_ptr<qlx::Module> loadBandsolve();

}  // namespace bandsolve::testing
