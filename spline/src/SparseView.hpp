// SparseView.hpp - a read-only view of a compressed-column sparse double matrix as the host stores it.
#pragma once

#include "qlx.h"

#include <cstddef>

namespace bandsolve {

// jc holds cols + 1 column starts; ir and pr hold nzmax row indices and values. Nothing here says
// the starts are consistent with nzmax: the column checks establish that before anything is read.
struct SparseView {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::size_t nzmax = 0;
    const qaIndex* jc = nullptr;
    const qaIndex* ir = nullptr;
    const double* pr = nullptr;
};

}  // namespace bandsolve
