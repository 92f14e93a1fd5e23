// Intersection of two metrics of the plane by simultaneous reduction: both are diagonalised in
// one basis and, direction by direction, the larger eigenvalue (the smaller size) is kept.
// Packed metrics (m11 m12 m22); no allocation, no state: the CAD face workers call it
// concurrently.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Writes metNew (which may be met1 or met2) and returns 1 when the result is met1 (met2 a
   multiple of it by at most 1, or null), 2 when it is met2 (a larger multiple), 3 for the
   intersection, or met2 when met1 is degenerate (determinant below 1e-100; reported on the
   error stream above verbosity 6). */
int metIntersection(int Imprim, double* met1, double* met2, double* metNew);
/* Eigen-pairs of a general 2x2 matrix (row by row), the eigenvalue of smaller magnitude first:
   0 two distinct eigenvalues, 1 a multiple of the identity, 2 a null matrix. Complex
   eigenvalues end the run (invalid metric). */
int eigenMat(double* matrix, double* eigVal, double* eigVec);

#ifdef __cplusplus
}
#endif
