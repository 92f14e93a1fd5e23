// The kernel option block: 500 integer options `iopt` and 500 real options `dopt`, 1-based
// slots, owned by the mesh record and handed to every kernel pass. This is where the kernel's
// defaults are written and where single slots are read and changed.
#pragma once

#include "core/kernel/options/option_slots.h"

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
void kr_setverbosity(int* nopt, int* iopt, double* dopt, int* val);
void kr_getverbosity(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_ADAPT_LINE */
void kr_setadapline(int* nopt, int* iopt, double* dopt, int* val);
void kr_getadapline(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_ADAPT_SURFACE */
void kr_setadapsurf(int* nopt, int* iopt, double* dopt, int* val);
void kr_getadapsurf(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC */
void kr_setpropasrfmet(int* nopt, int* iopt, double* dopt, int* val);
void kr_getpropasrfmet(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_REINSERT */
void kr_setvolreinsert(int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolreinsert(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_SWAP */
void kr_setvolswap(int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolswap(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_SWAP_STRATEGY */
void kr_setvolswapstra(int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolswapstra(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_SMOOTH */
void kr_setvolsmoo(int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolsmoo(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_VOL_SMOOTH_STRATEGY */
void kr_setvolsmoostra(int* nopt, int* iopt, double* dopt, int* val);
void kr_getvolsmoostra(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_SWAP */
void kr_setsrfswap(int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfswap(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_SWAP_STRATEGY */
void kr_setsrfswapstra(int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfswapstra(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_ON_CAD */
void kr_setsrfoncad(int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfoncad(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_INSERT_GRADATION */
void kr_setsrfinsgrad(int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfinsgrad(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_PRE_CAD_PROJECTION */
void kr_setsrfprecadproj(int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfprecadproj(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_SMOOTH */
void kr_setsrfsmoo(int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfsmoo(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_IOPT_SRF_SMOOTH_STRATEGY */
void kr_setsrfsmoostra(int* nopt, int* iopt, double* dopt, int* val);
void kr_getsrfsmoostra(int* nopt, int* iopt, double* dopt, int* val);
/* DRAVIK_DOPT_VOL_SWAP_QUALITY */
void kr_setvolswapqunchk(int* nopt, int* iopt, double* dopt, double* val);
void kr_getvolswapqunchk(int* nopt, int* iopt, double* dopt, double* val);
/* DRAVIK_DOPT_VOL_SMOOTH_QUALITY */
void kr_setvolsmooqunchk(int* nopt, int* iopt, double* dopt, double* val);
void kr_getvolsmooqunchk(int* nopt, int* iopt, double* dopt, double* val);
/* DRAVIK_DOPT_VOL_SMOOTH_TOLERANCE */
void kr_setvolsmootolqua(int* nopt, int* iopt, double* dopt, double* val);
void kr_getvolsmootolqua(int* nopt, int* iopt, double* dopt, double* val);
/* DRAVIK_DOPT_SRF_SWAP_QUALITY */
void kr_setsrfswapqunchk(int* nopt, int* iopt, double* dopt, double* val);
void kr_getsrfswapqunchk(int* nopt, int* iopt, double* dopt, double* val);
/* DRAVIK_DOPT_SRF_SMOOTH_QUALITY */
void kr_setsrfsmooqunchk(int* nopt, int* iopt, double* dopt, double* val);
void kr_getsrfsmooqunchk(int* nopt, int* iopt, double* dopt, double* val);

#ifdef __cplusplus
}

namespace dravik::detail {
// Ends the run (code 2) when a block of nopt slots is too short for the defaults and the run
// options, naming the caller `who`.
void require_full_block(int nopt, const char* who);
}  // namespace dravik::detail
#endif
