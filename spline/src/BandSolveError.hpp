// BandSolveError.hpp - the band solver's failures, each with its identifier and message, thrown as one exception type.
#pragma once

#include <exception>

namespace bandsolve {

// Every way a call can fail, in no particular order; the identifier and message of each are in
// BandSolveError.cpp.
enum class Failure {
    numArgIncorrect,
    mNotReal,
    mNotFullDouble,
    wTooLarge,
    QtTooLarge,
    mTooLarge,
    mNotTriOrPentDiag,
    mColumnsDiffer,
    illegalDpbtrfValue,
    illegalDgbtrfValue,
    QtMustBeReadSparseUpper,
    incorrectNumRows,
    incorrectNumCols,
    incorrectUpperTriDiagQt,
    invalidWeightMatrix,
    matrixMustHaveNonzero,
    illegalDpbtrsValue,
    illegalDgbtrsValue,
    weightMatrixMustBeSparseAndDiagonal,
    outOfMemory,
};

// The error the module reports to the host: the failure's identifier and its message (what()).
class BandSolveError : public std::exception {
public:
    explicit BandSolveError(Failure failure) noexcept : failure_(failure) {}
    Failure failure() const noexcept { return failure_; }
    const char* identifier() const noexcept;
    const char* what() const noexcept override;

private:
    Failure failure_;
};

}  // namespace bandsolve
