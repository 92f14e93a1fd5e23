/* The per-surface and per-line boundary tables of an input mesh: boundary-layer and symmetry
   surfaces from the option lists, and the periodic conditions read from the files the options
   name. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Rebuilds bsurf, lsur2, psrfi, psrfr (nsurf rows) and bline, plini, plinr (nline rows):
   component 3 of bsurf(r) is 1 for a boundary-layer surface, -1 for a symmetry surface (a
   surface in both lists is a boundary-layer surface); the files PerSrf and PerLin, when
   named, fill the periodic conditions. Returns 1, or 0 for a null mesh record. */
int kro_updateperiodiccdt(DravikParser* par, DravikMesh* msh);

#ifdef __cplusplus
}

namespace dravik::detail {
// Component 3 of bsurf as the option lists say (1 wall, -1 symmetry, else 0), the table made
// when the record has none (a handle's).
void mark_layer_surfaces(const DravikParser& par, DravikMesh& msh);
// The global surface pass (-snew) leaves the surfaces of periodic conditions as they are, so
// that they keep matching: every later pass keeps them too (listed in KeepSurfId, tagsrf 0).
void keep_periodic_surfaces(DravikParser& par, DravikMesh& msh);
}  // namespace dravik::detail
#endif
