/*
 * Computes, for every column q_j of Qt, the weighted quadratic form W(j,j) · q_jᵀ M⁻¹ q_j, either
 * from the near-diagonal entries of M⁻¹ built once from the Cholesky factor or by one banded solve
 * per column, which works with either factor. Both paths read each column's stored values starting
 * at qt.pr + qt.jc[j], in the row order checkColumns has verified.
 */
#include "ColumnValues.hpp"

#include "InverseBand.hpp"
#include "QtColumn.hpp"
#include "WorkBuffer.hpp"

#include <algorithm>

namespace bandsolve {

namespace {

// Qt's columns reach at most two rows apart, so two diagonals of M⁻¹ are all that is needed.
constexpr std::size_t qtReach = 2;

// Column j needs S on rows max(0, j - 2) .. min(j, n - 1): it is done as soon as its first row is.
void byInverseBand(const BandFactorization& f, const SparseView& qt, const SparseView& w, std::span<double> out) {
    const std::size_t n = static_cast<std::size_t>(f.order());
    InverseBand inverse(f.choleskyFactor(), static_cast<std::size_t>(f.choleskyLeadingDimension()), n,
                        static_cast<std::size_t>(f.halfWidth()), qtReach);
    auto columnValue = [&](std::size_t j) {
        const QtColumn column = QtColumn::of(j, n);
        const double* values = qt.pr + qt.jc[j];
        // Accumulated in InverseBand::Real and rounded to double only once, after the whole form
        // is summed.
        InverseBand::Real s = 0.0L;
        for (std::size_t a = 0; a < column.count; ++a) {
            InverseBand::Real y = 0.0L;
            for (std::size_t b = 0; b < column.count; ++b) {
                y += inverse.at(column.firstRow + a, column.firstRow + b) * values[b];
            }
            s += values[a] * y;
        }
        out[j] = static_cast<double>(s) * w.pr[j];
    };
    inverse.sweep([&](std::size_t i) {
        const std::size_t last = std::min(i + 2, n + 1);
        // Row i is the first row of column i + 2, so that column is ready now; columns 0, 1 and 2
        // all start at row 0 and wait for the last step. For n = 3: i = 2 gives column 4, i = 1
        // column 3, i = 0 columns 0 to 2.
        for (std::size_t j = i == 0 ? 0 : i + 2; j <= last; ++j) columnValue(j);
    });
    // With n = 0 the sweep runs no rows, so the two columns are written here; multiplying 0 by W
    // turns a NaN or infinite weight into NaN.
    if (n == 0) {
        for (std::size_t j = 0; j < 2; ++j) out[j] = 0.0 * w.pr[j];
    }
}

void byColumnSolves(const BandFactorization& f, const SparseView& qt, const SparseView& w, std::span<double> out) {
    const std::size_t n = static_cast<std::size_t>(f.order());
    WorkBuffer<double> x(n);
    for (std::size_t j = 0; j < n + 2; ++j) {
        const QtColumn column = QtColumn::of(j, n);
        const double* values = qt.pr + qt.jc[j];
        // Cleared on each column because the solve overwrote x with the previous column's result.
        std::fill_n(x.data(), n, 0.0);
        for (std::size_t t = 0; t < column.count; ++t) x[column.firstRow + t] = values[t];
        f.solveInPlace(x.span());
        double s = 0.0;
        for (std::size_t t = 0; t < column.count; ++t) s += values[t] * x[column.firstRow + t];
        out[j] = s * w.pr[j];
    }
}

}  // namespace

ColumnMethod preferredMethod(const BandFactorization& factorization) noexcept {
    return factorization.isCholesky() ? ColumnMethod::inverseBand : ColumnMethod::perColumnSolve;
}

void computeColumnValues(const BandFactorization& factorization, const SparseView& qt, const SparseView& w,
                         std::span<double> out, ColumnMethod method) {
    // An inverseBand request with an LU factor falls back to per-column solves, since InverseBand
    // reads the Cholesky factor U.
    if (method == ColumnMethod::inverseBand && factorization.isCholesky()) {
        byInverseBand(factorization, qt, w, out);
    } else {
        byColumnSolves(factorization, qt, w, out);
    }
}

}  // namespace bandsolve
