// The points of a CAD face's quadtree tessellation fed into the face's own mesh in its (u, v)
// plane. Every argument by address, arrays 1-based.
#pragma once

#include "core/kernel/surface/surrogate/face_quadtree.h"
#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Feeds the vertices of the tessellation cad into tes, the face's own mesh in its (u, v) plane
   (vertices (u, v, 0)): recomputes the curvature metrics of tes's vertices (usrmet1 the (u, v)
   metric as (m11, m12, 0, m22, 0, 1), usrmet2 the metric in space), appends as surface points
   the tessellation vertices no vertex lies within metric length 0.71 of (listed in ledg1), and
   inserts them by surface cavities. Stops adding at a full record. 0; 1 when cad or tes is
   null. */
int dravik_CadTessUVFilter(int deg, double eps, double hmin, double hmax, double rmax, int aniso,
                           DravikMesh* tes, Dravik_CadFaceTess* cad);

#ifdef __cplusplus
}
#endif
