/* Test runs of the surface error measures and of surface interpolation: exact-error modules
   driven by the option record, and the transfer of vertex fields between surfaces by
   projection. */
#pragma once

#include "core/background/background_record.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Module 1: kr_srfsrfi, 2: kr_srfpla, any other: kr_srfiexa. Returns the module's result. */
int dravik_module(DravikParser par);
/* The surface error of the input solution against the exact field of a pressurised spherical
   cavity (kr_srfsrfi) or of a plane wave diffracted by the unit sphere (kr_srfpla). Each reads
   its own mesh record and releases it; returns 0. */
int kr_srfsrfi(DravikParser par);
int kr_srfpla(DravikParser par);
/* Reads the input mesh and its background and locates the one on the other, then releases
   both and returns 0. */
int kr_srfiexa(DravikParser par);

/* Carries unbak (netot reals a background vertex) onto the boundary vertices of msh, each
   projected onto the background surface, into unmsh (netot reals a mesh vertex); a vertex
   that cannot be projected is reported and keeps its values. oct receives the point octree of
   the background boundary (its arrays belong to the caller: dravik_FreeOctree). 1, or 0 when
   a record or array is missing. iSame is not read. */
int dravik_interSrf(int iSame, DravikOctree* oct, DravikMesh* msh, DravikBackMesh* bak, int netot,
                    double* unmsh, const double* unbak);
/* Carries msh->unkno (netot reals a vertex) onto the ncrd points crd (three reals each), each
   projected onto the surface of msh without orientation test, into unkno (netot reals a
   point). oct as above, over the boundary of msh. 1, or 0 when msh or oct is missing. */
int dravik_interPoiSrf(DravikOctree* oct, double ncrd, const double* crd, int netot, double* unkno,
                       DravikMesh* msh);

#ifdef __cplusplus
}
#endif
