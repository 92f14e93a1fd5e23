// The exported forms of the pass and the driver: the records filled by name from their
// argument lists.
#include "core/kernel/curved/curved_adaptation/curved_adaptation.h"
#include "core/kernel/curved/curved_adaptation/curved_adaptation_detail.h"

namespace dravik::detail {
namespace {

// The records of the common argument list of the pass and the driver.
struct Arguments {
  MeshView v;
  BackgroundMesh bkm;
  ReadOnly<BackgroundSurface> back;
  ReadOnly<BackgroundMesh> bkm_read;
  int iblmet = 0;
};

}  // namespace
}  // namespace dravik::detail

using dravik::detail::BackgroundMesh;
using dravik::detail::MeshView;

namespace {

// Two builders for both exported forms (the driver's extra arguments are given apart): the
// options, the mesh and its boundary records, then the tables, work arrays and backgrounds.
void fill_mesh(dravik::detail::Arguments& a, int64_t* izor, const int* nopt, int* iopt,
               double* dopt, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
               int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
               int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib) {
  a.v.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt};
  a.v.mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                           npoin, nelem, nface, nboun, coord, intmat, esuel);
  a.v.bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib);
}

void fill_tables(dravik::detail::Arguments& a, int* nline, int* nsurf, int* bsurf, int* tagsrf,
                 int* blref, int* fxsurf, int* taglin, const int* mdomn, int* ndomn, int* tagvol,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* velem, double* qelem, double* helem, double* aface, double* qface,
                 int* iblmet, int* colpoi, int* coltet, const int* medge, int* inpoed, int* ledge,
                 int* ledg1, int* ledg2, double* vedge,
                 const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface>& back,
                 const BackgroundMesh& bkm) {
  a.bkm = bkm;
  a.back = back;
  a.bkm_read = a.bkm;
  a.iblmet = *iblmet;
  a.v.lines = {.nline = nline,
               .nsurf = nsurf,
               .bsurf = bsurf,
               .tagsrf = tagsrf,
               .fxsurf = fxsurf,
               .taglin = taglin,
               .mdomn = *mdomn,
               .ndomn = ndomn,
               .tagvol = tagvol};
  a.v.metric = {.nnmet = 6, .met = met, .iblmet = &a.iblmet};
  a.v.meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet);
  a.v.stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark);
  a.v.edges = {.medge = *medge,
               .inpoed = inpoed,
               .ledge = ledge,
               .ledg1 = ledg1,
               .ledg2 = ledg2,
               .vedge = vedge};
  a.v.layer = {.blref = blref};
  a.v.back = &a.back;
  a.v.bkm = &a.bkm_read;
}

}  // namespace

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
  dravik::detail::Arguments a;
  const int no_surrogate = 0;
  fill_mesh(a, izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
            npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
            lpoib);
  fill_tables(a, nline, nsurf, bsurf, tagsrf, blref, fxsurf, taglin, mdomn, ndomn, tagvol, base,
              lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface, iblmet,
              colpoi, coltet, medge, inpoed, ledge, ledg1, ledg2, vedge,
              dravik::detail::background_surface(
                  iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb,
                  rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb,
                  emarb, fbasb, &no_surrogate, nnoeh, inpohb, bhacb),
              BackgroundMesh{.npobk = npobk,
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
                             .fmrbk = fmrbk});
  dravik::detail::adapt_curved_surface(a.v, a.bkm, {.nnodh = *nnodh, .bfaho = bfaho}, *qtol, *qfma0,
                                       *gqmax, *iprt, *imem);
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
  dravik::detail::Arguments a;
  const int no_surrogate = 0;
  fill_mesh(a, izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
            npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
            lpoib);
  fill_tables(a, nline, nsurf, bsurf, tagsrf, blref, fxsurf, taglin, mdomn, ndomn, tagvol, base,
              lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface, iblmet,
              colpoi, coltet, medge, inpoed, ledge, ledg1, ledg2, vedge,
              dravik::detail::background_surface(
                  iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb,
                  rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb,
                  emarb, fbasb, &no_surrogate, nnoeh, inpohb, bhacb),
              BackgroundMesh{.npobk = npobk,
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
                             .dirbk = dirbk});
  a.v.metric.metsrf = metsrf;
  a.v.bnd.rface = rface;
  a.v.edges.ledg3 = ledg3;
  a.v.work.dispw = dispw;
  a.v.work.facwp = facwp;
  dravik::detail::remesh_curved_surface(a.v, a.bkm, {.nnodh = *nnodh, .bfaho = bfaho}, istra, *iprt,
                                        *imem);
}

}  // extern "C"
