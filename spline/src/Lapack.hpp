// Lapack.hpp - the four double-precision band routines of the system LAPACK (32-bit integers).
#pragma once

#include <cstddef>

namespace bandsolve {

// Debian's LAPACK (reference or OpenBLAS) is built with 32-bit Fortran integers.
using LapackInt = int;

}  // namespace bandsolve

// Fortran entry points; the trailing length arguments are the hidden lengths of the character
// arguments that gfortran-built libraries expect.
extern "C" {
void dpbtrf_(const char* uplo, const bandsolve::LapackInt* n, const bandsolve::LapackInt* kd, double* ab,
             const bandsolve::LapackInt* ldab, bandsolve::LapackInt* info, std::size_t uploLength);
void dpbtrs_(const char* uplo, const bandsolve::LapackInt* n, const bandsolve::LapackInt* kd,
             const bandsolve::LapackInt* nrhs, const double* ab, const bandsolve::LapackInt* ldab, double* b,
             const bandsolve::LapackInt* ldb, bandsolve::LapackInt* info, std::size_t uploLength);
void dgbtrf_(const bandsolve::LapackInt* m, const bandsolve::LapackInt* n, const bandsolve::LapackInt* kl,
             const bandsolve::LapackInt* ku, double* ab, const bandsolve::LapackInt* ldab,
             bandsolve::LapackInt* ipiv, bandsolve::LapackInt* info);
void dgbtrs_(const char* trans, const bandsolve::LapackInt* n, const bandsolve::LapackInt* kl,
             const bandsolve::LapackInt* ku, const bandsolve::LapackInt* nrhs, const double* ab,
             const bandsolve::LapackInt* ldab, const bandsolve::LapackInt* ipiv, double* b,
             const bandsolve::LapackInt* ldb, bandsolve::LapackInt* info, std::size_t transLength);
}
