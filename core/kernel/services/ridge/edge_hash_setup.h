// Filling the mesh record's boundary-edge hash when a mesh enters the kernel. Edge types, the
// same everywhere: 0 smooth edge inside one surface, 1 ridge or line edge (free edge, border
// between surface references, sharp fold), 2 multi-connected edge. A type is only ever raised
// from 0 to 1; entries made here carry reference 0 (line extraction sets it later).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Enters every edge of the live faces once: type 1 on a free edge or between references, 0
   otherwise; a present edge of a lower type is raised. Multi-connected edges are left alone.
   A hash that runs out of memory ends the run (code 5). */
void kr_setglohshefr(int64_t* izor, const int* nnode, const int* nface, const int* bface,
                     const int* fsufa, const int* lfasu);
/* Enters the absent edges between faces of different references with type 1 and records their
   ends as line vertices in bconi (kr_edgbconi; no boundary record is created). */
void kr_setglohshefrtyp1(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
                         const int* nboun, const int* nface, const int* lpoib, int* bconi,
                         const int* bface, const int* fsufa, const int* lfasu);

#ifdef __cplusplus
}
#endif
