// Forcing the line edges of a front into its triangulated surface: for a missing edge (a, b),
// the triangles the segment b->a crosses (and those that would fold when joined to a) are
// gathered into a cavity into which the cavity operator re-inserts a, which makes b a's
// neighbour. Every edge of the triangulation is in the record's line-edge hash, so an edge
// there is present. Every argument by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Forces the nedge edges inpoed(1:2, e) (rows of 4): a present edge takes the type letyp(e) and
   reference leref(e) in the hash, a missing one goes to lemis(1:nemis) and is forced in passes
   that repeat while a pass both forces and fails. nrej: the edges still missing (each printed
   " ** cannot enforce "). An edge with equal ends is skipped (" ** invalid skipped ! "). With
   iopt(71) >= 3 a start-triangle failure writes "surf.meshb" and "surf.solb". */
void forsrftess(int* nopt, int* iopt, int64_t* izor, int* niopt, int* iiopt, double* diopt,
                int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* melem, int* mface,
                int* mboun, int* npoi0, int* npoin, int* nelem, int* nfa00, int* nface, int* nboun,
                double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                int* bconi, double* bconr, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* met, double* metsrf, double* velem,
                double* qelem, double* helem, double* aface, double* qface, int* nsurf, int* fxsurf,
                int* isurf, int* icrit, double* htar2, int* iblmet, int* conpo, int* coltet,
                int* nfree, int* lfree, int* iback, int* npobk, int* nbobk, int* nelbk, int* nfabk,
                double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
                int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
                int* marbk, int* tmrbk, int* fmrbk, int* npoib, int* nboub, int* nfacb,
                double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* lpobb,
                int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* fbasb,
                int* nins, int* nop, int* nrej, int* nedge, int* inpoed, int* letyp, int* leref,
                int* nemis, int* lemis, int* merror, int* inser, int* memspa, int* icomp,
                int* imem);

/* ifsta: the triangle around ipsta (its ball walked from ifage into fasup, ifsup the position
   of ipsta) through which the segment ipsta->ipins leaves, or 0. ierro 1 for an invalid
   ifage, else the ball walk's code. */
void depselfa(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin, int* nboun,
              int* nelem, int* nface, double* coord, int* bconi, double* bconr, int* lpoib,
              int* conpo, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, double* met,
              double* metsrf, int* ipsta, int* ifage, int* ipins, int* ifsta, int* lpoin,
              int* pmark, int* fmark, int* tmark, int* mark, double* velem, double* helem,
              double* qelem, double* aface, double* qface, int* mfsup, int* nfsup, int* fasup,
              int* ifsup, int* mesup, int* nesup, int* elsup, int* ilsup, int* iopen, int* ierro);

/* Grows fasup(1:nfsup) breadth first across non-ridge edges to neighbours of the same
   reference that would fold (normal dot < 0.1) when joined to ipnew, then lists the
   elements below in elsup(1:nesup). ierro 1 when mfsup is reached (the list keeps what it
   has), else the element walk's code. */
void forselfa(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin, int* nboun,
              int* nelem, int* nface, double* coord, int* bconi, double* bconr, int* lpoib,
              int* conpo, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, double* met,
              double* metsrf, int* ipnew, int* ibnew, int* lpoin, int* pmark, int* fmark,
              int* tmark, int* mark, double* velem, double* helem, double* qelem, double* aface,
              double* qface, int* npoib, int* nboub, int* nfacb, double* coorb, int* bfacb,
              int* lfasb, int* fsufb, double* rfacb, int* lpobb, int* bboni, double* bbonr,
              int* markb, int* pmarb, int* fmarb, int* fbasb, int* mfsup, int* nfsup, int* fasup,
              int* ifsup, int* mesup, int* nesup, int* elsup, int* ilsup, int* iopen, int* ierro);

/* Shrinks the cavity fasup(1:nfsup) of ipnew: out go triangles that would delete a protected
   point (conpo), that touch another cavity triangle across a ridge, and those whose rim
   triangle joined to ipnew would fold (dot < 0.1), until none is left to take out; the rest is
   packed (lfsup: work). iprt = 1 prints what goes. */
void kr_fredcavfor(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin,
                   int* nboun, int* nface, double* coord, int* lpoib, int* bconi, double* bconr,
                   int* conpo, int* bface, int* fsufa, int* lfasu, int* mark, int* pmark,
                   int* fmark, int* ipnew, int* mfsup, int* nfsup, int* fasup, int* lfsup,
                   int* iprt, int* ierro);

#ifdef __cplusplus
}
#endif
