// DenseReference.hpp - W(j,j) · qⱼᵀ M⁻¹ qⱼ the plain way, on a dense copy of M with LAPACK's dgesv.
#pragma once

#include "SplineProblem.hpp"

#include <vector>

namespace bandsolve::testing {

// For small n only: forms the dense n x n M and the dense Qt and solves M Y = Qt at once.
std::vector<double> denseColumnValues(const SplineProblem& problem);

// The same in quadruple precision (__float128) through a dense Cholesky of M (positive definite):
// exact to double precision for any M the solver meets in tests, so the errors of both column
// methods can be measured and not merely compared.
std::vector<double> quadPrecisionColumnValues(const SplineProblem& problem);

// The dense inverse of M, column-major n x n.
std::vector<double> denseInverse(const SplineProblem& problem);

}  // namespace bandsolve::testing
