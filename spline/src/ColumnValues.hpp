// ColumnValues.hpp - W(j,j) · qⱼᵀ M⁻¹ qⱼ for every column qⱼ of Qt, by the inverse band or by one solve per column.
#pragma once

#include "BandFactorization.hpp"
#include "SparseView.hpp"

#include <span>

namespace bandsolve {

enum class ColumnMethod {
    // The entries of M⁻¹ within two diagonals from the Cholesky factor, once: O(n · kd²) in all.
    inverseBand,
    // One banded solve M y = qⱼ per column: O(n² · kd) in all; the only way with an LU factor.
    perColumnSolve,
};

// The method the module uses: the inverse band with a Cholesky factor, per-column solves with LU.
ColumnMethod preferredMethod(const BandFactorization& factorization) noexcept;

// Fills out[j] (n + 2 values) for Qt (n x (n + 2)) and the diagonal W, both already through
// checkColumns. With an LU factor every method solves per column.
void computeColumnValues(const BandFactorization& factorization, const SparseView& qt, const SparseView& w,
                         std::span<double> out, ColumnMethod method);

}  // namespace bandsolve
