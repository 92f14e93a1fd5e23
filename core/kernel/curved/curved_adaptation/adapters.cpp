// The exported forms of the pass and the driver: the records filled by name from their
// argument lists.
#include "core/kernel/curved/curved_adaptation/curved_adaptation.h"
#include "core/kernel/curved/curved_adaptation/curved_adaptation_detail.h"

extern "C" {

void p2_adapsurf2d(int64_t* izor, int* /*nunit*/, int* /*ibladp*/, const int* nopt, int* iopt,
                   double* dopt, const int* ndimn, const int* nnode, const int* nnodh,
                   const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                   const int* mface, const int* mboun, int* npoin, int* nelem, int* nface,
                   int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* bfaho,
                   int* lfasu, int* fsufa, int* bconi, double* bconr, int* nline, int* nsurf,
                   int* bsurf, int* tagsrf, int* blref, int* fxsurf, int* taglin, const int* mdomn,
                   int* ndomn, int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark,
                   int* tmark, int* fmark, int* mark, double* met, double* velem, double* qelem,
                   double* helem, double* aface, double* qface, double* qtol, double* qfma0,
                   double* gqmax, int* iblmet, int* colpoi, int* coltet, const int* medge,
                   int* inpoed, int* ledge, int* ledg1, int* ledg2, double* vedge, int* iback,
                   int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
                   double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
                   int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr,
                   int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnoeh,
                   int* inpohb, int* bhacb, int* npobk, int* nbobk, int* nelbk, int* nfabk,
                   double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
                   int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
                   int* marbk, int* tmrbk, int* fmrbk, const int* iprt, int* imem) {
  using namespace dravik::detail;
  const int no_surrogate = 0;
  // The pass reads the layer flag from its own copy: the caller's is never written.
  int layer_flag = *iblmet;
  const ReadOnly<BackgroundSurface> back =
      background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb,
                         fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb,
                         pmarb, fmarb, emarb, fbasb, &no_surrogate, nnoeh, inpohb, bhacb);
  BackgroundMesh bkm{.npobk = npobk,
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
                     .fmrbk = fmrbk};
  const ReadOnly<BackgroundMesh> bkm_read = bkm;
  MeshView v{.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
             .mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                   nelem, nface, nboun, coord, intmat, esuel),
             .bnd = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
             .lines = {.nline = nline,
                       .nsurf = nsurf,
                       .bsurf = bsurf,
                       .tagsrf = tagsrf,
                       .fxsurf = fxsurf,
                       .taglin = taglin,
                       .mdomn = *mdomn,
                       .ndomn = ndomn,
                       .tagvol = tagvol},
             .metric = {.nnmet = 6, .met = met, .iblmet = &layer_flag},
             .meas = argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
             .stamps = argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
             .edges = {.medge = *medge,
                       .inpoed = inpoed,
                       .ledge = ledge,
                       .ledg1 = ledg1,
                       .ledg2 = ledg2,
                       .vedge = vedge},
             .layer = {.blref = blref},
             .back = &back,
             .bkm = &bkm_read};
  adapt_curved_surface(v, bkm, {.nnodh = *nnodh, .bfaho = bfaho}, *qtol, *qfma0, *gqmax, *iprt,
                       *imem);
}

void p2_unitmsh2d(int64_t* izor, int* /*nunit*/, int* istra, int* /*ibladp*/, const int* nopt,
                  int* iopt, double* dopt, const int* ndimn, const int* nnode, const int* nnodh,
                  const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                  const int* mface, const int* mboun, int* npoin, int* nelem, int* nface,
                  int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* bfaho,
                  int* lfasu, int* fsufa, int* bconi, double* bconr, int* nline, int* nsurf,
                  int* bsurf, int* tagsrf, int* blref, int* fxsurf, int* taglin, const int* mdomn,
                  int* ndomn, int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark,
                  int* tmark, int* fmark, int* mark, double* met, double* metsrf,
                  double* /*metlin*/, double* velem, double* qelem, double* helem, double* aface,
                  double* qface, double* rface, int* iblmet, int* colpoi, int* coltet,
                  double* dispw, int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1,
                  int* ledg2, int* ledg3, double* vedge, int* iback, int* npoib, int* nboub,
                  int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb,
                  int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed,
                  int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                  int* fmarb, int* emarb, int* fbasb, int* nnoeh, int* inpohb, int* bhacb,
                  int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk,
                  int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk,
                  int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk,
                  int* fmrbk, double* dirbk, const int* iprt, int* imem) {
  using namespace dravik::detail;
  const int no_surrogate = 0;
  // The pass reads the layer flag from its own copy: the caller's is never written.
  int layer_flag = *iblmet;
  const ReadOnly<BackgroundSurface> back =
      background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb,
                         fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb,
                         pmarb, fmarb, emarb, fbasb, &no_surrogate, nnoeh, inpohb, bhacb);
  BackgroundMesh bkm{.npobk = npobk,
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
                     .dirbk = dirbk};
  const ReadOnly<BackgroundMesh> bkm_read = bkm;
  MeshView v{.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
             .mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                   nelem, nface, nboun, coord, intmat, esuel),
             .bnd = argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
             .lines = {.nline = nline,
                       .nsurf = nsurf,
                       .bsurf = bsurf,
                       .tagsrf = tagsrf,
                       .fxsurf = fxsurf,
                       .taglin = taglin,
                       .mdomn = *mdomn,
                       .ndomn = ndomn,
                       .tagvol = tagvol},
             .metric = {.nnmet = 6, .met = met, .metsrf = metsrf, .iblmet = &layer_flag},
             .meas = argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
             .stamps = argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
             .edges = {.medge = *medge,
                       .inpoed = inpoed,
                       .ledge = ledge,
                       .ledg1 = ledg1,
                       .ledg2 = ledg2,
                       .ledg3 = ledg3,
                       .vedge = vedge},
             .work = {.dispw = dispw, .facwp = facwp},
             .layer = {.blref = blref},
             .back = &back,
             .bkm = &bkm_read};
  remesh_curved_surface(v, bkm, {.nnodh = *nnodh, .bfaho = bfaho}, istra, *iprt, *imem);
}

}  // extern "C"
