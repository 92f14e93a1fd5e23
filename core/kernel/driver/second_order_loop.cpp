#include "core/kernel/driver/second_order_loop.h"

#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/driver/entry_records.h"

extern "C" void kr_lpadap_p2(
    int64_t* izor, int* /*imod*/, const char* name, int* nopt, int* iopt, double* dopt, int* ndimn,
    int* nnode, int* nnop2, int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface,
    int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* bfap2, int* lfasu, int* fsufa, int* bconi, double* bconr,
    int* npoli, int* nstol, int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1,
    int* lsur2, int* bsurf, int* tagsrf, int* blref, int* fxsurf, int* taglin, int* mdomn,
    int* ndomn, int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx, double* chrbx,
    int* ntype, int* neqns, int* netot, int* nttur, double* unkno, double* untur, double* field,
    double* gradf, double* hessf, double* met, double* metsrf, double* vpoin, double* vpoi1,
    int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge,
    double* vedg1, int* colpoi, int* coltet, double* velem, double* qelem, double* helem,
    double* aface, double* qface, double* rface, int* nfabo, int* bfabo, int* fsubo, double* dispw,
    int* facwp, int* mesup, int* mfsup, int* esup1, int* fsup1, int* esup2, double* mettmp,
    int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
    double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
    int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
    int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci,
    int* npocr, int* nocta, int* locta, double* rocta, double* comin, double* cosca, double* ocbox,
    int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk,
    double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
    int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int name_len) {
  dravik::detail::LoopRecords r(
      izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, nnmet, mpoin, melem, mface, mboun, npoin,
      nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr, npoli, nstol,
      nline, nstos, nsurf, llin1, llin2, lsur1, lsur2, bsurf, tagsrf, blref, fxsurf, taglin, mdomn,
      ndomn, tagvol, lpoib, base, lpoin, pmark, tmark, fmark, mark, nuref, luref, ruref, nhrbx,
      lhrbx, chrbx, ntype, neqns, netot, nttur, unkno, untur, field, gradf, hessf, met, metsrf,
      vpoin, vpoi1, medge, inpoed, ledge, ledg1, ledg2, ledg3, vedge, vedg1, colpoi, coltet, velem,
      qelem, helem, aface, qface, rface, nfabo, bfabo, fsubo, dispw, facwp, mesup, mfsup, esup1,
      fsup1, esup2, mettmp, iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb,
      fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
      fbasb, nnodh, nnoeh, inpohb, bhacb, npoci, npocr, nocta, locta, rocta, comin, cosca, ocbox,
      npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk);
  dravik::detail::adaptation_loop(
      r.view, r.lines, r.bkm, name, name_len,
      {.kind = dravik::detail::LoopRoad::kSecondOrder, .nnop2 = *nnop2, .bfap2 = bfap2});
}
