// Where each boundary point of a mesh sits on its CAD model: the face and (u, v) of a surface
// point, the edge and curve parameter of a line point. Surface points start from the nearest
// vertex of a coarse tessellation of their face, then borrow better starts from their
// neighbours; line points are matched along each mesh line to the CAD edge of its reference.
#pragma once

#include <stdint.h>

#include "core/kernel/surface/surrogate/face_quadtree.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Localises every boundary point on the model of the record izor: per boundary point, lpcad
   the CAD face (surface point) or edge (line point), -1 when none; lfail 1 when the point
   could not be localised; ldist the squared distance to its location, 1e30 when none. The
   (u, v) or the curve parameter go to bconr. ierr 0 after a localisation; 1, nothing changed,
   when the record holds no model, nboun is not its count, an array is missing or the CAD
   layer is not available. The debug files "proj-cad.meshb", "edge-cad.meshb" and
   "msh-edge.meshb" are written only at verbosity 3 or more. */
void dravik_updatecad(int64_t* izor, const int* nboun, int* lpcad, int* lfail, double* ldist,
                      int* ierr);

/* One improvement sweep over the npoi1 boundary points (0-based) of lpoi1: a surface point
   takes the (u, v) of a ring neighbour as a new start when the inversion from it lands at
   least 10% closer (in squared distance). Stacks into lpoi2 the neighbours that may gain in
   turn, once per sweep (ltag, stamped with ++tag), and returns their count. */
int cad_optimuvlist(int npoi1, const int* lpoi1, int* lpoi2, DravikMesh* msh, int nface,
                    ego* faces, double* ldist, int* lfail, int* tag, int* ltag);

/* Tessellates face into faceTess and stores its vertices, without duplicates, in the point
   filter oct over a box 1.5 times the face's. Returns the tessellation's vertex count; 0 when
   the face is missing or its bounding box fails. */
int dravik_FillCadOctree(int isurf, ego face, Dravik_CadFaceTess* faceTess, DravikOctree* oct);
/* The point filter of the localisation (3000002 octants, 11 integers and 6 reals each). 1 for
   a null record, else 0. */
int dravik_AllocCadOctree(DravikOctree* oct);

/* Matches the line points of msh to the CAD edges of their lines' references (lpcad, lfail,
   ldist, curve parameter in bconr slot 1); with doProj = 1 also moves them onto their edges.
   Surface points are left as they are. infedge and othedg are not read. */
void cad_matchEdges(int doProj, DravikMesh* msh, int ncadedg, ego* cadedg, kro_int3* infedge,
                    int* othedg, int* lfail, double* ldist, int* lpcad);

/* Discretises every non-degenerate CAD edge into 124 points at equal arc lengths (coedg(3, .),
   parameters tsedg) and 123 segments (inpoed(4, .): two points, two zeros; ledge: the edge
   number; lface: 0). 1; 0 when the capacities mpoin or medge are too small (what fitted is
   kept). infoedg is not read. */
int cad_tesseledge(int mpoin, int* npoin, double* coedg, double* tsedg, int medge, int* nedge,
                   int* inpoed, int* ledge, int* lface, int ncadedg, ego* cadedg, int* infoedg);

#ifdef __cplusplus
}
#endif
