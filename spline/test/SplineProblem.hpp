// SplineProblem.hpp - inputs of the band solver built like a smoothing spline's, for tests and benchmarks.
#pragma once

#include "qlx.h"

#include <cstddef>
#include <vector>

namespace bandsolve::testing {

// A compressed-column sparse matrix in plain vectors.
struct SparseMatrix {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<qaIndex> jc;
    std::vector<qaIndex> ir;
    std::vector<double> pr;
};

struct SplineProblem {
    std::size_t n = 0;
    int kd = 2;
    SparseMatrix w;                     // (n + 2) x (n + 2) diagonal weights
    SparseMatrix qt;                    // n x (n + 2) second differences
    std::vector<double> symmetricBand;  // (kd + 1) x n, upper band storage
    std::vector<double> generalBand;    // (3 kd + 1) x n, general band storage for the LU

    // M(i, j) from the band (0 outside it).
    double m(std::size_t i, std::size_t j) const;
    // Sets M(i, j) and M(j, i) in both storages; |i - j| <= kd.
    void setM(std::size_t i, std::size_t j, double value);
};

// Knots with random spacing in [0.5, 1.5), weights in [0.5, 2). kd = 2: M = 6(1 - p) Qᵀ W⁻¹ Q + p R
// (pentadiagonal, positive definite for 0 <= p <= 1 and n >= 1); kd = 1: M = R, the tridiagonal
// matrix of the cubic spline's second derivatives, (h_i + h_{i+1}) / 3 and h_{i+1} / 6.
SplineProblem makeSmoothingSpline(std::size_t n, int kd, double p, unsigned seed);

// The same Qt and W with a symmetric M of band half-width kd that is not positive definite but
// regular (diagonal entries of alternating sign dominating their rows); indefinite for n >= 2.
SplineProblem makeIndefinite(std::size_t n, int kd, unsigned seed);

}  // namespace bandsolve::testing
