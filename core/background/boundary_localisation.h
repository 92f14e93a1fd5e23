// The working boundary tied to the background surface before the kernel runs: every corner to
// a background point, every ridge-line vertex to a background line edge, every surface vertex
// to a background triangle of its surface (bconi rows 2 and 3, 0 when nothing was found), with
// the normal (bconr 3..5) and the surface metric (usrmet2) interpolated there when the options
// ask for them (SurfTyp 3, SurfMet 1: the defaults). Beside it, the reference mapper of the
// working surface and the interpolation of fields from the background volume.
#pragma once

#include "core/background/background_record.h"
#include "core/kernel/services/search/background_octrees.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the point octree of bak into oct (kept for the run) and locates the boundary vertices
   of msh; a corner or line vertex not located is tried on the surfaces of every reference.
   Returns 1, or 0 without doing anything when a record is null. An octree that overflows ends
   the run with code 2. iSame is not read. */
int dravik_locateBak(int iSame, DravikParser* par, DravikOctree* oct, DravikMesh* msh,
                     DravikBackMesh* bak);

/* Every boundary face of msh of reference 1 (bface row 4) takes the reference of the background
   triangle on which its centroid projects, the nearest of those; the background is read from
   the options as for a run and released before return. Returns 1 (0 for a null record). */
int dravik_mapRef(DravikParser* par, DravikMesh* msh);

/* unkno(netot, npoin) from unbak(netot, npobk) through the background volume of msh (filled
   by kr_inibak): returns the number of vertices whose germ was invalid (they get 0 for every
   field), or -1 without doing anything for a null record or a background volume not set. */
int dravik_itpbk(DravikMesh* msh, int netot, double* unkno, double* unbak);

#ifdef __cplusplus
}
#endif
