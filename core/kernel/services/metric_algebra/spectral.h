// Spectral toolkit of packed symmetric metrics (m11 m12 m13 m22 m23 m33; 2D: m11 m12 m22):
// decomposition, reconstruction, quadratic forms and matrix functions. Kernel routines, every
// argument by address; eigval ascending, eigvec by columns (unit eigenvectors).
#pragma once

// The symmetric decompositions (eigen3, eigen3e, eigen2) and their reconstructions (getmet3,
// getmet2, getmet) stand below the kernel.
#include "core/foundation/symmetric_eigen.h"

#ifdef __cplusplus
extern "C" {
#endif

/* met1 x = eigval met2 x: real parts of the eigenvalues in the solver's order, right
   eigenvectors by columns scaled to a largest component of magnitude 1. A failed solve ends
   the run (invalid metric). */
void eigen3gen(const double* met1, const double* met2, double* eigval, double* eigvec);
void eigen2gen(const double* met1, const double* met2, double* eigval, double* eigvec);

double tumu3(const double* u, const double* met);
double tumv3(const double* u, const double* met, const double* v);
double tumu2(const double* u, const double* met);
void mu3(const double* u, const double* met, double* mu);
void sethmax3(double* met, const double* lbdmin);

/* Right-handed orthonormal frame whose first column is gra normalised; identity for a null
   gra. */
void frenet3(const double* gra, double* eigvec);

/* Squared height targets: 2/3 over the largest (smallest) eigenvalue. */
double methtar2(const double* met);
double methtar2best(const double* met);

/* Replaces every column of met(nnmet, npoin) by its matrix exponential. */
void getexpmet(const int* nnmet, const int* npoin, double* met);

#ifdef __cplusplus
}
#endif
