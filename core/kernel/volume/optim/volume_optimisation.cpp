#include "core/kernel/volume/optim/volume_optimisation.h"

#include <algorithm>
#include <utility>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/optim/optim_view.h"
#include "core/kernel/volume/optim/volume_smoothing_pass.h"
#include "core/kernel/volume/smoothing/optim_detail.h"
#include "core/kernel/volume/swap/cavity_swap.h"
#include "core/kernel/volume/swap/volume_swap_pass.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"
#include "core/kernel/volume/volume_services/delaunay.h"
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

void reinsert_volume(MeshView &v, const SweepLists &l, int ngstat, int *gstat) {
  dravik::detail::SweepSetup ss;
  if (!dravik::detail::begin_sweep(v, ngstat, gstat, ss)) return;
  const int verbosity = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  const double qunchk = ss.qunchk, htar2 = ss.htar2;
  const int icrit = 1, niopt = dravik::detail::kOptionSlots;
  int *iiopt = ss.iiopt;
  double *diopt = ss.diopt;
  int istat[kStats] = {};
  double rstat[kStats] = {};

  const auto im = dravik::table(v.mesh.intmat, v.mesh.nnode);
  const auto ev = dravik::table(v.mesh.esuel, v.mesh.nnode);
  int *stack = l.ledg1;
  int *next = l.ledg2;
  int nstack = dravik::detail::first_pool(v, v.lines, l, qunchk, stack), nfree = 0;

  if (nstack > 0) {
    dravik::run_entry([&] {
      WorkLease<ReinsertCavityUse> work(3 * static_cast<std::size_t>(kCavity));
      int *elsup = work.data();
      int *ilsup = elsup + kCavity;
      int *fasup = ilsup + kCavity;
      const int cap = kCavity, nstat = kStats, nemin = 1, ngefa = 0;
      int gefac[1] = {0};
      const dravik::detail::ReadOnly<dravik::detail::VolumeMesh> read_mesh = v.mesh;
      const dravik::detail::ReadOnly<dravik::detail::Metric> read_metric = v.metric;
      const dravik::detail::CavityOptionRecord opts{
          .niopt = &niopt, .iiopt = iiopt, .diopt = diopt};
      for (int ipass = 1; ipass <= kPasses; ++ipass) {
        int nins = 0, nnext = 0;
        for (int s = 0; s < nstack; ++s) {
          const int ie = stack[s];
          if (ie < 1 || ie > *v.mesh.nelem || im(1, ie) <= 0) continue;
          for (int j = 1; j <= 4; ++j) {
            const int ak = ev(j, ie);
            if (ak <= 0 || v.meas.coltet[ak - 1] != v.meas.coltet[ie - 1]) continue;
            int k = 0;
            for (int i = 1; i <= 4 && k == 0; ++i)
              if (ev(i, ak) == ie) k = i;
            if (k == 0) {
              print_text("  ## WRONG TOPOLOGY : REINSOPT ");
              continue;
            }
            const int al = im(k, ak);
            int insert = 0;
            delcrit(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.coord, v.metric.met,
                    v.mesh.coord + 3 * (al - 1), v.metric.met + 6 * (al - 1), &im(1, ie), &insert);
            if (!insert) continue;
            elsup[0] = ak;
            elsup[1] = ie;
            int nesup = 1, nfsup = 0, iwarn = 0, ierro = 0;
            const int ipins = im(j, ie);
            dravik::detail::grow_swap_cavity(read_mesh, read_metric, v.stamps, v.meas.coltet, ipins,
                                             icrit, cap, &nesup, elsup, &iwarn, &ierro);
            // The reduction runs whatever the growth reported, and decides.
            ierro = dravik::detail::reduce_cavity(opts, read_mesh, read_metric, v.meas, v.stamps,
                                                  ipins, htar2, nemin, &nesup, elsup, ilsup);
            if (ierro != 0 || nesup < 1) continue;
            const int nele0 = *v.mesh.nelem;
            int imem = 0;
            nfsup = 0;
            dravik::detail::insert_point(
                dravik::detail::cavity_mesh(v.opt.izor, &niopt, iiopt, diopt, v.mesh, v.bnd,
                                            v.metric, v.meas, v.stamps,
                                            {.ipoi1 = ipins,
                                             .ngefa = ngefa,
                                             .gefac = gefac,
                                             .nsurf = v.lines.nsurf,
                                             .blref = l.fxsurf,
                                             .colpoi = v.meas.colpoi,
                                             .colfac = v.bnd.lfasu}),
                {.mfsup = cap,
                 .nfsup = &nfsup,
                 .fasup = fasup,
                 .mesup = cap,
                 .nesup = &nesup,
                 .elsup = elsup,
                 .imem = &imem,
                 .nstat = nstat,
                 .istat = istat,
                 .rstat = rstat,
                 .ierro = &ierro});
            if (ierro != 0) continue;
            ++nins;
            for (int t = nele0 + 1; t <= *v.mesh.nelem; ++t) {
              if (v.meas.qelem[t - 1] > qunchk) append_bounded(v.edges.medge, nnext, next, t);
              for (int n = 1; n <= 4; ++n) v.stamps.base[im(n, t) - 1] = t;
            }
            for (int r = 0; r < nesup; ++r) append_bounded(v.edges.medge, nfree, l.lefre, elsup[r]);
            break;
          }
        }
        (say(" ") << nins << " number of elements in stack " << nnext).write();
        if (nins == 0) break;
        if (*l.ifro > 0)
          dravik::detail::append_to_front(v.mesh.nnode, *v.mesh.nelem, v.mesh.intmat, nnext, next,
                                          *l.mefro, *l.nefro, l.lefro);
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

void kr_reinsopt(int64_t *izor, int *nopt, int *iopt, double *dopt, const int *ndimn,
                 const int *nnode, const int *nconi, const int *nconr, const int *mpoin,
                 const int *melem, const int *mface, const int *mboun, int *npoin, int *nelem,
                 int *nface, int *nboun, double *coord, int *intmat, int *esuel, int *bface,
                 int *lfasu, int *fsufa, int *bconi, double *bconr, const int *nsurf,
                 const int * /*bsurf*/, const int *fxsurf, const int *ndomn, const int *tagvol,
                 int *lpoib, int *base, int *lpoin, int *pmark, int *tmark, int *fmark, int *mark,
                 double *met, double *velem, double *qelem, double *helem, double *aface,
                 double *qface, int *colpoi, int *coltet, const int *medge, int *lefre, int *ledge,
                 int *ledg1, int *ledg2, const int *ifro, const int *mefro, int *nefro, int *lefro,
                 const int *ngstat, int *gstat) {
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .ledge = ledge}};
  dravik::detail::reinsert_volume(v, {fxsurf, lefre, ledg1, ledg2, ifro, mefro, nefro, lefro},
                                  *ngstat, gstat);
}

}  // extern "C"

namespace dravik::detail {

void optimise_volume(MeshView &v, int nstat_qua, double *stat_qua, int nstat_len,
                     double *stat_len) {
  dravik::run_entry([&] {
    dravik::detail::PassTimer timer;
    std::fill(stat_qua, stat_qua + std::max(nstat_qua, 0), 0.0);
    std::fill(stat_len, stat_len + std::max(nstat_len, 0), 0.0);
    int stat_ins[kStats] = {}, stat_swap[kStats] = {}, stat_move[kStats] = {};
    if (*v.mesh.nelem <= 0) return;
    need_edge_room(v, std::max(v.mesh.melem, v.mesh.mpoin),
                   "  ## ERROR: KR_OPTIMVOL: INCREASE MEDGE ");
    WorkLease<SurfaceFlagsUse> fxsurf(static_cast<std::size_t>(std::max(*v.lines.nsurf, 1)));
    std::fill(fxsurf.data(), fxsurf.data() + std::max(*v.lines.nsurf, 0), 1);
    WorkLease<FreeListUse> lefre(static_cast<std::size_t>(v.edges.medge));
    const bool talk = dravik_reports_progress(v.opt.iopt);
    if (talk) dravik::detail::print_banner(" |         VOLUME OPTIMIZATION           |");
    dump_pass_state(v, "           OPTIMIZATION INPUT          ", "dbg_optvol_in");
    if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 2) print_text("   ");

    int nselected = 0;
    for (int i = 1; i <= *v.lines.ndomn; ++i) {
      if (v.lines.tagvol[i - 1] != 1) continue;
      int udomn = 0, ierro = 0;
      kro_getmapdomn(v.opt.izor, &i, &udomn, &ierro);
      if (talk) (say(" domain ") << (ierro == 0 ? udomn : i) << " will be optimized ").write();
      ++nselected;
    }

    const auto im = dravik::table(v.mesh.intmat, v.mesh.nnode);
    const SelectedPart part(v, v.lines, HistogramScope::stamped_tets, nstat_len, stat_len,
                            nstat_qua, stat_qua);
    if (dravik::detail::report_before(v, nselected, part)) {
      double qunchksmo = 0, qunchkswa = 0;
      int dosmo = 0, doswa = 0, doins = 0;
      kr_getvolsmooqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &qunchksmo);
      kr_getvolswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &qunchkswa);
      kr_getvolsmoo(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &dosmo);
      kr_getvolswap(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &doswa);
      kr_getvolreinsert(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &doins);
      double two = 2.0;
      if (qunchkswa <= 0) kr_setvolswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &two);
      if (qunchksmo < 0) kr_setvolsmooqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &two);
      const double qunchk = std::min(qunchkswa, qunchksmo);

      // The front: every bad tetrahedron of the selected domains, the stored quality against
      // the threshold as read.
      int nefro = 0;
      const int ifro = 1, mefro = v.edges.medge;
      dravik::kernel::for_each_live_tet(im, *v.mesh.nelem, [&](int ie) {
        if (tagged(*v.lines.ndomn, v.lines.tagvol, v.meas.coltet[ie - 1]) &&
            v.meas.qelem[ie - 1] > qunchk)
          append_bounded(mefro, nefro, v.edges.ledg3, ie);
      });
      int nefr0 = nefro;

      const SweepLists l{fxsurf.data(), lefre.data(), v.edges.ledg1, v.edges.ledg2,
                         &ifro,         &mefro,       &nefro,        v.edges.ledg3};
      for (int k = 1; k <= kIterations; ++k) {
        if (doins != 0) reinsert_volume(v, l, kStats, stat_ins);
        if (doswa != 0) swap_volume(v, v.lines, l, kStats, stat_swap);
        cmparray1(&v.mesh.nnode, v.mesh.nelem, &nefr0, &nefro, v.mesh.intmat, v.edges.ledg3);
        if (dosmo != 0) smooth_volume(v, v.lines, l, kStats, stat_move);
        // The next iteration starts from what this one produced.
        cmparrayidx(&v.mesh.nnode, v.mesh.nelem, &nefr0, &nefro, v.mesh.intmat, v.stamps.mark,
                    v.stamps.tmark, v.edges.ledg3);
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

extern "C" {

void kr_optimvol(int64_t *izor, int *nopt, int *iopt, double *dopt, const int *ndimn,
                 const int *nnode, const int *nconi, const int *nconr, const int *mpoin,
                 const int *melem, const int *mface, const int *mboun, int *npoin, int *nelem,
                 int *nface, int *nboun, double *coord, int *intmat, int *esuel, int *bface,
                 int *lfasu, int *fsufa, int *bconi, double *bconr, const int *nsurf,
                 const int * /*bsurf*/, const int *ndomn, const int *tagvol, int *lpoib, int *base,
                 int *pmark, int *tmark, int *fmark, int *mark, double *met, double *velem,
                 double *qelem, double *helem, double *aface, double *qface, double *rface,
                 const int * /*iblmet*/, int *colpoi, int *coltet, const int *npobk,
                 const int *nbobk, const int *nelbk, const int *nfabk, const double *coobk,
                 const int *lpbbk, const int *bcibk, const double *bcrbk, const double *metbk,
                 int *gerbk, const int *intbk, const int *esubk, const int *bfabk, const int *fsubk,
                 const int *lfabk, const double *rfabk, int *marbk, int *tmrbk, int *fmrbk,
                 const int *medge, int *inpoed, int *ledge, int *ledg1, int *ledg2, int *ledg3,
                 double *vedge, double * /*vedg1*/, int *lpoin, const int *nstat_qua,
                 double *stat_qua, const int *nstat_len, double *stat_len) {
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge},
      .bkm = &bkm_};
  dravik::detail::optimise_volume(v, *nstat_qua, stat_qua, *nstat_len, stat_len);
}

}  // extern "C"
