// Putting the one command table together from the rows each subsystem gives, in a fixed order.
#pragma once

#include "state/Command.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace tarnview {

// The table whose row i is the row named order[i]. Compilation fails unless every name of the
// order is given by exactly one row and every row has its place in the order, so a row a
// subsystem adds or drops cannot go unnoticed.
template <std::size_t N, std::size_t... RowCounts>
consteval std::array<Command, N> assembleInOrder(const std::array<std::string_view, N>& order,
                                                 const std::array<Command, RowCounts>&... rowSets) {
    if ((RowCounts + ... + 0) != N) throw "the subsystems give rows that the order leaves out, or too few";
    std::array<Command, N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        int found = 0;
        const auto take = [&](const auto& rows) {
            for (const Command& row : rows)
                if (row.name == order[i]) {
                    table[i] = row;
                    ++found;
                }
        };
        (take(rowSets), ...);
        if (found != 1) throw "a name of the order is given by no row, or by several";
    }
    return table;
}

}  // namespace tarnview
