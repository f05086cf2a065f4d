#include "BandFactorization.hpp"

#include "BandSolveError.hpp"

#include <algorithm>
#include <utility>

namespace bandsolve {

namespace {

WorkBuffer<double> copyOf(BandView band) {
    WorkBuffer<double> copy(band.rows * band.cols);
    std::copy_n(band.data, band.rows * band.cols, copy.data());
    return copy;
}

// LAPACK answers an illegal argument through XERBLA, which prints and, in the reference library,
// stops the process; the arguments are therefore checked here first, as dpbtrf would check them.
bool dpbtrfWouldAccept(LapackInt n, LapackInt kd, LapackInt ldab) {
    return n >= 0 && kd >= 0 && ldab >= kd + 1;
}

}  // namespace

int BandFactorization::halfWidthForGeneralRows(std::size_t rows) {
    if (rows == 4) return 1;
    if (rows == 7) return 2;
    throw BandSolveError(Failure::mNotTriOrPentDiag);
}

BandFactorization BandFactorization::factor(BandView symmetric, BandView general, int kd) {
    const auto n = static_cast<LapackInt>(symmetric.cols);
    const auto ldab = static_cast<LapackInt>(symmetric.rows);
    BandFactorization f(copyOf(symmetric), n, kd, ldab);

    if (!dpbtrfWouldAccept(n, kd, ldab)) throw BandSolveError(Failure::illegalDpbtrfValue);
    LapackInt info = 0;
    dpbtrf_("U", &n, &f.kd_, f.cholesky_.data(), &ldab, &info, 1);
    if (info < 0) throw BandSolveError(Failure::illegalDpbtrfValue);
    if (info == 0) return f;

    // Not positive definite: the general band storage is only needed (and copied) now.
    f.generalRows_ = static_cast<LapackInt>(general.rows);
    f.lu_.emplace(copyOf(general));
    f.pivots_.emplace(static_cast<std::size_t>(n));
    info = 0;
    dgbtrf_(&n, &n, &f.kd_, &f.kd_, f.lu_->data(), &f.generalRows_, f.pivots_->data(), &info);
    if (info < 0) throw BandSolveError(Failure::illegalDgbtrfValue);
    f.singular_ = info > 0;
    return f;
}

void BandFactorization::solveInPlace(std::span<double> x) const {
    const LapackInt nrhs = 1;
    // LAPACK wants a leading dimension of at least 1, also for an empty system.
    const LapackInt ldb = std::max<LapackInt>(1, n_);
    LapackInt info = 0;
    if (isCholesky()) {
        dpbtrs_("U", &n_, &kd_, &nrhs, cholesky_.data(), &symmetricRows_, x.data(), &ldb, &info, 1);
        if (info < 0) throw BandSolveError(Failure::illegalDpbtrsValue);
    } else {
        dgbtrs_("N", &n_, &kd_, &kd_, &nrhs, lu_->data(), &generalRows_, pivots_->data(), x.data(), &ldb, &info, 1);
        if (info < 0) throw BandSolveError(Failure::illegalDgbtrsValue);
    }
}

}  // namespace bandsolve
