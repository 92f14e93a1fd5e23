// Edge-based adaptation of the boundary surface to the metric: short edges collapsed, long ones
// split, edges swapped, driven by a front of faces that every step rebuilds from the faces the
// last step created; phase 1 collapses, phase 2 splits on faces touching the ridges, phase 3
// splits everywhere; then optional smoothing and face swaps, and compaction.
//
// Kernel routines: arguments by address, arrays 1-based. The surface-pass argument block, in
// order: izor, nunit, ibladp, nopt, iopt, dopt; ndimn, nnode, nconi, nconr, mpoin, melem,
// mface, mboun, npoin, nelem, nface, nboun; coord, intmat, esuel, bface, lfasu, fsufa, bconi,
// bconr; nline, nsurf, bsurf(4, nsurf), tagsrf, blref, fxsurf, taglin, mdomn, ndomn, tagvol;
// lpoib, base, lpoin, pmark, tmark, fmark, mark; met, velem, qelem, helem, aface, qface,
// tolqua, gqmax; iblmet, colpoi, coltet; medge, inpoed(2, medge), ledge, ledg1, ledg2, ledg3,
// vedge(medge); the background surface; the background mesh; imem. Failure tables hold 1100
// codes.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The pass. imem 1 when a list build or an operator ran out of room; iopt(80) = -1 when there
   was nothing to adapt or a face without valid surface reference; blref = 0; fxsurf rewritten
   when the swap step runs. The edge work arrays must hold mpoin + melem + mface entries (the
   compaction borrows them). */
void kr_adapsurf(
    int64_t* izor, int* nunit, int* ibladp, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* nline, const int* nsurf, const int* bsurf, const int* tagsrf,
    int* blref, int* fxsurf, const int* taglin, const int* mdomn, const int* ndomn,
    const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, double* tolqua, double* gqmax, const int* iblmet, int* colpoi, int* coltet,
    const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
    double* vedge, const int* iback, const int* npoib, const int* nboub, const int* nfacb,
    const int* nedgb, const int* np2ed, const double* coorb, const double* metbb,
    const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* imem);

/* lffro(1:nffro): the live faces of surfaces tagged 1, in increasing order, whose tetrahedra
   (owner and across) are absent or remeshable; itype 1 keeps those with a corner, line or
   required vertex. The list must hold nface entries (mffro is not tested). */
void kr_createsurfront(const int* itype, const int* nconi, const int* nsurf, const int* ndomn,
                       const int* npoin, const int* nboun, const int* nface, const int* nelem,
                       const int* lpoib, const int* bconi, const int* intmat, const int* esuel,
                       const int* coltet, const int* bface, const int* fsufa, const int* lfasu,
                       const int* tagsrf, const int* tagvol, const int* mffro, int* nffro,
                       int* lffro);

/* The edges of the front lefro(1:nefro) (every face when nefro <= 0; the front loses its dead
   and out-of-range entries), each once, measured in the metric meten(nnmet, *): those of length
   >= upsiz into ielon(2, *) / velon (longest first), those <= dosiz into iesho / vesho
   (shortest first), at most medge each. istat(1:4): measured, long, short, in (0.71, 1.41);
   rstat(1:2) the largest and smallest length. imem 1 after a message when a list is full (the
   walk stops there). itype 1: faces with a vertex of kind < 2 only; itype 2: no border edge and
   no edge between surfaces. */
void lonedgfr(int64_t* izor, const int* itype, const int* ndimn, const int* nnode,
              const int* nconi, const int* nnmet, const int* ndomn, const int* nsurf,
              const int* nline, const int* npoin, const int* nboun, const int* nface,
              const int* nelem, const double* coord, const int* lpoib, const int* bconi,
              const double* meten, const int* bface, const int* fsufa, const int* lfasu,
              const int* tagsrf, const int* taglin, const int* coltet, const int* tagvol,
              int* istat, double* rstat, int* nefro, int* lefro, int* mark, int* fmark,
              const double* upsiz, const double* dosiz, const int* medge, int* nedge,
              int* nelon, int* ielon, double* velon, int* nesho, int* iesho, double* vesho,
              int* imem);

/* The steps of one phase, from the lists and the front lonedgfr built: collapse (dorem),
   insertion (doins), swaps (doswp), smoothing (dosmo), until a step does nothing or mstep is
   passed; each step's created faces (lffro in ledge) make the next lists. */
void kr_adapsurffront(
    int64_t* izor, int* nunit, int* ibladp, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* nline, const int* nsurf, const int* bsurf, const int* tagsrf,
    int* blref, int* fxsurf, const int* taglin, const int* mdomn, const int* ndomn,
    const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, const int* iblmet, int* colpoi, int* coltet, const int* medge, int* ledg1,
    int* ledg3, const int* iback, const int* npoib, const int* nboub, const int* nfacb,
    const int* nedgb, const int* np2ed, const double* coorb, const double* metbb,
    const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* niopt, int* iiopt,
    double* diopt, int* icrit, const int* itype, const double* upsiz, const double* dosiz,
    const double* htar2, double* tolqua, double* gqmax, double* solqua, double* sqmax,
    const int* doins, const int* dorem, const int* doswp, const int* dosmo, const int* mstep,
    int* nins, int* nrem, int* nswa, int* nmov, const int* medg2, int* nelon, int* edglo,
    double* vedlo, int* nesho, int* edgsh, double* vedsh, int* nffro, int* ledge, int* nfwrk,
    int* ledg2, const int* merror, int* inser, int* mrger, int* swper, int* mover, int* memspa,
    int* imem);

/* Edge-length statistics of the adapted surfaces: istat(1) measured, (3) <= dwsiz, (4) >
   upsiz, (5) between, (6) in [0.9, 1.1]; rstat(3) smallest (1e30 for none), rstat(4) largest
   (-1 for none); the other entries 0. */
void edgreports(const int* ndimn, const int* nnode, const int* nnmet, const int* nsurf,
                const int* npoin, const int* nface, const double* coord, const double* meten,
                const int* bface, const int* fsufa, const int* lfasu, const int* tagsrf,
                int* istat, double* rstat, const int* imark, const int* fmark,
                const double* upsiz, const double* dwsiz, const int* idiag);

#ifdef __cplusplus
}
#endif
