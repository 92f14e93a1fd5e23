// Blobs: patches of tetrahedra grown from a seed by whole vertex balls, whose interior
// vertices move together, and their optimisation by the L-BFGS minimiser in cycles with the
// metric re-interpolated from the background mesh between cycles. Also the minimiser's option
// record (two parallel arrays with fixed slots).
// Kernel routines: every argument by address, arrays 1-based and column-major; metrics packed
// m11 m12 m13 m22 m23 m33, the background metric metbk holds matrix logarithms.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ---- option record ---------------------------------------------------------------------- */
/* iopt: maxit doinv dostd iverb mhess power doupdt; dopt: gtol ftol asum bstdv htar2 ytol.
   Setters refuse what the minimiser cannot use: maxit <= 0, doinv/dostd < 0, power 0 and reals
   <= 0 leave the slot; iverb < 0 stores 0, mhess <= 0 stores 7; doupdt is stored as given. */
void lbfgsopget_maxit(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_doinv(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_dostd(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_iverb(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_mhess(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_power(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_doupdt(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_gtol(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_ftol(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_asum(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_bstdv(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_htar2(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_ytol(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopset_maxit(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_doinv(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_dostd(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_iverb(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_mhess(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_power(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_doupdt(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_gtol(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_ftol(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_asum(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_bstdv(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_htar2(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_ytol(const int* nopt, int* iopt, double* dopt, const double* val);
/* The standard values, each through its setter (bstdv and htar2 keep the caller's). */
void lbfgsopset_std(const int* nopt, int* iopt, double* dopt);
/* Slots 1..min(nopts, noptd) of both arrays. */
void lbfgsopcpy(const int* nopts, const int* noptd, const int* iopts, const double* dopts,
                int* ioptd, double* doptd);

#ifdef __cplusplus
}
#endif
