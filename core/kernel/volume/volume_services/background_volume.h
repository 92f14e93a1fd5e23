// The background volume: a frozen copy of the working mesh and of the logarithm of its
// metric, taken when remeshing starts, in which the passes locate points and interpolate the
// metric. Kernel routines: every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the working mesh into the background arrays (sized for its counts), gives every
   vertex the highest-numbered live tetrahedron holding it as germ (gerbk) and every boundary
   vertex the highest-numbered live face holding it (bconi(6, .)), 0 when there is none,
   computes the unit face normals (rfabk), applies the sizing sources to met and stores the
   matrix logarithm of every metric in metbk; ierro = 0. A background with other counts is
   switched off (counts 0, gerbk 0, ierro = 1, met untouched); a metric with an eigenvalue
   <= 0 ends the run with code 11. */
void kr_inibak(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
               const int* nconr, const int* npoin, const int* nboun, const int* nelem,
               const int* nface, const double* coord, const int* lpoib, int* bconi,
               const double* bconr, double* met, const int* intmat, const int* esuel,
               const int* bface, const int* fsufa, const int* lfasu, int* npobk, int* nbobk,
               int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
               double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
               int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk,
               int* ierro);
/* Prints how many of the npoin vertices have a germ. */
void kr_statbak(const int* npoin, const int* gerbk);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// kr_inibak over records; returns its ierro. bconi is bnd.bconi, of which only the germ row
// bconi(6, .) is written. The sources reach the metric through the run handle izor: metric is
// read once they have been applied.
int freeze_background_volume(int64_t* izor, const ReadOnly<VolumeMesh>& mesh,
                             const ReadOnly<Boundary>& bnd, int* bconi,
                             const ReadOnly<Metric>& metric, const BackgroundMesh& bkm);

}  // namespace dravik::detail
#endif
