// Repair of inverted layer tetrahedra by 4-4 swaps of the side diagonals of prism columns, and
// the look-ups they stand on: a prism's wall and top triangles and its three side diagonals.
// Kernel routines: every argument by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Up to ten passes over the columns of the wall faces 1..nfac0: every diagonal of a
   non-positive tetrahedron of a three-tetrahedron column is offered to swap44bl; a pass without
   a swap ends it. velem of the layer tetrahedra nele0+1..nelem is refreshed first. */
void opt44swap(const int* ndimn, const int* nnode, const int* npoin, const int* npoi0,
               const int* nelem, const int* nele0, const int* nface, const int* nfac0,
               const double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
               const int* lfasu, const int* irefnew, int* mark, int* fmark, int* tmark,
               const int* colpoi, const int* coltet, double* velem, double* qelem, double* aface,
               double* qface, const int* blprv, const int* blnxt, const int* nsurf,
               const int* blref);
/* For each layer tetrahedron's prism holding a non-positive tetrahedron, its three diagonals
   in turn until one swap succeeds; then every layer tetrahedron still not positive is named.
   velem must be current on entry; ierro: the last look-up or swap code of the repair loop. */
void swap44lay(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* mpoin, const int* mboun, const int* mface, const int* melem,
               const int* medge, const int* npoin, const int* nboun, const int* nface,
               const int* nelem, const int* nedge, const int* npoi0, const int* nele0,
               const int* nfac0, const int* nbou0, const double* coord, const int* bconi,
               const double* bconr, int* intmat, int* esuel, int* bface, int* fsufa,
               const int* esufa, const int* lfasu, const int* inpoed, const int* ledge,
               const double* vedge, const int* nsurf, const int* blref, const double* blsrf,
               const int* lpoib, const int* lpoin, const int* base, const int* fbase, int* mark,
               int* pmark, int* tmark, int* fmark, double* velem, double* qelem, double* aface,
               double* qface, const int* colpoi, const int* coltet, const int* nlay,
               const double* sizlay, const int* mldat, const int* nlcob, const int* nplay,
               const int* mlnor, const int* nlnor, const int* bldat, const int* blprv,
               const int* blnxt, const double* blnor, const double* blsiz, const double* blfac,
               const int* blcob, const double* rface, const int* mpris, const int* npris,
               const int* blpris, const int* ledg1, const int* ledg3, const int* irefnew,
               const int* mesup, const int* esup1, const int* esup2, int* ierro);
/* The prism of ielem (ntet, ltet as subtet): fac0 its lower, fac1 its upper triangle
   (fac1(n) = blnxt(fac0(n))), ilow and iupp the esuel entries across them; ierro 1 (ilow =
   iupp = 0) when the prism is not three tetrahedra. */
void prisbase(const int* nnode, const int* npoin, const int* nelem, const int* ielem,
              const int* intmat, const int* esuel, const int* coltet, const int* colpoi,
              const int* blnxt, int* fac0, int* fac1, int* ntet, int* ltet, int* ilow, int* iupp,
              int* ierro);
/* diags(3,3): per side k (opposite face(k)) the diagonal's lower and upper ends and a
   tetrahedron holding it, searched in the bottom and middle of ltet (column order). A side
   without its diagonal ends the run (code 8). */
void finswapdiags(const int* nnode, const int* npoin, const int* nelem, const int* face,
                  const int* ltet, const int* intmat, const int* esuel, const int* coltet,
                  const int* colpoi, const int* blnxt, int* diags);

#ifdef __cplusplus
}
#endif
