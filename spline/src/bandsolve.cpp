// bandsolve.qlx: W(j,j) · qⱼᵀ M⁻¹ qⱼ for every column qⱼ of a smoothing spline's difference matrix Qt.
//
//   r = bandsolve(W, Qt, M, Mlu)
//
// W (n + 2) x (n + 2) sparse diagonal, Qt n x (n + 2) sparse upper tridiagonal, M the symmetric band
// matrix in upper band storage (kd + 1 rows, n columns), Mlu the same matrix in general band storage
// (3 kd + 1 rows: 4 for kd = 1, 7 for kd = 2). r is (n + 2) x 1.
#include "BandFactorization.hpp"
#include "BandSolveError.hpp"
#include "BandsolveArguments.hpp"
#include "ColumnChecks.hpp"
#include "ColumnValues.hpp"
#include "qlx.h"

#include <span>

namespace {

using namespace bandsolve;

// The checks run in this order, so that a bad M is reported before a bad Qt, and every column's
// checks before any result is computed.
qaArray* runBandsolve(int nlhs, int nrhs, const qaArray* prhs[]) {
    checkArgumentCount(nlhs, nrhs);
    const qaArray* wArg = prhs[0];
    const qaArray* qtArg = prhs[1];
    const qaArray* mArg = prhs[2];
    const qaArray* generalArg = prhs[3];

    const BandView symmetric = readSymmetricBand(mArg);
    checkSizes(qtArg, mArg, generalArg);
    const int kd = readHalfWidth(generalArg);
    const std::size_t n = symmetric.cols;
    const BandView general = readGeneralBand(generalArg, n);

    const BandFactorization factorization = BandFactorization::factor(symmetric, general, kd);
    if (factorization.isSingular()) {
        qlxWarnMsgIdAndTxt("rivezaza:bandsolve:singularMatrix",
                           "M is singular: its LU factor has a zero pivot, so results may be Inf or NaN");
    }

    const SparseView qt = readQt(qtArg, n);
    const SparseView w = readW(wArg, n);
    checkColumns(qt, w);

    qaArray* result = qaCreateDoubleMatrix(n + 2, 1, qaREAL);
    computeColumnValues(factorization, qt, w, std::span<double>(qaGetPr(result), n + 2),
                        preferredMethod(factorization));
    return result;
}

}  // namespace

extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    try {
        plhs[0] = runBandsolve(nlhs, nrhs, prhs);
    } catch (const BandSolveError& error) {
        qlxErrMsgIdAndTxt(error.identifier(), "%s", error.what());
    }
}
