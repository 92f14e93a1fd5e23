#include "core/kernel/driver/second_order_entry.h"

#include "core/kernel/driver/entry_records.h"

extern "C" void kr_mainp2(
    int64_t* izor, int64_t* ipar, int* imod, int* isrf, const char* inpnam, const char* outnam,
    int* ndimn, int* nnode, int* nnop2, int* nconi, int* nconr, int* nopt, int* iopt, double* dopt,
    int* mpoin, int* melem, int* mface, int* mboun, int* medge, int* npoin, int* nelem, int* nface,
    int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* bfaho, int* fsufa,
    int* lfasu, double* rface, int* bconi, double* bconr, int* base, int* lpoib, int* lpoin,
    int* mark, int* pmark, int* lelem, int* lface, int* colpoi, int* coltet, int* npoli, int* nstol,
    int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf,
    int* tagsrf, int* blref, int* fxsurf, int* taglin, int* mdomn, int* ndomn, int* tagvol,
    int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype,
    int* neqns, int* netot, int* nttur, double* unkno, double* untur, double* field, double* dispw,
    int* nnmet, double* gradf, double* usrmet1, double* usrmet2, double* usrmet3, int* mesup,
    int* mfsup, int* esup1, int* fsup1, int* esup2, double* velem, double* vele1, double* helem,
    double* aface, double* qface, int* nedge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
    int* ledg3, double* vedge, double* vedg1, double* vpoin, double* vpoi1, int* iback, int* npoib,
    int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb,
    int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed,
    int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta,
    int* locta, double* rocta, double* comin, double* cosca, double* ocbox, int* npobk, int* nbobk,
    int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
    int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int64_t inpnam_len, int64_t outnam_len) {
  (void)isrf;
  (void)nedge;
  dravik::detail::MainRecords r(
      izor, ipar, imod, inpnam, outnam, ndimn, nnode, nconi, nconr, nopt, iopt, dopt, mpoin, melem,
      mface, mboun, medge, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, fsufa, lfasu,
      rface, bconi, bconr, base, lpoib, lpoin, mark, pmark, lelem, lface, colpoi, coltet, npoli,
      nstol, nline, nstos, nsurf, llin1, llin2, lsur1, lsur2, bsurf, tagsrf, blref, fxsurf, taglin,
      mdomn, ndomn, tagvol, nuref, luref, ruref, nhrbx, lhrbx, chrbx, ntype, neqns, netot, nttur,
      unkno, untur, field, dispw, nnmet, gradf, usrmet1, usrmet2, usrmet3, mesup, mfsup, esup1,
      fsup1, esup2, velem, vele1, helem, aface, qface, inpoed, ledge, ledg1, ledg2, ledg3, vedge,
      vedg1, vpoin, vpoi1, iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb,
      fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
      fbasb, nnodh, nnoeh, inpohb, bhacb, npoci, npocr, nocta, locta, rocta, comin, cosca, ocbox,
      npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk, inpnam_len, outnam_len);
  r.run.road = dravik::detail::EntryRoad::kSecondOrder;
  r.run.nnop2 = *nnop2;
  r.run.bfaho = bfaho;
  dravik::detail::kernel_entry(r.view, r.lines, r.bkm, r.run);
}
