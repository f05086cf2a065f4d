/*
 * Computes reference answers for the solver tests on dense copies of M. denseColumnValues scatters
 * Qt into a dense n x (n + 2) array, solves M Y = Qt in one dgesv call through solveDense, and
 * scales each column's dot product qⱼᵀ yⱼ by W's j-th stored value. quadPrecisionColumnValues gets
 * the same numbers in __float128 through a dense Cholesky and forward substitution. denseInverse
 * solves against the identity. The two dgesv paths skip LAPACK when n = 0, leaving zeros or an
 * empty inverse.
 */
#include "DenseReference.hpp"

#include <quadmath.h>

#include <algorithm>
#include <stdexcept>

// LAPACK's dense general solver, declared by hand with every argument passed by pointer in the
// Fortran manner.
extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
                       int* info);

namespace bandsolve::testing {

namespace {

// Column-major dense copy of M, read entry by entry through problem.m, so both triangles come from
// whatever problem.m returns.
std::vector<double> denseM(const SplineProblem& problem) {
    const std::size_t n = problem.n;
    std::vector<double> m(n * n);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) m[i + j * n] = problem.m(i, j);
    }
    return m;
}

// Solves M X = B (B n x nrhs, column-major) in place.
void solveDense(const SplineProblem& problem, std::vector<double>& b, std::size_t nrhs) {
    std::vector<double> a = denseM(problem);
    const int n = static_cast<int>(problem.n);
    const int columns = static_cast<int>(nrhs);
    // LAPACK rejects a leading dimension below 1, so an n of 0 is raised to 1 here; the callers in
    // this file skip the solve for n = 0 anyway.
    const int ld = n > 0 ? n : 1;
    std::vector<int> pivots(problem.n);
    int info = 0;
    dgesv_(&n, &columns, a.data(), &ld, pivots.data(), b.data(), &ld, &info);
    // A positive info means a zero pivot and a negative one an illegal argument; either way the
    // reference throws instead of returning numbers.
    if (info != 0) throw std::runtime_error("dense reference: dgesv info " + std::to_string(info));
}

}  // namespace

std::vector<double> denseColumnValues(const SplineProblem& problem) {
    const std::size_t n = problem.n;
    const std::size_t columns = n + 2;
    // Dense Qt, n x (n + 2) column-major, filled from the compressed columns; it is kept intact
    // because the copy y is overwritten with the solution.
    std::vector<double> qt(n * columns, 0.0);
    for (std::size_t j = 0; j < columns; ++j) {
        for (std::size_t t = problem.qt.jc[j]; t < problem.qt.jc[j + 1]; ++t) {
            qt[problem.qt.ir[t] + j * n] = problem.qt.pr[t];
        }
    }
    std::vector<double> y = qt;
    if (n > 0) solveDense(problem, y, columns);

    std::vector<double> values(columns, 0.0);
    for (std::size_t j = 0; j < columns; ++j) {
        double s = 0.0;
        for (std::size_t i = 0; i < n; ++i) s += qt[i + j * n] * y[i + j * n];
        // W's j-th stored value is taken as W(j,j), which holds when W stores exactly one diagonal
        // entry per column, in column order.
        values[j] = s * problem.w.pr[j];
    }
    return values;
}

std::vector<double> quadPrecisionColumnValues(const SplineProblem& problem) {
    using Quad = __float128;
    const std::size_t n = problem.n;
    // M = L Lᵀ, L lower triangular, column-major.
    std::vector<Quad> l(n * n, 0);
    for (std::size_t j = 0; j < n; ++j) {
        Quad d = problem.m(j, j);
        for (std::size_t k = 0; k < j; ++k) d -= l[j + k * n] * l[j + k * n];
        // Written as !(d > 0) so that a NaN pivot is rejected too, not only a zero or negative
        // one.
        if (!(d > 0)) throw std::runtime_error("quad reference: M is not positive definite");
        d = sqrtq(d);
        l[j + j * n] = d;
        for (std::size_t i = j + 1; i < n; ++i) {
            Quad t = problem.m(i, j);
            for (std::size_t k = 0; k < j; ++k) t -= l[i + k * n] * l[j + k * n];
            l[i + j * n] = t / d;
        }
    }
    // qⱼᵀ M⁻¹ qⱼ = |L⁻¹ qⱼ|².
    std::vector<double> values(n + 2, 0.0);
    std::vector<Quad> z(n);
    for (std::size_t j = 0; j < n + 2; ++j) {
        std::fill(z.begin(), z.end(), Quad(0));
        // z starts as column j of Qt; the loop below overwrites it with L⁻¹ qⱼ by forward
        // substitution and sums its squares, giving qⱼᵀ M⁻¹ qⱼ.
        for (std::size_t t = problem.qt.jc[j]; t < problem.qt.jc[j + 1]; ++t) z[problem.qt.ir[t]] = problem.qt.pr[t];
        Quad s = 0;
        for (std::size_t i = 0; i < n; ++i) {
            Quad t = z[i];
            for (std::size_t k = 0; k < i; ++k) t -= l[i + k * n] * z[k];
            z[i] = t / l[i + i * n];
            s += z[i] * z[i];
        }
        // Rounded to double only here, after the whole computation has run in quadruple precision.
        values[j] = static_cast<double>(s * problem.w.pr[j]);
    }
    return values;
}

std::vector<double> denseInverse(const SplineProblem& problem) {
    const std::size_t n = problem.n;
    std::vector<double> identity(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) identity[i + i * n] = 1.0;
    if (n > 0) solveDense(problem, identity, n);
    return identity;
}

}  // namespace bandsolve::testing
