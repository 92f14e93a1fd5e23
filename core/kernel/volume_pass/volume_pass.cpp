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
#include "core/kernel/swap/volume_swap_pass.h"
#include "core/kernel/volume_operators/point_creation.h"
#include "core/kernel/volume_operators/remesh_reports.h"
#include "core/kernel/volume_operators/volume_operators.h"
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

// A stopwatch of the kernel's handle timers, released however the pass ends.
class Stopwatch {
 public:
  Stopwatch() {
    mode(-2);
    mode(0);
  }
  ~Stopwatch() { mode(-1); }
  Stopwatch(const Stopwatch&) = delete;
  Stopwatch& operator=(const Stopwatch&) = delete;
  void start() { mode(1); }
  void stop() { mode(2); }
  void reset() { mode(0); }
  std::string text() {
    char buf[256];
    int n = 0;
    fchrono2_prttimes(&h_, buf, &n, sizeof buf);
    return std::string(buf, n > 0 ? n : 0);
  }
  double real() {
    double cpu[3] = {0, 0, 0};
    fchrono2_gettimes(&h_, cpu);
    return cpu[0];
  }

 private:
  void mode(int m) { fchrono2(&m, &h_); }
  int64_t h_ = 0;
};

double per_second(double n, double seconds) { return seconds > 0 ? n / seconds : 0; }

}  // namespace

extern "C" {

void kr_adapvolglo(
    int64_t* izor, int* nunit, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* /*nline*/, const int* nsurf, const int* bsurf, int* fxsurf,
    const int* /*mdomn*/, const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* metsrf, double* velem,
    double* qelem, double* helem, double* aface, double* qface, const double* rface,
    const double* /*tolqua*/, const double* /*gqmax*/, const int* iblmet, int* colpoi, int* coltet,
    const double* /*dispw*/, const int* /*facwp*/, const int* medge, int* inpoed, int* ledge,
    int* ledg2, double* vedge, int* iback, const int* /*npoib*/, const int* /*nboub*/,
    const int* /*nfacb*/, const double* /*coorb*/, const int* /*bfacb*/, const int* /*lfasb*/,
    const int* /*fsufb*/, const double* /*rfacb*/, const int* /*lpobb*/, const int* /*bboni*/,
    const double* /*bbonr*/, const int* /*markb*/, const int* /*pmarb*/, const int* /*fmarb*/,
    const int* /*fbasb*/, const int* npobk, const int* /*nbobk*/, const int* nelbk,
    const int* nfabk, const double* coobk, const int* /*lpbbk*/, const int* /*bcibk*/,
    const double* /*bcrbk*/, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, const int* /*mpfro*/, int* npfro, int* lpfro, const int* mefro,
    int* nefro, int* lefro, int* imem) {
  if (*nelem < 1) return;
  if (iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] <= 0) {
    say("  Volume Mesh adaptation skipped ").write();
    return;
  }
  // The swap options are the caller's again whatever way the pass ends.
  double qunchkswa = 0;
  int strategy = 0;
  bool overridden = false;
  auto restore_swap = [&] {
    if (!overridden) return;
    kr_setvolswapqunchk(nopt, iopt, dopt, &qunchkswa);
    kr_setvolswapstra(nopt, iopt, dopt, &strategy);
    overridden = false;
  };
  dravik::run_entry(
      [&] {
        const int verbose = iopt[DRAVIK_IOPT_VERBOSITY - 1],
                  icart3d = iopt[DRAVIK_IOPT_CARTESIAN - 1],
                  iemptymsh = iopt[DRAVIK_IOPT_EMPTY_MESH - 1];
        const int niopt = kNiopt, merror = kMerror, npoci = kNpoci, npocr = kNpocr;
        const int mocta = *mpoin + 8;
        int nocta = 0;
        // Capacity-sized: only the pages the pass reaches are ever touched.
        dravik::ZeroedBuffer<int> locta(static_cast<size_t>(npoci) * mocta), conpo(*mpoin), conel(*melem);
        dravik::ZeroedBuffer<double> rocta(static_cast<size_t>(npocr) * mocta);
        Stopwatch cpuins, cpurem;

        int nfree = 0;
        for (int s = 0; s < *nsurf; ++s) fxsurf[s] = 1;
        int memspa[8];
        inimemspace(nboun, npoin, nelem, nface, memspa);
        int icrit = iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1];
        const double upsiz = kLong, lnsho = kShort, htar2 = dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
        // The edge table takes the second half of inpoed, the lists the first: they never meet.
        const int medg2 = *medge / 2;
        int* const edges = inpoed + 2L * medg2;
        int* const list = inpoed;

        std::array<int, kNiopt> isopt{}, iiopt{};
        std::array<double, kNiopt> dsopt{}, diopt{};
        const int on = 1, off = -1;
        const double geoapp = -1;
        int grow = 4;
        inssetopt(&niopt, isopt.data(), dsopt.data());
        insseticol(&niopt, isopt.data(), dsopt.data(), &on);
        inssetngwstp(&niopt, isopt.data(), dsopt.data(), &grow);
        inssetnorempts(&niopt, isopt.data(), dsopt.data(), &on);
        inssetgeoapp(&niopt, isopt.data(), dsopt.data(), &geoapp);
        inssetivolonly(&niopt, isopt.data(), dsopt.data(), &on);
        std::array<int, kMerror> mgerr{}, inser{};
        cpurem.start();
        double nrmquae = 0;
        kr_invquaelem(&nrmquae);
        const double qemax = 10000 / nrmquae;
        auto insertion_record = [&](int ngwstp) {
          inssetopt(&niopt, iiopt.data(), diopt.data());
          inssetiblsrf(&niopt, iiopt.data(), diopt.data(), &on);
          insseticol(&niopt, iiopt.data(), diopt.data(), &on);
          inssetivolonly(&niopt, iiopt.data(), diopt.data(), &on);
          inssetngwstp(&niopt, iiopt.data(), diopt.data(), &ngwstp);
        };
        insertion_record(20);
        inssetnorempts(&niopt, iiopt.data(), diopt.data(), &off);
        inssetqemax(&niopt, iiopt.data(), diopt.data(), &qemax);

        auto im = dravik::table<4>(intmat);
        auto remeshed = [&](int ie) {
          const int c = coltet[ie - 1];
          return im(1, ie) > 0 && c >= 1 && c <= *ndomn && tagvol[c - 1] == 1;
        };
        auto front_of_domains = [&] {
          *nefro = 0;
          for (int ie = 1; ie <= *nelem; ++ie)
            if (remeshed(ie)) lefro[(*nefro)++] = ie;
        };
        auto dump_collapse = [&] {
          if (verbose < kDiagnostics) return;
          const char sol[] = "collapse.solb", mesh[] = "collapse.meshb";
          zmfwrtmet(sol, ndimn, npoin, met, sizeof sol - 1);
          zmfwrtmshgeo(izor, mesh, ndimn, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
                       lfasu, nboun, bconi, bconr, sizeof mesh - 1);
        };

        // Collapse sweeps: each after the first looks only at what the previous one created.
        front_of_domains();
        int nrpoi = 0;
        for (;;) {
          int nedge = 0, nesho = 0, ierro = 0;
          shodge3_el(izor, ndimn, nnode, npoin, nelem, coord, lpoib, met, intmat, esuel, mark,
                     pmark, nefro, lefro, &lnsho, &medg2, &nedge, edges, &nesho, list, vedge, ledge,
                     lpoin, &ierro);
          if (verbose >= kDetails) (say(" .... collapsing edges ") << nesho << nedge).write();
          qsortrii(&nesho, vedge, list);
          int nprem = 0;
          edge2prem(nnode, npoin, nelem, &nesho, lpoib, list, intmat, mark, pmark, base, &nprem,
                    ledge);
          if (verbose >= kDetails) (say(" nprem ") << nprem).write();
          int nrem = 0, nop = 0, nrej = 0, icomp = 0;
          const int chklen = 1;
          *nefro = 0;
          remvolpoin0(&chklen, izor, &niopt, iiopt.data(), diopt.data(), isopt.data(), dsopt.data(),
                      ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem, nface,
                      nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr, lpoib, base,
                      lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface,
                      nsurf, fxsurf, ndomn, tagvol, &icrit, &htar2, &nprem, ledge, iblmet, colpoi,
                      coltet, nefro, lefro, &nfree, ledg2, &nrem, &nop, &nrej, &merror,
                      mgerr.data(), gerbk, memspa, &icomp, imem);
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

        // Swaps over the whole mesh with the pass's own threshold and strategy.
        kr_getvolswapqunchk(nopt, iopt, dopt, &qunchkswa);
        kr_getvolswapstra(nopt, iopt, dopt, &strategy);
        overridden = true;
        double forced = kForcedSwapQuality;
        int forced_strategy = kForcedSwapStrategy;
        kr_setvolswapqunchk(nopt, iopt, dopt, &forced);
        kr_setvolswapstra(nopt, iopt, dopt, &forced_strategy);
        {
          int ifro = 0, nefr0 = 0, nstat = 20;
          std::array<int, 20> stat_swap{};
          kr_swapvol(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                     npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi,
                     bconr, nsurf, bsurf, fxsurf, ndomn, tagvol, lpoib, base, lpoin, pmark, tmark,
                     fmark, mark, met, velem, qelem, helem, aface, qface, colpoi, coltet, medge,
                     inpoed, ledge, reinterpret_cast<int*>(vedge), ledg2, &ifro, mefro, &nefr0,
                     lefro, &nstat, stat_swap.data());
        }
        restore_swap();
        dump_collapse();

        fastmsh3(izor, ndimn, nnode, npoin, nboun, nelem, nface, nconi, nconr, coord, intmat, esuel,
                 bface, fsufa, lfasu, lpoib, bconi, bconr, lpoin, pmark, tmark, fmark, mark, base,
                 colpoi, coltet, met, velem, qelem, helem, aface, qface, gerbk);
        if (verbose >= kProgress) (say(" volume points ") << *npoin - *nboun).write();
        if (iemptymsh == 1) return;

        // Frontal generation from the boundary and coloured points, which fill the filter.
        nfree = 0;
        for (int ip = 1; ip <= *npoin; ++ip)
          conpo[ip - 1] = lpoib[ip - 1] != 0 || colpoi[ip - 1] != 0 ? 1 : 0;
        int ierro = 0;
        inipoifilterbb(ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), npoin,
                       coord, conpo.data(), &ierro);
        int nins = 0, nop = 0, nrej = 0;
        kr_cart3d(&icart3d, izor, nopt, iopt, dopt, &niopt, iiopt.data(), diopt.data(),
                  isopt.data(), dsopt.data(), ndimn, nnode, nconi, nconr, mpoin, melem, mface,
                  mboun, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa,
                  bconi, bconr, lpoib, base, lpoin, pmark, tmark, fmark, mark, met, metsrf, velem,
                  qelem, helem, aface, qface, rface, nsurf, bsurf, fxsurf, ndomn, tagvol, &icrit,
                  &htar2, iblmet, colpoi, coltet, conel.data(), ledge, conpo.data(), npfro, lpfro,
                  nefro, lefro, &nfree, ledg2, &medg2, edges, list, vedge, conel.data(), &npoci,
                  &npocr, &mocta, &nocta, locta.data(), rocta.data(), iback, npobk, nelbk, nfabk,
                  coobk, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk,
                  fmrbk, &nins, &nop, &nrej, &merror, inser.data(), imem);
        if (icart3d == 1) return;

        // Long edges: split, filter, insert, until a sweep inserts nothing.
        cpuins.reset();
        cpuins.start();
        *nunit = 0;
        int neins = 0, nipoi = 0;
        front_of_domains();
        for (int ip = 0; ip < *npoin; ++ip) lpfro[ip] = 0;
        insertion_record(kLongEdgeGrowth);
        inssetnoremconspts(&niopt, iiopt.data(), diopt.data(), &on);
        inssetqemax(&niopt, iiopt.data(), diopt.data(), &qemax);
        auto co = dravik::table<3>(coord);
        auto mt = dravik::table<6>(met);
        do {
          const int npoi0 = *npoin;
          int nedge = 0, nelon = 0;
          londge3_el(nopt, iopt, izor, ndimn, nnode, nconi, mpoin, npoin, nboun, nelem, coord,
                     lpoib, met, bconi, intmat, esuel, mark, pmark, nefro, lefro, &upsiz, &medg2,
                     &nedge, edges, &nelon, list, vedge, ledge, npobk, nelbk, nfabk, coobk, metbk,
                     gerbk, intbk, esubk, bfabk, fsubk, marbk, tmrbk, fmrbk, &ierro);
          if (verbose >= kProgress)
            (say(" number of long edges ") << nelon << " upsiz " << upsiz).write();
          *mark += 1;
          int rejected = 0;
          const int ncand = *npoin;
          for (int ip = npoi0 + 1; ip <= ncand; ++ip) {
            int ikeep = 0;
            keeppoint(ndimn, &npoci, &npocr, &mocta, &nocta, npoin, coord, met, co.col(ip),
                      mt.col(ip), locta.data(), rocta.data(), &ikeep, &ierro);
            if (ierro != 0) say("  ## error in keep point ").write();
            if (ikeep != 1) {
              ++rejected;
              continue;
            }
            pmark[ip - 1] = *mark;
            inspoifilter(ndimn, &npoci, &npocr, &mocta, &nocta, npoin, &ip, coord, locta.data(),
                         rocta.data(), &ierro);
            if (ierro != 0) (say("  ## insertion failed ") << ip).write();
          }
          if (verbose >= kProgress) {
            (say(" filtered points ") << rejected).write();
            (say(" npoin = ") << *npoin << " npoi0 " << npoi0).write();
          }
          cmpnewpoint(&nelon, list, npoin, &npoi0, coord, met, lpoib, lpoin, gerbk, colpoi,
                      conpo.data(), mark, pmark, &npoci, &npocr, &nocta, locta.data(),
                      rocta.data());
          if (verbose >= kProgress) {
            (say(" npoin = ") << *npoin << " nelon " << nelon).write();
            (say(" points to be inserted ") << *npoin - npoi0).write();
          }
          edgegermins0(nnode, &npoi0, npoin, nelem, &nelon, base, lpfro, intmat, list);
          nins = nop = nrej = 0;
          int nele0 = *nelem, nel00 = *nelem, icomp = 0;
          *nefro = 0;
          insvolpoin0(nopt, iopt, izor, &niopt, iiopt.data(), diopt.data(), isopt.data(),
                      dsopt.data(), ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, &npoi0,
                      npoin, &nel00, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa,
                      bconi, bconr, lpoib, base, lpoin, pmark, tmark, fmark, mark, met, velem,
                      qelem, helem, aface, qface, nsurf, fxsurf, ndomn, tagvol, &icrit, &htar2,
                      iblmet, conpo.data(), coltet, conel.data(), lpfro, nefro, lefro, &nfree,
                      ledg2, iback, npobk, nelbk, nfabk, coobk, metbk, gerbk, intbk, esubk, bfabk,
                      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, &nins, &nop, &nrej, &merror,
                      inser.data(), memspa, &icomp, imem);
          neins += *nelem - nele0;
          nipoi += nins;
          if (verbose >= kDetails)
            dravik::detail::print_error_table("  --- insertion error ", merror, inser.data());
          int nrem = 0;
          cmppoifilterbase(nnode, ndimn, &npoci, &npocr, &nocta, &npoi0, npoin, nelem, locta.data(),
                           rocta.data(), coord, base, mark, pmark, intmat, &nrem);
          if (verbose >= kProgress) (say(" compression point filter nrem = ") << nrem).write();
        } while (nins != 0 && *nefro > 0);

        cpuins.stop();
        (say("") << nipoi << " points inserted " << neins << " elements created ").write();
        say(("  cpu insertion " + cpuins.text()).c_str()).write();
        const double real = cpuins.real();
        (say("  speed ") << per_second(nipoi, real) << " pts inserted/sec ").write();
        (say("  speed ") << per_second(neins, real) << " elt inserted/sec ").write();
        if (verbose >= kDiagnostics) {
          const char mesh[] = "volume.out.meshb";
          zmfwrtmshgeo2col(izor, mesh, ndimn, npoin, nelem, nface, coord, lpoib, intmat, esuel,
                           bface, fsufa, lfasu, nboun, bconi, bconr, colpoi, coltet,
                           sizeof mesh - 1);
        }
      },
      restore_swap);
}

}  // extern "C"
