// Edge length in the metric: the length of an edge from the lengths of its vector in the
// metrics of its two ends (6 packed entries m11 m12 m13 m22 m23 m33 each), by the law
// `idist`: 1 or below logarithmic, 2 arithmetic, 3 Simpson; any other law ends the run with
// code 11. Kernel routines, every argument by address; lengths are function values.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Length of x measured between met1 and met2; a negative quadratic form counts as 0. */
double getlenedg(const double* x, const double* met1, const double* met2, const int* idist);
/* Length of the edge x1 -> x2 (the vector x1 - x2). */
double getlenedg3(const double* x1, const double* met1, const double* x2, const double* met2,
                  const int* idist);
/* As getlenedg3 with the vector x2 - x1; its law message names itself. */
double getlenedgquiet(const double* x1, const double* met1, const double* x2, const double* met2,
                      const int* idist);
/* Logarithmic law on x1 - x2, positive-definite metrics; the end lengths in lm1, lm2. */
double getlenedg4(const double* x1, const double* met1, const double* x2, const double* met2,
                  double* lm1, double* lm2);
/* Length of x by law idist with the end lengths in lm1, lm2; a non-positive squared end
   length is reported and gives 0 (lm1 = lm2 = 0). */
double getlenedgfull(const double* x, const double* met1, const double* met2, double* lm1,
                     double* lm2, const int* idist);
/* Logarithmic length of the mesh edge ipoi1 -> ipoi2 (coord(3,*), met(6,*)) and bary, the
   fraction of the edge by which smoothing moves ipoi1 so that it ends at unit distance;
   ierro 1 on a non-positive squared end length (length 0) or when no such step exists. */
double getlenedg2(const int* npoin, const double* coord, const double* met, const int* ipoi1,
                  const int* ipoi2, double* bary, int* ierro);
/* Every metric of met(nnmet, npoin) becomes lambda I, lambda its largest |eigenvalue|. */
void aniso2iso(const int* nnmet, const int* npoin, double* met);
/* L-infinity lengths of x in the eigenframes of met1 and met2, scaled by the sizes. */
void map2linf(const double* x, const double* met1, const double* met2, double* lm1, double* lm2);

#ifdef __cplusplus
}
#endif
