// Lowering the upper points of a split prism layer where a prism holds a non-positive
// tetrahedron: the volume of each moving tetrahedron as a polynomial in the height fraction t of
// its upper points (colpoi 2, standing on blprv), and the fraction at its maximum. Volumes are
// six times the signed volume. Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* One base (colour 1) and three upper vertices: intmatl = intmat with the base first
   (orientation kept), poly(4) the cubic V(t), cfac(3) the edge scales (|e| / (n.e) with istra 1
   and n.e > 0, else 1). Another colour count ends the run (code 4). */
void volparatyp3(const int* istra, const int* ndimn, const int* npoin, const double* coord,
                 const int* blprv, const int* colpoi, const int* intmat, const double* rface,
                 int* intmatl, double* poly, double* cfac);
/* Two base and two upper vertices: permtyp2, then poly(3) the quadratic and cfac(2). */
void volparatyp2(const int* istra, const int* ndimn, const int* npoin, const double* coord,
                 const int* blprv, const int* colpoi, const int* intmat, const double* rface,
                 int* intmatl, double* poly, double* cfac);
/* intmatl = intmat with the two base vertices first, orientation kept. */
void permtyp2(const int* npoin, const int* colpoi, const int* intmat, int* intmatl);
/* tmax: the maximising fraction of V (npoly 3 or 4 coefficients), vmax = V(tmax), coop(3, 4)
   the tetrahedron at tmax; ierro 0 for an interior maximum, 1 when tmax is the fallback 1 (no
   maximum: a convex quadratic, a cubic whose maximum is not positive). A non-positive tmax or
   vmax ends the run (code 4). idb 1 prints and writes "optprism.mesh". */
void getoptco(const int* npoin, const double* coord, const int* blprv, const int* colpoi,
              const int* intmatl, const int* npoly, const double* poly, const int* nfac,
              const double* cfac, const int* prism, double* coop, double* tmax, double* vmax,
              const int* idb, int* ierro);
/* coop(3, 4): the four vertices of intmatl; writes them with the prism to "optprism.mesh". */
void dbgcoop(const int* npoin, const double* coord, const int* intmatl, double* coop,
             const int* prism);

#ifdef __cplusplus
}
#endif
