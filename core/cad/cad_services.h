// The kernel's access to the CAD model held by a mesh record: projection onto and evaluation of
// CAD faces and edges, and the placement of high-order nodes on them. Kernel
// convention: the mesh handle izor first, every argument by address, the status last (0 on
// success). A record whose imsh is 0 counts as absent.
//
// Nothing is kept between calls: the CAD face mesher calls these from many threads at once on
// one model, each thread on its own mesh record.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Projects coon(3) onto CAD face isurf; iguess = 1 starts from (u, v) = bconr(1:2). On success
   coon, bconr(1:2) and the oriented unit normal bconr(3:5) are written. ierro: 1 no record,
   2 no CAD face (ncadsrf < 1), 3 no face handles, 4 no sense array, 5 isurf outside
   1..ncadsrf, 6 inversion failed, 7 evaluation failed. Outputs keep their values on failure. */
void cad_projsurf(int64_t* izor, const int* isurf, const int* iguess, double* bconr, double* coon,
                  int* ierro);
/* Evaluates face isurf at bconr(1:2): coon and the normal bconr(3:5); ierro 1 on any failure. */
void cad_evalsurf(int64_t* izor, const int* isurf, double* bconr, double* coon, int* ierro);
/* Projects coon onto CAD edge iedge: coon and the curve parameter bconr(1); ierro 1 on any
   failure. */
void cad_projline(int64_t* izor, const int* iedge, double* bconr, double* coon, int* ierro);
/* Evaluates edge iline at u into coon; ierro 1, with " null mesh ", " null ncadedg ",
   " null cadedg " or " invalid line  <n> " for a missing record or edge. */
void cad_evalline(int64_t* izor, const int* iline, const double* u, double* coon, int* ierro);

/* High-order nodes of a curved edge of degree deg (2 to 4) between parameters uv1 and uv2:
   the deg - 1 inner nodes, at the degree-10 lattice points nearest their nominal arc-length
   fractions, node j in bconr(1:2, j) (5 reals per node). mod 1: (u, v) on face isurf; else
   isurf is a CAD edge and only bconr(1, j) is written. deg <= 1: nothing to do (ierro 0);
   deg > 4: the degree line and ierro 1. When an evaluation fails the nodes keep their
   nominal lattice positions and ierro is 1. */
void cad_projedgehonodes(int64_t* izor, const int* deg, const int* mod, const int* isurf,
                         const double* uv1, const double* uv2, double* bconr, int* ierro);
/* The same for a curved triangle of face isurf with corner parameters uv1, uv2, uv3: every node
   but the vertices, in lattice order, placed by curved-area barycentrics. */
void cad_projsurfhonodes(int64_t* izor, const int* deg, const int* isurf, const double* uv1,
                         const double* uv2, const double* uv3, double* bconr, int* ierro);

/* Arc-length barycentric pairs bary(2, 11) of the degree-10 edge nodes (geometry geomP10(2, 11))
   between uv1 and uv2 on face isurf (mod 1) or edge isurf. ierro 1 when an evaluation failed
   or the edge has no length: the pairs are then the lattice's own. */
void dravik_getArcBaryP10(int64_t* izor, const int* mod, const int* isurf, const double* uv1,
                          const double* uv2, double* bary, const double* geomP10, int* ierro);
/* Curved-area barycentric triples bary(3, 66) of the degree-10 triangle nodes (geomP10(3, 66)),
   the same fallback on failure. */
void dravik_getTriangleBaryP10(int64_t* izor, const int* isurf, const double* uv1,
                               const double* uv2, const double* uv3, double* bary,
                               const double* geomP10, int* ierro);
/* Area of the curved triangle of face isurf with the corner parameters bconr1(1:2), bconr2(1:2),
   bconr3(1:2), summed over the 100 sub-triangles of the degree-10 lattice. ierro 1 when an
   evaluation failed. */
double dravik_computeCurvedAreaP10(int64_t* izor, const int* isurf, const double* bconr1,
                                   const double* bconr2, const double* bconr3,
                                   const double* geomP10, int* ierro);
/* Half the norm of (crd2 - crd0) x (crd0 - crd1). */
double dravik_TriArea(const double* crd0, const double* crd1, const double* crd2);
/* w = u x v; returns sqrt(|w.w|). */
double dravik_CrsNorm(const double* u, const double* v, double* w);

#ifdef __cplusplus
}
#endif
