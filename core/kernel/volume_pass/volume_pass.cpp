#include "core/kernel/volume_pass/volume_pass.h"

#include <array>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/meshdb/fast_compaction.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/quality/tet_quality.h"
#include "core/kernel/ridge/work_space.h"
#include "core/kernel/swap/sweep_detail.h"
#include "core/kernel/volume_operators/point_creation.h"
#include "core/kernel/volume_operators/remesh_reports.h"
#include "core/kernel/volume_operators/volume_operators.h"
#include "core/kernel/volume_operators/volume_operators_view.h"
#include "core/kernel/volume_pass/volume_pass_view.h"
#include "core/kernel/volume_services/point_acceptance.h"
#include "core/kernel/volume_services/point_filter.h"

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

// The swap options of the caller, taken while the pass runs its own.
struct SwapOptions {
  double qunchkswa = 0;
  int strategy = 0;
  bool overridden = false;
};

// One volume pass: the work its stages share (operator records, error tables, point filter,
// fronts) and the stages in the order the pass runs them.
class VolumePass {
 public:
  VolumePass(const MeshView& v, int* npfro, int* lpfro, const int* mefro, int* nefro, int* lefro,
             int* imem)
      : v(v),
        npfro(npfro),
        lpfro(lpfro),
        mefro(mefro),
        nefro(nefro),
        lefro(lefro),
        imem(imem),
        verbose(v.iopt[DRAVIK_IOPT_VERBOSITY - 1]),
        mocta(*v.mpoin + 8),
        locta(static_cast<size_t>(npoci) * mocta),
        conpo(*v.mpoin),
        conel(*v.melem),
        rocta(static_cast<size_t>(npocr) * mocta),
        icrit(v.iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1]),
        htar2(v.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1]),
        medg2(*v.medge / 2),
        edges(v.inpoed + 2L * medg2),
        list(v.inpoed) {}

  void set_up();
  void collapse_sweeps();
  void forced_swaps(SwapOptions& caller);
  void compact();
  void generate(int icart3d);
  void long_edge_loop(int* nunit);

 private:
  bool remeshed(int ie) const {
    const int c = v.coltet[ie - 1];
    return v.intmat[4 * (ie - 1)] > 0 && c >= 1 && c <= *v.ndomn && v.tagvol[c - 1] == 1;
  }
  void front_of_domains() {
    *nefro = 0;
    for (int ie = 1; ie <= *v.nelem; ++ie)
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
    const char sol[] = "collapse.solb", mesh[] = "collapse.meshb";
    zmfwrtmet(sol, v.ndimn, v.npoin, v.met, sizeof sol - 1);
    zmfwrtmshgeo(v.izor, mesh, v.ndimn, v.npoin, v.nelem, v.nface, v.coord, v.intmat, v.esuel,
                 v.bface, v.fsufa, v.lfasu, v.nboun, v.bconi, v.bconr, sizeof mesh - 1);
  }

  const MeshView& v;
  int *npfro, *lpfro;
  const int* mefro;
  int *nefro, *lefro, *imem;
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
  for (int s = 0; s < *v.nsurf; ++s) v.fxsurf[s] = 1;
  inimemspace(v.nboun, v.npoin, v.nelem, v.nface, memspa);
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
    shodge3_el(v.izor, v.ndimn, v.nnode, v.npoin, v.nelem, v.coord, v.lpoib, v.met, v.intmat,
               v.esuel, v.mark, v.pmark, nefro, lefro, &lnsho, &medg2, &nedge, edges, &nesho, list,
               v.vedge, v.ledge, v.lpoin, &ierro);
    if (verbose >= kDetails) (say(" .... collapsing edges ") << nesho << nedge).write();
    qsortrii(&nesho, v.vedge, list);
    int nprem = 0;
    edge2prem(v.nnode, v.npoin, v.nelem, &nesho, v.lpoib, list, v.intmat, v.mark, v.pmark, v.base,
              &nprem, v.ledge);
    if (verbose >= kDetails) (say(" nprem ") << nprem).write();
    int nrem = 0, nop = 0, nrej = 0, icomp = 0;
    const int chklen = 1;
    *nefro = 0;
    remvolpoin0(&chklen, v.izor, &niopt, iiopt.data(), diopt.data(), isopt.data(), dsopt.data(),
                v.ndimn, v.nnode, v.nconi, v.nconr, v.mpoin, v.melem, v.mface, v.mboun, v.npoin,
                v.nelem, v.nface, v.nboun, v.coord, v.intmat, v.esuel, v.bface, v.lfasu, v.fsufa,
                v.bconi, v.bconr, v.lpoib, v.base, v.lpoin, v.pmark, v.tmark, v.fmark, v.mark,
                v.met, v.velem, v.qelem, v.helem, v.aface, v.qface, v.nsurf, v.fxsurf, v.ndomn,
                v.tagvol, &icrit, &htar2, &nprem, v.ledge, v.iblmet, v.colpoi, v.coltet, nefro,
                lefro, &nfree, v.ledg2, &nrem, &nop, &nrej, &merror, mgerr.data(), v.gerbk, memspa,
                &icomp, imem);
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
  kr_getvolswapqunchk(v.nopt, v.iopt, v.dopt, &caller.qunchkswa);
  kr_getvolswapstra(v.nopt, v.iopt, v.dopt, &caller.strategy);
  caller.overridden = true;
  double forced = kForcedSwapQuality;
  int forced_strategy = kForcedSwapStrategy;
  kr_setvolswapqunchk(v.nopt, v.iopt, v.dopt, &forced);
  kr_setvolswapstra(v.nopt, v.iopt, v.dopt, &forced_strategy);
  int ifro = 0, nefr0 = 0, nstat = 20;
  std::array<int, 20> stat_swap{};
  dravik::detail::swap_volume(
      v,
      {v.fxsurf, v.inpoed, reinterpret_cast<int*>(v.vedge), v.ledg2, &ifro, mefro, &nefr0, lefro},
      nstat, stat_swap.data());
}

void VolumePass::compact() {
  fastmsh3(v.izor, v.ndimn, v.nnode, v.npoin, v.nboun, v.nelem, v.nface, v.nconi, v.nconr, v.coord,
           v.intmat, v.esuel, v.bface, v.fsufa, v.lfasu, v.lpoib, v.bconi, v.bconr, v.lpoin,
           v.pmark, v.tmark, v.fmark, v.mark, v.base, v.colpoi, v.coltet, v.met, v.velem, v.qelem,
           v.helem, v.aface, v.qface, v.gerbk);
  if (verbose >= kProgress) (say(" volume points ") << *v.npoin - *v.nboun).write();
}

// Frontal generation from the boundary and coloured points, which fill the filter.
void VolumePass::generate(int icart3d) {
  nfree = 0;
  for (int ip = 1; ip <= *v.npoin; ++ip)
    conpo[ip - 1] = v.lpoib[ip - 1] != 0 || v.colpoi[ip - 1] != 0 ? 1 : 0;
  inipoifilterbb(v.ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), v.npoin,
                 v.coord, conpo.data(), &ierro);
  int nins = 0, nop = 0, nrej = 0;
  kr_cart3d(&icart3d, v.izor, v.nopt, v.iopt, v.dopt, &niopt, iiopt.data(), diopt.data(),
            isopt.data(), dsopt.data(), v.ndimn, v.nnode, v.nconi, v.nconr, v.mpoin, v.melem,
            v.mface, v.mboun, v.npoin, v.nelem, v.nface, v.nboun, v.coord, v.intmat, v.esuel,
            v.bface, v.lfasu, v.fsufa, v.bconi, v.bconr, v.lpoib, v.base, v.lpoin, v.pmark, v.tmark,
            v.fmark, v.mark, v.met, v.metsrf, v.velem, v.qelem, v.helem, v.aface, v.qface, v.rface,
            v.nsurf, v.bsurf, v.fxsurf, v.ndomn, v.tagvol, &icrit, &htar2, v.iblmet, v.colpoi,
            v.coltet, conel.data(), v.ledge, conpo.data(), npfro, lpfro, nefro, lefro, &nfree,
            v.ledg2, &medg2, edges, list, v.vedge, conel.data(), &npoci, &npocr, &mocta, &nocta,
            locta.data(), rocta.data(), v.iback, v.npobk, v.nelbk, v.nfabk, v.coobk, v.metbk,
            v.gerbk, v.intbk, v.esubk, v.bfabk, v.fsubk, v.lfabk, v.rfabk, v.marbk, v.tmrbk,
            v.fmrbk, &nins, &nop, &nrej, &merror, inser.data(), imem);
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
  for (int ip = 0; ip < *v.npoin; ++ip) lpfro[ip] = 0;
  insertion_record(kLongEdgeGrowth);
  inssetnoremconspts(&niopt, iiopt.data(), diopt.data(), &on);
  inssetqemax(&niopt, iiopt.data(), diopt.data(), &qemax);
  auto co = dravik::table<3>(v.coord);
  auto mt = dravik::table<6>(v.met);
  do {
    const int npoi0 = *v.npoin;
    int nedge = 0, nelon = 0;
    londge3_el(v.nopt, v.iopt, v.izor, v.ndimn, v.nnode, v.nconi, v.mpoin, v.npoin, v.nboun,
               v.nelem, v.coord, v.lpoib, v.met, v.bconi, v.intmat, v.esuel, v.mark, v.pmark, nefro,
               lefro, &upsiz, &medg2, &nedge, edges, &nelon, list, v.vedge, v.ledge, v.npobk,
               v.nelbk, v.nfabk, v.coobk, v.metbk, v.gerbk, v.intbk, v.esubk, v.bfabk, v.fsubk,
               v.marbk, v.tmrbk, v.fmrbk, &ierro);
    if (verbose >= kProgress)
      (say(" number of long edges ") << nelon << " upsiz " << upsiz).write();
    *v.mark += 1;
    int rejected = 0;
    const int ncand = *v.npoin;
    for (int ip = npoi0 + 1; ip <= ncand; ++ip) {
      int ikeep = 0;
      keeppoint(v.ndimn, &npoci, &npocr, &mocta, &nocta, v.npoin, v.coord, v.met, co.col(ip),
                mt.col(ip), locta.data(), rocta.data(), &ikeep, &ierro);
      if (ierro != 0) say("  ## error in keep point ").write();
      if (ikeep != 1) {
        ++rejected;
        continue;
      }
      v.pmark[ip - 1] = *v.mark;
      inspoifilter(v.ndimn, &npoci, &npocr, &mocta, &nocta, v.npoin, &ip, v.coord, locta.data(),
                   rocta.data(), &ierro);
      if (ierro != 0) (say("  ## insertion failed ") << ip).write();
    }
    if (verbose >= kProgress) {
      (say(" filtered points ") << rejected).write();
      (say(" npoin = ") << *v.npoin << " npoi0 " << npoi0).write();
    }
    cmpnewpoint(&nelon, list, v.npoin, &npoi0, v.coord, v.met, v.lpoib, v.lpoin, v.gerbk, v.colpoi,
                conpo.data(), v.mark, v.pmark, &npoci, &npocr, &nocta, locta.data(), rocta.data());
    if (verbose >= kProgress) {
      (say(" npoin = ") << *v.npoin << " nelon " << nelon).write();
      (say(" points to be inserted ") << *v.npoin - npoi0).write();
    }
    edgegermins0(v.nnode, &npoi0, v.npoin, v.nelem, &nelon, v.base, lpfro, v.intmat, list);
    nins = nop = nrej = 0;
    int nele0 = *v.nelem, nel00 = *v.nelem, icomp = 0;
    *nefro = 0;
    insert_volume_points(v, &niopt, iiopt.data(), diopt.data(), &npoi0, &nel00, &icrit, &htar2,
                         conpo.data(), conel.data(), lpfro, nefro, lefro, &nfree, v.ledg2, &nins,
                         &nop, &nrej, &merror, inser.data(), memspa, &icomp, imem);
    neins += *v.nelem - nele0;
    nipoi += nins;
    if (verbose >= kDetails)
      dravik::detail::print_error_table("  --- insertion error ", merror, inser.data());
    int nrem = 0;
    cmppoifilterbase(v.nnode, v.ndimn, &npoci, &npocr, &nocta, &npoi0, v.npoin, v.nelem,
                     locta.data(), rocta.data(), v.coord, v.base, v.mark, v.pmark, v.intmat, &nrem);
    if (verbose >= kProgress) (say(" compression point filter nrem = ") << nrem).write();
  } while (nins != 0 && *nefro > 0);

  cpuins.stop();
  if (verbose >= kProgress) {
    (say("") << nipoi << " points inserted " << neins << " elements created ").write();
    say(("  cpu insertion " + cpuins.text()).c_str()).write();
    const double real = cpuins.real();
    (say("  speed ") << per_second(nipoi, real) << " pts inserted/sec ").write();
    (say("  speed ") << per_second(neins, real) << " elt inserted/sec ").write();
  }
  if (verbose >= kDiagnostics) {
    const char mesh[] = "volume.out.meshb";
    zmfwrtmshgeo2col(v.izor, mesh, v.ndimn, v.npoin, v.nelem, v.nface, v.coord, v.lpoib, v.intmat,
                     v.esuel, v.bface, v.fsufa, v.lfasu, v.nboun, v.bconi, v.bconr, v.colpoi,
                     v.coltet, sizeof mesh - 1);
  }
}

}  // namespace

void adapt_volume(const MeshView& v, int* nunit, int* npfro, int* lpfro, const int* mefro,
                  int* nefro, int* lefro, int* imem) {
  if (*v.nelem < 1) return;
  if (v.iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] <= 0) {
    say("  Volume Mesh adaptation skipped ").write();
    return;
  }
  // The swap options are the caller's again whatever way the pass ends.
  SwapOptions caller;
  auto restore_swap = [&] {
    if (!caller.overridden) return;
    kr_setvolswapqunchk(v.nopt, v.iopt, v.dopt, &caller.qunchkswa);
    kr_setvolswapstra(v.nopt, v.iopt, v.dopt, &caller.strategy);
    caller.overridden = false;
  };
  dravik::run_entry(
      [&] {
        const int icart3d = v.iopt[DRAVIK_IOPT_CARTESIAN - 1],
                  iemptymsh = v.iopt[DRAVIK_IOPT_EMPTY_MESH - 1];
        VolumePass pass(v, npfro, lpfro, mefro, nefro, lefro, imem);
        pass.set_up();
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

extern "C" {

void kr_adapvolglo(int64_t* izor, int* nunit, int* nopt, int* iopt, double* dopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                   int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nline,
                   const int* nsurf, const int* bsurf, int* fxsurf, const int* mdomn,
                   const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin,
                   int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* metsrf,
                   double* velem, double* qelem, double* helem, double* aface, double* qface,
                   const double* rface, const double* /*tolqua*/, const double* /*gqmax*/,
                   const int* iblmet, int* colpoi, int* coltet, const double* dispw,
                   const int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg2,
                   double* vedge, int* iback, const int* npoib, const int* nboub, const int* nfacb,
                   const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                   const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                   const int* markb, const int* pmarb, const int* fmarb, const int* fbasb,
                   const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk,
                   const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
                   const double* metbk, int* gerbk, const int* intbk, const int* esubk,
                   const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                   int* marbk, int* tmrbk, int* fmrbk, const int* /*mpfro*/, int* npfro, int* lpfro,
                   const int* mefro, int* nefro, int* lefro, int* imem) {
  dravik::detail::MeshView v{};
  DRAVIK_VIEW_SET(
      v, izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
      nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr, nline, nsurf,
      bsurf, fxsurf, mdomn, ndomn, tagvol, lpoib, base, lpoin, pmark, tmark, fmark, mark, met,
      metsrf, velem, qelem, helem, aface, qface, rface, iblmet, colpoi, coltet, dispw, facwp, medge,
      inpoed, ledge, ledg2, vedge, iback, npoib, nboub, nfacb, coorb, bfacb, lfasb, fsufb, rfacb,
      lpobb, bboni, bbonr, markb, pmarb, fmarb, fbasb, npobk, nbobk, nelbk, nfabk, coobk, lpbbk,
      bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk);
  dravik::detail::adapt_volume(v, nunit, npfro, lpfro, mefro, nefro, lefro, imem);
}

}  // extern "C"
