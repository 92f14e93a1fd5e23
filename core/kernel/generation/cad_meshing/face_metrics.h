// Metrics per vertex of a face mesh from the curvature of its CAD face (kr_surfmetcurv on the
// face's derivatives and principal curvatures), in the (u, v) plane or in space.
#pragma once

#include "core/kernel/surface/surrogate/face_quadtree.h"
#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* usrmet1 of every vertex of tes, a face mesh in the (u, v) plane of face (coordinates x, y
   read as u, v), from the curvature of order deg. A vertex where the face cannot be evaluated
   or has no curvature (a pole) keeps its metric. */
void dravik_setMetric(ego face, int deg, double eps, double hmin, double hmax, double rmax,
                      int aniso, DravikMesh* tes);

/* usrmet (6 reals per vertex) of every vertex of msh, a face mesh in space whose vertices keep
   their (u, v) in the first two slots of their real boundary record. hmax: usrHmax when in
   (0, 1e30), else the largest extent L of the face's box; hmin: usrHmin when positive, else
   L/1e6, at most hmax. Curvature: the classical one when typ is 0 or deg 1, else of order deg.
   A vertex whose evaluation, curvature or metric fails gets the isotropic metric of size hmax,
   after a message. geoDev and bb are not read. 0 when face or msh is null, else 1. */
int cad_setgeommet(int typ, int deg, double geoTol, double geoDev, double usrHmin, double usrHmax,
                   int aniso, double rmax, ego face, double* bb, DravikMesh* msh, double* usrmet);

/* met2 of every vertex of the tessellation cadFaceTess of face, the (u, v) metric of the
   curvature of order deg (typ != 0) or the classical one (typ 0); hmax usrHmax when below 1e30,
   else the largest extent L of the face's box; hmin usrHmin when positive, else L/1e5, at most
   hmax. A vertex whose evaluation (with a message), curvature or metric fails gets the
   parameter-box metric (1/du^2, 0, 0, 1/dv^2, 0, 1) in met3. sag is not read. 0 when face or
   cadFaceTess is null, else 1. */
int dravik_GetTessPkMet(int deg, int typ, ego face, double sag, double eps, double usrHmin,
                        double usrHmax, double rmax, int aniso, Dravik_CadFaceTess* cadFaceTess);

#ifdef __cplusplus
}
#endif
