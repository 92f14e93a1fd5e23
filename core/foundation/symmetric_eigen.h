// Symmetric eigensolvers of packed 3x3 and 2x2 matrices (m11 m12 m13 m22 m23 m33; 2D: m11 m12
// m22) and the reconstruction from eigenpairs, below every user: the kernel's metric algebra and
// the metric tool's log-simplex both go through them. Every argument by address; eigval
// ascending, eigvec by columns (unit eigenvectors).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* A failed decomposition ends the run (invalid usage). */
void eigen3(const double* met, double* eigval, double* eigvec);
/* A failed decomposition prints one line and sets ierro = 1; the outputs are the solver's. */
void eigen3e(const double* met, double* eigval, double* eigvec, int* ierro);
void eigen2(const double* met, double* eigval, double* eigvec);

/* met = sum of eigval(k) v_k v_k^T over the columns v_k of eigvec. */
void getmet3(const double* eigval, const double* eigvec, double* met);
void getmet2(const double* eigval, const double* eigvec, double* met);
/* The same reconstruction as a full symmetric 3x3 matrix met(3,3). */
void getmet(double* met, const double* lbda, const double* ggunp);

#ifdef __cplusplus
}

namespace dravik::detail {
// The packed entries of an n x n symmetric matrix as one list-directed line.
void print_packed_symmetric(int n, const double* m);
}  // namespace dravik::detail
#endif
