// Spectral toolkit of packed symmetric metrics (m11 m12 m13 m22 m23 m33; 2D: m11 m12 m22):
// decomposition, reconstruction, quadratic forms and matrix functions. Kernel routines, every
// argument by address; eigval ascending, eigvec by columns (unit eigenvectors).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void eigen3(const double* met, double* eigval, double* eigvec);
void eigen2(const double* met, double* eigval, double* eigvec);
void getmet3(const double* eigval, const double* eigvec, double* met);
double tumu2(const double* u, const double* met);
void sethmax3(double* met, const double* lbdmin);
/* Replaces every column of met(nnmet, npoin) by its matrix exponential. */
void getexpmet(const int* nnmet, const int* npoin, double* met);

#ifdef __cplusplus
}
#endif
