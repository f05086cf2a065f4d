/*
 * Builds band-solver test inputs from random knot spacings and weights: a diagonal W and a
 * second-difference Qt in compressed-column form, plus a symmetric band matrix M. Both generators
 * start from emptyProblem and fill M only through setM, which writes the upper band storage and
 * both mirrored entries of the general band storage, so the two stay in step. m reads M back from
 * the upper band only.
 */
#include "SplineProblem.hpp"

#include "QtColumn.hpp"

#include <random>

namespace bandsolve::testing {

namespace {

struct Knots {
    std::vector<double> h;        // n + 1 spacings
    std::vector<double> weights;  // n + 2 weights
};

Knots randomKnots(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spacing(0.5, 1.5);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    Knots knots;
    for (std::size_t i = 0; i < n + 1; ++i) knots.h.push_back(spacing(random));
    for (std::size_t i = 0; i < n + 2; ++i) knots.weights.push_back(weight(random));
    return knots;
}

SplineProblem emptyProblem(std::size_t n, int kd, const Knots& knots) {
    SplineProblem problem;
    problem.n = n;
    problem.kd = kd;
    const auto k = static_cast<std::size_t>(kd);
    problem.symmetricBand.assign((k + 1) * n, 0.0);
    problem.generalBand.assign((3 * k + 1) * n, 0.0);

    // jc starts at 0 and gains j + 1 per column, so every column holds exactly its diagonal
    // weight.
    problem.w = SparseMatrix{n + 2, n + 2, {0}, {}, {}};
    for (std::size_t j = 0; j < n + 2; ++j) {
        problem.w.ir.push_back(j);
        problem.w.pr.push_back(knots.weights[j]);
        problem.w.jc.push_back(j + 1);
    }

    // Column j of Qt: row j - 2 holds 1/h[j-1], row j - 1 holds -(1/h[j-1] + 1/h[j]), row j 1/h[j].
    problem.qt = SparseMatrix{n, n + 2, {0}, {}, {}};
    for (std::size_t j = 0; j < n + 2; ++j) {
        const QtColumn column = QtColumn::of(j, n);
        for (std::size_t row = column.firstRow; row < column.firstRow + column.count; ++row) {
            double value = 0.0;
            // The tests use row + 2 == j rather than row == j - 2, so j = 0 never subtracts from
            // an unsigned index.
            if (row + 2 == j) value = 1.0 / knots.h[j - 1];
            if (row + 1 == j) value = -1.0 / knots.h[j - 1] - 1.0 / knots.h[j];
            if (row == j) value = 1.0 / knots.h[j];
            problem.qt.ir.push_back(row);
            problem.qt.pr.push_back(value);
        }
        problem.qt.jc.push_back(problem.qt.ir.size());
    }
    return problem;
}

}  // namespace

double SplineProblem::m(std::size_t i, std::size_t j) const {
    if (i > j) std::swap(i, j);
    const auto k = static_cast<std::size_t>(kd);
    if (j - i > k) return 0.0;
    // The diagonal sits in row k of each column. For example, kd = 2 puts (1, 3) at 0 + 3 * 3 = 9.
    return symmetricBand[(k + i - j) + j * (k + 1)];
}

void SplineProblem::setM(std::size_t i, std::size_t j, double value) {
    if (i > j) std::swap(i, j);
    const auto k = static_cast<std::size_t>(kd);
    symmetricBand[(k + i - j) + j * (k + 1)] = value;
    // General band storage keeps the diagonal in row 2k and leaves rows 0 to k - 1 free for the
    // LU's fill-in. For kd = 2, (1, 3) lands in row 2 of column 3 and its mirror (3, 1) in row 6
    // of column 1.
    generalBand[(2 * k + i - j) + j * (3 * k + 1)] = value;
    generalBand[(2 * k + j - i) + i * (3 * k + 1)] = value;
}

SplineProblem makeSmoothingSpline(std::size_t n, int kd, double p, unsigned seed) {
    const Knots knots = randomKnots(n, seed);
    SplineProblem problem = emptyProblem(n, kd, knots);
    const double rWeight = kd == 1 ? 1.0 : p;
    for (std::size_t i = 0; i < n; ++i) {
        problem.setM(i, i, rWeight * (knots.h[i] + knots.h[i + 1]) / 3.0);
        if (i + 1 < n) problem.setM(i, i + 1, rWeight * knots.h[i + 1] / 6.0);
    }
    if (kd == 1) return problem;

    // Qᵀ W⁻¹ Q = Σ_r q_r q_rᵀ / w_r over the columns q_r of Qt.
    for (std::size_t r = 0; r < n + 2; ++r) {
        const QtColumn column = QtColumn::of(r, n);
        // With p = 1 the scale is 0 and M stays p R.
        const double scale = 6.0 * (1.0 - p) / knots.weights[r];
        // start is column r's offset into qt.pr, so a and b index entries within that column.
        const std::size_t start = problem.qt.jc[r];
        for (std::size_t a = 0; a < column.count; ++a) {
            // b starts at a because setM writes both halves. A diagonal pair adds q_a squared
            // once.
            for (std::size_t b = a; b < column.count; ++b) {
                const std::size_t i = column.firstRow + a;
                const std::size_t j = column.firstRow + b;
                problem.setM(i, j, problem.m(i, j) + scale * problem.qt.pr[start + a] * problem.qt.pr[start + b]);
            }
        }
    }
    return problem;
}

SplineProblem makeIndefinite(std::size_t n, int kd, unsigned seed) {
    const Knots knots = randomKnots(n, seed);
    SplineProblem problem = emptyProblem(n, kd, knots);
    // seed + 1 draws the off-diagonal entries from a stream separate from the knots.
    std::mt19937 random(seed + 1);
    std::uniform_real_distribution<double> offDiagonal(-1.0, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n && j <= i + static_cast<std::size_t>(kd); ++j) {
            problem.setM(i, j, offDiagonal(random));
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double sign = i % 2 == 0 ? 1.0 : -1.0;
        // The diagonal's magnitude exceeds 2 kd, while at most 2 kd off-diagonal entries each stay
        // under 1, so every row is dominated by its diagonal.
        problem.setM(i, i, sign * (2.0 * kd + 1.0 + knots.h[i]));
    }
    return problem;
}

}  // namespace bandsolve::testing
