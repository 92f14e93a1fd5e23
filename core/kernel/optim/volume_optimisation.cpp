#include "core/kernel/optim/volume_optimisation.h"

#include <algorithm>
#include <utility>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/common/live_entities.h"
#include "core/kernel/meshdb/compaction.h"
#include "core/kernel/meshdb/list_filters.h"
#include "core/kernel/optim/optim_detail.h"
#include "core/kernel/optim/volume_smoothing_pass.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/report/length_histograms.h"
#include "core/kernel/report/quality_histograms.h"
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

extern "C" {

void kr_reinsopt(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                 const int* bsurf, const int* fxsurf, const int* ndomn, const int* tagvol,
                 int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                 double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, int* colpoi, int* coltet, const int* medge, int* lefre, int* ledge,
                 int* ledg1, int* ledg2, const int* ifro, const int* mefro, int* nefro, int* lefro,
                 const int* ngstat, int* gstat) {
  (void)bsurf;
  dravik::detail::zero_counters(*ngstat, gstat);
  int doswap = 0, icav = 0;
  double qunchknrm = 0;
  kr_getvolswap(nopt, iopt, dopt, &doswap);
  if (*nelem <= 0 || doswap <= 0) return;
  kr_getvolswapstra(nopt, iopt, dopt, &icav);
  kr_getvolswapqunchk(nopt, iopt, dopt, &qunchknrm);
  const int verbosity = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  if (verbosity >= 10) {
    histelmqua(npoin, nelem, coord, qelem, intmat);
    print_text("  ");
  }
  const double qunchk = qunchknrm / dravik::detail::kTetQualityScale;
  const double htar2 = dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  const int icrit = 1, niopt = dravik::detail::kOptionSlots;
  int iiopt[dravik::detail::kOptionSlots];
  double diopt[dravik::detail::kOptionSlots];
  dravik::detail::volume_cavity_options(icav, iiopt, diopt);
  int memspa[8];
  inimemspace(nboun, npoin, nelem, nface, memspa);
  int istat[kStats] = {};
  double rstat[kStats] = {};

  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  int* stack = ledg1;
  int* next = ledg2;
  int nstack = 0, nfree = 0;
  auto scan = [&](int ie) {
    if (ie < 1 || ie > *nelem) return;
    if (tagged(*ndomn, tagvol, coltet[ie - 1])) {
      ledge[ie - 1] = 0;
      if (im(1, ie) > 0 && qelem[ie - 1] > qunchk) append_bounded(*medge, nstack, stack, ie);
    } else {
      ledge[ie - 1] = -2;
    }
  };
  if (*ifro > 0)
    for (int k = 0; k < *nefro; ++k) scan(lefro[k]);
  else
    for (int ie = 1; ie <= *nelem; ++ie) scan(ie);

  if (nstack > 0) {
    dravik::run_entry([&] {
      WorkLease<ReinsertCavityUse> work(3 * static_cast<std::size_t>(kCavity));
      int* elsup = work.data();
      int* ilsup = elsup + kCavity;
      int* fasup = ilsup + kCavity;
      const int cap = kCavity, nstat = kStats, nemin = 1, ngefa = 0;
      int gefac[1] = {0};
      for (int ipass = 1; ipass <= kPasses; ++ipass) {
        int nins = 0, nnext = 0;
        for (int s = 0; s < nstack; ++s) {
          const int ie = stack[s];
          if (ie < 1 || ie > *nelem || im(1, ie) <= 0) continue;
          for (int j = 1; j <= 4; ++j) {
            const int ak = ev(j, ie);
            if (ak <= 0 || coltet[ak - 1] != coltet[ie - 1]) continue;
            int k = 0;
            for (int l = 1; l <= 4 && k == 0; ++l)
              if (ev(l, ak) == ie) k = l;
            if (k == 0) {
              print_text("  ## WRONG TOPOLOGY : REINSOPT ");
              continue;
            }
            const int al = im(k, ak);
            int insert = 0;
            delcrit(ndimn, nnode, npoin, coord, met, coord + 3 * (al - 1), met + 6 * (al - 1),
                    &im(1, ie), &insert);
            if (!insert) continue;
            elsup[0] = ak;
            elsup[1] = ie;
            int nesup = 1, nfsup = 0, iopen = 0, iwarn = 0, ierro = 0;
            const int ipins = im(j, ie);
            delselvoswp(&niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, npoin, nboun, nelem,
                        nface, coord, bconi, bconr, lpoib, intmat, esuel, bface, fsufa, lfasu, met,
                        &ipins, pmark, fmark, tmark, mark, velem, helem, qelem, aface, qface,
                        coltet, &icrit, &htar2, &cap, &nesup, elsup, ilsup, &iopen, &iwarn, &ierro);
            // The reduction runs whatever the growth reported, and decides.
            kr_vredcav(&niopt, iiopt, diopt, ndimn, nnode, npoin, nface, nelem, coord, met, lpoib,
                       colpoi, intmat, esuel, bface, fsufa, lfasu, velem, qelem, helem, mark, pmark,
                       fmark, tmark, &ipins, &htar2, &cap, &nfsup, fasup, &cap, &nemin, &nesup,
                       elsup, ilsup, &ierro);
            if (ierro != 0 || nesup < 1) continue;
            const int nele0 = *nelem;
            int imem = 0;
            nfsup = 0;
            insmetgen(izor, &niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem, mpoin, mboun,
                      mface, npoin, nboun, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
                      lpoib, lpoin, bconi, bconr, &ipins, met, &ngefa, gefac, velem, helem, qelem,
                      aface, qface, pmark, fmark, tmark, mark, nsurf, fxsurf, colpoi, coltet, lfasu,
                      &cap, &nfsup, fasup, &cap, &nesup, elsup, &imem, &nstat, istat, rstat,
                      &ierro);
            if (ierro != 0) continue;
            ++nins;
            for (int t = nele0 + 1; t <= *nelem; ++t) {
              if (qelem[t - 1] > qunchk) append_bounded(*medge, nnext, next, t);
              for (int v = 1; v <= 4; ++v) base[im(v, t) - 1] = t;
            }
            for (int r = 0; r < nesup; ++r) append_bounded(*medge, nfree, lefre, elsup[r]);
            break;
          }
        }
        (say(" ") << nins << " number of elements in stack " << nnext).write();
        if (nins == 0) break;
        if (*ifro > 0)
          dravik::detail::append_to_front(*nnode, *nelem, intmat, nnext, next, *mefro, *nefro,
                                          lefro);
        std::swap(stack, next);
        nstack = nnext;
      }
    });
  }
  if (verbosity >= 3) dravik::detail::print_operator_line(istat);
  if (verbosity >= 10) {
    histelmqua(npoin, nelem, coord, qelem, intmat);
    print_text("  ");
  }
}

void kr_optimvol(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                 const int* bsurf, const int* ndomn, const int* tagvol, int* lpoib, int* base,
                 int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
                 double* qelem, double* helem, double* aface, double* qface, double* rface,
                 const int* iblmet, int* colpoi, int* coltet, const int* npobk, const int* nbobk,
                 const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                 const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                 const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                 const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
                 double* vedge, double* vedg1, int* lpoin, const int* nstat_qua, double* stat_qua,
                 const int* nstat_len, double* stat_len) {
  dravik::run_entry([&] {
    dravik::detail::PassTimer timer;
    std::fill(stat_qua, stat_qua + std::max(*nstat_qua, 0), 0.0);
    std::fill(stat_len, stat_len + std::max(*nstat_len, 0), 0.0);
    int stat_ins[kStats] = {}, stat_swap[kStats] = {}, stat_move[kStats] = {};
    if (*nelem <= 0) return;
    // The edge work arrays stand for tetrahedron and vertex arrays in the operators.
    if (*medge < std::max(*melem, *mpoin)) {
      (say("  ## ERROR: KR_OPTIMVOL: INCREASE MEDGE ") << *medge).write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    WorkLease<SurfaceFlagsUse> fxsurf(static_cast<std::size_t>(std::max(*nsurf, 1)));
    std::fill(fxsurf.data(), fxsurf.data() + std::max(*nsurf, 0), 1);
    WorkLease<FreeListUse> lefre(static_cast<std::size_t>(*medge));
    dravik::detail::print_banner(" |         VOLUME OPTIMIZATION           |");
    const int verbosity = iopt[DRAVIK_IOPT_VERBOSITY - 1];
    auto dump = [&](const char* lead, const char* title, const char* stem) {
      if (verbosity < 2) return;
      print_heading(lead, title);
      dravik::detail::dump_mesh(izor, stem, ndimn, npoin, nelem, nface, coord, intmat, esuel, bface,
                                fsufa, lfasu, nboun, bconi, bconr, met);
    };
    dump("     ", "           OPTIMIZATION INPUT          ", "dbg_optvol_in");
    if (verbosity >= 2) print_text("   ");

    int nselected = 0;
    for (int i = 1; i <= *ndomn; ++i) {
      if (tagvol[i - 1] != 1) continue;
      int udomn = 0, ierro = 0;
      kro_getmapdomn(izor, &i, &udomn, &ierro);
      (say(" domain ") << (ierro == 0 ? udomn : i) << " will be optimized ").write();
      ++nselected;
    }

    const auto im = dravik::table(intmat, *nnode);
    const int idist = 1;
    // Stamps the live tetrahedra of the selected domains and lists their edges.
    auto stamp_selected = [&] {
      const int stamp = ++*mark;
      dravik::kernel::for_each_live_tet(im, *nelem, [&](int ie) {
        if (tagged(*ndomn, tagvol, coltet[ie - 1])) tmark[ie - 1] = stamp;
      });
      int nedge = 0, ierro = 0;
      getedge3_elvomrk(ndimn, nnode, npoin, nelem, medge, &nedge, lpoib, intmat, esuel, tmark, mark,
                       inpoed, ledge, &ierro);
      return nedge;
    };

    auto lengths = [&](bool final) {
      int nedge = stamp_selected();
      if (final)
        histlenedgstat(npoin, &nedge, coord, met, inpoed, &idist, nstat_len, stat_len);
      else
        histlenedg(npoin, &nedge, coord, met, inpoed, &idist);
    };
    auto qualities = [&] {
      histelmquamrk(npoin, nelem, coord, velem, qelem, helem, intmat, mark, tmark, nstat_qua,
                    stat_qua);
    };
    if (dravik::detail::report_before(nselected, lengths, qualities)) {
      double qunchksmo = 0, qunchkswa = 0;
      int dosmo = 0, doswa = 0, doins = 0;
      kr_getvolsmooqunchk(nopt, iopt, dopt, &qunchksmo);
      kr_getvolswapqunchk(nopt, iopt, dopt, &qunchkswa);
      kr_getvolsmoo(nopt, iopt, dopt, &dosmo);
      kr_getvolswap(nopt, iopt, dopt, &doswa);
      kr_getvolreinsert(nopt, iopt, dopt, &doins);
      double two = 2.0;
      if (qunchkswa <= 0) kr_setvolswapqunchk(nopt, iopt, dopt, &two);
      if (qunchksmo < 0) kr_setvolsmooqunchk(nopt, iopt, dopt, &two);
      const double qunchk = std::min(qunchkswa, qunchksmo);

      // The front: every bad tetrahedron of the selected domains, the stored quality against
      // the threshold as read.
      int nefro = 0;
      const int ifro = 1, mefro = *medge, ngstat = kStats;
      dravik::kernel::for_each_live_tet(im, *nelem, [&](int ie) {
        if (tagged(*ndomn, tagvol, coltet[ie - 1]) && qelem[ie - 1] > qunchk)
          append_bounded(mefro, nefro, ledg3, ie);
      });
      int nefr0 = nefro;

      for (int k = 1; k <= kIterations; ++k) {
        if (doins != 0)
          kr_reinsopt(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface,
                      mboun, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa,
                      bconi, bconr, nsurf, bsurf, fxsurf.data(), ndomn, tagvol, lpoib, base, lpoin,
                      pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface, colpoi,
                      coltet, medge, lefre.data(), ledge, ledg1, ledg2, &ifro, &mefro, &nefro,
                      ledg3, &ngstat, stat_ins);
        if (doswa != 0)
          kr_swapvol(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                     npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi,
                     bconr, nsurf, bsurf, fxsurf.data(), ndomn, tagvol, lpoib, base, lpoin, pmark,
                     tmark, fmark, mark, met, velem, qelem, helem, aface, qface, colpoi, coltet,
                     medge, lefre.data(), ledge, ledg1, ledg2, &ifro, &mefro, &nefro, ledg3,
                     &ngstat, stat_swap);
        cmparray1(nnode, nelem, &nefr0, &nefro, intmat, ledg3);
        if (dosmo != 0)
          kr_movvol(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                    npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi,
                    bconr, nsurf, bsurf, fxsurf.data(), ndomn, tagvol, lpoib, base, pmark, tmark,
                    fmark, mark, met, velem, qelem, helem, aface, qface, iblmet, colpoi, coltet,
                    npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk,
                    esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, medge, inpoed, ledge,
                    ledg1, ledg2, vedge, vedg1, lpoin, &ifro, &mefro, &nefro, ledg3, &ngstat,
                    stat_move);
        // The next iteration starts from what this one produced.
        cmparrayidx(nnode, nelem, &nefr0, &nefro, intmat, mark, tmark, ledg3);
        nefr0 = nefro;
        using dravik::ffmt::I;
        const int swaps = stat_swap[1] + stat_swap[2] + stat_swap[3];
        print_text("    Iteration " + I(k, 4) + dravik::ffmt::X(6) + I(swaps, 10) +
                   " swap performed " + I(stat_swap[0], 10) + " swap rejected " +
                   I(stat_swap[5], 10) + " removed " + I(stat_move[0], 10) + " smoothed ");
        if (swaps == 0 && stat_move[0] == 0) break;
      }
    }

    dravik::detail::compact_face_normals(*nnode, *nface, bface, rface);
    cmpmsh4(nopt, iopt, izor, ndimn, nnode, npoin, nboun, nelem, nface, nconi, nconr, coord, intmat,
            esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, lpoin, pmark, tmark, fmark, mark, base,
            colpoi, coltet, met, velem, qelem, helem, aface, qface, ledge, gerbk);

    dravik::detail::report_after(lengths, qualities);
    dump("     ", "           OPTIMIZATION OUTPUT          ", "dbg_optvol_out");
    timer.report("  cpu volume optimization ");
    dravik::detail::print_banner(" |         END VOLUME OPTIMIZATION       |");
  });
}

}  // extern "C"
