// InverseBand.hpp - the entries of M⁻¹ within a few diagonals of the main one, row by row from the Cholesky factor of M.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

namespace bandsolve {

// With M = UᵀU (U upper triangular with kd superdiagonals) the rows of U M⁻¹ = U⁻ᵀ give, for
// i = n - 1 down to 0 (the backward recurrence of Hutchinson and de Hoog, 1985):
//   S(i, j) = -(1 / U(i,i)) Σ_{k=i+1}^{i+kd} U(i,k) S(k, j)                 for j > i,
//   S(i, i) = (1 / U(i,i)) (1 / U(i,i) - Σ_{k=i+1}^{i+kd} U(i,k) S(i, k)),
// where S = M⁻¹. Every S(k, j) on the right lies in the rows just done and within `width`
// diagonals as long as width >= kd: the band costs O(n · kd · width), and only the last
// max(kd, width) + 1 rows are kept, so neither M⁻¹ nor its whole band is ever stored.
//
// The entries are kept in extended precision: M⁻¹ of an ill-conditioned M has entries far larger
// than the differences of them that callers form (qᵀ M⁻¹ q for a second-difference q), and
// rounding each entry to double would cost those differences several digits.
class InverseBand {
public:
    using Real = long double;
    static constexpr std::size_t maxWidth = 2;
    static constexpr std::size_t maxHalfWidth = 2;

    // u: the factor in LAPACK upper band storage (U(i,k) at u[kd + i - k + k * ldu]), order n;
    // kd <= maxHalfWidth, width <= maxWidth (raised to kd when smaller).
    InverseBand(const double* u, std::size_t ldu, std::size_t n, std::size_t kd, std::size_t width)
        : u_(u), ldu_(ldu), n_(n), kd_(kd), width_(std::max(width, kd)) {
        assert(kd <= maxHalfWidth && width <= maxWidth);
    }

    // Runs the recurrence; after row i is done calls rowDone(i), during which at(a, b) is valid for
    // i <= a, b <= i + width() (and < n), |a - b| <= width().
    template <typename RowDone>
    void sweep(RowDone&& rowDone);

    Real at(std::size_t a, std::size_t b) const noexcept {
        if (a > b) std::swap(a, b);
        return rows_[a % ringSize][b - a];
    }
    std::size_t width() const noexcept { return width_; }

private:
    static constexpr std::size_t ringSize = std::max(maxWidth, maxHalfWidth) + 1;

    double factor(std::size_t i, std::size_t k) const noexcept { return u_[kd_ + i - k + k * ldu_]; }
    void computeRow(std::size_t i) noexcept;

    const double* u_;
    std::size_t ldu_;
    std::size_t n_;
    std::size_t kd_;
    std::size_t width_;
    std::array<std::array<Real, maxWidth + 1>, ringSize> rows_{};  // row r at r % ringSize: S(r, r + d)
};

template <typename RowDone>
void InverseBand::sweep(RowDone&& rowDone) {
    for (std::size_t i = n_; i-- > 0;) {
        computeRow(i);
        rowDone(i);
    }
}

}  // namespace bandsolve
