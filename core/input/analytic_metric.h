/* The initial metric and direction fields of a run without a metric or direction file:
 * analytic test fields, the size implied by the current mesh, or a uniform size. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes rows 1..npoin of usrmet1 (kernel order m11 m12 m13 m22 m23 m33); bb is the bounding
   box (xmin, xmax, ymin, ymax, zmin, zmax). */
void dravik_setmetric1(DravikParser* par, DravikMesh* msh, double* bb, int npoin,
                       kro_double6* usrmet1);
/* Writes rows 1..npoin of dir (two directions a vertex) when DirFun is 1, 2 or 3. */
void dravik_setdirection1(DravikParser* par, DravikMesh* msh, double* bb, int npoin,
                          kro_double6* dir);

#ifdef __cplusplus
}
#endif
