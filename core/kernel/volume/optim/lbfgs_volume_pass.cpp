#include "core/kernel/volume/optim/lbfgs_volume_pass.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/report/length_histograms.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/optim/constrained_detail.h"
#include "core/kernel/volume/optim/constrained_tets.h"
#include "core/kernel/volume/optim/lbfgs_pass_detail.h"
#include "core/kernel/volume/optim/optim_view.h"
#include "core/kernel/volume/optim/quality_statistics.h"
#include "core/kernel/volume/optim/worst_blob_detail.h"
#include "core/kernel/volume/smoothing/optim_detail.h"

namespace dravik::detail {

namespace {

double pass_processor_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Stamps the live tetrahedra of the tagged domains with a new mark.
void stamp_tagged_region(MeshView& v) {
  const int stamp = ++*v.stamps.mark;
  dravik::kernel::for_each_live_tet(dravik::table(v.mesh.intmat, 4), *v.mesh.nelem, [&](int ie) {
    if (tagged(*v.lines.ndomn, v.lines.tagvol, v.meas.coltet[ie - 1]))
      v.stamps.tmark[ie - 1] = stamp;
  });
}

// The quality report of the stamped tetrahedra; its worst normalised quality.
double stamped_quality(MeshView& v, int nstat_qua, double* stat_qua) {
  const int nstat = 5;
  double stats[nstat] = {};
  histelmquamrk(v.mesh.npoin, v.mesh.nelem, v.mesh.coord, v.meas.velem, v.meas.qelem, v.meas.helem,
                v.mesh.intmat, v.stamps.mark, v.stamps.tmark, &nstat, stats);
  std::copy_n(stats, std::clamp(nstat_qua, 0, nstat), stat_qua);
  return stats[1];
}

void say_lines(std::initializer_list<const char*> lines) {
  for (const char* l : lines) say(l).write();
}

constexpr int kCycles = 5, kInnerIterations = 500, kSmoothIterations = 20, kPassStats = 20;
constexpr std::size_t kMinimiserWork = 10000000;

template <class T>
std::unique_ptr<T[]> lbfgs_array(std::size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[std::max<std::size_t>(n, 1)]);
}

}  // namespace

double report_optimised_region(MeshView& v, int stage, int* nedge, int nstat_qua,
                               double* stat_qua) {
  const bool first = stage == 0;
  dump_pass_state(v,
                  first ? "           OPTIMIZATION INPUT          "
                        : "           OPTIMIZATION OUTPUT          ",
                  first ? "dbg_optvol_in" : "dbg_optvol_out");
  say("   ").write();
  stamp_tagged_region(v);
  print_heading("   ", first ? "           INITIAL LENGTH              "
                             : "           FINAL LENGTH              ");
  const int ndimn = 3, nnode = 4, idist = 1;
  int ierro = 0;
  *nedge = 0;
  getedge3_elvomrk(&ndimn, &nnode, v.mesh.npoin, v.mesh.nelem, &v.edges.medge, nedge, v.bnd.lpoib,
                   v.mesh.intmat, v.mesh.esuel, v.stamps.tmark, v.stamps.mark, v.edges.inpoed,
                   v.edges.ledge, &ierro);
  histlenedg(v.mesh.npoin, nedge, v.mesh.coord, v.metric.met, v.edges.inpoed, &idist);
  print_heading("   ", first ? "           INITIAL LENGTH   (vol)           "
                             : "           FINAL LENGTH      (vol)       ");
  histlenedgvol(v.mesh.npoin, nedge, v.mesh.coord, v.metric.met, v.edges.inpoed, v.bnd.lpoib,
                &idist);
  print_heading("   ", first ? "           INITIAL LENGTH   (srf)           "
                             : "           FINAL LENGTH      (srf)       ");
  histlenedgsrf(v.mesh.npoin, nedge, v.mesh.coord, v.metric.met, v.edges.inpoed, v.bnd.lpoib,
                &idist);
  print_heading("     ", first ? "           INITIAL QUALITY              "
                               : "           FINAL QUALITY              ");
  const double worst = stamped_quality(v, nstat_qua, stat_qua);
  if (first) return worst;
  print_heading("     ", "           FINAL QUALITY (constrained)  ");
  mrkoptimdomn(v.mesh.nelem, v.mesh.npoin, v.mesh.intmat, v.stamps.tmark, v.stamps.pmark,
               v.stamps.mark, v.lines.ndomn, v.meas.coltet, v.lines.tagvol);
  const int nstat = std::max(nstat_qua, 0);
  consthistelmqua(v.mesh.npoin, v.mesh.nelem, v.mesh.intmat, v.meas.coltet, v.mesh.esuel,
                  v.bnd.lpoib, v.stamps.mark, v.stamps.pmark, v.stamps.tmark, v.mesh.coord,
                  v.meas.velem, v.meas.qelem, v.meas.helem, &nstat, stat_qua);
  return worst;
}

void smooth_and_swap(MeshView& v, const int* fxsurf, const PassFront& f, int nstat_move,
                     int* stat_move, int nstat_swap, int* stat_swap, const SmoothSwap& s,
                     int* niter) {
  if (s.dosmo < 1 && s.doswa < 1) return;
  const double q = std::min(s.qunchkswa, s.qunchksmo);
  *f.ifro = 1;
  *f.nefro = 0;
  dravik::kernel::for_each_live_tet(dravik::table(v.mesh.intmat, 4), *v.mesh.nelem, [&](int ie) {
    if (tagged(*v.lines.ndomn, v.lines.tagvol, v.meas.coltet[ie - 1]) && v.meas.qelem[ie - 1] > q)
      append_bounded(f.mefro, *f.nefro, f.ledg3, ie);
  });
  int nefr0 = *f.nefro;
  if (*niter < 1) *niter = kSmoothIterations;
  const SweepLists l{fxsurf, v.edges.inpoed, v.edges.ledg1, v.edges.ledg2,
                     f.ifro, &f.mefro,       f.nefro,       f.ledg3};
  for (int k = 1; k <= *niter; ++k) {
    if (s.doswa != 0) swap_volume(v, v.lines, l, nstat_swap, stat_swap);
    cmparray1(&v.mesh.nnode, v.mesh.nelem, &nefr0, f.nefro, v.mesh.intmat, f.ledg3);
    if (s.dosmo != 0) smooth_volume(v, v.lines, l, nstat_move, stat_move);
    cmparrayidx(&v.mesh.nnode, v.mesh.nelem, &nefr0, f.nefro, v.mesh.intmat, v.stamps.mark,
                v.stamps.tmark, f.ledg3);
    nefr0 = *f.nefro;
    (say(" global front ") << *f.nefro).write();
    const int swaps = counter(nstat_swap, stat_swap, 2) + counter(nstat_swap, stat_swap, 3) +
                      counter(nstat_swap, stat_swap, 4);
    const int moved = counter(nstat_move, stat_move, 1);
    print_iteration_line(k, swaps, counter(nstat_swap, stat_swap, 1),
                         counter(nstat_swap, stat_swap, 6), moved);
    if (swaps == 0 && moved == 0) break;
  }
}

void print_iteration_line(int k, int swaps, int rejected, int removed, int last) {
  using dravik::ffmt::I;
  print_text("    Iteration " + I(k, 4) + "      " + I(swaps, 10) + " swap performed " +
             I(rejected, 10) + " swap rejected " + I(removed, 10) + " removed " + I(last, 10) +
             " smoothed ");
}

void optimise_volume_lbfgs(MeshView& v, int* tagvol, int nstat_qua, double* stat_qua, int nstat_len,
                           double* stat_len) {
  run_entry([&] {
    LbfgsBlock o;
    o.standard(0, 1, 0.01, 1e-5, 5e-5, 500);
    o.set_update(1);
    PassTimer timer;
    std::fill_n(stat_qua, std::max(nstat_qua, 0), 0.0);
    std::fill_n(stat_len, std::max(nstat_len, 0), 0.0);
    int stat_move[kPassStats] = {}, stat_swap[kPassStats] = {};
    if (*v.mesh.nelem < 1) return;
    const int medge = v.edges.medge, mecst = medge, mefro = medge;
    const int nsurf = std::max(*v.lines.nsurf, 0);
    std::vector<int> fxsurf(static_cast<std::size_t>(std::max(nsurf, 1)), 1);

    int ntagged = 0;
    for (int d = 1; d <= *v.lines.ndomn; ++d)
      if (tagvol[d - 1] == 1) {
        (say(" domain ") << d << " will be optimized ").write();
        ++ntagged;
      }
    int nedge = 0;
    if (ntagged == 0) {
      say_lines({"  ## WARNING: NO DOMAIN SET FOR OPTIMIZATION ", "  ... OPTIMIZATION SKIPPED "});
    } else {
      say_lines(
          {" --------------------------------------- ", "|                                       |",
           "|         VOLUME OPTIMIZATION           |", "|                                       |",
           " --------------------------------------- "});
      double qmax = report_optimised_region(v, 0, &nedge, nstat_qua, stat_qua);
      say_lines({"   ", kDashedLine, "           OPTIMIZING                   ", kDashedLine});
      SmoothSwap s;
      kr_getvolsmooqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &s.qunchksmo);
      kr_getvolswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &s.qunchkswa);
      kr_getvolsmoo(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &s.dosmo);
      kr_getvolswap(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &s.doswa);
      double two = 2.0;
      if (s.qunchkswa <= 0) kr_setvolswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &two);
      if (s.qunchksmo < 0) kr_setvolsmooqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &two);

      const int mpoin = v.mesh.mpoin, melem = v.mesh.melem, nelem = *v.mesh.nelem;
      if (mpoin < nelem || nelem > medge) {
        say("  ## WARNING: KR_OPTIMVOL_LBFGS: WORK ARRAYS TOO SMALL, OPTIMIZATION CYCLES SKIPPED ")
            .write();
        (say("  mpoin, nelem, medge ") << mpoin << nelem << medge).write();
      } else {
        // Two minimiser states per blob vertex and element.
        const std::size_t mp = static_cast<std::size_t>(mpoin),
                          me = static_cast<std::size_t>(melem);
        auto x2lin = lbfgs_array<double>(6 * mp);
        auto me2lin = lbfgs_array<double>(12 * mp);
        auto qu2lin = lbfgs_array<double>(2 * me);
        auto vo2lin = lbfgs_array<double>(2 * me);
        auto gb2lin = lbfgs_array<int>(2 * mp);
        auto hopt = lbfgs_array<double>(me);
        auto gopt = lbfgs_array<double>(3 * mp);
        auto lpopt = lbfgs_array<int>(mp);
        auto leopt = lbfgs_array<int>(me);
        auto opmat = lbfgs_array<int>(4 * me);
        auto weigh = lbfgs_array<double>(me);
        auto cgwork = lbfgs_array<double>(kMinimiserWork);
        auto lfree = lbfgs_array<int>(std::max(me, mp));
        auto lkeep = lbfgs_array<int>(me);
        auto lecst = lbfgs_array<int>(static_cast<std::size_t>(mecst));
        auto vpoin = lbfgs_array<double>(me);
        if (!x2lin || !me2lin || !qu2lin || !vo2lin || !gb2lin || !hopt || !gopt || !lpopt ||
            !leopt || !opmat || !weigh || !cgwork || !lfree || !lkeep || !lecst || !vpoin) {
          say("Could not allocate lBFGS arrays").write();
        } else {
          const ReadOnly<BackgroundMesh>& bk = *v.bkm;
          const Blob blob{.leopt = leopt.get(),
                          .lpopt = lpopt.get(),
                          .opmat = opmat.get(),
                          .weigh = weigh.get(),
                          .x2opt = x2lin.get(),
                          .me2op = me2lin.get(),
                          .vo2op = vo2lin.get(),
                          .gb2op = gb2lin.get(),
                          .qua2op = qu2lin.get(),
                          .hopt = hopt.get(),
                          .gopt = gopt.get()};
          int neopt = 0, npopt = 0, necst = 0, nuncs = 0, ierro = 0, nbalo = 0, ifro = 1;
          int nefro = 0, b = 5, budget = kCycles;
          const ConstrainedList cst{.mecst = mecst, .necst = &necst, .lecst = lecst.get()};
          const double qcst = std::min(s.qunchksmo, s.qunchkswa);
          for (int r = 0; r < kCycles; ++r, b += 10) {
            if (budget-- > 0) {
              say_lines({"                                        ", kDashedLine,
                         "   Breaking constrained elements        ", kDashedLine});
              for (;;) {
                swap_constrained(v, fxsurf.data(), v.edges.inpoed, cst, -1.0, &nuncs, &ierro);
                if (ierro < 0) break;
                if (nuncs > 0) continue;
                move_constrained(v, fxsurf.data(), cst, qcst, -1.0, &nuncs, &ierro);
                if (ierro < 0 || nuncs <= 0) break;
              }
              stamp_tagged_region(v);
            }
            for (int i = 0;;) {
              const double tswa1 = pass_processor_seconds();
              for (int j = 0; j < neopt; ++j) {
                const int e = leopt[j];
                if (e >= 1 && e <= *v.mesh.nelem && v.mesh.intmat[4 * (e - 1)] > 0) {
                  const int d = v.meas.coltet[e - 1];
                  if (d >= 1 && d <= *v.lines.ndomn) tagvol[d - 1] = 1;
                }
              }
              const int meopt = melem;
              swap_volume(v, v.lines,
                          {fxsurf.data(), v.edges.inpoed, v.edges.ledg1, v.edges.ledg2, &ifro,
                           &meopt, &neopt, leopt.get()},
                          kPassStats, stat_swap);
              const double tswa2 = pass_processor_seconds(), tlb1 = tswa2;
              // An empty report leaves the power of the last iteration.
              const int p = qmax > 0 ? static_cast<int>(std::log(qmax)) : 0;
              o.set_power(p);
              if (r == 0) {
                o.set_power(1);
                nbalo = 1;
              } else {
                nbalo = b;
              }
              (say("-------------------------------------using power, nbalo") << p << nbalo)
                  .write();
              double avprg = 0, mxprg = 0;
              optimise_worst_blob(
                  {.npoin = *v.mesh.npoin,
                   .nelem = *v.mesh.nelem,
                   .coord = v.mesh.coord,
                   .intmat = v.mesh.intmat,
                   .met = v.metric.met,
                   .velem = v.meas.velem,
                   .qelem = v.meas.qelem,
                   .helem = v.meas.helem,
                   .gerbk = bk.gerbk},
                  {.esuel = v.mesh.esuel,
                   .lpoib = v.bnd.lpoib,
                   .base = v.stamps.base,
                   .pmark = v.stamps.pmark,
                   .tmark = v.stamps.tmark,
                   .mark = v.stamps.mark,
                   .meopt = melem,
                   .mpopt = mpoin,
                   .ledge = v.edges.ledge,
                   .ledg1 = v.edges.ledg1,
                   .vpoin = vpoin.get(),
                   .lkeep = lkeep.get(),
                   .lfree = lfree.get()},
                  {.ndomn = *v.lines.ndomn, .tagvol = tagvol, .coltet = v.meas.coltet}, blob,
                  &neopt, &npopt, o, bk, static_cast<int>(kMinimiserWork), cgwork.get(), 0.5 * qmax,
                  &nbalo, &avprg, &mxprg, &ierro);
              const double tlb2 = pass_processor_seconds();
              ++i;
              const int swaps = stat_swap[1] + stat_swap[2] + stat_swap[3];
              print_iteration_line(i, swaps, stat_swap[0], stat_swap[5], npopt);
              using dravik::ffmt::F;
              print_text("average progress: " + F(avprg, 5, 3) +
                         " ; max Q decrease: " + F(mxprg, 5, 3));
              print_text("t(lBFGS) =       " + F(tlb2 - tlb1, 5, 2) +
                         " s t(swap) =       " + F(tswa2 - tswa1, 5, 2) + " s");
              if (!(i < kInnerIterations && (swaps > 0 || avprg >= 0.001 || mxprg >= 0.001))) break;
            }
            stamp_tagged_region(v);
            say_lines(
                {"     ", kDashedLine, "           lBFGS/swap out               ", kDashedLine});
            qmax = stamped_quality(v, nstat_qua, stat_qua);
            say_lines(
                {"     ", kDashedLine, "           smoothing/swap in            ", kDashedLine});
            stamped_quality(v, nstat_qua, stat_qua);
            int niter = kSmoothIterations;
            smooth_and_swap(
                v, fxsurf.data(),
                {.ifro = &ifro, .mefro = mefro, .nefro = &nefro, .ledg3 = v.edges.ledg3},
                kPassStats, stat_move, kPassStats, stat_swap, s, &niter);
            stamp_tagged_region(v);
            say_lines(
                {"     ", kDashedLine, "           smoothing/swap out           ", kDashedLine});
            qmax = stamped_quality(v, nstat_qua, stat_qua);
          }
        }
      }
    }
    compact_pass_mesh(v);
    stamp_tagged_region(v);
    report_optimised_region(v, 1, &nedge, nstat_qua, stat_qua);
    timer.report("  cpu volume optimization ");
    print_banner(" |         END VOLUME OPTIMIZATION       |");
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_optimvol_lbfgs(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
    const int* /*bsurf*/, const int* ndomn, int* tagvol, int* lpoib, int* base, int* pmark,
    int* tmark, int* fmark, int* mark, double* met, double* velem, double* qelem, double* helem,
    double* aface, double* qface, double* rface, const int* /*iblmet*/, int* colpoi, int* coltet,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* medge, int* inpoed,
    int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, int* lpoin,
    const int* nstat_qua, double* stat_qua, const int* nstat_len, double* stat_len) {
  const auto bkm = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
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
                .vedge = vedge,
                .vedg1 = vedg1},
      .bkm = &bkm};
  dravik::detail::optimise_volume_lbfgs(v, tagvol, *nstat_qua, stat_qua, *nstat_len, stat_len);
}

void std_smoswap(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                 const int* /*bsurf*/, int* fxsurf, const int* ndomn, const int* tagvol, int* lpoib,
                 int* base, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* velem, double* qelem, double* helem, double* aface, double* qface,
                 const int* /*iblmet*/, int* colpoi, int* coltet, const int* npobk,
                 const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
                 const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk,
                 int* gerbk, const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                 const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, double* vedge,
                 double* vedg1, int* lpoin, int* ifro, const int* mefro, int* nefro, int* ledg3,
                 const int* nstat_move, int* stat_move, const int* nstat_swap, int* stat_swap,
                 const double* qunchkswa, const double* qunchksmo, const int* dosmo,
                 const int* doswa, int* niter) {
  if (*dosmo < 1 && *doswa < 1) return;
  std::fill_n(fxsurf, std::max(*nsurf, 0), 1);
  const auto bkm = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                   bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                   lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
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
                .vedge = vedge,
                .vedg1 = vedg1},
      .bkm = &bkm};
  dravik::run_entry([&] {
    dravik::detail::smooth_and_swap(
        v, fxsurf, {.ifro = ifro, .mefro = *mefro, .nefro = nefro, .ledg3 = ledg3}, *nstat_move,
        stat_move, *nstat_swap, stat_swap,
        {.qunchkswa = *qunchkswa, .qunchksmo = *qunchksmo, .dosmo = *dosmo, .doswa = *doswa},
        niter);
  });
}

void optim_prints(int64_t* izor, int* npoin, int* nelem, int* nface, const int* ndomn,
                  const int* medge, int* nedge, int* intmat, int* esuel, int* lpoib, double* coord,
                  int* tmark, int* pmark, int* mark, const int* tagvol, int* coltet, double* met,
                  double* velem, double* qelem, double* helem, int* inpoed, int* ledge,
                  const int* nstat_qua, double* stat_qua, int* nopt, int* iopt, int* bface,
                  int* fsufa, int* lfasu, int* nboun, const int* nconi, const int* nconr,
                  int* bconi, double* bconr, const int* /*npobk*/, const int* /*nfabk*/,
                  const int* /*nelbk*/, const double* /*coobk*/, const int* /*bfabk*/,
                  const int* /*fsubk*/, const int* /*intbk*/, const int* /*esubk*/,
                  const double* /*metbk*/, int* /*gerbk*/, int* /*tmrbk*/, int* /*marbk*/,
                  const int* stage) {
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt},
      .mesh = {.ndimn = 3,
               .nnode = 4,
               .nconi = *nconi,
               .nconr = *nconr,
               .npoin = npoin,
               .nelem = nelem,
               .nface = nface,
               .nboun = nboun,
               .coord = coord,
               .intmat = intmat,
               .esuel = esuel},
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met},
      .meas = {.velem = velem, .qelem = qelem, .helem = helem, .coltet = coltet},
      .stamps = {.pmark = pmark, .tmark = tmark, .mark = mark},
      .edges = {.medge = *medge, .inpoed = inpoed, .ledge = ledge}};
  dravik::detail::report_optimised_region(v, *stage, nedge, *nstat_qua, stat_qua);
}

}  // extern "C"
