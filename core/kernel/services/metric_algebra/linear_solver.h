// The small dense solver of the metric kernel.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Solves mat(n, n) x = vec (mat by columns) by Gaussian elimination with a global scaling and
   partial pivoting; mat and vec are overwritten; ierro 1 for a singular matrix. */
void gauss(const int* n, double* mat, double* vec, double* x, int* ierro);

#ifdef __cplusplus
}
#endif
