// Insertion of a batch of candidate vertices into the triangulation of one CAD face in its
// parameter plane (vertices (u, v, 0), metrics (m11, m12, 0, m22, 0, 1)), by surface cavities
// and the cavity operator, without volume. Candidates npoi0+1..npoin carry coordinates, metric,
// boundary record and base 0; lorder lists them. They are visited in strided passes (every 7th,
// every 3rd, then all, then all again while passes both insert and refuse), so that spread-out
// candidates go in first. Keeps no state: safe on worker threads, one face mesh per call.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* On return base(ip) > 0 for an inserted candidate (a live face holding it), 0 for one left out;
   nins = nop = the insertions, nrej the candidates left out; inser counts the refusals by code
   (73: no start face), codes beyond merror not counted. lfree receives the faces the insertions
   deleted. icomp is 0 on return; imem the cavity operator's memory flag. fxsurf is the cavity
   operator's surface tags; colpoi marks protected vertices. mocta, nfa00, htar2 and iblmet are
   not read; icrit is set to 1. */
void kr_inssrftess(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                   double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                   int* melem, int* mface, int* mboun, int* npoi0, int* npoin, int* nelem,
                   int* nfa00, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                   int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                   int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                   double* met, double* velem, double* qelem, double* helem, double* aface,
                   double* qface, int* nsurf, int* fxsurf, int* isurf, int* icrit, double* htar2,
                   int* iblmet, int* colpoi, int* coltet, int* npins, int* lorder, int* nfree,
                   int* lfree, int* npoci, int* npocr, int* mocta, int* nocta, int* locta,
                   double* rocta, int* nins, int* nop, int* nrej, int* merror, int* inser,
                   int* memspa, int* icomp, int* imem);

#ifdef __cplusplus
}
#endif
