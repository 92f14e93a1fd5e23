// The kernel option block: 500 integer options `iopt` and 500 real options `dopt`, 1-based
// slots, owned by the mesh record and handed to every kernel pass. This is where the kernel's
// defaults are written and where single slots are read and changed.
#pragma once

#include "core/kernel/base/options/option_slots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Slots in each vector of the block. */
#define DRAVIK_NOPT 500

/* Writes the kernel defaults; the size slots get the largest extent of the npoin vertices. */
void kr_setopt(int* ndimn, int* npoin, double* coord, int* nopt, int* iopt, double* dopt,
               int* isrf);
/* Sets the maximal (0 < hmax <= 1e30) and minimal (hmin > 0) sizes, volume and surface. */
void kr_setpar(double* hmin, double* hmax, int* nopt, int* iopt, double* dopt);
/* Byte size of a default kernel integer, as a character. */
void kr_chkkindint(char* c);

/* One setter and one getter per slot: the setter copies val into the slot, the getter copies
   the slot into val. */
/* DRAVIK_IOPT_VERBOSITY */
void kr_setverbosity(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getverbosity(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_ADAPT_LINE */
void kr_setadapline(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getadapline(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_ADAPT_SURFACE */
void kr_setadapsurf(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getadapsurf(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC */
void kr_setpropasrfmet(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getpropasrfmet(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_REINSERT */
void kr_setvolreinsert(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolreinsert(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_SWAP */
void kr_setvolswap(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolswap(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_SWAP_STRATEGY */
void kr_setvolswapstra(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolswapstra(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_SMOOTH */
void kr_setvolsmoo(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolsmoo(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_SMOOTH_STRATEGY */
void kr_setvolsmoostra(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolsmoostra(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_SWAP */
void kr_setsrfswap(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfswap(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_SWAP_STRATEGY */
void kr_setsrfswapstra(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfswapstra(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_ON_CAD */
void kr_setsrfoncad(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfoncad(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_INSERT_GRADATION */
void kr_setsrfinsgrad(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfinsgrad(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_PRE_CAD_PROJECTION */
void kr_setsrfprecadproj(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfprecadproj(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_SMOOTH */
void kr_setsrfsmoo(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfsmoo(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_SMOOTH_STRATEGY */
void kr_setsrfsmoostra(const int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfsmoostra(const int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_DOPT_VOL_SWAP_QUALITY */
void kr_setvolswapqunchk(const int* nopt, int* iopt, double* dopt, double* val);
void kr_getvolswapqunchk(const int* nopt, int* iopt, double* dopt, double* val);
/* DRAVIK_DOPT_VOL_SMOOTH_QUALITY */
void kr_setvolsmooqunchk(const int* nopt, int* iopt, double* dopt, double* val);
void kr_getvolsmooqunchk(const int* nopt, int* iopt, double* dopt, double* val);
/* DRAVIK_DOPT_VOL_SMOOTH_TOLERANCE */
void kr_setvolsmootolqua(const int* nopt, int* iopt, double* dopt, double* val);
void kr_getvolsmootolqua(const int* nopt, int* iopt, double* dopt, double* val);
/* DRAVIK_DOPT_SRF_SWAP_QUALITY */
void kr_setsrfswapqunchk(const int* nopt, int* iopt, double* dopt, double* val);
void kr_getsrfswapqunchk(const int* nopt, int* iopt, double* dopt, double* val);
/* DRAVIK_DOPT_SRF_SMOOTH_QUALITY */
void kr_setsrfsmooqunchk(const int* nopt, int* iopt, double* dopt, double* val);
void kr_getsrfsmooqunchk(const int* nopt, int* iopt, double* dopt, double* val);

#ifdef __cplusplus
}

namespace dravik::detail {
// Ends the run (code 2) when a block of nopt slots is too short for the defaults and the run
// options, naming the caller `who`.
void require_full_block(int nopt, const char* who);
}  // namespace dravik::detail
#endif
