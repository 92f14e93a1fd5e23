// Routines for studying metrics and error functions by hand: points of the unit circle or
// sphere of a metric, a latitude-longitude sphere mesh, the slack of the logarithmic constraints
// for a log-metric, the mean error over a metric's unit sphere, a pairwise comparison of 3D
// metrics, a comparator of constraints, and the self-test of the log-simplex metric.
#pragma once

#include "ruzarezo/element_kernel/pk_polynomial.h"
#include "ruzarezo/log_simplex/polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef double double6d[6];

typedef struct {
  double Cont;
  int Idx;
} Constraint_Sort;

/* x[0..999] (rows of two) = points of the unit circle of the 2x2 metric Met; returns 1, or 0
   with x untouched when Met has no real positive eigenpairs. */
int UnitBall(double** Met, double** x);
/* Reads npt points from "dodec.txt" into crd[1..npt] and ntr triangles from "dodecind.txt" into
   idxTri[1..ntr], then moves the points onto the unit sphere of Met. Returns 1, or 0 with the
   arrays untouched when a file is missing or short. */
int UnitBall3D(int npt, int ntr, double Met[3][3], double3d crd[], int3d idxTri[]);
/* Latitude-longitude unit sphere: points from crd[0], 1-based triangles; returns 1. */
int BallMesh(double3d crd[], int3d idxTri[], int* nbrVer, int* nbrTri, int nbrTheta, int nbrPhi);
/* diffCtr[i] = p^T Met p + |p|^2 ln |p|^2 for p = crd[i]; returns 1. */
int EvalConstraintLog(double Met[3][3], double3d crd[], int npt, double* diffCtr);
/* Mean of |pol| (degree deg, three variables) over the unit sphere of the packed 3D metric. */
double gpk_EvalMetric(int deg, poly3d pol, double met[6]);
/* Mean over the pairs of metrics of |(H_j M_i H_j^-1 + H_i M_j H_i^-1)/2 - I|, H = M^(1/2);
   not a number for fewer than two metrics. */
double gpk_compareMetric(int nbrMet, double6d AllMet[]);
/* qsort comparator: decreasing Cont. */
int comp_cont(const void* cont1, const void* cont2);
/* Self-test of the log-simplex metric on a 2D cubic: prints its metric and eigenvalues and
   writes "IsoSurf.meshb" in the working directory; returns 0. */
int gpk_simplex_test(int argc, char** argv);

#ifdef __cplusplus
}
#endif
