/*
 * Gives each Failure a fixed identifier and message: a constant table pairs every enumerator with
 * its two texts, and BandSolveError's identifier() and what() look the exception's failure up in
 * it on each call. Both texts are string literals, so the pointers handed out outlive the
 * exception that returned them, and the lookup neither allocates nor throws, which keeps both
 * accessors noexcept. The table lists the twenty enumerators in the enum's order, but the lookup
 * compares values and does not depend on that order.
 */
#include "BandSolveError.hpp"

#include <array>
#include <cstddef>

namespace bandsolve {

namespace {

// One table row; identifier and message point at string literals with static storage.
struct FailureText {
    Failure failure;
    const char* identifier;
    const char* message;
};

// mNotFullDouble, mColumnsDiffer and outOfMemory guard inputs whose data the solver would
// otherwise read out of bounds (a sparse or integer M, a general band copy of fewer columns) and
// working storage that cannot be had.
constexpr std::array failureTexts{
    FailureText{Failure::numArgIncorrect, "rivezaza:bandsolve:numArgIncorrect",
                "Expect 1 output argument and 4 input arguments"},
    FailureText{Failure::mNotReal, "rivezaza:bandsolve:mNotReal", "M must be real"},
    FailureText{Failure::mNotFullDouble, "rivezaza:bandsolve:mNotFullDouble",
                "M must be a full double matrix in band storage"},
    FailureText{Failure::wTooLarge, "rivezaza:bandsolve:wTooLarge", "W is too large"},
    FailureText{Failure::QtTooLarge, "rivezaza:bandsolve:QtTooLarge", "Qt is too large"},
    FailureText{Failure::mTooLarge, "rivezaza:bandsolve:mTooLarge", "Qt M is too large"},
    FailureText{Failure::mNotTriOrPentDiag, "rivezaza:bandsolve:mNotTriOrPentDiag",
                "M must be tridiagonal or pentadiagonal"},
    FailureText{Failure::mColumnsDiffer, "rivezaza:bandsolve:mColumnsDiffer",
                "Both band storages of M must have the same number of columns"},
    FailureText{Failure::illegalDpbtrfValue, "rivezaza:bandsolve:illegalDpbtrfValue",
                "An input to dpbtrf had an illegal value"},
    FailureText{Failure::illegalDgbtrfValue, "rivezaza:bandsolve:illegalDgbtrfValue",
                "An input to dgbtrf had an illegal value"},
    FailureText{Failure::QtMustBeReadSparseUpper, "rivezaza:bandsolve:QtMustBeReadSparseUpper",
                "Qt must be real, sparse, upper tridiagonal matrix"},
    FailureText{Failure::incorrectNumRows, "rivezaza:bandsolve:incorrectNumRows",
                "Sparse upper tridiagonal Qt must have as many rows as symmetric pentadiagonal M"},
    FailureText{Failure::incorrectNumCols, "rivezaza:bandsolve:incorrectNumCols",
                "Sparse upper tridiagonal Qt should have two more columns than rows"},
    FailureText{Failure::incorrectUpperTriDiagQt, "rivezaza:bandsolve:incorrectUpperTriDiagQt",
                "Sparse upper tridiagonal Qt is incorrect"},
    FailureText{Failure::invalidWeightMatrix, "rivezaza:bandsolve:invalidWeightMatrix",
                "Weight matrix W must be sparse and diagonal and have size equal to number of columns of "
                "upper tridiagonal Qt"},
    FailureText{Failure::matrixMustHaveNonzero, "rivezaza:bandsolve:matrixMustHaveNonzero",
                "Weight matrix W must have n nonzeros"},
    FailureText{Failure::illegalDpbtrsValue, "rivezaza:bandsolve:illegalDpbtrsValue",
                "An input to dpbtrs had an illegal value"},
    FailureText{Failure::illegalDgbtrsValue, "rivezaza:bandsolve:illegalDgbtrsValue",
                "An input to dgbtrs had an illegal value"},
    FailureText{Failure::weightMatrixMustBeSparseAndDiagonal,
                "rivezaza:bandsolve:weightMatrixMustBeSparseAndDiagonal",
                "Weight matrix W must be sparse and diagonal"},
    FailureText{Failure::outOfMemory, "rivezaza:bandsolve:outOfMemory",
                "Out of memory for the working storage of the band solver"},
};

// A linear scan over twenty rows, cheap enough on the error path; the returned reference is into a
// constexpr array and stays valid for the whole program.
const FailureText& textOf(Failure failure) noexcept {
    for (const auto& text : failureTexts) {
        if (text.failure == failure) return text;
    }
    // Reached only for a value outside the enumerators, such as one made by a cast; it then yields
    // the last row, outOfMemory's texts, so neither accessor returns null.
    return failureTexts.back();
}

}  // namespace

// Looks the row up on every call instead of storing a pointer, so the exception holds nothing but
// the Failure value.
const char* BandSolveError::identifier() const noexcept {
    return textOf(failure_).identifier;
}

// The message the host shows; the identifier comes from the same row, so the two always belong to
// the same failure.
const char* BandSolveError::what() const noexcept {
    return textOf(failure_).message;
}

}  // namespace bandsolve
