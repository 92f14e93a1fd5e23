// The optimal metric of a degree-k solution: at every vertex, the largest metric whose unit
// ball keeps the (k+1)-th differential's error below one, normalised for the Lp norm and scaled
// to a target complexity; its variant at a vertex of a CAD face (the geometric error of curved
// triangles); the small metric operations they share. Packed metrics: m11 m12 m22 in 2D,
// m11 m12 m13 m22 m23 m33 in 3D.
#pragma once

#include "core/cad_model/model.h"
#include "ruzarezo/log_simplex/polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Met (vertex v at Met[v (3 dim - 3)], v = 1..nbrVer) for the solution pkSol (nbrNodSol values
   per element, element after element from 0) on the mesh Crd (node i at Crd[3i]) / Ent
   (element e at Ent[e nbrNodEnt], e = 1..nbrEnt). shkMod 1: Hessian metrics around the
   elements of shkFlg > 0. Returns 1; a dimension or shock mode out of range ends the run
   (invalid usage), a metric that cannot be normalised ends it (invalid metric). */
int gpk_ComputePkMet(int dim, int ordMsh, int ordSol, int nbrVer, double* Crd, int nbrEnt, int* Ent,
                     double* GeoMsh, double* pkSol, double* GeoSol, double* Met, double Lp,
                     double complexity, double hmax, double maxAni, int shkMod, int* shkFlg);

/* 2D: m11 m22 - m12^2; 3D: the determinant; 0 for another dimension. */
double gpk_GetDet(int dim, double* met);
/* sqrt(|det|). */
double gpk_GetDens(int dim, double* met);
/* Met = I / length^2. */
void gpk_IsoMet(int dim, double length, double* Met);
/* The matrix of the quadratic form Hes (degree 2). */
void gpk_HesToMat(int dim, poly3d Hes, double* Mat);
/* No length ratio above maxAni: the longer lengths are cut to maxAni times the shortest. */
void gpk_boundMetAnis(int dim, double maxAni, double* Met);
/* The anisotropy bound, then no length above hmax, on the first two eigenvalues: 0 when Met is
   unchanged, 3 when only the anisotropy bound acted, 2 when the size bound acted. A
   non-positive eigenvalue ends the run (invalid metric). */
int gpk_boundMetric(int dim, double* Met, double hmax, double maxAni);

/* Scales the strided vertex metric records MetIni..MetEnd so that their complexity over the
   elements EntIni..EntEnd is complexity. A field of no complexity ends the run (invalid
   metric). */
void gpk_NormalizePkMet(int dim, int ordMsh, double* GeoMsh, int nbrVer, double* CrdIni,
                        double* CrdEnd, double complexity, double Lp, int nbrEnt, int* EntIni,
                        int* EntEnd, int ordSol, double* MetIni, double* MetEnd);

/* The Lp-normalised metric (m11 m12 m22, in the face's orthonormal tangent frame at the vertex)
   controlling the geometric error of degree-ordSol triangles at vertex iPoi (from 0) of the
   parameter mesh CrdIni..CrdEnd / TriIni..TriEnd, whose ball is the nbrTriBal triangles
   idxTriBal (from 1). A vertex of no triangle gets the isotropic metric of size hmax; a face
   that cannot be evaluated ends the run (failed operator). */
void gpk_GetLocalPkAdapMetSurf(ego face, int iPoi, int nbrVer, double* CrdIni, double* CrdEnd,
                               int nbrTri, int* TriIni, int* TriEnd, int nbrTriBal, int* idxTriBal,
                               int ordSol, double* Met, double Lp, double hmax, double maxAni);

#ifdef __cplusplus
}

namespace dravik::detail {
// gpk_ComputePkMet with a verbosity: from 3 on, the vertex differentials are dumped into
// "debug.txt" in the working directory.
int compute_pk_metric(int dim, int ordMsh, int ordSol, int nbrVer, double* Crd, int nbrEnt,
                      int* Ent, double* GeoMsh, double* pkSol, double* GeoSol, double* Met,
                      double Lp, double complexity, double hmax, double maxAni, int shkMod,
                      int* shkFlg, int imprim);
}  // namespace dravik::detail
#endif
