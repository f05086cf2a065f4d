// The inverse-band method against one banded solve per column and against a dense inverse.
#include "BandFactorization.hpp"
#include "ColumnChecks.hpp"
#include "ColumnValues.hpp"
#include "DenseReference.hpp"
#include "InverseBand.hpp"
#include "SplineProblem.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bandsolve::testing {
namespace {

// One generated problem: n unknowns, half width kd, and the p passed to the generator.
struct Case {
    std::size_t n;
    int kd;
    double p;
};

// Prints a case in assertion messages.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << "n=" << c.n << " kd=" << c.kd << " p=" << c.p;
}

// Band views with the row counts the module would see: kd + 1 for the symmetric storage, 3 kd + 1
// for the general storage, n columns each.
BandView symmetricView(const SplineProblem& problem) {
    return {problem.symmetricBand.data(), static_cast<std::size_t>(problem.kd) + 1, problem.n};
}

BandView generalView(const SplineProblem& problem) {
    return {problem.generalBand.data(), 3 * static_cast<std::size_t>(problem.kd) + 1, problem.n};
}

// nzmax is the number of stored entries, which equals the last column start for a well-formed
// matrix.
SparseView viewOf(const SparseMatrix& m) {
    return {m.rows, m.cols, m.ir.size(), m.jc.data(), m.ir.data(), m.pr.data()};
}

// checkColumns runs first, as in the module, because computeColumnValues reads through the column
// starts only after they are checked; the output holds n + 2 values, one per column of Qt.
std::vector<double> columnValues(const SplineProblem& problem, const BandFactorization& f, ColumnMethod method) {
    std::vector<double> values(problem.n + 2);
    checkColumns(viewOf(problem.qt), viewOf(problem.w));
    computeColumnValues(f, viewOf(problem.qt), viewOf(problem.w), values, method);
    return values;
}

class InverseBandAgainstSolves : public ::testing::TestWithParam<Case> {};

// The band of M⁻¹ answers what the per-column solves answer, to 1e-12 relative in every column.
TEST_P(InverseBandAgainstSolves, EveryColumnAgreesToRoundOff) {
    const Case c = GetParam();
    // The seed varies with n, so each size gets its own problem.
    const SplineProblem problem = makeSmoothingSpline(c.n, c.kd, c.p, 7u + static_cast<unsigned>(c.n));
    const auto f = BandFactorization::factor(symmetricView(problem), generalView(problem), c.kd);
    // These matrices factor by Cholesky, and that is when inverseBand is the preferred method.
    ASSERT_TRUE(f.isCholesky());
    EXPECT_EQ(preferredMethod(f), ColumnMethod::inverseBand);

    const auto band = columnValues(problem, f, ColumnMethod::inverseBand);
    const auto solves = columnValues(problem, f, ColumnMethod::perColumnSolve);
    for (std::size_t j = 0; j < band.size(); ++j) {
        // The per-column solves are the reference here; a non-finite one would make the relative
        // bound meaningless.
        ASSERT_TRUE(std::isfinite(solves[j])) << c << " j=" << j;
        EXPECT_LE(std::abs(band[j] - solves[j]), 1e-12 * std::abs(solves[j])) << c << " j=" << j;
    }
}

// Cases run from the smallest sizes with both half widths up to n = 3000, with p near 0 and near
// 1.
INSTANTIATE_TEST_SUITE_P(SplineMatrices, InverseBandAgainstSolves,
                         ::testing::Values(Case{1, 1, 1.0}, Case{1, 2, 0.5}, Case{2, 1, 1.0}, Case{2, 2, 0.3},
                                           Case{3, 2, 0.9}, Case{4, 1, 1.0}, Case{17, 2, 0.0}, Case{50, 1, 1.0},
                                           Case{200, 2, 1e-6}, Case{200, 2, 0.999999}, Case{600, 2, 1e-6},
                                           Case{1000, 2, 0.5}, Case{1000, 2, 1e-3}, Case{3000, 1, 1.0},
                                           Case{3000, 2, 0.05}));

// Entries of the band against the dense inverse, including the second diagonal of a tridiagonal M,
// which lies outside M's own band.
TEST(InverseBandTest, MatchesTheDenseInverseWithinTwoDiagonals) {
    for (const Case c : {Case{1, 1, 1.0}, Case{2, 2, 0.5}, Case{6, 1, 1.0}, Case{9, 2, 0.2}, Case{40, 2, 0.9}}) {
        const SplineProblem problem = makeSmoothingSpline(c.n, c.kd, c.p, 3u);
        const auto f = BandFactorization::factor(symmetricView(problem), generalView(problem), c.kd);
        ASSERT_TRUE(f.isCholesky()) << c;
        // A band of width 2 of M⁻¹ built from the Cholesky factor; with kd = 1 it reaches one
        // diagonal past M's own band.
        InverseBand band(f.choleskyFactor(), static_cast<std::size_t>(f.choleskyLeadingDimension()), c.n,
                         static_cast<std::size_t>(c.kd), 2);
        const std::vector<double> dense = denseInverse(problem);
        // The tolerance is absolute, scaled by the largest magnitude in the dense inverse, so
        // small entries far from the diagonal are not held to a relative bound.
        const double scale = std::abs(*std::max_element(
            dense.begin(), dense.end(), [](double a, double b) { return std::abs(a) < std::abs(b); }));
        std::vector<std::size_t> rowsDone;
        // sweep calls back once per row; row i's entries up to column i + 2 are checked inside
        // that callback, and each must equal its mirror entry.
        band.sweep([&](std::size_t i) {
            rowsDone.push_back(i);
            for (std::size_t j = i; j < c.n && j <= i + 2; ++j) {
                EXPECT_NEAR(static_cast<double>(band.at(i, j)), dense[i + j * c.n], 1e-12 * scale)
                    << c << " " << i << "," << j;
                EXPECT_EQ(band.at(i, j), band.at(j, i));
            }
        });
        // Rows are visited n times in non-increasing order, i.e. from the last row up to the
        // first.
        ASSERT_EQ(rowsDone.size(), c.n);
        EXPECT_TRUE(std::is_sorted(rowsDone.rbegin(), rowsDone.rend()));
    }
}

// For an ill-conditioned M (heavy smoothing, p -> 0) both methods lose digits to the factor's
// rounding; measured against a quadruple-precision answer the inverse band loses no more than the
// per-column solves do.
TEST(InverseBandTest, AsAccurateAsTheSolvesWhenMIsIllConditioned) {
    for (double p : {1e-6, 1e-9, 1e-12}) {
        const SplineProblem problem = makeSmoothingSpline(250, 2, p, 13u);
        const auto f = BandFactorization::factor(symmetricView(problem), generalView(problem), 2);
        ASSERT_TRUE(f.isCholesky());
        const auto exact = quadPrecisionColumnValues(problem);
        // Worst relative error over all n + 2 columns against the quadruple-precision values.
        auto worstError = [&](ColumnMethod method) {
            const auto values = columnValues(problem, f, method);
            double worst = 0.0;
            for (std::size_t j = 0; j < values.size(); ++j) {
                worst = std::max(worst, std::abs(values[j] - exact[j]) / std::abs(exact[j]));
            }
            return worst;
        };
        const double band = worstError(ColumnMethod::inverseBand);
        const double solves = worstError(ColumnMethod::perColumnSolve);
        // Guards the premise: if the solves are near round-off, the comparison tells nothing.
        EXPECT_GT(solves, 1e-13) << "p=" << p << ": not ill-conditioned enough to tell";
        // The inverse band may be at most 25 percent worse than the solves.
        EXPECT_LE(band, 1.25 * solves) << "p=" << p;
    }
}

// Both methods against W(j,j) · qⱼᵀ M⁻¹ qⱼ computed on dense matrices.
TEST(ColumnValuesTest, BothMethodsMatchTheDenseReference) {
    for (const Case c : {Case{1, 2, 0.5}, Case{2, 1, 1.0}, Case{5, 2, 0.7}, Case{30, 1, 1.0}, Case{80, 2, 0.01}}) {
        const SplineProblem problem = makeSmoothingSpline(c.n, c.kd, c.p, 11u);
        const auto f = BandFactorization::factor(symmetricView(problem), generalView(problem), c.kd);
        const auto reference = denseColumnValues(problem);
        for (ColumnMethod method : {ColumnMethod::inverseBand, ColumnMethod::perColumnSolve}) {
            const auto values = columnValues(problem, f, method);
            for (std::size_t j = 0; j < values.size(); ++j) {
                EXPECT_NEAR(values[j], reference[j], 1e-10 * std::abs(reference[j])) << c << " j=" << j;
            }
        }
    }
}

// An M that is not positive definite is factored by LU; both methods then solve per column.
TEST(ColumnValuesTest, IndefiniteMGoesThroughLU) {
    // makeIndefinite takes no p, so the 0 in each case goes unused; the cases cover n = 2 and both
    // half widths.
    for (const Case c : {Case{2, 1, 0}, Case{7, 2, 0}, Case{60, 1, 0}, Case{60, 2, 0}}) {
        const SplineProblem problem = makeIndefinite(c.n, c.kd, 5u);
        const auto f = BandFactorization::factor(symmetricView(problem), generalView(problem), c.kd);
        ASSERT_FALSE(f.isCholesky()) << c;
        EXPECT_FALSE(f.isSingular());
        EXPECT_EQ(preferredMethod(f), ColumnMethod::perColumnSolve);
        const auto reference = denseColumnValues(problem);
        // inverseBand is requested even though the factor is LU, and the values must still match
        // the dense reference, since with LU the per-column solve is what runs.
        const auto values = columnValues(problem, f, ColumnMethod::inverseBand);
        for (std::size_t j = 0; j < values.size(); ++j) {
            EXPECT_NEAR(values[j], reference[j], 1e-10 * std::abs(reference[j])) << c << " j=" << j;
        }
    }
}

}  // namespace
}  // namespace bandsolve::testing
