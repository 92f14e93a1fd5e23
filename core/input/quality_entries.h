/* Single tasks on a filled mesh record, each ending the run: a quality report in a given metric
   with the element qualities written for viewing, and the boundary-layer background metric. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Quality report of msh in the metric met (6 doubles a vertex): statistics, histograms, and
   "quality.tri.solb" and "quality.tet.solb" in the working directory; then the run ends with
   code 3 (14 when a file cannot be written). Null msh or met: nothing. */
void dravik_Quality(DravikMesh* msh, double* met);

/* Boundary-layer background metric of msh: builds the vertex-to-element lists (esup2 offsets,
   esup1 entries, mesup), runs kr_preprobl on the record into a metric array of its own, then
   ends the run with the code of a normal end (as dravik_Quality). par and FilNam are not read.
   Null msh: nothing. */
void dravik_PrepoBL(DravikParser* par, const char* FilNam, DravikMesh* msh);

#ifdef __cplusplus
}
#endif
