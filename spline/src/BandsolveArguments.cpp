/*
 * Checks the host arrays of one call and exposes their data as band and sparse views without
 * copying, raising each violated condition as a BandSolveError with its own Failure. Qt and W are
 * checked here only as whole matrices; their per-column structure is checked afterwards by
 * checkColumns, which relies on the jc[0] and nzmax conditions established here.
 */
#include "BandsolveArguments.hpp"

#include "BandFactorization.hpp"
#include "BandSolveError.hpp"
#include "Lapack.hpp"

#include <limits>

namespace bandsolve {

namespace {

// A size above this would change value in the static_cast to LapackInt that
// BandFactorization::factor makes.
constexpr qaSize largestLapackSize = static_cast<qaSize>(std::numeric_limits<LapackInt>::max());

bool isFullRealDouble(const qaArray* a) {
    return qaIsDouble(a) && !qaIsSparse(a) && !qaIsComplex(a);
}

bool isRealSparseDouble(const qaArray* a) {
    return qaIsSparse(a) && qaIsDouble(a) && !qaIsComplex(a);
}

SparseView sparseViewOf(const qaArray* a) {
    return SparseView{qaGetM(a), qaGetN(a), qaGetNzmax(a), qaGetJc(a), qaGetIr(a), qaGetPr(a)};
}

}  // namespace

void checkArgumentCount(int nlhs, int nrhs) {
    if (nlhs > 1 || nrhs != 4) throw BandSolveError(Failure::numArgIncorrect);
}

BandView readSymmetricBand(const qaArray* m) {
    // Tested before the full-double check, which would also reject a complex M, so a complex M is
    // reported as mNotReal.
    if (qaIsComplex(m)) throw BandSolveError(Failure::mNotReal);
    if (!isFullRealDouble(m)) throw BandSolveError(Failure::mNotFullDouble);
    return BandView{qaGetPr(m), qaGetM(m), qaGetN(m)};
}

void checkSizes(const qaArray* qt, const qaArray* m, const qaArray* general) {
    if (qaGetN(qt) > largestLapackSize) throw BandSolveError(Failure::wTooLarge);
    if (qaGetN(m) > largestLapackSize) throw BandSolveError(Failure::QtTooLarge);
    if (qaGetM(m) > largestLapackSize || qaGetM(general) > largestLapackSize) throw BandSolveError(Failure::mTooLarge);
}

int readHalfWidth(const qaArray* general) {
    return BandFactorization::halfWidthForGeneralRows(qaGetM(general));
}

BandView readGeneralBand(const qaArray* general, std::size_t n) {
    // Only the real part takes part in the LU, as for M itself an imaginary part is not looked at.
    if (!qaIsDouble(general) || qaIsSparse(general)) throw BandSolveError(Failure::mNotFullDouble);
    if (qaGetN(general) != n) throw BandSolveError(Failure::mColumnsDiffer);
    return BandView{qaGetPr(general), qaGetM(general), qaGetN(general)};
}

SparseView readQt(const qaArray* qt, std::size_t n) {
    // Type, then rows, then columns: the failure reported is the first of these that does not
    // hold.
    if (!isRealSparseDouble(qt)) throw BandSolveError(Failure::QtMustBeReadSparseUpper);
    if (qaGetM(qt) != n) throw BandSolveError(Failure::incorrectNumRows);
    if (qaGetN(qt) != n + 2) throw BandSolveError(Failure::incorrectNumCols);
    const SparseView view = sparseViewOf(qt);
    // checkColumns takes jc[0] = 0 as the start of column 0 and from there only compares each
    // column's end.
    if (view.jc[0] != 0) throw BandSolveError(Failure::incorrectUpperTriDiagQt);
    return view;
}

SparseView readW(const qaArray* w, std::size_t n) {
    if (!isRealSparseDouble(w) || qaGetM(w) != n + 2 || qaGetN(w) != n + 2) {
        throw BandSolveError(Failure::invalidWeightMatrix);
    }
    const SparseView view = sparseViewOf(w);
    // jc[n + 2] counts all stored entries: for n = 3, W is 5 x 5 and must store exactly 5, one per
    // column; nzmax >= 5 keeps checkColumns' reads of ir[j] for j < 5 within the arrays.
    if (view.nzmax < n + 2 || view.jc[n + 2] != n + 2) throw BandSolveError(Failure::matrixMustHaveNonzero);
    return view;
}

}  // namespace bandsolve
