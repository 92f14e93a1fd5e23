// The log-simplex metric: the metric of smallest determinant whose unit ball stays inside the
// level set {f = 1} of a homogeneous error function f, sought as the logarithm L of the metric
// through a sequence of small linear programs over sampled directions, each sampled in the
// space of the current estimate. Packed metrics (m11 m12 m22; m11 m12 m13 m22 m23 m33).
// Reentrant: the CAD face workers compute metrics with it concurrently.
#pragma once

#include "ruzarezo/log_simplex/polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Error function modes: 0, |pol[0]| of degree deg; 2, sum over the nbrPol quadratic factors of
   |x^a y^b z^c| Q_i(x) with the exponents powPol[i]; 3 (dimension 2), as 2 with 3 nbrPol
   quadratics of which all scale the problem and the first nbrPol enter f. Writes Met and
   returns 1; a misused mode ends the run (invalid usage), a final metric that is not positive
   definite ends it (invalid metric) after a dump of the input. */
int gpk_simplex(int dim, int deg, int nbrPol, poly3d pol[], double Met[], int maxIter,
                double MaxLen, int3d powPol[], int polMod);
/* f at crd (three reals, crd[2] read in dimension 2 too). */
double gpk_evalf(int dim, int polMod, double crd[3], int deg, int nbrPol, int3d powPol[],
                 poly3d pol[]);
/* met = sum eigVal[k] v_k v_k^T, v_k = eigVec[dim k ..]. */
int gpk_GetMetric(int dim, double eigVal[], double eigVec[], double met[]);
/* Ascending eigenvalues, unit eigenvectors as consecutive triples (pairs). */
int gpk_Eigen(int dim, double* mat, double eigVal[], double eigVec[]);
/* met = met1 met2 met1. */
int gpk_MetProd2(double* met1, double* met2, double* met);
int gpk_MetProd3(double* met1, double* met2, double* met);
int gpk_MetProd(int dim, double* met1, double* met2, double* met);
/* Inverse by cofactors, no test on the determinant. */
int InvMet2D(double* met, double* inv);
int InvMet3D(double* met, double* inv);
int gpk_InvMet(int dim, double* met, double* inv);

/* Rewrites the homogeneous part of degree deg of pol as sum x^a y^b z^c Q_abc with every Q_abc
   replaced by its absolute value (eigenvalues made non-negative): nbrPol factors of degree 2 in
   redPol (allocated by the caller) with their exponents in powPol, deg - 1 of them in
   dimension 2, deg (deg - 1) / 2 in dimension 3, 0 below degree 2. Returns 1. */
int gpk_PolFactor(int dim, int deg, poly3d pol, int* nbrPol, poly3d redPol[], int3d powPol[]);
int gpk_PolFactor2D(int deg, poly3d pol, int* nbrPol, poly3d redPol[], int3d powPol[]);
int gpk_PolFactor3D(int deg, poly3d pol, int* nbrPol, poly3d redPol[], int3d powPol[]);

#ifdef __cplusplus
}
#endif
