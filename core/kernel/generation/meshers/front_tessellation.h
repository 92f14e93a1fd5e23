// Inserting the points of a front into a triangulated surface, one by one: each is located from
// the point filter, its surface cavity grown around the triangle that holds it and replaced by
// the cavity operator. Every argument by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Inserts lorder(1:npins) (points with base 0; others are skipped) in strided passes. On
   return base(ip) > 0 for an inserted point, 0 for one left out (nrej counts those among
   npoi0+1..npoin), < 0 for one the ordering set aside. Every inserted point gets the normal
   (0, 0, 1), colpoi = 1, lpoin(ip) = ip. inser counts refusals by code (73: no start face).
   lfree(1:nfree) receives the freed face slots and must hold mface entries. When the face
   arrays fill, they are compacted and the insertion goes on; imem = 1 when nothing could be
   freed. With elements (nelem > 0) a refused point may bring a Steiner point. Inserted points
   are stored in the point filter while it has room. nfa00 and iblmet are not read; iback and
   icrit are set to 1. */
void gensrftess(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                int* melem, int* mface, int* mboun, int* npoi0, int* npoin, int* nelem, int* nfa00,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* metsrf, double* velem, double* qelem, double* helem, double* aface,
                double* qface, int* nsurf, int* fxsurf, int* isurf, int* icrit, double* htar2,
                int* iblmet, int* colpoi, int* coltet, int* npins, int* lorder, int* nfree,
                int* lfree, int* iback, int* npobk, int* nbobk, int* nelbk, int* nfabk,
                double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
                int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
                int* marbk, int* tmrbk, int* fmrbk, int* npoib, int* nboub, int* nfacb, int* nedgb,
                double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
                int* ledgb, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
                int* npoci, int* npocr, int* mocta, int* nocta, int* locta, double* rocta,
                int* nins, int* nop, int* nrej, int* merror, int* inser, int* memspa, int* icomp,
                int* imem);

#ifdef __cplusplus
}
#endif
