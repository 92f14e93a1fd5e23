#include "core/kernel/driver/sequencer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/timer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/missing_routine.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/localisation/surface_metric_interpolation.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"
#include "core/kernel/services/report/statistics.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/surface/lines/line_driver.h"
#include "core/kernel/surface/surface_pass/global_surface_adaptation.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/volume/volume_pass/volume_pass_view.h"

namespace {

using dravik::detail::say;

// Quality bound of the passes: 1e6 in the normalised measure (the raw one is 36/sqrt(3) larger).
const double kGqmax = 1.0e6 / (std::sqrt(3.0) / 36.0);
constexpr double kTolqua = 1.0e6;
// The sizing sources correct the boundary metric in at most this many surface passes.
constexpr int kSourceCycles = 5;
constexpr int kMetricSize = 6;
// The normalised face quality above which the twin's line road swaps edges.
constexpr double kSwapQuality = 4.0;

// The banner lines are written as they stand: the frame's side lines open without a blank.
void banner(const char* title) {
  std::printf(" --------------------------------------- \n");
  std::printf("|                                       |\n");
  std::printf("%s\n", title);
  std::printf("|                                       |\n");
  std::printf(" --------------------------------------- \n");
}

}  // namespace

namespace dravik::detail {
namespace {

// The sequence of kr_unitmsh; with metbk (the writable background metric) that of its
// local-work-space twin: the surface stage in the boundary metric scaled to each vertex's
// surface frame, the volume passes in work memory, no CAD projection, and the line road
// straight to the line pass, its edge swaps always run.
void sequence(MeshView& v, int* nunit, int istra, int* imem, double* metbk) {
  const bool locwk = metbk != nullptr;
  dravik::run_entry([&] {
    auto io = [&v](int slot) -> int& { return v.opt.iopt[slot - 1]; };
    auto verbose = [&](int level) { return io(DRAVIK_IOPT_VERBOSITY) >= level; };
    *imem = 0;
    const int dovol = io(DRAVIK_IOPT_ADAPT_VOLUME), ivolnew = io(DRAVIK_IOPT_VOLUME_METHOD);

    // The volume pass keeps its fronts (points in ledg3, elements in ledg1) and its lists in
    // the edge tables: too small a capacity ends the run rather than overrunning them.
    auto need_edges = [&](long long need) {
      if (need <= v.edges.medge) return;
      say("  ## FATAL ERROR: WRONG ALLOCATION => REALLOCATE MEDGE ").write();
      say("  RE-COMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    };
    int npfro = 0, mefro = 0, nefro = 0;
    auto volume_pass = [&] {
      npfro = 0, mefro = v.mesh.melem, nefro = 0;
      if (locwk)
        adapt_volume_locwk(v, nunit, &npfro, v.edges.ledg3, &mefro, &nefro, v.edges.ledg1, imem);
      else
        adapt_volume(v, nunit, &npfro, v.edges.ledg3, &mefro, &nefro, v.edges.ledg1, imem);
    };
    auto surface_pass = [&] {
      double tolqua = kTolqua, gqmax = kGqmax;
      adapt_surface(v, &tolqua, &gqmax, imem);
    };

    // Source correction: the sizing sources may shrink the boundary metric after a surface
    // pass, which then has to run again on the corrected metric.
    auto source_cycles = [&] {
      for (int cycle = 1; cycle <= kSourceCycles; ++cycle) {
        surface_pass();
        int ierro = 0, ncor = 0;
        dravik_applysurfsrc(v.opt.izor, &ierro, &ncor);
        if (verbose(1)) (say(" number of correction(s) ") << ncor).write();
        if (ncor < 1) break;
        if (io(DRAVIK_IOPT_HEIGHT_CONTROL) == 1) {
          const int nnmet = kMetricSize;
          double hmin = 0, htar = 0, hmsf = 0, htsf = 0;
          statmetric2(&v.mesh.ndimn, &nnmet, v.mesh.npoin, v.stamps.lpoin, v.bnd.lpoib,
                      v.metric.met, &hmin, &htar, &hmsf, &htsf);
          v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1] = htar * htar;
          if (verbose(1)) (say("  correction of htar ") << htar).write();
        }
      }
    };

    // The line road: the surface pass without insertion, swaps or smoothing, then the line pass;
    // the global surface pass and the finishing steps after it, unless only the lines are asked
    // for.
    auto line_road = [&] {
      const std::array<int, 4> kept{io(DRAVIK_IOPT_INSERT), io(DRAVIK_IOPT_COLLAPSE),
                                    io(DRAVIK_IOPT_SWAP_STAGE), io(DRAVIK_IOPT_SMOOTH_STAGE)};
      io(DRAVIK_IOPT_INSERT) = io(DRAVIK_IOPT_SWAP_STAGE) = io(DRAVIK_IOPT_SMOOTH_STAGE) = 0;
      surface_pass();
      for (int k = 0; k < 4; ++k) io(DRAVIK_IOPT_INSERT + k) = kept[static_cast<std::size_t>(k)];
      remesh_lines(v, nullptr, v.edges.medge / 2, imem);
      if (io(DRAVIK_IOPT_LINE_ONLY) != 1) finish_global_surface_road(v, kTolqua, kGqmax, imem);
    };
    // The twin's line road: the line pass at once; after the global pass the edge swaps of the
    // worst faces, then the smoothing when iopt(53), as it was on entry, asks.
    const int smooth = io(DRAVIK_IOPT_SMOOTH_STAGE);
    auto line_road_locwk = [&] {
      remesh_lines(v, nullptr, v.edges.medge / 2, imem);
      if (io(DRAVIK_IOPT_LINE_ONLY) == 1) return;
      regenerate_and_recombine(v, imem);
      int memspa[8];
      inimemspace(v.mesh.nboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, memspa);
      const double qunck0 = kSwapQuality;
      optimise_surface_edges(swap_records(v), v.edges.ledg1, v.edges.ledg2, v.edges.vedge, &qunck0,
                             memspa, imem);
      if (smooth == 1) {
        double tolqua = kTolqua, gqmax = kGqmax;
        optimise_surface_front(smoothing_records(v), &tolqua, &gqmax, imem);
      }
    };

    if (istra != 2) {
      if (io(DRAVIK_IOPT_ADAPT_SURFACE) >= 1) {
        std::optional<dravik::HandleTimer> timer;
        if (!locwk && verbose(1)) banner("|         SURFACE MESH ADAPTATION       |");
        if (locwk || verbose(1)) {
          timer.emplace();
          timer->start();
        }
        // The twin adapts the boundary in the metric scaled to each vertex's surface frame.
        std::vector<double> srfbk;
        if (locwk) {
          sized_or_exit(srfbk, 6 * static_cast<std::size_t>(std::max(*v.bkm->npobk, 0)),
                        "kr_unitmsh_locwk srfbk");
          kr_doscalesrfmetric(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr,
                              v.mesh.npoin, v.mesh.nboun, v.mesh.coord, v.bnd.lpoib, v.bnd.bconi,
                              v.bnd.bconr, v.metric.met, v.bkm->npobk, v.bkm->nbobk, v.bkm->nfabk,
                              v.bkm->coobk, v.bkm->lpbbk, v.bkm->bcibk, v.bkm->bcrbk, metbk,
                              srfbk.data(), v.bkm->bfabk, v.bkm->fsubk, v.bkm->lfabk, v.bkm->rfabk,
                              v.bkm->fmrbk, v.bkm->marbk);
        }
        // Collapse-only volume pass: short edges go before the surface is touched.
        // The caller's own -empty must reach the volume stage: put its switch back.
        need_edges(std::max(v.mesh.mpoin, v.mesh.melem));
        const int empty = io(DRAVIK_IOPT_EMPTY_MESH);
        io(DRAVIK_IOPT_EMPTY_MESH) = 1;
        volume_pass();
        io(DRAVIK_IOPT_EMPTY_MESH) = empty;
        if (!locwk) project_on_cad(v, imem);
        if (io(DRAVIK_IOPT_SURFACE_METHOD) == 0)
          source_cycles();
        else if (locwk)
          line_road_locwk();
        else
          line_road();
        if (timer) timer->report("   surface remeshing cpu time ");
        if (locwk)
          kr_unscalesrfmetric(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr,
                              v.mesh.npoin, v.mesh.nboun, v.mesh.coord, v.bnd.lpoib, v.bnd.bconi,
                              v.bnd.bconr, v.metric.met, v.bkm->npobk, v.bkm->nbobk, v.bkm->nfabk,
                              v.bkm->coobk, v.bkm->lpbbk, v.bkm->bcibk, v.bkm->bcrbk, metbk,
                              srfbk.data(), v.bkm->bfabk, v.bkm->fsubk, v.bkm->lfabk, v.bkm->rfabk,
                              v.bkm->fmrbk, v.bkm->marbk);
        if (*imem == 1) return;
      }
      if (istra == 1) return;
    }

    if (dovol <= 0 || *v.mesh.nelem <= 0 || io(DRAVIK_IOPT_OPTIMISE_ONLY) == 1) return;
    if (!locwk && verbose(1)) banner("|         VOLUME MESH ADAPTATION        |");
    if (ivolnew != 1) {
      dravik::detail::say_retired_volume_adaptation();
      dravik_invalidusage();
    }
    need_edges(static_cast<long long>(v.mesh.mpoin) + v.mesh.melem);
    dravik::HandleTimer timer;
    timer.start();
    volume_pass();
    if (verbose(1)) timer.report("   volume remeshing cpu time ");
  });
}

}  // namespace

void run_sequence(MeshView& v, int* nunit, int istra, int* imem) {
  sequence(v, nunit, istra, imem, nullptr);
}

void run_sequence_locwk(MeshView& v, double* metbk, int* nunit, int istra, int* imem) {
  sequence(v, nunit, istra, imem, metbk);
}

}  // namespace dravik::detail

namespace {

// The records of kr_unitmsh's arguments, which its local-work-space twin shares (the edge
// lengths vedg1 and the line metric are not read). The view points at the background records
// held here: built in place, never copied.
struct SequenceArguments {
  SequenceArguments(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                    const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                    const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                    int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                    int* lfasu, int* fsufa, int* bconi, double* bconr, int* nline, int* nsurf,
                    int* bsurf, int* tagsrf, int* blref, int* fxsurf, int* taglin, const int* mdomn,
                    int* ndomn, int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark,
                    int* tmark, int* fmark, int* mark, double* met, double* metsrf, double* velem,
                    double* qelem, double* helem, double* aface, double* qface, double* rface,
                    int* iblmet, int* colpoi, int* coltet, double* dispw, int* facwp,
                    const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
                    double* vedge, int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb,
                    int* np2ed, double* coorb, double* metbb, int* bfacb, int* lfasb, int* fsufb,
                    double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb,
                    int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                    int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk,
                    int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk,
                    double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk,
                    int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk)
      : back(dravik::detail::background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb,
                                                metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb,
                                                hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb,
                                                fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb)),
        bkm(dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk,
                                            metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk,
                                            marbk, tmrbk, fmrbk, nullptr)),
        view{.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
             .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface,
                                                   mboun, npoin, nelem, nface, nboun, coord, intmat,
                                                   esuel),
             .bnd =
                 dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
             .lines = {.nline = nline,
                       .nsurf = nsurf,
                       .bsurf = bsurf,
                       .tagsrf = tagsrf,
                       .fxsurf = fxsurf,
                       .taglin = taglin,
                       .mdomn = *mdomn,
                       .ndomn = ndomn,
                       .tagvol = tagvol},
             .metric = {.met = met, .metsrf = metsrf, .iblmet = iblmet},
             .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi,
                                                       coltet),
             .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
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
             .bkm = &bkm} {}
  SequenceArguments(const SequenceArguments&) = delete;
  SequenceArguments& operator=(const SequenceArguments&) = delete;

  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back;
  const dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm;
  dravik::detail::MeshView view;
};

}  // namespace

extern "C" {

void kr_unitmsh(int64_t* izor, int* nunit, const int* istra, const int* /*ibladp*/, int* nopt,
                int* iopt, double* dopt, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, int* nline, int* nsurf, int* bsurf, int* tagsrf, int* blref,
                int* fxsurf, int* taglin, const int* mdomn, int* ndomn, int* tagvol, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* metsrf, double* /*metlin*/, double* velem, double* qelem, double* helem,
                double* aface, double* qface, double* rface, int* iblmet, int* colpoi, int* coltet,
                double* dispw, int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1,
                int* ledg2, int* ledg3, double* vedge, double* /*vedg1*/, int* iback, int* npoib,
                int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb,
                int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
                int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb,
                int* bhacb, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk,
                int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk,
                int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
                int* tmrbk, int* fmrbk, double* /*dirbk*/, int* imem) {
  SequenceArguments r(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface,
                      mboun, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa,
                      bconi, bconr, nline, nsurf, bsurf, tagsrf, blref, fxsurf, taglin, mdomn,
                      ndomn, tagvol, lpoib, base, lpoin, pmark, tmark, fmark, mark, met, metsrf,
                      velem, qelem, helem, aface, qface, rface, iblmet, colpoi, coltet, dispw,
                      facwp, medge, inpoed, ledge, ledg1, ledg2, ledg3, vedge, iback, npoib, nboub,
                      nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb,
                      hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh,
                      nnoeh, inpohb, bhacb, npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk,
                      metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk);
  dravik::detail::run_sequence(r.view, nunit, *istra, imem);
}

void kr_unitmsh_locwk(
    int64_t* izor, int* nunit, const int* istra, const int* /*ibladp*/, int* nopt, int* iopt,
    double* dopt, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
    const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
    int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
    int* fsufa, int* bconi, double* bconr, int* nline, int* nsurf, int* bsurf, int* tagsrf,
    int* blref, int* fxsurf, int* taglin, const int* mdomn, int* ndomn, int* tagvol, int* lpoib,
    int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* metsrf, double* /*metlin*/, double* velem, double* qelem, double* helem, double* aface,
    double* qface, double* rface, int* iblmet, int* colpoi, int* coltet, double* dispw, int* facwp,
    const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge,
    int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
    double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
    int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
    int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk,
    int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
    double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
    double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* /*dirbk*/, int* imem) {
  SequenceArguments r(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface,
                      mboun, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa,
                      bconi, bconr, nline, nsurf, bsurf, tagsrf, blref, fxsurf, taglin, mdomn,
                      ndomn, tagvol, lpoib, base, lpoin, pmark, tmark, fmark, mark, met, metsrf,
                      velem, qelem, helem, aface, qface, rface, iblmet, colpoi, coltet, dispw,
                      facwp, medge, inpoed, ledge, ledg1, ledg2, ledg3, vedge, iback, npoib, nboub,
                      nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb,
                      hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh,
                      nnoeh, inpohb, bhacb, npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk,
                      metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk);
  dravik::detail::run_sequence_locwk(r.view, metbk, nunit, *istra, imem);
}

}  // extern "C"
