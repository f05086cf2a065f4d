#include "ColumnChecks.hpp"

#include "BandSolveError.hpp"
#include "QtColumn.hpp"

namespace bandsolve {

void checkColumns(const SparseView& qt, const SparseView& w) {
    const std::size_t n = qt.rows;
    std::size_t end = 0;
    for (std::size_t j = 0; j < n + 2; ++j) {
        const QtColumn column = QtColumn::of(j, n);
        end += column.count;
        // qt.jc[j] equals the previous column's checked end (jc[0] = 0), so the column's stored
        // entries lie in [jc[j], end) and within nzmax.
        if (qt.jc[j + 1] != end || end > qt.nzmax) throw BandSolveError(Failure::incorrectUpperTriDiagQt);
        const std::size_t start = qt.jc[j];
        for (std::size_t t = 0; t < column.count; ++t) {
            if (qt.ir[start + t] != column.firstRow + t) throw BandSolveError(Failure::incorrectUpperTriDiagQt);
        }
        if (w.jc[j] != j || w.ir[j] != j) throw BandSolveError(Failure::weightMatrixMustBeSparseAndDiagonal);
    }
}

}  // namespace bandsolve
