// Edge length in the metric: the length of an edge from the lengths of its vector in the
// metrics of its two ends (6 packed entries m11 m12 m13 m22 m23 m33 each), by the law
// `idist`: 1 or below logarithmic, 2 arithmetic, 3 Simpson.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Length of x measured between met1 and met2; a negative quadratic form counts as 0. */
double getlenedg(double* x, double* met1, double* met2, int* idist);
/* Length of the edge x1 -> x2 (the vector x1 - x2). */
double getlenedg3(double* x1, double* met1, double* x2, double* met2, int* idist);

#ifdef __cplusplus
}
#endif
