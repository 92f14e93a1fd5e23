// The pass sequencer of one adaptation: the surface stage (collapse-only volume pass, CAD
// projection, surface passes with sizing-source correction or the line and global surface road)
// and the volume stage (global volume pass). Kernel routine, every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* istra: 1 surface stage only, 2 volume stage only, anything else both (the volume stage is
   skipped when a surface pass set imem to 1). Options read: iopt(50..53) surface pass switches
   (kept and restored on the line road), iopt(56) height control between source cycles,
   iopt(71) verbosity, iopt(80) surface stage, iopt(84) = 1 no volume stage, iopt(88) surface
   method, iopt(89) = 1 stops the line road after the line pass, iopt(90) volume stage,
   iopt(95) must be 1 when a volume stage is due (else exit code 15), dopt(84) target geometric
   approximation. Written: dopt(1) (height correction),
   fxsurf (surface swap road). medge must hold mpoin + melem for a volume stage (else exit
   code 2). imem is cleared on entry; the passes may set it to 1. */
void kr_unitmsh(int64_t* izor, int* nunit, const int* istra, const int* ibladp, int* nopt,
                int* iopt, double* dopt, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, int* nline, int* nsurf, int* bsurf, int* tagsrf, int* blref,
                int* fxsurf, int* taglin, const int* mdomn, int* ndomn, int* tagvol, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* metsrf, double* metlin, double* velem, double* qelem, double* helem,
                double* aface, double* qface, double* rface, int* iblmet, int* colpoi, int* coltet,
                double* dispw, int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1,
                int* ledg2, int* ledg3, double* vedge, double* vedg1, int* iback, int* npoib,
                int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb,
                int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
                int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb,
                int* bhacb, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk,
                int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk,
                int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
                int* tmrbk, int* fmrbk, double* dirbk, int* imem);

/* The local-work-space twin (the list without vedg1): no banner, the surface timer reported
   whatever the verbosity; the surface stage scales the boundary metric in each vertex's
   surface frame (metbk written, then restored) and projects nothing on the CAD; the volume
   passes work in local work memory; the line road goes straight to the line pass and, after
   the global pass and the quadrilaterals, always swaps the edges of faces above 4.0 (normalised
   quality), then smooths when iopt(53) was 1 on entry. */
void kr_unitmsh_locwk(
    int64_t* izor, int* nunit, const int* istra, const int* ibladp, int* nopt, int* iopt,
    double* dopt, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
    const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
    int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
    int* fsufa, int* bconi, double* bconr, int* nline, int* nsurf, int* bsurf, int* tagsrf,
    int* blref, int* fxsurf, int* taglin, const int* mdomn, int* ndomn, int* tagvol, int* lpoib,
    int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* metsrf, double* metlin, double* velem, double* qelem, double* helem, double* aface,
    double* qface, double* rface, int* iblmet, int* colpoi, int* coltet, double* dispw, int* facwp,
    const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge,
    int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
    double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
    int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
    int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk,
    int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
    double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
    double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int* imem);

#ifdef __cplusplus
}
#endif
