// Matrix logarithms of metric fields and log-Euclidean interpolation of metrics: logarithms
// are combined linearly and mapped back by the exponential, so every interpolated metric is
// positive definite whatever the weights. Kernel routines, arguments by address; fields are
// packed metrics d2dep(6, npoin) (npoin is not read). The exponential of a field, getexpmet,
// lives with the spectral toolkit.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces every column of met(nnmet, npoin) by its logarithm; a non-positive eigenvalue is
   reported and replaced by max(|l|, 1e-12). */
void getlogmet(const int* nnmet, const int* npoin, double* met);
/* The logarithm of the positive eigenvalues only; the others are kept as they are. */
void getlogmet2(const int* nnmet, const int* npoin, double* met);

/* imet = exp(sum_j bary(j) log d2dep(:, idxpoi(j))), j = 1..ni (ni >= 1). A metric that is
   not positive definite, or that cannot be decomposed, ends the run (invalid metric). */
void interpmet(const int* npoin, const int* ni, const int* idxpoi, const double* d2dep,
               const double* bary, double* imet);
/* The same when d2dep already holds logarithms. */
void interpmetlog(const int* npoin, const int* ni, const int* idxpoi, const double* d2dep,
                  const double* bary, double* imet);
/* imet = sum_j bary(j) d2dep(:, idxpoi(j)), entry by entry. */
void interpmetcheap(const int* npoin, const int* ni, const int* idxpoi, const double* d2dep,
                    const double* bary, double* imet);
/* The point of the segment a -> b (the vertices idxpoi(1), idxpoi(2)) at metric distance dx
   from a, by bisection: its weights bary(2) and its metric imet. When dx is out of reach
   (beyond the whole segment, or not positive) the bisection stops after a bounded number of
   steps at the nearer end. */
void interpmetdx(const int* npoin, const double* a, const double* b, const int* idxpoi,
                 const double* d2dep, double* bary, double* imet, const double* dx);

#ifdef __cplusplus
}
#endif
