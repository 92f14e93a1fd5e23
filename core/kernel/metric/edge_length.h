// Edge length in the metric: the length of an edge from the lengths of its vector in the
// metrics of its two ends (6 packed entries m11 m12 m13 m22 m23 m33 each), by the law
// `idist`: 1 or below logarithmic, 2 arithmetic, 3 Simpson.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Length of x measured between met1 and met2; a negative quadratic form counts as 0. */
double getlenedg(const double* x, const double* met1, const double* met2, const int* idist);
/* Length of the edge x1 -> x2 (the vector x1 - x2). */
double getlenedg3(const double* x1, const double* met1, const double* x2, const double* met2,
                  const int* idist);

#ifdef __cplusplus
}
#endif
