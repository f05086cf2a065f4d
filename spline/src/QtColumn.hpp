// QtColumn.hpp - the rows in which column j of the difference matrix Qt (n x (n + 2)) holds its entries.
#pragma once

#include <cstddef>

namespace bandsolve {

// Column j holds entries in rows j - 2, j - 1 and j as far as those rows exist (0 <= row < n), in
// increasing order: one entry in columns 0 and n + 1, two in columns 1 and n, three elsewhere.
struct QtColumn {
    std::size_t firstRow = 0;
    std::size_t count = 0;

    static QtColumn of(std::size_t j, std::size_t n) noexcept {
        const std::size_t first = j >= 2 ? j - 2 : 0;
        const std::size_t pastLast = j + 1 < n ? j + 1 : n;
        return pastLast > first ? QtColumn{first, pastLast - first} : QtColumn{first, 0};
    }
};

}  // namespace bandsolve
