// Insertion of a batch of new surface points into the boundary surface and the tetrahedral mesh
// behind it: each point is located on its surface from its germ's base face, its surface cavity
// grown by the metric Delaunay test (with the tetrahedra behind it), and handed to the cavity
// operator, with a Steiner point below the surface when the operator refuses. Points are
// visited in strided passes over the caller's order (every 73rd, 37th, 13th, 7th, 2nd, then
// all), so that spread-out points go in first; a point refused in one pass is tried again in the
// next. Freed boundary faces are collected and compacted in batches.
//
// Kernel routines, every argument by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Inserts the points npoi0+1..npoin (visiting order lorder, germs lgerm) of surface isurf. On
   return base(ip) of a candidate is a live face holding it (inserted, colpoi(ip) = 1), -1
   (filtered: too close to a boundary edge) or 0 (refused); nins = nop = the insertions, nrej the
   refused; inser(1:merror) counts refusals by code. New live faces of isurf go to lefro(1:nefro)
   (room mface) and become the base of their vertices; freed faces go to lfree(1:nfree) (room
   mface). imem 1 when the cavity operator still lacked room after a compaction: the insertion
   stops there. The mesh and metric are written to surf-insert.meshb/.solb only at verbosity
   iopt(71) >= 2. nfa00, iblmet, npfro and lpfro are not read; icrit and iback are set to 1. */
void inssrfpoin0(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                 double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                 int* melem, int* mface, int* mboun, int* npoi0, int* npoin, int* nelem, int* nfa00,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                 int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* metsrf, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, int* nsurf, int* fxsurf, int* isurf, int* icrit, double* htar2,
                 int* iblmet, int* colpoi, int* coltet, int* lgerm, int* lorder, int* npfro,
                 int* lpfro, int* nefro, int* lefro, int* nfree, int* lfree, int* iback, int* npobk,
                 int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk,
                 double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk,
                 int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                 int* npoib, int* nboub, int* nfacb, int* nedgb, double* coorb, int* bfacb,
                 int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* lpobb,
                 int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                 int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* nins, int* nop,
                 int* nrej, int* merror, int* inser, int* memspa, int* icomp, int* imem);

#ifdef __cplusplus
}
#endif
