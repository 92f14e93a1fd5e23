// Two variants of the log-simplex metric of one homogeneous error polynomial of three
// variables: on the quadratic part made positive (the error model of a degree-1 solution), and
// repeated over random direction sets with the results intersected. Packed metrics
// (m11 m12 m13 m22 m23 m33).
#pragma once

#include "ruzarezo/log_simplex/polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Met = the log-simplex metric of |H|, H the quadratic form of pol (only read). With no pass
   (maxIter <= 0, or the level set beyond MaxLen) the isotropic start metric; a null quadratic
   form gives the isotropic metric of size MaxLen. qua is not read. Returns 1. */
int gpk_simplexP1(int deg, poly3d pol, double* Met, int maxIter, double MaxLen, double* qua);
/* AllMet[i] (nbrIte metrics) = the log-simplex metric over nbrVer directions drawn with rand(),
   sizes capped at MaxLen; Met = their intersection. pol is only read. Returns 1. */
int gpk_RandomSimplex(int deg, poly3d pol, double* Met, int maxIter, double MaxLen, int nbrIte,
                      double* AllMet, int nbrVer);

#ifdef __cplusplus
}
#endif
