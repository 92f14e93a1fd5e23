#include "core/kernel/surface/surface_pass/adaptation_front_ends.h"

#include <cmath>
#include <vector>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/surface/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"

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

void sweep_front(MeshView& v, const int* itype, double* solqua, double* sqmax, const int* doins,
                 const int* dorem, const int* doswp, const int* dosmo, int* nffro, int* lffro,
                 int* nfwrk, int* lfwrk, int* imem) {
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
      const FrontStep s{.icrit = &icrit,
                        .dosiz = dosiz,
                        .upsiz = upsiz,
                        .htar2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1],
                        .tolqua = -1.9,
                        .gqmax = -1.0,
                        .solqua = *solqua,
                        .sqmax = *sqmax,
                        .merror = merror,
                        .inser = inser.data(),
                        .mrger = mrger.data(),
                        .swper = swper.data(),
                        .mover = mover.data(),
                        .nffro = nffro,
                        .lffro = lffro,
                        .nfwrk = nfwrk,
                        .lfwrk = lfwrk,
                        .lpfro = v.edges.ledg1,
                        .memspa = memspa};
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

void kr_adapsurffront_unused(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* itype, double* solqua,
    double* sqmax, const int* doins, const int* dorem, const int* doswp, const int* dosmo,
    int* nffro, int* lffro, int* nfwrk, int* lfwrk, const int* medge, int* inpoed, int* ledg1,
    double* vedge, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
    const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
    int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
    int* fsufa, int* bconi, double* bconr, const int* nline, const int* nsurf, const int* ndomn,
    const int* bsurf, const int* tagsrf, int* blref, int* fxsurf, const int* taglin,
    const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, const int* iblmet, int* colpoi, int* coltet, const int* iback, const int* npoib,
    const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed, const double* coorb,
    const double* metbb, const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* imem) {
  // The switches are read-only here: the view points at copies, the caller's stay as handed.
  int iback_ = *iback, iblmet_ = *iblmet;
  const auto back_ = dravik::detail::background_surface(
      &iback_, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb,
      ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh,
      inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nline = nline,
                .nsurf = nsurf,
                .bsurf = bsurf,
                .tagsrf = tagsrf,
                .fxsurf = fxsurf,
                .taglin = taglin,
                .ndomn = ndomn,
                .tagvol = tagvol},
      .metric = {.met = met, .iblmet = &iblmet_},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .inpoed = inpoed, .ledg1 = ledg1, .vedge = vedge},
      .layer = {.blref = blref},
      .back = &back_,
      .bkm = &bkm_};
  dravik::detail::sweep_front(v, itype, solqua, sqmax, doins, dorem, doswp, dosmo, nffro, lffro,
                              nfwrk, lfwrk, imem);
}

void kr_adapsurfmain(
    int64_t* izor, int* /*nunit*/, int* nopt, int* iopt, double* dopt, int* lffro, int* lfwrk,
    const int* medge, int* inpoed, int* ledg1, double* vedge, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nline,
    const int* nsurf, const int* ndomn, const int* bsurf, const int* tagsrf, int* blref,
    int* fxsurf, const int* taglin, const int* tagvol, int* lpoib, int* base, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem, double* qelem,
    double* helem, double* aface, double* qface, const int* iblmet, int* colpoi, int* coltet,
    const int* iback, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
    const int* np2ed, const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb, const int* hp2ed,
    const int* lp2ed, const int* lpobb, const int* bboni, const double* bbonr, int* markb,
    int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
    const int* inpohb, const int* bhacb, const int* npobk, const int* nbobk, const int* nelbk,
    const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
    const double* metbk, int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
    const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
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
  // The switches are read-only here: the view points at copies, the caller's stay as handed.
  int iback_ = *iback, iblmet_ = *iblmet;
  const auto back_ = dravik::detail::background_surface(
      &iback_, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb,
      ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh,
      inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nline = nline,
                .nsurf = nsurf,
                .bsurf = bsurf,
                .tagsrf = tagsrf,
                .fxsurf = fxsurf,
                .taglin = taglin,
                .ndomn = ndomn,
                .tagvol = tagvol},
      .metric = {.met = met, .iblmet = &iblmet_},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .inpoed = inpoed, .ledg1 = ledg1, .vedge = vedge},
      .layer = {.blref = blref},
      .back = &back_,
      .bkm = &bkm_};
  dravik::detail::sweep_front(v, &itype, &solqua, &sqmax, &on, &on, &on, &off, &nffro, lffro,
                              &nfwrk, lfwrk, imem);
  (say(" new number of faces for surface iref ") << nffro).write();
  write_front();
}

}  // extern "C"
