/* The adaptation options of one solution field, looked up in the mesh record by the kernel's
   metric-from-fields routine. Kernel-callable: every argument by address. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Field ifld (1-based) of the record izor: doit = 1, then each value the field has of its own
   replaces the caller's global one (cmp, err, hmax, hmin, rmax when > 0, pnorm when >= 1), and
   doit becomes the field's active flag (1 on, else 0). A null record, a null or out-of-range
   ifld leaves every output, doit included, as it was; an absent array is skipped. */
void kro_fields2metoptions(int64_t* izor, int* ifld, double* cmp, double* err, double* pnorm,
                           double* hmax, double* hmin, double* rmax, int* doit);

#ifdef __cplusplus
}
#endif
