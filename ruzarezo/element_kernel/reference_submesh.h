// The regular sub-meshes of the reference triangle and tetrahedron on the degree-n node lattice
// (lattice points numbered from 1, a fastest), the reordering of an element's values into lattice
// order, and element differentials of any order by averaging sub-element gradients at the lattice
// nodes; with a one-dimensional least-squares projection and the integral of a power of x.
#pragma once

#include "ruzarezo/element_kernel/pk_polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Number of the lattice point (i, j, k) of the degree-ordTet tetrahedron. */
int IdxRefTetMsh(int ordTet, int i, int j, int k);
/* The cell sub-mesh: nOct cubes (eight points each), nPri prisms (six), nTet tetrahedra (four);
   Crd three reals per lattice point. Degree at least 1 (counts 0 below). Returns 1. */
int RefTetMsh(int ordTet, int* nVer, double* Crd, int* nTet, int* Tet, int* nPri, int* Pri,
              int* nOct, int* Oct);
/* The same cut into n^3 positive tetrahedra of equal volume. Returns 1. */
int gpk_RefTetMshTetras(int ordTet, int* nVer, double* Crd, int* nTet, int* Tet);
/* n^2 counterclockwise triangles; Crd three reals per point, the first two written. */
int gpk_RefTriMsh(int ordTri, int* nbrVer, double* Crd, int* nbrTri, int* Tri);
void gpk_StatsRefTetMsh(int ordTet, int* nbrVer, int* nbrTet);
void gpk_StatsRefTriMsh(int ordTri, int* nbrVer, int* nbrTri);

/* solOut[p] = the value of the node at lattice position p (0-based), idxEnt[p] = that node. A
   dimension other than 2 or 3 ends the run (failed operator). Returns 1. */
int gpk_RefEntVertexOrder(int dim, int ordTet, int nbrNod, double* GeoTet, double* sol,
                          double* solOut, int* idxEnt);
/* Nodal gradients (grd, per solution node) of the element field sol, with the gradient and the
   signed measure of each sub-element (grdEle, volEle). Returns 1. */
int gpk_GradEntPk(int dim, int ordTet, int nbrTetNod, double* GeoTet, int* idxTet, double* CrdTet,
                  int ordSol, int nbrSolNod, double* GeoSol, double* sol, double3d* grd,
                  double3d* grdEle, double* volEle);
/* DifEle (degree ordDif >= 1) = the element's differential of that order. Returns 1. */
int gpk_ElementDifferential(int dim, int ordDif, int ordTet, int nbrTetNod, double* GeoTet,
                            int* idxTet, double* CrdMsh, int ordSol, int nbrSolNod, double* GeoSol,
                            double* sol, poly3d DifEle);

/* pol (deg + 1 coefficients) = the degree-deg polynomial closest in L2 on [Crd[0],
   Crd[nNodes - 1]] to the piecewise linear interpolant of (Crd, sol). Returns 1. */
int InterpLsquare1D(int deg, int nNodes, double* Crd, double* sol, double* pol);
/* The integral of x^ord from a to b; a > b ends the run (failed operator). */
double IntegXk(int ord, double a, double b);
int gpk_libtet_test(int argc, char** argv);

#ifdef __cplusplus
}
#endif
