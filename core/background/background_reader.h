// Filling the background mesh: from the file named by "-back" or, without one, from the
// boundary of the mesh already in the mesh record (copy mode). Points are renumbered along a
// Hilbert curve; triangle neighbours, ridge lines with their topology and hash, corners,
// boundary-vertex rows, sub-domains, normals, the surrogate geometry (cubic with
// "-cubic-projection", flat otherwise) and a metric at every point follow.
//
// Failures end the run: code 14 for a file that is missing or holds invalid data, 8 for an
// inconsistent mesh record, 5 for memory. Errors about the file go to standard error.
#pragma once

#include <stdint.h>

#include "core/background/background_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills bak, fresh from dravik_IniBackMsh. Returns at once for a null par or bak. At
   verbosity 2 and above the result is written to "back.meshb" and "back.solb". */
void dravik_ReadBackMsh(DravikParser* par, DravikBackMesh* bak, DravikMesh* msh);

/* The input ridge edges, nedge rows (smaller point, larger point, reference) in background
   numbering: from the record's ridge hash (cpyMsh 1) or the "Edges" lines of the open file
   InpMsh. A new array for the caller to free (null when there are none). */
kro_int3* dravik_bakEdg(int cpyMsh, int64_t InpMsh, DravikMesh* msh, int* lpnew, int* nedge);
/* The corners in background numbering: the record's vertices of kind < 1, or the file's
   "Corners" then "RequiredVertices". A new array (null when there are none). */
int* dravik_bakCor(int cpyMsh, int64_t InpMsh, DravikMesh* msh, int* lpnew, int* ncorner);
/* swi = the rotation of idx(1:3) starting at its smallest value (the earliest on a tie). */
void switchTriIdx(int* idx, int* swi);
/* Fills fsufb from bfacb (dravik_TopoSurf); 0 when the record or either array is null. */
int dravik_TopoBack(DravikBackMesh* bak);
/* The first npoin metrics := I / h^2, h = par->hmax when 0 < hmax < 1e30, else the largest
   extent of bb (xmin, xmax, ymin, ymax, zmin, zmax). */
void dravik_setmetric0(DravikParser* par, double* bb, int npoin, kro_double6* usrmet1);
/* A curvature metric at the boundary points of the background (tolerance err), on the
   surfaces flagged in tagsurf(1..nsurf) first; I / h^2 elsewhere and when err <= 0. */
void dravik_BackMetric(double* bb, double err, DravikBackMesh* bak, int nsurf, int* tagsurf);

#ifdef __cplusplus
}
#endif
