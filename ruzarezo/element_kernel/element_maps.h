// Curved Lagrange elements as polynomial maps of the reference simplex (reference coordinates:
// the barycentric coordinates 1..dim of the node geometry), Lagrange shape functions of a node
// set, the interpolated inverse map of a tetrahedron, Jacobian determinants, and the measure of
// curved elements by Gauss rules. Every call allocates its own scratch; no state is kept.
#pragma once

#include "ruzarezo/element_kernel/pk_polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

/* polTet[c] (c < dim, degree ordTet, allocated by the caller) = physical coordinate c of the
   element whose node m is CrdMsh[3 (Tet[m] - 1) ...] (1-based node numbers), as a polynomial of
   the reference coordinates. Dimensions 1 to 3. Returns 1. */
int MapRef2Pk(int dim, int ordTet, double* Geo, double* CrdMsh, int* Tet, poly3d* polTet);
/* The same from packed node coordinates, three reals per node. */
int gpk_MapRef2Pk(int dim, int ordEnt, double* Geo, double* CrdEnt, poly3d* polEnt);
/* The tetrahedron map as the sum of the shape functions times the node coordinates. */
int MapTetRefTetPk(int ordTet, double* Geo, double* CrdLag, poly3d* polTet);
/* polFrm[m] = the degree-deg shape function of node m of the tetrahedral node set Crd (three
   reals per node): 1 at node m, 0 at the others. Returns 1. */
int FuncFormPk(int deg, double* Crd, poly3d* polFrm);
/* polOut[c] = the degree-ordTet polynomial of the physical coordinates that takes reference
   coordinate c at each node (the inverse map, exact for straight tetrahedra). Returns 1. */
int MapTetPkTetRef(int ordTet, double* Geo, double* CrdLag, poly3d* polOut);
int MapTetPkTetRefMsh(int ordTet, double* Geo, double* CrdMsh, int* Tet, poly3d* polOut);

/* Signed Jacobian determinant at the reference point crd of the degree-k map pol (dim 2 or 3;
   another prints its message and gives 0; a constant map, k <= 0, gives 0). */
double JacPkEntPol(int dim, int k, poly3d* pol, double* crd);
/* Signed area (dim 2) or volume (dim 3) of the curved element of nodes idxTet (1-based into
   CrdMsh, three reals per node). Degrees 0 to 17: a higher one, or another dimension, ends the
   run (failed operator). */
double VolPkEntMsh(int dim, int order, double* GeoTet, double* CrdMsh, int* idxTet);
/* Area of the curved triangle of nodes Crd (three reals each) in space. */
double gpk_Aera3DPkTri(int order, double* Geo, double* Crd);

#ifdef __cplusplus
}
#endif
