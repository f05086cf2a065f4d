// BandFactorization.hpp - M factored once: banded Cholesky, or banded LU when M is not positive definite.
#pragma once

#include "BandView.hpp"
#include "Lapack.hpp"
#include "WorkBuffer.hpp"

#include <cstddef>
#include <optional>
#include <span>

namespace bandsolve {

class BandFactorization {
public:
    // The band half-width given by the rows of the general band storage: 4 rows mean a tridiagonal
    // M (kd = 1), 7 rows a pentadiagonal one (kd = 2). Throws mNotTriOrPentDiag otherwise.
    static int halfWidthForGeneralRows(std::size_t rows);

    // Copies the symmetric band storage (kd + 1 rows or more, upper triangle) and factors it with
    // dpbtrf; when M is not positive definite, copies the general band storage (3 kd + 1 rows) and
    // factors it with dgbtrf instead. Both views have n columns and sizes that fit a LapackInt.
    static BandFactorization factor(BandView symmetric, BandView general, int kd);

    bool isCholesky() const noexcept { return !pivots_.has_value(); }
    // The LU met an exactly zero pivot: solves with it divide by zero.
    bool isSingular() const noexcept { return singular_; }
    LapackInt order() const noexcept { return n_; }
    LapackInt halfWidth() const noexcept { return kd_; }

    // The Cholesky factor U (M = U^T U) in upper band storage with leading dimension
    // choleskyLeadingDimension(); only meaningful when isCholesky().
    const double* choleskyFactor() const noexcept { return cholesky_.data(); }
    LapackInt choleskyLeadingDimension() const noexcept { return symmetricRows_; }

    // Solves M y = x in place (x has order() elements): dpbtrs with the Cholesky factor, dgbtrs
    // with the LU factor and its pivots. Throws illegalDpbtrsValue / illegalDgbtrsValue.
    void solveInPlace(std::span<double> x) const;

private:
    BandFactorization(WorkBuffer<double> cholesky, LapackInt n, LapackInt kd, LapackInt symmetricRows)
        : cholesky_(std::move(cholesky)), n_(n), kd_(kd), symmetricRows_(symmetricRows) {}

    WorkBuffer<double> cholesky_;
    std::optional<WorkBuffer<double>> lu_;
    std::optional<WorkBuffer<LapackInt>> pivots_;
    LapackInt n_;
    LapackInt kd_;
    LapackInt symmetricRows_;
    LapackInt generalRows_ = 0;
    bool singular_ = false;
};

}  // namespace bandsolve
