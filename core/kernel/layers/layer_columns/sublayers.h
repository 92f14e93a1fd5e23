// Sub-layers of a one-level layer of prism columns: points inserted along the normals from a
// table of heights, level by level from the top down, and every prism a level's points cut
// split into a lower prism and an upper prism, pyramid or tetrahedron, linked through the
// kernel's global face table. Kernel routines: every argument by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ok = 0 when two of the three (four) entries are equal, else 1. */
void isvalidfac(const int* intmatl, int* ok);
void isvalidtet(const int* intmatl, int* ok);

/* Cuts the prism ltet(1..3) (column order) at level ilay: its tetrahedra become the lower
   prism, the upper piece (nenew tetrahedra, prism npris + 1) and the upper pieces of its side
   boundary faces (nfnew) are appended and linked, or left in the global table for the prism
   across that is not cut yet. nie grows by the intermediate edges registered; nneg counts the
   non-positive tetrahedra of the cut. A group that is not a prism, a missing tetrahedron or a
   broken link ends the run (code 8), a full array or table with code 2. ierro is 0. */
void splittet(const int* ndimn, const int* nnode, const int* npoin, int* npris, const int* mface,
              int* nface, const int* melem, int* nelem, const double* coord, const int* lpoib,
              const int* ntet, const int* ltet, int* bface, int* fsufa, int* lfasu, double* aface,
              double* qface, int* intmat, int* esuel, double* velem, double* qelem, const int* mark,
              int* fmark, int* tmark, const int* nsurf, const int* blref, const int* irefnew,
              const int* ilay, const int* colpoi, int* coltet, const int* blprv, const int* blnxt,
              int* nenew, int* nfnew, int* nie, int* nneg, int* ierro);

/* Splits every column of the layer into the levels of sizlay(1..nlay) its height
   blfac * blsiz (in units of its normal) reaches, from level nlay - 1 down to 2, and checks
   the links of every level. A column no higher than sizlay(2) keeps its single layer. More
   than 100 levels or too little room (code 2), heights out of order (code 4) or a broken
   database (code 8) end the run. */
void creasublay(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* mboun, const int* mface, const int* melem,
                const int* medge, int* npoin, int* nboun, int* nface, int* nelem, const int* nedge,
                const int* npoi0, const int* nele0, const int* nfac0, const int* nbou0,
                double* coord, int* bconi, double* bconr, int* intmat, int* esuel, int* bface,
                int* fsufa, const int* esufa, int* lfasu, const int* inpoed, const int* ledge,
                const double* vedge, const int* nsurf, const int* blref, const double* blsrf,
                int* lpoib, int* lpoin, int* base, const int* fbase, int* mark, int* pmark,
                int* tmark, int* fmark, double* velem, double* qelem, double* aface, double* qface,
                int* colpoi, int* coltet, const int* nlay, const double* sizlay, const int* mldat,
                const int* nlcob, const int* nplay, const int* nlnor, const int* bldat, int* blprv,
                int* blnxt, const double* blnor, const double* blsiz, const double* blfac,
                const int* blcob, const double* rface, const int* mpris, int* npris,
                const int* blpris, const int* ledg1, const int* irefnew, const int* mesup,
                const int* esup1, const int* esup2);

#ifdef __cplusplus
}
#endif
