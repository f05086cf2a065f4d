// ColumnChecks.hpp - the per-column checks of Qt and W, made for every column before any result is computed.
#pragma once

#include "SparseView.hpp"

namespace bandsolve {

// For j = 0 ... n + 1 in turn: column j of Qt ends where the structure says and its stored rows are
// exactly rows j - 2 .. j (incorrectUpperTriDiagQt), then W's column j starts at stored position
// j with its entry in row j (weightMatrixMustBeSparseAndDiagonal). So a bad Qt column is reported
// before the W entry of the same column, and that one before any later column.
//
// Expects what the whole-matrix checks establish: qt is n x (n + 2) with jc[0] = 0, w is
// (n + 2) x (n + 2) with nzmax >= n + 2. Afterwards every stored entry the solver reads is in bounds.
void checkColumns(const SparseView& qt, const SparseView& w);

}  // namespace bandsolve
