#include "core/kernel/optim/volume_optimisation.h"

#include <algorithm>
#include <utility>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/common/live_entities.h"
#include "core/kernel/common/mesh_view.h"
#include "core/kernel/meshdb/compaction.h"
#include "core/kernel/meshdb/list_filters.h"
#include "core/kernel/optim/optim_detail.h"
#include "core/kernel/optim/optim_view.h"
#include "core/kernel/optim/volume_smoothing_pass.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/ridge/work_space.h"
#include "core/kernel/swap/cavity_swap.h"
#include "core/kernel/swap/volume_swap_pass.h"
#include "core/kernel/topology/topology.h"
#include "core/kernel/volume_services/delaunay.h"
#include "core/kernel/volume_services/volume_cavity.h"
#include "core/mesh/references.h"

namespace {

using dravik::WorkLease;
using dravik::WorkUse;
using dravik::detail::append_bounded;
using dravik::detail::print_heading;
using dravik::detail::print_text;
using dravik::detail::say;
using dravik::detail::tagged;

// The cavities of the reinsertion and the statistics record of the cavity operator.
constexpr int kCavity = 2056, kStats = 20, kIterations = 20, kPasses = 20;

struct ReinsertCavityUse : WorkUse<int> {
  static constexpr char name[] = "REINSOPT CAVITY";
};
struct SurfaceFlagsUse : WorkUse<int> {
  static constexpr char name[] = "OPTIMVOL SURFACE FLAGS";
};
struct FreeListUse : WorkUse<int> {
  static constexpr char name[] = "OPTIMVOL FREE LIST";
};

}  // namespace

namespace dravik::detail {

void reinsert_volume(const MeshView &v, const SweepLists &l, int ngstat, int *gstat) {
  dravik::detail::SweepSetup ss;
  if (!dravik::detail::begin_sweep(v, ngstat, gstat, ss)) return;
  const int verbosity = v.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  const double qunchk = ss.qunchk, htar2 = ss.htar2;
  const int icrit = 1, niopt = dravik::detail::kOptionSlots;
  int *iiopt = ss.iiopt;
  double *diopt = ss.diopt;
  int istat[kStats] = {};
  double rstat[kStats] = {};

  const auto im = dravik::table(v.intmat, *v.nnode);
  const auto ev = dravik::table(v.esuel, *v.nnode);
  int *stack = l.ledg1;
  int *next = l.ledg2;
  int nstack = dravik::detail::first_pool(v, l, qunchk, stack), nfree = 0;

  if (nstack > 0) {
    dravik::run_entry([&] {
      WorkLease<ReinsertCavityUse> work(3 * static_cast<std::size_t>(kCavity));
      int *elsup = work.data();
      int *ilsup = elsup + kCavity;
      int *fasup = ilsup + kCavity;
      const int cap = kCavity, nstat = kStats, nemin = 1, ngefa = 0;
      int gefac[1] = {0};
      for (int ipass = 1; ipass <= kPasses; ++ipass) {
        int nins = 0, nnext = 0;
        for (int s = 0; s < nstack; ++s) {
          const int ie = stack[s];
          if (ie < 1 || ie > *v.nelem || im(1, ie) <= 0) continue;
          for (int j = 1; j <= 4; ++j) {
            const int ak = ev(j, ie);
            if (ak <= 0 || v.coltet[ak - 1] != v.coltet[ie - 1]) continue;
            int k = 0;
            for (int i = 1; i <= 4 && k == 0; ++i)
              if (ev(i, ak) == ie) k = i;
            if (k == 0) {
              print_text("  ## WRONG TOPOLOGY : REINSOPT ");
              continue;
            }
            const int al = im(k, ak);
            int insert = 0;
            delcrit(v.ndimn, v.nnode, v.npoin, v.coord, v.met, v.coord + 3 * (al - 1),
                    v.met + 6 * (al - 1), &im(1, ie), &insert);
            if (!insert) continue;
            elsup[0] = ak;
            elsup[1] = ie;
            int nesup = 1, nfsup = 0, iopen = 0, iwarn = 0, ierro = 0;
            const int ipins = im(j, ie);
            delselvoswp(&niopt, iiopt, diopt, v.ndimn, v.nnode, v.nconi, v.nconr, v.npoin, v.nboun,
                        v.nelem, v.nface, v.coord, v.bconi, v.bconr, v.lpoib, v.intmat, v.esuel,
                        v.bface, v.fsufa, v.lfasu, v.met, &ipins, v.pmark, v.fmark, v.tmark, v.mark,
                        v.velem, v.helem, v.qelem, v.aface, v.qface, v.coltet, &icrit, &htar2, &cap,
                        &nesup, elsup, ilsup, &iopen, &iwarn, &ierro);
            // The reduction runs whatever the growth reported, and decides.
            kr_vredcav(&niopt, iiopt, diopt, v.ndimn, v.nnode, v.npoin, v.nface, v.nelem, v.coord,
                       v.met, v.lpoib, v.colpoi, v.intmat, v.esuel, v.bface, v.fsufa, v.lfasu,
                       v.velem, v.qelem, v.helem, v.mark, v.pmark, v.fmark, v.tmark, &ipins, &htar2,
                       &cap, &nfsup, fasup, &cap, &nemin, &nesup, elsup, ilsup, &ierro);
            if (ierro != 0 || nesup < 1) continue;
            const int nele0 = *v.nelem;
            int imem = 0;
            nfsup = 0;
            insmetgen(v.izor, &niopt, iiopt, diopt, v.ndimn, v.nnode, v.nconi, v.nconr, v.melem,
                      v.mpoin, v.mboun, v.mface, v.npoin, v.nboun, v.nelem, v.nface, v.coord,
                      v.intmat, v.esuel, v.bface, v.fsufa, v.lfasu, v.lpoib, v.lpoin, v.bconi,
                      v.bconr, &ipins, v.met, &ngefa, gefac, v.velem, v.helem, v.qelem, v.aface,
                      v.qface, v.pmark, v.fmark, v.tmark, v.mark, v.nsurf, l.fxsurf, v.colpoi,
                      v.coltet, v.lfasu, &cap, &nfsup, fasup, &cap, &nesup, elsup, &imem, &nstat,
                      istat, rstat, &ierro);
            if (ierro != 0) continue;
            ++nins;
            for (int t = nele0 + 1; t <= *v.nelem; ++t) {
              if (v.qelem[t - 1] > qunchk) append_bounded(*v.medge, nnext, next, t);
              for (int n = 1; n <= 4; ++n) v.base[im(n, t) - 1] = t;
            }
            for (int r = 0; r < nesup; ++r) append_bounded(*v.medge, nfree, l.lefre, elsup[r]);
            break;
          }
        }
        (say(" ") << nins << " number of elements in stack " << nnext).write();
        if (nins == 0) break;
        if (*l.ifro > 0)
          dravik::detail::append_to_front(*v.nnode, *v.nelem, v.intmat, nnext, next, *l.mefro,
                                          *l.nefro, l.lefro);
        std::swap(stack, next);
        nstack = nnext;
      }
    });
  }
  if (verbosity >= 3) dravik::detail::print_operator_line(istat);
  dravik::detail::sweep_histogram(v);
}

}  // namespace dravik::detail

extern "C" {

void kr_reinsopt(DRAVIK_SWEEP_PASS_ARGS, const int *ngstat, int *gstat) {
  dravik::detail::MeshView v{};
  DRAVIK_SWEEP_PASS_VIEW(v);
  dravik::detail::reinsert_volume(v, DRAVIK_SWEEP_LISTS, *ngstat, gstat);
}

}  // extern "C"

namespace dravik::detail {

void optimise_volume(const MeshView &v, int nstat_qua, double *stat_qua, int nstat_len,
                     double *stat_len) {
  dravik::run_entry([&] {
    dravik::detail::PassTimer timer;
    std::fill(stat_qua, stat_qua + std::max(nstat_qua, 0), 0.0);
    std::fill(stat_len, stat_len + std::max(nstat_len, 0), 0.0);
    int stat_ins[kStats] = {}, stat_swap[kStats] = {}, stat_move[kStats] = {};
    if (*v.nelem <= 0) return;
    need_edge_room(v, std::max(*v.melem, *v.mpoin), "  ## ERROR: KR_OPTIMVOL: INCREASE MEDGE ");
    WorkLease<SurfaceFlagsUse> fxsurf(static_cast<std::size_t>(std::max(*v.nsurf, 1)));
    std::fill(fxsurf.data(), fxsurf.data() + std::max(*v.nsurf, 0), 1);
    WorkLease<FreeListUse> lefre(static_cast<std::size_t>(*v.medge));
    const bool talk = dravik_reports_progress(v.iopt);
    if (talk) dravik::detail::print_banner(" |         VOLUME OPTIMIZATION           |");
    dump_pass_state(v, "           OPTIMIZATION INPUT          ", "dbg_optvol_in");
    if (v.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 2) print_text("   ");

    int nselected = 0;
    for (int i = 1; i <= *v.ndomn; ++i) {
      if (v.tagvol[i - 1] != 1) continue;
      int udomn = 0, ierro = 0;
      kro_getmapdomn(v.izor, &i, &udomn, &ierro);
      if (talk) (say(" domain ") << (ierro == 0 ? udomn : i) << " will be optimized ").write();
      ++nselected;
    }

    const auto im = dravik::table(v.intmat, *v.nnode);
    const SelectedPart part(v, HistogramScope::stamped_tets, nstat_len, stat_len, nstat_qua,
                            stat_qua);
    if (dravik::detail::report_before(v, nselected, part)) {
      double qunchksmo = 0, qunchkswa = 0;
      int dosmo = 0, doswa = 0, doins = 0;
      kr_getvolsmooqunchk(v.nopt, v.iopt, v.dopt, &qunchksmo);
      kr_getvolswapqunchk(v.nopt, v.iopt, v.dopt, &qunchkswa);
      kr_getvolsmoo(v.nopt, v.iopt, v.dopt, &dosmo);
      kr_getvolswap(v.nopt, v.iopt, v.dopt, &doswa);
      kr_getvolreinsert(v.nopt, v.iopt, v.dopt, &doins);
      double two = 2.0;
      if (qunchkswa <= 0) kr_setvolswapqunchk(v.nopt, v.iopt, v.dopt, &two);
      if (qunchksmo < 0) kr_setvolsmooqunchk(v.nopt, v.iopt, v.dopt, &two);
      const double qunchk = std::min(qunchkswa, qunchksmo);

      // The front: every bad tetrahedron of the selected domains, the stored quality against
      // the threshold as read.
      int nefro = 0;
      const int ifro = 1, mefro = *v.medge;
      dravik::kernel::for_each_live_tet(im, *v.nelem, [&](int ie) {
        if (tagged(*v.ndomn, v.tagvol, v.coltet[ie - 1]) && v.qelem[ie - 1] > qunchk)
          append_bounded(mefro, nefro, v.ledg3, ie);
      });
      int nefr0 = nefro;

      const SweepLists l{fxsurf.data(), lefre.data(), v.ledg1, v.ledg2,
                         &ifro,         &mefro,       &nefro,  v.ledg3};
      for (int k = 1; k <= kIterations; ++k) {
        if (doins != 0) reinsert_volume(v, l, kStats, stat_ins);
        if (doswa != 0) swap_volume(v, l, kStats, stat_swap);
        cmparray1(v.nnode, v.nelem, &nefr0, &nefro, v.intmat, v.ledg3);
        if (dosmo != 0) smooth_volume(v, l, kStats, stat_move);
        // The next iteration starts from what this one produced.
        cmparrayidx(v.nnode, v.nelem, &nefr0, &nefro, v.intmat, v.mark, v.tmark, v.ledg3);
        nefr0 = nefro;
        using dravik::ffmt::I;
        const int swaps = stat_swap[1] + stat_swap[2] + stat_swap[3];
        if (talk)
          print_text("    Iteration " + I(k, 4) + dravik::ffmt::X(6) + I(swaps, 10) +
                     " swap performed " + I(stat_swap[0], 10) + " swap rejected " +
                     I(stat_swap[5], 10) + " removed " + I(stat_move[0], 10) + " smoothed ");
        if (swaps == 0 && stat_move[0] == 0) break;
      }
    }

    close_pass(v, part, "dbg_optvol_out", timer, "  cpu volume optimization ",
               " |         END VOLUME OPTIMIZATION       |");
  });
}

}  // namespace dravik::detail

// The runs of kr_optimvol's arguments its view takes whole (named first_last); the header spells
// the signature out.
#define DRAVIK_OPTIMVOL_NDOMN_RFACE                                                               \
  const int *ndomn, const int *tagvol, int *lpoib, int *base, int *pmark, int *tmark, int *fmark, \
      int *mark, double *met, double *velem, double *qelem, double *helem, double *aface,         \
      double *qface, double *rface
#define DRAVIK_OPTIMVOL_NDOMN_RFACE_NAMES                                                        \
  ndomn, tagvol, lpoib, base, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface, \
      rface
#define DRAVIK_OPTIMVOL_COLPOI_VEDGE                                                             \
  int *colpoi, int *coltet, const int *npobk, const int *nbobk, const int *nelbk,                \
      const int *nfabk, const double *coobk, const int *lpbbk, const int *bcibk,                 \
      const double *bcrbk, const double *metbk, int *gerbk, const int *intbk, const int *esubk,  \
      const int *bfabk, const int *fsubk, const int *lfabk, const double *rfabk, int *marbk,     \
      int *tmrbk, int *fmrbk, const int *medge, int *inpoed, int *ledge, int *ledg1, int *ledg2, \
      int *ledg3, double *vedge
#define DRAVIK_OPTIMVOL_COLPOI_VEDGE_NAMES                                                        \
  colpoi, coltet, npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk,    \
      esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, medge, inpoed, ledge, ledg1, ledg2, \
      ledg3, vedge

extern "C" {

void kr_optimvol(DRAVIK_PASS_MESH_ARGS, const int *nsurf, const int * /*bsurf*/,
                 DRAVIK_OPTIMVOL_NDOMN_RFACE, const int * /*iblmet*/, DRAVIK_OPTIMVOL_COLPOI_VEDGE,
                 double * /*vedg1*/, int *lpoin, const int *nstat_qua, double *stat_qua,
                 const int *nstat_len, double *stat_len) {
  dravik::detail::MeshView v{};
  DRAVIK_PASS_MESH_VIEW(v);
  DRAVIK_VIEW_SET(v, nsurf, DRAVIK_OPTIMVOL_NDOMN_RFACE_NAMES, DRAVIK_OPTIMVOL_COLPOI_VEDGE_NAMES,
                  lpoin);
  dravik::detail::optimise_volume(v, *nstat_qua, stat_qua, *nstat_len, stat_len);
}

}  // extern "C"

#undef DRAVIK_OPTIMVOL_NDOMN_RFACE
#undef DRAVIK_OPTIMVOL_NDOMN_RFACE_NAMES
#undef DRAVIK_OPTIMVOL_COLPOI_VEDGE
#undef DRAVIK_OPTIMVOL_COLPOI_VEDGE_NAMES
