#include "InverseBand.hpp"

namespace bandsolve {

void InverseBand::computeRow(std::size_t i) noexcept {
    const Real uii = factor(i, i);
    const std::size_t lastK = std::min(i + kd_, n_ - 1);
    const std::size_t lastJ = std::min(i + width_, n_ - 1);
    auto& row = rows_[i % ringSize];
    // Row i's slot last held row i + ringSize, which no later step reads.
    row.fill(0.0L);
    for (std::size_t j = i + 1; j <= lastJ; ++j) {
        Real sum = 0.0L;
        for (std::size_t k = i + 1; k <= lastK; ++k) sum += factor(i, k) * at(k, j);
        row[j - i] = -sum / uii;
    }
    Real sum = 0.0L;
    for (std::size_t k = i + 1; k <= lastK; ++k) sum += factor(i, k) * row[k - i];
    row[0] = (1.0L / uii - sum) / uii;
}

}  // namespace bandsolve
