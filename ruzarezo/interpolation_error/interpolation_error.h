// How far a degree-k solution is from the function it approximates: the Lp norm of the
// difference between a test function and the element-wise interpolant over a curved mesh, and of
// the normal distance between a CAD face and the Lagrange interpolation of its own points; with
// small writers (a curved tetrahedron's visualisation sub-mesh, a test function at the vertices,
// a structured rectangle mesh, 1-based arrays as a mesh, the linear mesh of a quadratic one). A
// file that cannot be written ends the run (file error), naming it.
#pragma once

#include "core/cad_model/model.h"
#include "utils/nub_interface/nub_object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The Lp norm of anafun(ifun) minus the element interpolants (degree 1 through the vertex values
   on flagged elements when shkMod is nonzero), by the Gauss rule of order norder (1 to 9, else
   the run ends as a failed operator). vol: the signed measure; errP1, voluP1: the error and
   measure of the flagged elements. With OutNam, OutNam.meshb and OutNam.solb receive the mesh
   (2D) and the element errors. */
double gpk_InterpErrorLp(int dim, int ifun, double p, int ordMsh, int nbrVer, int nbrTet,
                         int nbrTetNod, double* GeoTet, int* idxTet, double* CrdMsh, int ordSol,
                         int nbrSolNod, double* GeoSol, double* sol, int norder, double* vol,
                         int shkMod, int* flg, double* errP1, double* voluP1, const char* OutNam);
/* The Lp norm, in the parameter plane, of the distance along the face normal between the face
   and the degree-ordSol interpolation of its points at the solution nodes of each triangle of
   the parameter-plane mesh (CrdMsh: u, v first). vol: the parameter-plane area. */
double gpk_FaceInterpErrorLp(ego face, double p, int nbrVer, int ordMsh, int nbrTri, int nbrTriNod,
                             double* GeoTri, int* idxTri, double* CrdMsh, int ordSol, int nbrSolNod,
                             double* GeoSol, int norder, double* vol);
/* The degree-ordSol all-tetrahedra sub-mesh of one curved tetrahedron with anafun(3, ifun) at
   its points. Returns 1. */
int gpk_SolVisOnTet(int ifun, int ordMsh, int nbrTetNod, double* GeoTet, int* idxTet,
                    double* CrdMsh, int ordSol, int nbrSolNod, double* GeoSol, int* nbrVerOut,
                    double* CrdOut, int* nbrTetOut, int* idxTetOut, double* solOut);
/* anafun(ifun) at the vertices of iMsh into the solution file OutNam. Returns 1. */
int gpk_WriteP1Sol(int ifun, NubObject* iMsh, const char* OutNam);
/* The nbrVerx x nbrVery vertex grid of [xmin, xmax] x [ymin, ymax], two triangles per cell,
   into the mesh file OutNam. Returns 1. */
int SquareMesh2D(int nbrVerx, int nbrVery, double xmin, double xmax, double ymin, double ymax,
                 const char* OutNam);
/* 1-based arrays (entry 0 unread) as triangles (dim 2) or tetrahedra (dim 3). */
void gpk_WriteMesh(int dim, int nbrVer, double* Crd, int nbrEnt, int* Ent, int* CrdRef, int* EntRef,
                   const char* MshNam);
/* The linear mesh of InpMsh (its elements' vertices, renumbered in order of appearance) into
   OutMsh; an unreadable input ends the run (file error). */
void gpk_KickNodes(const char* InpMsh, const char* OutMsh);

#ifdef __cplusplus
}
#endif
