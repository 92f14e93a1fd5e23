// Smoothing of a layer of stacked prism columns, one optimisation layer per level from the
// wall up: each column's vertices bend from the wall normal towards the line to the column's
// top, and over-long side diagonals of the level's prisms are swapped. Kernel routine: every
// argument by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Recomputes the wall normals (optnorm), stores each column's unit direction to its top and its
   height past the largest normal index in use, then per level moves the column vertices and
   swaps every side diagonal more than 1.1 times the other of its quadrilateral. ierro 1, with
   nothing changed, when blnor cannot hold those references (mlnor); else the last look-up or
   swap code. A column of zero height (code 4) or above 100 vertices (code 2) ends the run. */
void smoblnorma(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* mboun, const int* mface, const int* melem,
                const int* medge, const int* npoin, const int* nboun, const int* nface,
                const int* nelem, const int* nedge, const int* npoi0, const int* nele0,
                const int* nfac0, const int* nbou0, double* coord, const int* bconi,
                const double* bconr, int* intmat, int* esuel, int* bface, int* fsufa,
                const int* esufa, const int* lfasu, const int* inpoed, const int* ledge,
                const double* vedge, const int* nsurf, const int* blref, const double* blsrf,
                const int* lpoib, const int* lpoin, int* base, const int* fbase, int* mark,
                int* pmark, int* tmark, int* fmark, double* velem, double* qelem, double* aface,
                double* qface, const int* colpoi, const int* coltet, const int* nlay,
                const double* sizlay, const int* mldat, const int* nlcob, const int* nplay,
                const int* mlnor, int* nlnor, const int* bldat, const int* blprv, const int* blnxt,
                double* blnor, double* blsiz, const double* blfac, const int* blcob,
                const double* rface, const int* mpris, const int* npris, const int* blpris,
                int* ledg1, int* ledg3, const int* irefnew, const int* mesup, const int* esup1,
                const int* esup2, int* ierro);

#ifdef __cplusplus
}
#endif
