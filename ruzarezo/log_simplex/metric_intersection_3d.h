// Three-dimensional metric operations beside the log-simplex metric: the intersection of any
// number of metrics by rescaled log-simplex linear programs, the push of a metric's largest size
// against the level surface of an error polynomial, and metric lengths of points. Packed
// metrics (m11 m12 m13 m22 m23 m33); no state.
#pragma once

#include "ruzarezo/log_simplex/polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Err[i] = sqrt(p_i^T M p_i) for the nbrVer points crd (three reals each); returns 1. */
int EvalError(double* Met, double* crd, int nbrVer, double* Err);
/* MetOut = the largest metric ball inside the unit balls of the nbrMet metrics MetInt (at most
   50 linear programs); the first metric when no sample survives. A metric that is not positive
   ends the run (invalid metric) after three error lines. Returns 1. */
int gpk_MetricIntersect(int nbrMet, double* MetInt, double* MetOut);
/* MetOut = Met with its largest size stretched (at most to MaxLen, in at most 1000 steps, ending
   when a step no longer moves it) until
   the level surface {|pol| = 1} (homogeneous, degree deg) touches its unit ball; Met unchanged
   when the ball is well inside or already crosses the surface. Returns 1. */
int gpk_MetricPush(int deg, poly3d pol, double MaxLen, double* Met, double* MetOut);

#ifdef __cplusplus
}
#endif
