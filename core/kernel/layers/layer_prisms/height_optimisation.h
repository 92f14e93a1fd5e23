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

/* Where a wall prism (blref(lfasu) 1, faces 1..nfac0) holds a non-positive tetrahedron, hface
   is the smaller maximising fraction of its moving tetrahedra, else 1; each upper point then
   goes down to the smallest hface around its base point when that is at most 1, its first
   normal's height scaled alike. velem of the tetrahedra after nele0 is recomputed. mpoin below
   2 npoin - npoi0 ends the run (code 2). */
void optlayer_min(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
                  const int* nface, const int* nelem, const int* npoi1, const int* npoi0,
                  const int* nfac0, const int* nele0, double* coord, const int* intmat,
                  const int* esuel, double* velem, const int* bface, const int* fsufa,
                  const int* lfasu, const double* rface, const int* nsurf, const int* blref,
                  const int* irefnew, const int* blprv, const int* blnxt, const int* colpoi,
                  const int* coltet, const int* mldat, const int* nplay, const int* nlnor,
                  const int* bldat, const double* blnor, double* blsiz, const int* mesup,
                  const int* esup1, const int* esup2, double* hface);

/* Diagnostics of every wall prism: its volumes, the polynomials and maximising fractions of its
   moving tetrahedra, and their volumes sampled at 14 fractions (minvoltet). Files only with the
   kernel debug flag. */
void histprism(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* nelem, const int* npoi0, const int* nfac0, const int* nele0,
               const double* coord, const int* intmat, const int* esuel, const double* velem,
               const int* bface, const int* fsufa, const int* lfasu, const double* rface,
               const int* nsurf, const int* blref, const int* irefnew, const int* blprv,
               const int* colpoi, const int* coltet);
/* Volumes of tetrahedron ltet(itet) of the prism on face iface with its upper vertices moved
   to fractions 1e-6 .. 1 of their edges (stretched by the face normal's cosine), printed;
   "teth.<i>.mesh" per sample with the kernel debug flag. */
void minvoltet(const int* nnode, const int* npoin, const int* nface, const int* nelem,
               const double* coord, const double* rface, const int* intmat, const int* esuel,
               const int* colpoi, const int* coltet, const int* iface, const int* ntet,
               const int* ltet, const int* itet, const int* prism, const double* alpha);

#ifdef __cplusplus
}
#endif
