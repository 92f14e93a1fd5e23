// Stand-alone front ends of the edge-based surface adaptation: one front sweep of the edge
// operators on a front the caller gives, with its report, and a test driver that runs it on
// the faces of surface 6. Nothing in the engine calls them.
//
// Kernel routines: arguments by address, arrays 1-based; the trailing block is the surface-pass
// argument block from ndimn to imem (without mdomn, tolqua, gqmax and the edge work arrays).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The front steps on lffro(1:nffro) with the switches given: at most 251 steps, each rebuilding
   the edge lists from the faces the last one appended to lfwrk; no compaction. itype 0, 1 or 2
   (else refused with two lines). sqmax = 166.666... on return. Failure tables of 1100 codes.
   Smoothing lists its front vertices in ledg1. */
void kr_adapsurffront_unused(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* itype, double* solqua,
    double* sqmax, const int* doins, const int* dorem, const int* doswp, const int* dosmo,
    int* nffro, int* lffro, int* nfwrk, int* lfwrk, const int* medge, int* inpoed, int* ledg1,
    double* vedge, const int* ndimn, const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
    const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem, int* nface,
    int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
    int* bconi, double* bconr, const int* nline, const int* nsurf, const int* ndomn,
    const int* bsurf, const int* tagsrf, int* blref, int* fxsurf, const int* taglin,
    const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, const int* iblmet, int* colpoi, int* coltet, const int* iback,
    const int* npoib, const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed,
    const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
    const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni, const double* bbonr,
    int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
    const int* nnoeh, const int* inpohb, const int* bhacb, const int* npobk, const int* nbobk,
    const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
    const double* bcrbk, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, int* imem);

/* Runs kr_adapsurffront_unused on the faces of reference 6 (collapse, insertion, swaps) with
   those surfaces free for swaps. The front is written to "front.meshb" before and after only
   at verbosity iopt(71) >= 3; no pause. lffro holds the last front. */
void kr_adapsurfmain(int64_t* izor, int* nunit, int* nopt, int* iopt, double* dopt, int* lffro,
                     int* lfwrk, const int* medge, int* inpoed, int* ledg1, double* vedge,
                     const int* ndimn, const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
    const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem, int* nface,
    int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
    int* bconi, double* bconr, const int* nline, const int* nsurf, const int* ndomn,
    const int* bsurf, const int* tagsrf, int* blref, int* fxsurf, const int* taglin,
    const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, const int* iblmet, int* colpoi, int* coltet, const int* iback,
    const int* npoib, const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed,
    const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
    const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni, const double* bbonr,
    int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
    const int* nnoeh, const int* inpohb, const int* bhacb, const int* npobk, const int* nbobk,
    const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
    const double* bcrbk, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, int* imem);

#ifdef __cplusplus
}
#endif
