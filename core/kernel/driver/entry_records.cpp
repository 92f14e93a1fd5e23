#include "core/kernel/driver/entry_records.h"

namespace dravik::detail {

EntryRecords::EntryRecords(
    int* npoli, int* nstol, int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1,
    int* lsur2, int* bsurf, int* tagsrf, int* fxsurf, int* taglin, int* mdomn, int* ndomn,
    int* tagvol, int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed,
    double* coorb, double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
    int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
    int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
    int* npoci, int* npocr, int* nocta, int* locta, double* rocta, double* comin, double* cosca,
    double* ocbox, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk,
    int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk,
    int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk)
    : back(background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb,
                              fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb,
                              pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb)),
      octree{.npoci = npoci,
             .npocr = npocr,
             .nocta = nocta,
             .locta = locta,
             .rocta = rocta,
             .comin = comin,
             .cosca = cosca,
             .ocbox = ocbox},
      bkm{.npobk = npobk,
          .nbobk = nbobk,
          .nelbk = nelbk,
          .nfabk = nfabk,
          .coobk = coobk,
          .lpbbk = lpbbk,
          .bcibk = bcibk,
          .bcrbk = bcrbk,
          .metbk = metbk,
          .gerbk = gerbk,
          .intbk = intbk,
          .esubk = esubk,
          .bfabk = bfabk,
          .fsubk = fsubk,
          .lfabk = lfabk,
          .rfabk = rfabk,
          .marbk = marbk,
          .tmrbk = tmrbk,
          .fmrbk = fmrbk,
          .dirbk = dirbk},
      bkm_read(bkm),
      lines{.npoli = npoli,
            .nstol = nstol,
            .nline = nline,
            .nstos = nstos,
            .nsurf = nsurf,
            .llin1 = llin1,
            .llin2 = llin2,
            .lsur1 = lsur1,
            .lsur2 = lsur2,
            .bsurf = bsurf,
            .tagsrf = tagsrf,
            .fxsurf = fxsurf,
            .taglin = taglin,
            .mdomn = *mdomn,
            .ndomn = ndomn,
            .tagvol = tagvol},
      view{.lines = lines, .back = &back, .octree = &octree, .bkm = &bkm_read} {}

MainRecords::MainRecords(
    int64_t* izor, int64_t* ipar, int* imod, const char* inpnam, const char* outnam, int* ndimn,
    int* nnode, int* nconi, int* nconr, int* nopt, int* iopt, double* dopt, int* mpoin, int* melem,
    int* mface, int* mboun, int* medge, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, double* rface,
    int* bconi, double* bconr, int* base, int* lpoib, int* lpoin, int* mark, int* pmark, int* tmark,
    int* fmark, int* colpoi, int* coltet, int* npoli, int* nstol, int* nline, int* nstos,
    int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf, int* tagsrf, int* blref,
    int* fxsurf, int* taglin, int* mdomn, int* ndomn, int* tagvol, int* nuref, int* luref,
    double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype, int* neqns, int* netot,
    int* nttur, double* unkno, double* untur, double* field, double* dispw, int* nnmet,
    double* gradf, double* met, double* metsrf, double* hessf, int* mesup, int* mfsup, int* esup1,
    int* fsup1, int* esup2, double* velem, double* qelem, double* helem, double* aface,
    double* qface, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge,
    double* vedg1, double* vpoin, double* vpoi1, int* iback, int* npoib, int* nboub, int* nfacb,
    int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb, int* lfasb, int* fsufb,
    double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni,
    double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh,
    int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta, int* locta,
    double* rocta, double* comin, double* cosca, double* ocbox, int* npobk, int* nbobk, int* nelbk,
    int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
    int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, double* dirbk, int64_t inpnam_len, int64_t outnam_len)
    : EntryRecords(npoli, nstol, nline, nstos, nsurf, llin1, llin2, lsur1, lsur2, bsurf, tagsrf,
                   fxsurf, taglin, mdomn, ndomn, tagvol, iback, npoib, nboub, nfacb, nedgb, np2ed,
                   coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb,
                   bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb,
                   npoci, npocr, nocta, locta, rocta, comin, cosca, ocbox, npobk, nbobk, nelbk,
                   nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                   lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk),
      run{.ipar = ipar,
          .imod = *imod,
          .inpnam = inpnam,
          .inpnam_len = inpnam_len,
          .outnam = outnam,
          .outnam_len = outnam_len} {
  view.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt};
  view.mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem,
                            nface, nboun, coord, intmat, esuel);
  view.bnd = argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib);
  view.metric = {.nnmet = *nnmet, .met = met, .metsrf = metsrf, .hessf = hessf};
  view.meas = argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet);
  view.stamps = argument_stamps(base, lpoin, pmark, tmark, fmark, mark);
  view.edges = argument_edges(medge, inpoed, ledge, ledg1, ledg2, ledg3, vedge, vedg1);
  view.work = argument_vertex_work(vpoin, vpoi1, dispw, nullptr, mesup, mfsup, esup1, fsup1, esup2);
  view.layer = {.blref = blref};
  view.sol = argument_solution(nuref, luref, ruref, nhrbx, lhrbx, chrbx, ntype, neqns, netot, nttur,
                               unkno, untur, field, gradf);
}

LoopRecords::LoopRecords(
    int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi,
    int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem,
    int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
    int* fsufa, int* bconi, double* bconr, int* npoli, int* nstol, int* nline, int* nstos,
    int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf, int* tagsrf, int* blref,
    int* fxsurf, int* taglin, int* mdomn, int* ndomn, int* tagvol, int* lpoib, int* base,
    int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, int* nuref, int* luref,
    double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype, int* neqns, int* netot,
    int* nttur, double* unkno, double* untur, double* field, double* gradf, double* hessf,
    double* met, double* metsrf, double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge,
    int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, int* colpoi, int* coltet,
    double* velem, double* qelem, double* helem, double* aface, double* qface, double* rface,
    int* nfabo, int* bfabo, int* fsubo, double* dispw, int* facwp, int* mesup, int* mfsup,
    int* esup1, int* fsup1, int* esup2, double* mettmp, int* iback, int* npoib, int* nboub,
    int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb, int* lfasb,
    int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb,
    int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
    int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta, int* locta,
    double* rocta, double* comin, double* cosca, double* ocbox, int* npobk, int* nbobk, int* nelbk,
    int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
    int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, double* dirbk)
    : EntryRecords(npoli, nstol, nline, nstos, nsurf, llin1, llin2, lsur1, lsur2, bsurf, tagsrf,
                   fxsurf, taglin, mdomn, ndomn, tagvol, iback, npoib, nboub, nfacb, nedgb, np2ed,
                   coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb,
                   bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb,
                   npoci, npocr, nocta, locta, rocta, comin, cosca, ocbox, npobk, nbobk, nelbk,
                   nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                   lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk) {
  view.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt};
  view.mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem,
                            nface, nboun, coord, intmat, esuel);
  view.bnd = argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib);
  view.metric = {.nnmet = *nnmet,
                 .met = met,
                 .metsrf = metsrf,
                 .hessf = hessf,
                 .mettmp = mettmp,
                 .iblmet = &iblmet};
  view.meas = argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet);
  view.stamps = argument_stamps(base, lpoin, pmark, tmark, fmark, mark);
  view.edges = argument_edges(medge, inpoed, ledge, ledg1, ledg2, ledg3, vedge, vedg1);
  view.work = argument_vertex_work(vpoin, vpoi1, dispw, facwp, mesup, mfsup, esup1, fsup1, esup2);
  view.layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo};
  view.sol = argument_solution(nuref, luref, ruref, nhrbx, lhrbx, chrbx, ntype, neqns, netot, nttur,
                               unkno, untur, field, gradf);
}

}  // namespace dravik::detail
