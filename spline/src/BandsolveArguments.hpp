// BandsolveArguments.hpp - the host arrays of a bandsolve call checked in turn and read as band and sparse views.
#pragma once

#include "BandView.hpp"
#include "SparseView.hpp"
#include "qlx.h"

namespace bandsolve {

// Each check throws BandSolveError; the module calls them in this order.

// Exactly four inputs and at most one output.
void checkArgumentCount(int nlhs, int nrhs);
// prhs[2]: real (mNotReal), and a full double array.
BandView readSymmetricBand(const qaArray* m);
// Columns of Qt, columns of M, rows of both band storages: each fits a LAPACK integer.
void checkSizes(const qaArray* qt, const qaArray* m, const qaArray* general);
// prhs[3]: 4 or 7 rows (returns the half-width kd), a full double array with as many columns as M.
int readHalfWidth(const qaArray* general);
BandView readGeneralBand(const qaArray* general, std::size_t n);
// Qt: real sparse, n rows, n + 2 columns, first column starting at 0.
SparseView readQt(const qaArray* qt, std::size_t n);
// W: real sparse, (n + 2) x (n + 2), room for and exactly n + 2 stored entries.
SparseView readW(const qaArray* w, std::size_t n);

}  // namespace bandsolve
