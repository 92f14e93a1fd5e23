// Vertex renumbering of an input mesh, before any element is stored: along the Hilbert curve
// for memory locality, or with the boundary vertices first for a boundary-layer run. Both
// permute the coordinates in place and return the two maps (1-based): lpnew(old) = new and
// lpold(new) = old, inverse permutations of 1..npoin.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Hilbert order inside the box bb = (xmin, xmax, ymin, ymax, zmin, zmax). */
void dravik_HilbertReo(double* bb, int npoin, kro_double3* coord, int* lpnew, int* lpold);

/* Boundary vertices first, in order of first appearance in the Triangles keyword of the open
   file InpMsh (boundary-layer surfaces, then symmetry surfaces, then every triangle), then the
   interior ones along the Hilbert curve. Surface ids of par that no triangle reference can
   name are dropped from BlSurfId / BlSymId with a warning. */
void dravik_putBoundaryVerticesFirst(int64_t InpMsh, double* bb, DravikParser* par, DravikMesh* msh,
                                     int* lpnew, int* lpold);

/* Renumbers the vertices held in msh (coordinates and colpoi); elements are left to the
   caller, which translates them through lpoin. */
void dravik_processVertex(DravikParser* par, DravikMesh* msh, int* lpold, int* lpoin);

/* Puts the faces of the boundary-layer and symmetry surfaces first, each group and the rest
   by ascending first vertex; bface holds the surface reference in its fourth column. */
void dravik_bloomfaceordering(DravikParser* par, int nface, kro_int4* bface);

#ifdef __cplusplus
}
#endif
