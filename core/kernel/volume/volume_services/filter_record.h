// The point filter held in a DravikOctree record, for driver-side code: allocation with the
// record's fixed capacities, release, and the filter calls with the record's fields. Each
// returns 0 on success.
#pragma once

#include "core/kernel/services/search/point_octree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the capacities (mocta 3000002, mclop 60001, npoci 11, npocr 6) and allocates locta and
   rocta; lclop, lclo1 and loctp stay null. 1 for a null record; a failed allocation ends the
   run with the memory code, nothing kept. */
int dravik_newoctree(DravikOctree* oct);
/* Releases locta, rocta, lclop, lclo1 and loctp where present and nulls them. 1 for a null
   record. */
int dravik_freeoctree(DravikOctree* oct);

/* The calls below return 1 for a null record or unallocated arrays, else the filter's ierro. */
/* One empty root over bb: xmin, xmax, ymin, ymax, zmin, zmax. */
int dravik_emptypoifilter(DravikOctree* oct, const double* bb);
/* Stores point ipoin of coord (three doubles per point). */
int dravik_inspoifilter(DravikOctree* oct, int npoin, const double* coord, int ipoin);
/* ikeep = 1 when no point of coopo's leaf coincides with it, else minus the first that does. */
int dravik_keeppoint(DravikOctree* oct, int npoin, const double* coord, const double* coopo,
                     int* ikeep);
/* The nearest point of coopo's leaf (0 if none) and its squared distance (1e30 if none). */
int dravik_keepcloser(DravikOctree* oct, int npoin, const double* coord, const double* coopo,
                      int* iclos, double* dmin);

#ifdef __cplusplus
}
#endif
