// The k-th and (k+1)-th differentials of a degree-k solution at the mesh vertices, as homogeneous
// polynomials: element interpolants in physical coordinates averaged with the element measures,
// then the vertex gradients of their coefficients. Each in a flat form (coordinates node after
// node, node lists element after element) and a strided form (records between their first and
// last addresses). Vertex v's polynomial is polDif[v - 1]; nothing is kept between calls.
#pragma once

#include "ruzarezo/element_kernel/pk_polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Adds |measure| times each element's k-th differential into the polDif of its vertices, then
   divides by the measure sums (vertices of no contributing element keep theirs). Shk 1 leaves
   out the elements flagged in flgTet, another nonzero Shk all. dim 2 or 3, else nothing. */
int gpk_DiffSolPkMesh(int dim, int ordMsh, int nbrVer, int nbrTet, int nbrTetNod, double* GeoMsh,
                      double* CrdMsh, int* idxTet, int ordSol, int nbrSolNod, double* GeoSol,
                      double* sol, poly3d* polDif, int Shk, int* flgTet);
/* polDif = the degree-ordSol part of the element's interpolant in physical coordinates. */
int DiffTetMsh(int dim, int ordTet, int nbrTetNod, double* GeoTet, double* CrdMsh, int* idxTet,
               int ordSol, int nbrSolNod, double* GeoSol, double* sol, poly3d polDif);
int DiffTetMsh2(int dim, int ordTet, int nbrTetNod, double* GeoTet, double* CrdMsh, int* idxTet,
                int ordSol, int nbrSolNod, double* GeoSol, double* sol, poly3d polDif);
int gpk2_DiffSolPkMesh(int dim, int ordMsh, int nbrVer, double* CrdIni, double* CrdEnd, int nbrEnt,
                       int* EntIni, int* EntEnd, int nbrNodEnt, double* GeoMsh, int ordSol,
                       int nbrNodSol, double* solIni, double* solEnd, double* GeoSol,
                       poly3d* polDif);

/* polGrdDif (degree ordSol + 1) = the derivative of the vertex k-th differential field along its
   own argument. */
int gpk_GradDiffMsh(int dim, int ordMsh, int nbrVer, int nbrTet, int nbrTetNod, double* GeoMsh,
                    double* CrdMsh, int* idxTet, int ordSol, int nbrSolNod, poly3d* polDif,
                    poly3d* polGrdDif);
/* Grd[(v - 1) nbrSol + s] = the measure-weighted mean over the elements of vertex v of the
   gradient of field s, linear through its values at the element's vertices (slots 0..dim of
   the element's nbrSolNod slots of nbrSol reals); components of magnitude up to 0.0001 (tol in
   the strided form) are dropped. */
int GradMshPk(int dim, int ordMsh, int nbrVer, int nbrTet, int nbrTetNod, double* GeoMsh,
              double* CrdMsh, int* idxTet, int nbrSolNod, int nbrSol, double* sol, double3d* Grd);
int gpk2_GradDiffMsh(int dim, int ordMsh, int nbrVer, int nbrEnt, int nbrNodEnt, double* GeoMsh,
                     double* CrdIni, double* CrdEnd, int* EntIni, int* EntEnd, int ordSol,
                     poly3d* polDif, poly3d* polGrdDif, double tol);
int gpk_GradMshPk(int dim, int ordMsh, int nbrVer, int nbrEnt, int nbrNodEnt, double* GeoMsh,
                  double* CrdIni, double* CrdEnd, int* EntIni, int* EntEnd, int nbrNodSol,
                  int nbrSol, double* sol, double3d* Grd, double tol);

#ifdef __cplusplus
}
#endif
