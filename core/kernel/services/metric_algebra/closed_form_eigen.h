// Eigen-decomposition of one packed 3x3 metric without LAPACK: the roots of the characteristic
// cubic by Newton's method and deflation, the eigenvectors from cross products of the rows of
// A - l I. Driver-side functions taking plain pointers; eigenvectors as consecutive triples.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* 1 on success, 0 on failure (warnings on standard error, three lines on standard output).
   The eigenvalues are not sorted: (smaller deflated root, Newton root, larger deflated root)
   for distinct roots, the double root first for a double one. */
int dravik_eigen3(const double* met, double* eigVal, double* eigVec);
/* Roots of the characteristic cubic of the packed matrix mat (scaled to entries of at most 1):
   0 failure, 1 three distinct roots, 2 a double root (slots 1 and 2), 3 a triple root. */
int getEigVal(const double* mat, double* sol);
/* Eigenvectors of mat for the roots eigVal of pattern cas (1, 2 or 3); returns 1. */
int getEigVec(int cas, const double* mat, const double* eigVal, double* eigVec);
/* Compares eigen3 with the cyclic Jacobi method on A (3x3 by rows) and prints both; R and D
   (3x3 by rows) receive the eigen3 eigenvectors as rows and the diagonal of its
   eigenvalues. */
void tst_Eig3DJacobi(const double* A, double* R, double* D);

#ifdef __cplusplus
}
#endif
