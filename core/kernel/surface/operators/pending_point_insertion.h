// Insertion into the volume mesh of the boundary points created after a given point count and
// not yet part of any element, each through its surface cavity and the cavity operator, with a
// Steiner point below the surface when the operator refuses. Sweeps over the points in
// increasing order repeat while a sweep both inserts and refuses points.
//
// Kernel routine, every argument by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Inserts the surface points npoi0+1..npoin (germs lgerm) of surface isurf. On return base(ip)
   of a candidate is a live face holding it (inserted, colpoi(ip) = 1), -1 (filtered: too close
   to a boundary edge) or 0 (refused; listed with " rejected "); nins = nop = the insertions,
   nrej the refused; inser(1:merror) counts refusals by code (a failure without code is not
   counted). New live faces of isurf go to lefro(1:nefro) and freed faces to lfree(1:nfree), each
   with room mface. imem 1 when the cavity operator still lacked room after a compaction: the
   insertion stops there. The ridge-edge arguments (medge, nedge, inpoed, lrefe, ltype, emark),
   nfa00, iblmet, npfro and lpfro are not read; icrit and iback are set to 1. */
void inslinpoin0(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                 double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                 int* melem, int* mface, int* mboun, int* medge, int* npoi0, int* npoin, int* nelem,
                 int* nfa00, int* nface, int* nboun, int* nedge, double* coord, int* intmat,
                 int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
                 int* lpoib, int* base, int* inpoed, int* lrefe, int* ltype, int* lpoin, int* pmark,
                 int* tmark, int* fmark, int* emark, int* mark, double* met, double* metsrf,
                 double* velem, double* qelem, double* helem, double* aface, double* qface,
                 int* nsurf, int* fxsurf, int* isurf, int* icrit, double* htar2, int* iblmet,
                 int* colpoi, int* coltet, int* lgerm, int* npfro, int* lpfro, int* nefro,
                 int* lefro, int* nfree, int* lfree, int* iback, int* npobk, int* nbobk, int* nelbk,
                 int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
                 int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
                 double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* npoib, int* nboub,
                 int* nfacb, int* nedgb, double* coorb, int* bfacb, int* lfasb, int* fsufb,
                 double* rfacb, int* inpoeb, int* ledgb, int* lpobb, int* bboni, double* bbonr,
                 int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh,
                 int* inpohb, int* bhacb, int* nins, int* nop, int* nrej, int* merror, int* inser,
                 int* memspa, int* icomp, int* imem);

#ifdef __cplusplus
}
#endif
