// Appending boundary points to a mesh record, for the CAD face mesher and the tessellation
// filter. A record of capacity m takes at most m - 1 points through these routines.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Appends vertex xyz and its boundary point (bconi (vertex, 0, 0, iconi, iref, 0), bconr
   (0, 0, 0, 0, 1)); iconi 0 corner, 1 line point, 2 surface point. 1, or 0 when the record is
   full (nboun + 1 >= mboun or npoin + 1 >= mpoin) or lacks an array. */
int cad_addmshpoint(DravikMesh* msh, double* xyz, int iconi, int iref);
/* The same for a line point of curve parameter u (bconr (u, 0, 0, 0, 0)), met(6) going to the
   vertex's usrmet1. */
int cad_addlinmshpoint(DravikMesh* msh, double* xyz, int iconi, int iref, double u, double* met);

#ifdef __cplusplus
}
#endif
