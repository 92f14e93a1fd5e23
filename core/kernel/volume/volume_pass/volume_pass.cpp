#include "core/kernel/volume/volume_pass/volume_pass.h"

#include <array>
#include <string>
#include <vector>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/fast_compaction.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/swap/sweep_detail.h"
#include "core/kernel/volume/volume_operators/point_creation.h"
#include "core/kernel/volume/volume_operators/remesh_reports.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_pass/volume_pass_view.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

using dravik::detail::say;

// Cavity-operator records, error tables and point filter of the pass.
constexpr int kNiopt = 500, kMerror = 1024, kNpoci = 11, kNpocr = 6;
// Metric lengths: an edge below kShort is collapsed, above kLong split.
constexpr double kShort = 0.9, kLong = 1.41;
// The swap phase runs with this quality threshold and strategy.
constexpr double kForcedSwapQuality = 100.0;
constexpr int kForcedSwapStrategy = 2;
// Growth steps of the insertion cavities of the long-edge loop.
constexpr int kLongEdgeGrowth = 7;
// Verbosity levels of the reports and files.
constexpr int kProgress = 1, kDiagnostics = 2, kDetails = 3;

double per_second(double n, double seconds) { return seconds > 0 ? n / seconds : 0; }

}  // namespace

namespace dravik::detail {
namespace {

// The swap options of the caller, taken while the pass runs its own. The work-memory form
// keeps the caller's strategy.
struct SwapOptions {
  double qunchkswa = 0;
  int strategy = 0;
  bool overridden = false, own_strategy = true;
};

// One volume pass: the work its stages share (operator records, error tables, point filter,
// fronts) and the stages in the order the pass runs them.
class VolumePass {
 public:
  VolumePass(MeshView& v, int* npfro, int* lpfro, const int* mefro, int* nefro, int* lefro,
             int* imem, const LocalWork* locwk)
      : v(v),
        npfro(npfro),
        lpfro(lpfro),
        mefro(mefro),
        nefro(nefro),
        lefro(lefro),
        imem(imem),
        locwk(locwk),
        verbose(v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1]),
        mocta(v.mesh.mpoin + 8),
        locta(static_cast<size_t>(npoci) * mocta),
        conpo(v.mesh.mpoin),
        conel(v.mesh.melem),
        rocta(static_cast<size_t>(npocr) * mocta),
        icrit(v.opt.iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1]),
        htar2(v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1]),
        medg2(v.edges.medge / 2),
        edges(v.edges.inpoed + 2L * medg2),
        list(v.edges.inpoed) {}

  void set_up();
  void collapse_sweeps();
  void forced_swaps(SwapOptions& caller);
  void compact();
  void generate(int icart3d);
  void long_edge_loop(int* nunit);

 private:
  bool remeshed(int ie) const {
    const int c = v.meas.coltet[ie - 1];
    return v.mesh.intmat[4 * (ie - 1)] > 0 && c >= 1 && c <= *v.lines.ndomn &&
           v.lines.tagvol[c - 1] == 1;
  }
  void front_of_domains() {
    *nefro = 0;
    for (int ie = 1; ie <= *v.mesh.nelem; ++ie)
      if (remeshed(ie)) lefro[(*nefro)++] = ie;
  }
  void insertion_record(int ngwstp) {
    inssetopt(&niopt, iiopt.data(), diopt.data());
    inssetiblsrf(&niopt, iiopt.data(), diopt.data(), &on);
    insseticol(&niopt, iiopt.data(), diopt.data(), &on);
    inssetivolonly(&niopt, iiopt.data(), diopt.data(), &on);
    inssetngwstp(&niopt, iiopt.data(), diopt.data(), &ngwstp);
  }
  void dump_collapse() {
    if (verbose < kDiagnostics) return;
    const std::string sol = dravik::detail::dump_name("collapse.solb"),
                      mesh = dravik::detail::dump_name("collapse.meshb");
    if (!sol.empty())
      zmfwrtmet(sol.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.metric.met,
                static_cast<int>(sol.size()));
    if (!mesh.empty())
      zmfwrtmshgeo(v.opt.izor, mesh.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem,
                   v.mesh.nface, v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface,
                   v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr,
                   static_cast<int>(mesh.size()));
  }

  MeshView& v;
  int *npfro, *lpfro;
  const int* mefro;
  int *nefro, *lefro, *imem;
  // The cavity operator's work memory of the work-memory form, else null.
  const LocalWork* locwk;
  const int verbose;
  const int niopt = kNiopt, merror = kMerror, npoci = kNpoci, npocr = kNpocr;
  const int on = 1;
  const int mocta;
  int nocta = 0;
  // Capacity-sized: only the pages the pass reaches are ever touched.
  dravik::ZeroedBuffer<int> locta, conpo, conel;
  dravik::ZeroedBuffer<double> rocta;
  dravik::HandleTimer cpuins, cpurem;
  int nfree = 0;
  int memspa[8];
  int icrit;
  const double htar2;
  double qemax = 0;
  // The edge table takes the second half of inpoed, the lists the first: they never meet.
  const int medg2;
  int* const edges;
  int* const list;
  std::array<int, kNiopt> isopt{}, iiopt{};
  std::array<double, kNiopt> dsopt{}, diopt{};
  std::array<int, kMerror> mgerr{}, inser{};
  int ierro = 0;
};

// The operator records of the collapse and of the insertion.
void VolumePass::set_up() {
  for (int s = 0; s < *v.lines.nsurf; ++s) v.lines.fxsurf[s] = 1;
  inimemspace(v.mesh.nboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, memspa);
  const int off = -1;
  const double geoapp = -1;
  int grow = 4;
  inssetopt(&niopt, isopt.data(), dsopt.data());
  insseticol(&niopt, isopt.data(), dsopt.data(), &on);
  inssetngwstp(&niopt, isopt.data(), dsopt.data(), &grow);
  inssetnorempts(&niopt, isopt.data(), dsopt.data(), &on);
  inssetgeoapp(&niopt, isopt.data(), dsopt.data(), &geoapp);
  inssetivolonly(&niopt, isopt.data(), dsopt.data(), &on);
  cpurem.start();
  double nrmquae = 0;
  kr_invquaelem(&nrmquae);
  qemax = 10000 / nrmquae;
  insertion_record(20);
  inssetnorempts(&niopt, iiopt.data(), diopt.data(), &off);
  inssetqemax(&niopt, iiopt.data(), diopt.data(), &qemax);
}

// Collapse sweeps: each after the first looks only at what the previous one created.
void VolumePass::collapse_sweeps() {
  const double lnsho = kShort;
  front_of_domains();
  int nrpoi = 0;
  for (;;) {
    int nedge = 0, nesho = 0, ierro = 0;
    shodge3_el(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nelem, v.mesh.coord,
               v.bnd.lpoib, v.metric.met, v.mesh.intmat, v.mesh.esuel, v.stamps.mark,
               v.stamps.pmark, nefro, lefro, &lnsho, &medg2, &nedge, edges, &nesho, list,
               v.edges.vedge, v.edges.ledge, v.stamps.lpoin, &ierro);
    if (verbose >= kDetails) (say(" .... collapsing edges ") << nesho << nedge).write();
    qsortrii(&nesho, v.edges.vedge, list);
    int nprem = 0;
    edge2prem(&v.mesh.nnode, v.mesh.npoin, v.mesh.nelem, &nesho, v.bnd.lpoib, list, v.mesh.intmat,
              v.stamps.mark, v.stamps.pmark, v.stamps.base, &nprem, v.edges.ledge);
    if (verbose >= kDetails) (say(" nprem ") << nprem).write();
    int nrem = 0, nop = 0, nrej = 0, icomp = 0;
    const int chklen = 1;
    *nefro = 0;
    remove_volume_points({.izor = v.opt.izor,
                          .niopt = &niopt,
                          .iiopt = iiopt.data(),
                          .diopt = diopt.data(),
                          .icrit = &icrit,
                          .htar2 = &htar2},
                         operator_mesh(v.mesh, v.bnd, v.meas), v.lines, v.metric, v.stamps,
                         {.chklen = chklen,
                          .nprem = &nprem,
                          .lprem = v.edges.ledge,
                          .colpoi = v.meas.colpoi,
                          .locwk = locwk},
                         {.nefro = nefro, .lefro = lefro, .nfree = &nfree, .lfree = v.edges.ledg2},
                         {.ndone = &nrem,
                          .nop = &nop,
                          .nrej = &nrej,
                          .merror = &merror,
                          .errors = mgerr.data(),
                          .memspa = memspa,
                          .icomp = &icomp,
                          .imem = imem});
    nrpoi += nrem;
    if (nrem == 0) break;
  }
  if (verbose >= kDiagnostics)
    dravik::detail::print_error_table("  --- collaspe error ", merror, mgerr.data());
  if (verbose >= kDetails) {
    (say("") << nrpoi << " points removed ").write();
    cpurem.stop();
    say(("  cpu collapse " + cpurem.text()).c_str()).write();
    (say("  speed ") << per_second(nrpoi, cpurem.real()) << " removed/sec ").write();
  }
  dump_collapse();
}

// Swaps over the whole mesh with the pass's own threshold and strategy.
void VolumePass::forced_swaps(SwapOptions& caller) {
  kr_getvolswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &caller.qunchkswa);
  kr_getvolswapstra(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &caller.strategy);
  caller.overridden = true;
  caller.own_strategy = locwk == nullptr;
  double forced = kForcedSwapQuality;
  int forced_strategy = kForcedSwapStrategy;
  kr_setvolswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &forced);
  if (caller.own_strategy) kr_setvolswapstra(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &forced_strategy);
  int ifro = 0, nefr0 = 0, nstat = 20;
  std::array<int, 20> stat_swap{};
  dravik::detail::swap_volume(
      v, v.lines,
      {v.lines.fxsurf, v.edges.inpoed, reinterpret_cast<int*>(v.edges.vedge), v.edges.ledg2, &ifro,
       mefro, &nefr0, lefro},
      nstat, stat_swap.data());
}

void VolumePass::compact() {
  fastmsh3(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nboun, v.mesh.nelem,
           v.mesh.nface, &v.mesh.nconi, &v.mesh.nconr, v.mesh.coord, v.mesh.intmat, v.mesh.esuel,
           v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr,
           v.stamps.lpoin, v.stamps.pmark, v.stamps.tmark, v.stamps.fmark, v.stamps.mark,
           v.stamps.base, v.meas.colpoi, v.meas.coltet, v.metric.met, v.meas.velem, v.meas.qelem,
           v.meas.helem, v.meas.aface, v.meas.qface, v.bkm->gerbk);
  if (verbose >= kProgress) (say(" volume points ") << *v.mesh.npoin - *v.mesh.nboun).write();
}

// Frontal generation from the boundary and coloured points, which fill the filter.
void VolumePass::generate(int icart3d) {
  nfree = 0;
  for (int ip = 1; ip <= *v.mesh.npoin; ++ip)
    conpo[ip - 1] = v.bnd.lpoib[ip - 1] != 0 || v.meas.colpoi[ip - 1] != 0 ? 1 : 0;
  inipoifilterbb(&v.mesh.ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(),
                 v.mesh.npoin, v.mesh.coord, conpo.data(), &ierro);
  int nins = 0, nop = 0, nrej = 0;
  generate_cartesian(icart3d,
                     {.izor = v.opt.izor,
                      .iopt = v.opt.iopt,
                      .niopt = &niopt,
                      .iiopt = iiopt.data(),
                      .diopt = diopt.data(),
                      .icrit = &icrit,
                      .htar2 = &htar2},
                     operator_mesh(v.mesh, v.bnd, v.meas),
                     {.mpoin = v.mesh.mpoin,
                      .npoin = v.mesh.npoin,
                      .coord = v.mesh.coord,
                      .met = v.metric.met,
                      .lpoib = v.bnd.lpoib,
                      .colpoi = v.meas.colpoi},
                     v.lines, v.stamps,
                     {.conel = conel.data(),
                      .lgerm = v.edges.ledge,
                      .conpo = conpo.data(),
                      .npfro = npfro,
                      .lpfro = lpfro,
                      .medge = medg2,
                      .lelon = list,
                      .velon = v.edges.vedge},
                     {.nefro = nefro, .lefro = lefro, .nfree = &nfree, .lfree = v.edges.ledg2},
                     {.npoci = npoci,
                      .npocr = npocr,
                      .mocta = mocta,
                      .nocta = &nocta,
                      .locta = locta.data(),
                      .rocta = rocta.data()},
                     v.back->iback, *v.bkm,
                     {.ndone = &nins,
                      .nop = &nop,
                      .nrej = &nrej,
                      .merror = &merror,
                      .errors = inser.data(),
                      .imem = imem});
}

// Long edges: split, filter, insert, until a sweep inserts nothing.
void VolumePass::long_edge_loop(int* nunit) {
  const double upsiz = kLong;
  int nins = 0, nop = 0, nrej = 0;
  cpuins.reset();
  cpuins.start();
  *nunit = 0;
  int neins = 0, nipoi = 0;
  front_of_domains();
  for (int ip = 0; ip < *v.mesh.npoin; ++ip) lpfro[ip] = 0;
  insertion_record(kLongEdgeGrowth);
  inssetnoremconspts(&niopt, iiopt.data(), diopt.data(), &on);
  inssetqemax(&niopt, iiopt.data(), diopt.data(), &qemax);
  auto co = dravik::table<3>(v.mesh.coord);
  auto met = dravik::table<6>(v.metric.met);
  int unsplit = 0;
  do {
    const int npoi0 = *v.mesh.npoin;
    int nedge = 0, nelon = 0;
    unsplit = 0;
    split_long_edges(v.opt.izor, v.opt.iopt, v.mesh, v.bnd,
                     {.mpoin = v.mesh.mpoin,
                      .npoin = v.mesh.npoin,
                      .coord = v.mesh.coord,
                      .met = v.metric.met,
                      .lpoib = v.bnd.lpoib},
                     v.stamps,
                     {.nefro = nefro,
                      .lefro = lefro,
                      .upsiz = upsiz,
                      .medge = medg2,
                      .nedge = &nedge,
                      .inpoed = edges,
                      .nelon = &nelon,
                      .lelon = list,
                      .velon = v.edges.vedge,
                      .lhelp = v.edges.ledge,
                      .unsplit = &unsplit},
                     *v.bkm, &ierro);
    if (verbose >= kProgress)
      (say(" number of long edges ") << nelon << " upsiz " << upsiz).write();
    *v.stamps.mark += 1;
    int rejected = 0;
    const int ncand = *v.mesh.npoin;
    for (int ip = npoi0 + 1; ip <= ncand; ++ip) {
      int ikeep = 0;
      keeppoint(&v.mesh.ndimn, &npoci, &npocr, &mocta, &nocta, v.mesh.npoin, v.mesh.coord,
                v.metric.met, co.col(ip), met.col(ip), locta.data(), rocta.data(), &ikeep, &ierro);
      if (ierro != 0) say("  ## error in keep point ").write();
      if (ikeep != 1) {
        ++rejected;
        continue;
      }
      v.stamps.pmark[ip - 1] = *v.stamps.mark;
      inspoifilter(&v.mesh.ndimn, &npoci, &npocr, &mocta, &nocta, v.mesh.npoin, &ip, v.mesh.coord,
                   locta.data(), rocta.data(), &ierro);
      if (ierro != 0) (say("  ## insertion failed ") << ip).write();
    }
    if (verbose >= kProgress) {
      (say(" filtered points ") << rejected).write();
      (say(" npoin = ") << *v.mesh.npoin << " npoi0 " << npoi0).write();
    }
    cmpnewpoint(&nelon, list, v.mesh.npoin, &npoi0, v.mesh.coord, v.metric.met, v.bnd.lpoib,
                v.stamps.lpoin, v.bkm->gerbk, v.meas.colpoi, conpo.data(), v.stamps.mark,
                v.stamps.pmark, &npoci, &npocr, &nocta, locta.data(), rocta.data());
    if (verbose >= kProgress) {
      (say(" npoin = ") << *v.mesh.npoin << " nelon " << nelon).write();
      (say(" points to be inserted ") << *v.mesh.npoin - npoi0).write();
    }
    edgegermins0(&v.mesh.nnode, &npoi0, v.mesh.npoin, v.mesh.nelem, &nelon, v.stamps.base, lpfro,
                 v.mesh.intmat, list);
    nins = nop = nrej = 0;
    int nele0 = *v.mesh.nelem, nel00 = *v.mesh.nelem, icomp = 0;
    *nefro = 0;
    insert_volume_points({.izor = v.opt.izor,
                          .iopt = v.opt.iopt,
                          .niopt = &niopt,
                          .iiopt = iiopt.data(),
                          .diopt = diopt.data(),
                          .icrit = &icrit,
                          .htar2 = &htar2},
                         operator_mesh(v.mesh, v.bnd, v.meas), v.lines, v.metric, v.stamps,
                         v.back->iback,
                         {.npoi0 = &npoi0,
                          .nel00 = &nel00,
                          .colpoi = conpo.data(),
                          .lgerm = lpfro,
                          .conel = conel.data(),
                          .seed_only = locwk != nullptr},
                         {.nefro = nefro, .lefro = lefro, .nfree = &nfree, .lfree = v.edges.ledg2},
                         {.ndone = &nins,
                          .nop = &nop,
                          .nrej = &nrej,
                          .merror = &merror,
                          .errors = inser.data(),
                          .memspa = memspa,
                          .icomp = &icomp,
                          .imem = imem});
    neins += *v.mesh.nelem - nele0;
    nipoi += nins;
    if (verbose >= kDetails)
      dravik::detail::print_error_table("  --- insertion error ", merror, inser.data());
    int nrem = 0;
    cmppoifilterbase(&v.mesh.nnode, &v.mesh.ndimn, &npoci, &npocr, &nocta, &npoi0, v.mesh.npoin,
                     v.mesh.nelem, locta.data(), rocta.data(), v.mesh.coord, v.stamps.base,
                     v.stamps.mark, v.stamps.pmark, v.mesh.intmat, &nrem);
    if (verbose >= kProgress) (say(" compression point filter nrem = ") << nrem).write();
  } while (nins != 0 && *nefro > 0);
  // The sweeps stopped with long edges left whole for want of vertex slots: the mesh does not
  // follow the metric, and the run is short of room.
  if (unsplit > 0)
    dravik::detail::note_short_of_room(
        (say("  ## ERROR: LONDGE3_EL: INCREASE MPOIN ") << v.mesh.mpoin).str() + "\n");

  cpuins.stop();
  if (verbose >= kProgress) {
    (say("") << nipoi << " points inserted " << neins << " elements created ").write();
    say(("  cpu insertion " + cpuins.text()).c_str()).write();
    const double real = cpuins.real();
    (say("  speed ") << per_second(nipoi, real) << " pts inserted/sec ").write();
    (say("  speed ") << per_second(neins, real) << " elt inserted/sec ").write();
  }
  if (const std::string mesh =
          verbose >= kDiagnostics ? dravik::detail::dump_name("volume.out.meshb") : "";
      !mesh.empty()) {
    zmfwrtmshgeo2col(v.opt.izor, mesh.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem,
                     v.mesh.nface, v.mesh.coord, v.bnd.lpoib, v.mesh.intmat, v.mesh.esuel,
                     v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr,
                     v.meas.colpoi, v.meas.coltet, static_cast<int>(mesh.size()));
  }
}

// The work-memory form's banner of the pass's settings.
void print_banner(int icart3d) {
  say("   -----------------   MESH ADAPTATION ----------------------------").write();
  (say("   STEP              ") << 0).write();
  (say("   OPTIONS : icart3d ") << icart3d).write();
  (say("             lnsho   ") << kShort).write();
  (say("             upsiz   ") << kLong).write();
  say("   ----------------------------------------------------------------").write();
}

}  // namespace

void adapt_volume(MeshView& v, int* nunit, int* npfro, int* lpfro, const int* mefro, int* nefro,
                  int* lefro, int* imem, const LocalWork* locwk) {
  if (*v.mesh.nelem < 1) return;
  if (v.opt.iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] <= 0) {
    say("  Volume Mesh adaptation skipped ").write();
    return;
  }
  const bool reports = locwk != nullptr && v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= kProgress;
  if (reports) say("  -- Start volume mesh adaptation ").write();
  // The swap options are the caller's again whatever way the pass ends.
  SwapOptions caller;
  auto restore_swap = [&] {
    if (!caller.overridden) return;
    kr_setvolswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &caller.qunchkswa);
    if (caller.own_strategy)
      kr_setvolswapstra(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &caller.strategy);
    caller.overridden = false;
  };
  dravik::run_entry(
      [&] {
        const int icart3d = v.opt.iopt[DRAVIK_IOPT_CARTESIAN - 1],
                  iemptymsh = v.opt.iopt[DRAVIK_IOPT_EMPTY_MESH - 1];
        VolumePass pass(v, npfro, lpfro, mefro, nefro, lefro, imem, locwk);
        pass.set_up();
        if (reports) print_banner(icart3d);
        pass.collapse_sweeps();
        pass.forced_swaps(caller);
        restore_swap();
        pass.compact();
        if (iemptymsh == 1) return;
        pass.generate(icart3d);
        if (icart3d == 1) return;
        pass.long_edge_loop(nunit);
      },
      restore_swap);
}

}  // namespace dravik::detail

namespace {

// The records of kr_adapvolglo's arguments, which its work-memory twin shares. The pass reads the
// line count, the wall distance, the face normals, the surface metric and the background
// surface's marks nowhere: the records leave them out rather than make the caller's read-only
// arrays writable. The layer-metric switch is read through a copy. The view points at the
// records held here: built in place, never copied.
struct VolumePassArguments {
  VolumePassArguments(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                      const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                      const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                      int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                      int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                      const int* bsurf, int* fxsurf, const int* mdomn, const int* ndomn,
                      const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                      int* fmark, int* mark, double* met, double* velem, double* qelem,
                      double* helem, double* aface, double* qface, const int* iblmet, int* colpoi,
                      int* coltet, const int* medge, int* inpoed, int* ledge, int* ledg2,
                      double* vedge, int* iback, const int* npoib, const int* nboub,
                      const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
                      const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                      const double* bbonr, const int* fbasb, const int* npobk, const int* nbobk,
                      const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                      const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                      const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                      const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk)
      : iblmet(*iblmet),
        back(dravik::detail::background_surface(
            iback, npoib, nboub, nfacb, nullptr, nullptr, coorb, nullptr, bfacb, lfasb, fsufb,
            rfacb, nullptr, nullptr, nullptr, nullptr, lpobb, bboni, bbonr, nullptr, nullptr,
            nullptr, nullptr, fbasb, nullptr, nullptr, nullptr, nullptr)),
        bkm(dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk,
                                            metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk,
                                            marbk, tmrbk, fmrbk, nullptr)),
        view{.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
             .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface,
                                                   mboun, npoin, nelem, nface, nboun, coord, intmat,
                                                   esuel),
             .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
             .lines = {.nsurf = nsurf,
                       .bsurf = bsurf,
                       .fxsurf = fxsurf,
                       .mdomn = *mdomn,
                       .ndomn = ndomn,
                       .tagvol = tagvol},
             .metric = {.met = met, .iblmet = &this->iblmet},
             .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi,
                                                       coltet),
             .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
             .edges = {.medge = *medge,
                       .inpoed = inpoed,
                       .ledge = ledge,
                       .ledg2 = ledg2,
                       .vedge = vedge},
             .back = &back,
             .bkm = &bkm} {}
  VolumePassArguments(const VolumePassArguments&) = delete;
  VolumePassArguments& operator=(const VolumePassArguments&) = delete;

  int iblmet;
  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back;
  const dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm;
  dravik::detail::MeshView view;
};

}  // namespace

extern "C" {

void kr_adapvolglo(
    int64_t* izor, int* nunit, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* /*nline*/, const int* nsurf, const int* bsurf, int* fxsurf,
    const int* mdomn, const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* /*metsrf*/,
    double* velem, double* qelem, double* helem, double* aface, double* qface,
    const double* /*rface*/, const double* /*tolqua*/, const double* /*gqmax*/, const int* iblmet,
    int* colpoi, int* coltet, const double* /*dispw*/, const int* /*facwp*/, const int* medge,
    int* inpoed, int* ledge, int* ledg2, double* vedge, int* iback, const int* npoib,
    const int* nboub, const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
    const int* /*markb*/, const int* /*pmarb*/, const int* /*fmarb*/, const int* fbasb,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* /*mpfro*/, int* npfro,
    int* lpfro, const int* mefro, int* nefro, int* lefro, int* imem) {
  VolumePassArguments r(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface,
                        mboun, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu,
                        fsufa, bconi, bconr, nsurf, bsurf, fxsurf, mdomn, ndomn, tagvol, lpoib,
                        base, lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface,
                        qface, iblmet, colpoi, coltet, medge, inpoed, ledge, ledg2, vedge, iback,
                        npoib, nboub, nfacb, coorb, bfacb, lfasb, fsufb, rfacb, lpobb, bboni, bbonr,
                        fbasb, npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk,
                        intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk);
  dravik::detail::adapt_volume(r.view, nunit, npfro, lpfro, mefro, nefro, lefro, imem, nullptr);
}

void kr_adapvolglo_locwk(
    int64_t* izor, int* nunit, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* /*nline*/, const int* nsurf, const int* bsurf, int* fxsurf,
    const int* mdomn, const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* /*metsrf*/,
    double* velem, double* qelem, double* helem, double* aface, double* qface,
    const double* /*rface*/, const double* /*tolqua*/, const double* /*gqmax*/, const int* iblmet,
    int* colpoi, int* coltet, const double* /*dispw*/, const int* /*facwp*/, const int* medge,
    int* inpoed, int* ledge, int* ledg2, double* vedge, int* iback, const int* npoib,
    const int* nboub, const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
    const int* /*markb*/, const int* /*pmarb*/, const int* /*fmarb*/, const int* fbasb,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* /*mpfro*/, int* npfro,
    int* lpfro, const int* mefro, int* nefro, int* lefro, int* imem) {
  VolumePassArguments r(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface,
                        mboun, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu,
                        fsufa, bconi, bconr, nsurf, bsurf, fxsurf, mdomn, ndomn, tagvol, lpoib,
                        base, lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface,
                        qface, iblmet, colpoi, coltet, medge, inpoed, ledge, ledg2, vedge, iback,
                        npoib, nboub, nfacb, coorb, bfacb, lfasb, fsufb, rfacb, lpobb, bboni, bbonr,
                        fbasb, npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk,
                        intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk);
  dravik::detail::adapt_volume_locwk(r.view, nunit, npfro, lpfro, mefro, nefro, lefro, imem);
}

}  // extern "C"
