// BandView.hpp - a read-only view of a matrix in LAPACK band storage (column-major, rows x cols doubles).
#pragma once

#include <cstddef>

namespace bandsolve {

struct BandView {
    const double* data = nullptr;
    std::size_t rows = 0;
    std::size_t cols = 0;
};

}  // namespace bandsolve
