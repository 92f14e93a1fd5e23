// The statistics row of a volume optimisation, a LaTeX table row in "dravik_optim_noreg.txt".
// Kernel routine, every argument by address; the name's length comes last, by value.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces "dravik_optim_noreg.txt" by one row: name, the wall time of the timer handle cpu
   (" none " when 0), stat_qua(1..5) and stat_len(1..4). Nothing without a mesh record. Returns
   DRAVIK_WRITE_OK, or the failure (the file could not be created or written). */
int dravik_voloptimnoreg(int64_t* izor, const char* name, int64_t* cpu, const int* nstat_qua,
                         const double* stat_qua, const int* nstat_len, const double* stat_len,
                         int len);

#ifdef __cplusplus
}
#endif
