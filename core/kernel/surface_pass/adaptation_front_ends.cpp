#include "core/kernel/surface_pass/adaptation_front_ends.h"

#include <cmath>
#include <vector>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/ridge/work_space.h"
#include "core/kernel/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface_pass/surface_pass_view.h"

namespace {

using dravik::detail::FrontLists;
using dravik::detail::FrontStep;
using dravik::detail::MeshView;
using dravik::detail::say;

constexpr double kUpsiz = 1.4142135623730951;
constexpr int kStepLimit = 250;
// The face quality cap of the sweep, 1000 on the normalised scale of an old criterion.
constexpr double kQualityCap = 1000 * 0.048112522432468816 / 0.28867513459481287;
constexpr int kFrontSurface = 6;

const char* type_message(int itype) {
  switch (itype) {
    case 0:
      return " all edges are adapted (line and surface) ";
    case 1:
      return " only lines edges are adapted  ";
    case 2:
      return " only surface edges are adapted (line kept unchanged) ";
    default:
      return nullptr;
  }
}

}  // namespace

namespace dravik::detail {

void sweep_front(const MeshView& v, const int* itype, double* solqua, double* sqmax,
                 const int* doins, const int* dorem, const int* doswp, const int* dosmo, int* nffro,
                 int* lffro, int* nfwrk, int* lfwrk, int* imem) {
  // The failure tables are C++ objects: an exit raised below unwinds them before the jump.
  dravik::run_entry([&] {
    const double upsiz = kUpsiz, dosiz = 1 / kUpsiz;
    int icrit = v.opt.iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1];
    *imem = 0;
    int nins = 0, nrem = 0, nswa = 0, nmov = 0;
    const int verbose = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
    const char* message = type_message(*itype);
    if (message == nullptr) {
      say("  ## ERROR: INVALID TYPE : ADAPTATION SKIPPED ").write();
      say(" valid choices are  (0=all, 1=line, 2=surface only) ").write();
    } else {
      say(message).write();
      (say("") << *nffro << " triangles in front ").write();
      (say(" doins,dorem,dowsw,domov =  ") << *doins << *dorem << *doswp << *dosmo).write();
      (say(" quality tolerances         ") << *sqmax << *solqua).write();
      *sqmax = kQualityCap;
      int memspa[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      inimemspace(v.mesh.nboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, memspa);
      const int merror = dravik::detail::kFailureCodes;
      std::vector<int> inser(merror, 0), mrger(merror, 0), swper(merror, 0), mover(merror, 0);
      const FrontStep s{
          &icrit,       dosiz,         upsiz,        v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1],
          -1.9,         -1.0,          *solqua,      *sqmax,
          merror,       inser.data(),  mrger.data(), swper.data(),
          mover.data(), nffro,         lffro,        nfwrk,
          lfwrk,        v.edges.ledg1, memspa};
      *nfwrk = 0;
      const int medg2 = v.edges.medge / 2;
      int nelon = 0, nesho = 0, istat[4];
      double rstat[4];
      const FrontLists l{medg2,
                         &nelon,
                         v.edges.inpoed,
                         v.edges.vedge,
                         &nesho,
                         v.edges.inpoed + 2 * medg2,
                         v.edges.vedge + medg2};
      list_front_edges(v, *itype, upsiz, dosiz, nffro, lffro, l, istat, rstat, imem);
      bool stopped = false;
      for (int j = 1;; ++j) {
        int nop = 0, nrej = 0;
        if (*dorem == 1) collapse_step(v, s, l, &nrem, &nop, &nrej, imem);
        if (*imem != 1 && *doins == 1) insert_step(v, s, l, &nins, &nop, &nrej, imem);
        if (*imem != 1 && *doswp == 1) swap_step(v, s, &nswa, &nop, &nrej, imem);
        if (*imem == 1) {
          stopped = true;
          break;
        }
        if (*dosmo == 1) smooth_step(v, s, &nmov, &nop, &nrej, imem);
        if (nop <= 0 || j > kStepLimit) break;
        list_front_edges(v, *itype, upsiz, dosiz, nfwrk, lfwrk, l, istat, rstat, imem);
        *nfwrk = 0;
      }
      if (!stopped) {
        say(" here ! ").write();
        list_front_edges(v, *itype, upsiz, dosiz, nffro, lffro, l, istat, rstat, imem);
        pass_summary(v, nins, nrem, nswa, nmov, istat);
        if (verbose < 1) return;
        say("  --- insertion error ").write();
        dravik::detail::print_failures(merror, inser.data());
        say("  --- collaspe error ").write();
        dravik::detail::print_failures(merror, mrger.data());
        face_histogram(v);
        if (verbose >= 3) {
          face_histogram(v);
          dump_surface_state(v, "surf");
          (say(" izor ") << *v.opt.izor).write();
        }
      }
    }
    if (verbose >= 1) {
      geometric_report(v);
      face_histogram(v);
    }
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_adapsurffront_unused(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* itype,
                             double* solqua, double* sqmax, const int* doins, const int* dorem,
                             const int* doswp, const int* dosmo, int* nffro, int* lffro, int* nfwrk,
                             int* lfwrk, const int* medge, int* inpoed, int* ledg1, double* vedge,
                             DRAVIK_SURFACE_PASS_MESH, const int* nline, const int* nsurf,
                             const int* ndomn, const int* bsurf, const int* tagsrf, int* blref,
                             int* fxsurf, const int* taglin, const int* tagvol,
                             DRAVIK_SURFACE_PASS_STATE, const int* iblmet, int* colpoi, int* coltet,
                             DRAVIK_SURFACE_PASS_BACK, int* imem) {
  dravik::detail::MeshView v{};
  v.opt.izor = izor;
  v.opt.nopt = *nopt;
  v.opt.iopt = iopt;
  v.opt.dopt = dopt;
  v.mesh.ndimn = *ndimn;
  v.mesh.nnode = *nnode;
  v.mesh.nconi = *nconi;
  v.mesh.nconr = *nconr;
  v.mesh.mpoin = *mpoin;
  v.mesh.melem = *melem;
  v.mesh.mface = *mface;
  v.mesh.mboun = *mboun;
  v.mesh.npoin = npoin;
  v.mesh.nelem = nelem;
  v.mesh.nface = nface;
  v.mesh.nboun = nboun;
  v.mesh.coord = coord;
  v.mesh.intmat = intmat;
  v.mesh.esuel = esuel;
  v.bnd.bface = bface;
  v.bnd.lfasu = lfasu;
  v.bnd.fsufa = fsufa;
  v.bnd.bconi = bconi;
  v.bnd.bconr = bconr;
  v.lines.nline = dravik::detail::in_view(nline);
  v.lines.nsurf = dravik::detail::in_view(nsurf);
  v.lines.bsurf = dravik::detail::in_view(bsurf);
  v.lines.tagsrf = dravik::detail::in_view(tagsrf);
  v.layer.blref = blref;
  v.lines.fxsurf = fxsurf;
  v.lines.taglin = dravik::detail::in_view(taglin);
  v.lines.ndomn = dravik::detail::in_view(ndomn);
  v.lines.tagvol = dravik::detail::in_view(tagvol);
  v.bnd.lpoib = lpoib;
  v.stamps.base = base;
  v.stamps.lpoin = lpoin;
  v.stamps.pmark = pmark;
  v.stamps.tmark = tmark;
  v.stamps.fmark = fmark;
  v.stamps.mark = mark;
  v.metric.met = met;
  v.meas.velem = velem;
  v.meas.qelem = qelem;
  v.meas.helem = helem;
  v.meas.aface = aface;
  v.meas.qface = qface;
  v.metric.iblmet = dravik::detail::in_view(iblmet);
  v.meas.colpoi = colpoi;
  v.meas.coltet = coltet;
  dravik::detail::BackgroundSurface back_{};
  v.back = &back_;
  v.back->iback = dravik::detail::in_view(iback);
  v.back->npoib = dravik::detail::in_view(npoib);
  v.back->nboub = dravik::detail::in_view(nboub);
  v.back->nfacb = dravik::detail::in_view(nfacb);
  v.back->nedgb = dravik::detail::in_view(nedgb);
  v.back->np2ed = dravik::detail::in_view(np2ed);
  v.back->coorb = dravik::detail::in_view(coorb);
  v.back->metbb = dravik::detail::in_view(metbb);
  v.back->bfacb = dravik::detail::in_view(bfacb);
  v.back->lfasb = dravik::detail::in_view(lfasb);
  v.back->fsufb = dravik::detail::in_view(fsufb);
  v.back->rfacb = dravik::detail::in_view(rfacb);
  v.back->inpoeb = dravik::detail::in_view(inpoeb);
  v.back->ledgb = dravik::detail::in_view(ledgb);
  v.back->hp2ed = dravik::detail::in_view(hp2ed);
  v.back->lp2ed = dravik::detail::in_view(lp2ed);
  v.back->lpobb = dravik::detail::in_view(lpobb);
  v.back->bboni = dravik::detail::in_view(bboni);
  v.back->bbonr = dravik::detail::in_view(bbonr);
  v.back->markb = markb;
  v.back->pmarb = pmarb;
  v.back->fmarb = fmarb;
  v.back->emarb = emarb;
  v.back->fbasb = dravik::detail::in_view(fbasb);
  v.back->nnodh = dravik::detail::in_view(nnodh);
  v.back->nnoeh = dravik::detail::in_view(nnoeh);
  v.back->inpohb = dravik::detail::in_view(inpohb);
  v.back->bhacb = dravik::detail::in_view(bhacb);
  dravik::detail::BackgroundMesh bkm_{};
  v.bkm = &bkm_;
  v.bkm->npobk = dravik::detail::in_view(npobk);
  v.bkm->nbobk = dravik::detail::in_view(nbobk);
  v.bkm->nelbk = dravik::detail::in_view(nelbk);
  v.bkm->nfabk = dravik::detail::in_view(nfabk);
  v.bkm->coobk = dravik::detail::in_view(coobk);
  v.bkm->lpbbk = dravik::detail::in_view(lpbbk);
  v.bkm->bcibk = dravik::detail::in_view(bcibk);
  v.bkm->bcrbk = dravik::detail::in_view(bcrbk);
  v.bkm->metbk = dravik::detail::in_view(metbk);
  v.bkm->gerbk = gerbk;
  v.bkm->intbk = dravik::detail::in_view(intbk);
  v.bkm->esubk = dravik::detail::in_view(esubk);
  v.bkm->bfabk = dravik::detail::in_view(bfabk);
  v.bkm->fsubk = dravik::detail::in_view(fsubk);
  v.bkm->lfabk = dravik::detail::in_view(lfabk);
  v.bkm->rfabk = dravik::detail::in_view(rfabk);
  v.bkm->marbk = marbk;
  v.bkm->tmrbk = tmrbk;
  v.bkm->fmrbk = fmrbk;
  v.edges.medge = *medge;
  v.edges.inpoed = inpoed;
  v.edges.ledg1 = ledg1;
  v.edges.vedge = vedge;
  dravik::detail::sweep_front(v, itype, solqua, sqmax, doins, dorem, doswp, dosmo, nffro, lffro,
                              nfwrk, lfwrk, imem);
}

void kr_adapsurfmain(int64_t* izor, int*, int* nopt, int* iopt, double* dopt, int* lffro,
                     int* lfwrk, const int* medge, int* inpoed, int* ledg1, double* vedge,
                     DRAVIK_SURFACE_PASS_MESH, const int* nline, const int* nsurf, const int* ndomn,
                     const int* bsurf, const int* tagsrf, int* blref, int* fxsurf,
                     const int* taglin, const int* tagvol, DRAVIK_SURFACE_PASS_STATE,
                     const int* iblmet, int* colpoi, int* coltet, DRAVIK_SURFACE_PASS_BACK,
                     int* imem) {
  int nffro = 0;
  for (int f = 1; f <= *nface; ++f)
    if (lfasu[f - 1] == kFrontSurface) lffro[nffro++] = f;
  (say("nfabk ") << *nfabk << *nline << *nsurf << 0 << nffro << *imem).write();
  for (int s = 0; s < *nsurf; ++s)
    if (tagsrf[s] == 1) fxsurf[s] = 0;
  // The front is a diagnostic dump: written only when the verbosity asks for dumps.
  const bool dumps = iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3;
  auto write_front = [&] {
    if (dumps)
      zmfwrtmshfrosurf("front.meshb", ndimn, npoin, nface, coord, bface, lfasu, &nffro, lffro, 11);
  };
  write_front();
  const int itype = 2, on = 1, off = 0;
  double solqua = 0, sqmax = 0;
  int nfwrk = 0;
  MeshView v{};
  v.opt.izor = izor;
  v.opt.nopt = *nopt;
  v.opt.iopt = iopt;
  v.opt.dopt = dopt;
  v.mesh.ndimn = *ndimn;
  v.mesh.nnode = *nnode;
  v.mesh.nconi = *nconi;
  v.mesh.nconr = *nconr;
  v.mesh.mpoin = *mpoin;
  v.mesh.melem = *melem;
  v.mesh.mface = *mface;
  v.mesh.mboun = *mboun;
  v.mesh.npoin = npoin;
  v.mesh.nelem = nelem;
  v.mesh.nface = nface;
  v.mesh.nboun = nboun;
  v.mesh.coord = coord;
  v.mesh.intmat = intmat;
  v.mesh.esuel = esuel;
  v.bnd.bface = bface;
  v.bnd.lfasu = lfasu;
  v.bnd.fsufa = fsufa;
  v.bnd.bconi = bconi;
  v.bnd.bconr = bconr;
  v.lines.nline = dravik::detail::in_view(nline);
  v.lines.nsurf = dravik::detail::in_view(nsurf);
  v.lines.bsurf = dravik::detail::in_view(bsurf);
  v.lines.tagsrf = dravik::detail::in_view(tagsrf);
  v.layer.blref = blref;
  v.lines.fxsurf = fxsurf;
  v.lines.taglin = dravik::detail::in_view(taglin);
  v.lines.ndomn = dravik::detail::in_view(ndomn);
  v.lines.tagvol = dravik::detail::in_view(tagvol);
  v.bnd.lpoib = lpoib;
  v.stamps.base = base;
  v.stamps.lpoin = lpoin;
  v.stamps.pmark = pmark;
  v.stamps.tmark = tmark;
  v.stamps.fmark = fmark;
  v.stamps.mark = mark;
  v.metric.met = met;
  v.meas.velem = velem;
  v.meas.qelem = qelem;
  v.meas.helem = helem;
  v.meas.aface = aface;
  v.meas.qface = qface;
  v.metric.iblmet = dravik::detail::in_view(iblmet);
  v.meas.colpoi = colpoi;
  v.meas.coltet = coltet;
  dravik::detail::BackgroundSurface back_{};
  v.back = &back_;
  v.back->iback = dravik::detail::in_view(iback);
  v.back->npoib = dravik::detail::in_view(npoib);
  v.back->nboub = dravik::detail::in_view(nboub);
  v.back->nfacb = dravik::detail::in_view(nfacb);
  v.back->nedgb = dravik::detail::in_view(nedgb);
  v.back->np2ed = dravik::detail::in_view(np2ed);
  v.back->coorb = dravik::detail::in_view(coorb);
  v.back->metbb = dravik::detail::in_view(metbb);
  v.back->bfacb = dravik::detail::in_view(bfacb);
  v.back->lfasb = dravik::detail::in_view(lfasb);
  v.back->fsufb = dravik::detail::in_view(fsufb);
  v.back->rfacb = dravik::detail::in_view(rfacb);
  v.back->inpoeb = dravik::detail::in_view(inpoeb);
  v.back->ledgb = dravik::detail::in_view(ledgb);
  v.back->hp2ed = dravik::detail::in_view(hp2ed);
  v.back->lp2ed = dravik::detail::in_view(lp2ed);
  v.back->lpobb = dravik::detail::in_view(lpobb);
  v.back->bboni = dravik::detail::in_view(bboni);
  v.back->bbonr = dravik::detail::in_view(bbonr);
  v.back->markb = markb;
  v.back->pmarb = pmarb;
  v.back->fmarb = fmarb;
  v.back->emarb = emarb;
  v.back->fbasb = dravik::detail::in_view(fbasb);
  v.back->nnodh = dravik::detail::in_view(nnodh);
  v.back->nnoeh = dravik::detail::in_view(nnoeh);
  v.back->inpohb = dravik::detail::in_view(inpohb);
  v.back->bhacb = dravik::detail::in_view(bhacb);
  dravik::detail::BackgroundMesh bkm_{};
  v.bkm = &bkm_;
  v.bkm->npobk = dravik::detail::in_view(npobk);
  v.bkm->nbobk = dravik::detail::in_view(nbobk);
  v.bkm->nelbk = dravik::detail::in_view(nelbk);
  v.bkm->nfabk = dravik::detail::in_view(nfabk);
  v.bkm->coobk = dravik::detail::in_view(coobk);
  v.bkm->lpbbk = dravik::detail::in_view(lpbbk);
  v.bkm->bcibk = dravik::detail::in_view(bcibk);
  v.bkm->bcrbk = dravik::detail::in_view(bcrbk);
  v.bkm->metbk = dravik::detail::in_view(metbk);
  v.bkm->gerbk = gerbk;
  v.bkm->intbk = dravik::detail::in_view(intbk);
  v.bkm->esubk = dravik::detail::in_view(esubk);
  v.bkm->bfabk = dravik::detail::in_view(bfabk);
  v.bkm->fsubk = dravik::detail::in_view(fsubk);
  v.bkm->lfabk = dravik::detail::in_view(lfabk);
  v.bkm->rfabk = dravik::detail::in_view(rfabk);
  v.bkm->marbk = marbk;
  v.bkm->tmrbk = tmrbk;
  v.bkm->fmrbk = fmrbk;
  v.edges.medge = *medge;
  v.edges.inpoed = inpoed;
  v.edges.ledg1 = ledg1;
  v.edges.vedge = vedge;
  dravik::detail::sweep_front(v, &itype, &solqua, &sqmax, &on, &on, &on, &off, &nffro, lffro,
                              &nfwrk, lfwrk, imem);
  (say(" new number of faces for surface iref ") << nffro).write();
  write_front();
}

}  // extern "C"
