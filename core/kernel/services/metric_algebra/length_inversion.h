// Where along a segment the metric length from its first end reaches a given value, when the
// size varies geometrically between the ends: with lm1 and lm2 the segment's lengths in its two
// end metrics, the length up to parameter t is lm1 (r^t - 1) / ln r, r = lm2 / lm1. Kernel
// routines, arguments by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* t = dx / lm1 when |lm1 - lm2| <= 1e-6 |lm1|; otherwise bisection on [0, 1] from 0.5, at most 21
   midpoints, stopping within 1e-4 dx; t is the last midpoint (tending to 0 or 1 when dx lies
   outside the segment). */
void kr_finddx(const double* lm1, const double* lm2, const double* dx, double* t);
/* The same inversion, under the name the volume and frontal passes call. */
void kr_finddx1(const double* lm1, const double* lm2, const double* dx, double* t);

#ifdef __cplusplus
}
#endif
