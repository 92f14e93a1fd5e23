#include "core/kernel/volume/sliver_removal/sliver_removal.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/swap/cavity_swap.h"
#include "core/kernel/volume/swap/swap_detail.h"
#include "core/kernel/volume/swap/sweep_detail.h"
#include "core/kernel/volume/volume_services/sliver_flags.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;
using dravik::swap::EdgeInTriangle;
using dravik::swap::find_edge;
using dravik::swap::sorted_triangle;

constexpr int kSliverCycles = 11;
constexpr int kSwapStats = 10;

// The best cavity kr_swapgen keeps while it tries candidates.
struct BestCavityUse : dravik::WorkUse<int> {
  static constexpr char name[] = "SLIVER BEST CAVITY";
};

[[noreturn]] void sliver_topology_exit() {
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

struct SliverSwap {
  const int *ndimn, *nnode, *nelem, *nface, *npoin;
  int p, q, f1, f2, ieslv;
  const double *coord, *met;
  dravik::DynTable<int> im, ev, bf, fs;
  double *aface, *qface;

  bool face_ok(int f) const { return f >= 1 && f <= *nface; }

  void print_face(int f, const char* label, int local) const {
    (say("  Fac  = [") << bf(1, f) << bf(2, f) << bf(3, f) << "] num " << f << " att. to "
                       << bf(4, f) << label << local)
        .write();
    (say("  Voi  = [") << fs(1, f) << fs(2, f) << fs(3, f) << "] ").write();
  }
  void print_tet(int ie) const {
    (say("  TET ") << im(1, ie) << im(2, ie) << im(3, ie) << im(4, ie)).write();
    (say("  VOI ") << ev(1, ie) << ev(2, ie) << ev(3, ie) << ev(4, ie)).write();
  }
};

}  // namespace

extern "C" {

void swapfrsliver(int64_t* izor, const int* ndimn, const int* nnode, const int* nelem,
                  const int* nface, const int* npoin, const int* ipoi1, const int* ipoi2,
                  const int* iface, const int* iface2, const double* coord, int* intmat, int* esuel,
                  int* bface, int* fsufa, const int* lfasu, const int* ieslv, const int* nesup,
                  const int* elsup, const double* met, double* aface, double* qface, int* ierro) {
  *ierro = 0;
  const SliverSwap s{.ndimn = ndimn,
                     .nnode = nnode,
                     .nelem = nelem,
                     .nface = nface,
                     .npoin = npoin,
                     .p = *ipoi1,
                     .q = *ipoi2,
                     .f1 = *iface,
                     .f2 = *iface2,
                     .ieslv = *ieslv,
                     .coord = coord,
                     .met = met,
                     .im = dravik::table(intmat, *nnode),
                     .ev = dravik::table(esuel, *nnode),
                     .bf = dravik::table(bface, *nnode),
                     .fs = dravik::table(fsufa, *nnode),
                     .aface = aface,
                     .qface = qface};
  const int p = s.p, q = s.q, f1 = s.f1;
  if (!s.face_ok(f1)) {
    *ierro = 1;
    return;
  }

  // The edge once in iface, and once in the triangle across it.
  const EdgeInTriangle e1 = find_edge(&s.bf(1, f1), p, q);
  const int partner = e1.count == 1 ? s.fs(e1.edge, f1) : 0;
  const EdgeInTriangle e2 =
      s.face_ok(partner) ? find_edge(&s.bf(1, partner), p, q) : EdgeInTriangle{};
  if (e1.count != 1 || e2.count != 1) {
    say("  ## ERROR: SWAPFRQ :NO BOUDARY FACE ").write();
    (say("  ATTEACHED TO TET OR NEIGH.") << 0).write();
    (say("  CANNOT SWAP(FRQ) EDGE ") << p << q).write();
    if (s.ieslv >= 1 && s.ieslv <= *nelem) s.print_tet(s.ieslv);
    s.print_face(f1, "iefa1 ", e1.edge);
    if (s.face_ok(partner)) s.print_face(partner, " iefa2 ", e2.edge);
    *ierro = 1;
    return;
  }
  if (partner != s.f2) {
    (say("  ## ERROR: SWAPFRQ: WRONG FACE FOUND IFACE2 ") << s.f2).write();
    (say("   FOUND FACE IS ") << partner).write();
    if (s.face_ok(s.f2))
      (say("   bface ") << s.bf(1, s.f2) << s.bf(2, s.f2) << s.bf(3, s.f2) << s.bf(4, s.f2))
          .write();
    (say("   bface ") << s.bf(1, partner) << s.bf(2, partner) << s.bf(3, partner)
                      << s.bf(4, partner))
        .write();
    sliver_topology_exit();
  }
  const int f2 = s.f2;
  const int a = s.bf(e1.edge, f1), b = s.bf(e2.edge, f2);

  int lo = std::min(a, b), hi = std::max(a, b), fnd = 0, typ = 0;
  glofndhashefr(izor, &lo, &hi, &fnd, &typ);
  if (fnd != 0) {
    *ierro = 4;
    return;
  }
  {
    int old[4], e = 0, plo = std::min(p, q), phi = std::max(p, q);
    gloremhashefr(izor, &plo, &phi, old, &e);
    if (e != 0) {
      (say("  ## ERROR: SWAPFRSLIVER: CANNOT REMOVE EGE") << e).write();
      (say("  EDGE ") << p << q).write();
      sliver_topology_exit();
    }
    int added[4] = {a, b, 0, 0};
    glovaddhashefr(izor, added, &e);
    if (e != 0) {
      (say("  ## ERROR: SWAPFRSLIVER: CANNOT ADD EDGE") << e).write();
      (say("  EDGE ") << a << b).write();
      sliver_topology_exit();
    }
  }

  // The sliver's two inner faces become the boundary, each triangle keeping its orientation.
  for (int k = 1; k <= 3; ++k) {
    if (s.bf(k, f1) == p) s.bf(k, f1) = b;
    if (s.bf(k, f2) == q) s.bf(k, f2) = a;
  }
  const int icrit = 1, nnmet = 6;
  qualfa(ndimn, nnode, &nnmet, npoin, nface, &f1, &f1, bface, coord, met, aface, qface, &icrit);
  qualfa(ndimn, nnode, &nnmet, npoin, nface, &f2, &f2, bface, coord, met, aface, qface, &icrit);
  dravik::swap::flip_face_links(s.fs, *nface, f1, f2, e1.edge, e1.pos_q, e2.edge, e2.pos_p);

  const auto key1 = sorted_triangle(&s.bf(1, f1)), key2 = sorted_triangle(&s.bf(1, f2));
  for (int i = 0; i < *nesup; ++i) {
    const int ie = elsup[i];
    if (ie == s.ieslv || ie < 1 || ie > *nelem || s.im(1, ie) <= 0) continue;
    for (int j = 1; j <= 4; ++j) {
      int& nb = s.ev(j, ie);
      if (nb < 0) {
        s.bf(4, -nb) = ie;
        continue;
      }
      if (nb != s.ieslv) continue;
      const int fv[3] = {s.im(lnofa[j - 1][0], ie), s.im(lnofa[j - 1][1], ie),
                         s.im(lnofa[j - 1][2], ie)};
      const auto key = sorted_triangle(fv);
      const int f = key == key1 ? f1 : key == key2 ? f2 : 0;
      if (f != 0) {
        s.bf(4, f) = ie;
        nb = -f;
        continue;
      }
      say("  ## ERROR: SWAPFRSLIVER: CANNOT ASSIGN ").write();
      say("  A BOUNDARY FACE ").write();
      (say("  Tet ") << ie).write();
      (say("Face num. ") << j).write();
      s.print_tet(ie);
      s.print_face(f1, "iefa1 ", e1.edge);
      s.print_face(f2, " iefa2 ", e2.edge);
      say(" TODO : QUADRATIC SEARCH IN THE LIST OF FACE").write();
      (say(" is1,is2,is3 ") << fv[0] << fv[1] << fv[2]).write();
      for (int g = 1; g <= *nface; ++g)
        if (sorted_triangle(&s.bf(1, g)) == key) {
          say(" Found !").write();
          (say("  Fac  = [") << s.bf(1, g) << s.bf(2, g) << s.bf(3, g) << "] num " << g
                             << " att. to " << s.bf(4, g))
              .write();
          break;
        }
      sliver_topology_exit();
    }
  }
  s.im(1, s.ieslv) = 0;

  for (int i = 0; i < *nesup; ++i) {
    int ie = elsup[i];
    if (ie < 1 || ie > *nelem || s.im(1, ie) <= 0) continue;
    int bad = 0;
    chkvoi2("SWAPFRQ", ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
            &ie, &bad, 7);
    if (bad == 0) continue;
    (say(" ## ERROR: SWAPFRQ: WRONG TOPOLOGY ON OUTPUT: iface1,iface2 ") << f1 << f2).write();
    (say("  ipoi1 ") << p << " ipoi2 " << q).write();
    sliver_topology_exit();
  }
}

void kr_remsliver(const int* niopt, int* iiopt, double* diopt, int64_t* izor, const int* ndimn,
                  const int* nnode, const int* nconi, const int* nconr, const int* /*nnmet*/,
                  const int* melem, const int* mface, int* npoin, int* nelem, int* nface,
                  int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
                  int* fsufa, int* bconi, double* bconr, const int* nsurf, int* fxsurf, int* lpoib,
                  int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                  int* conpo, int* coltet, double* velem, double* qelem, double* helem,
                  double* aface, double* qface, int* nfree, int* lefre, const int* /*iback*/,
                  const int* /*npobk*/, const int* /*nelbk*/, const int* /*nfabk*/,
                  const double* /*coobk*/, const double* /*metbk*/, const double* /*gerbk*/,
                  const int* /*intbk*/, const int* /*esubk*/, const int* /*bfabk*/,
                  const int* /*fsubk*/, const int* /*lfabk*/, const double* /*rfabk*/,
                  int* /*marbk*/, int* /*tmrbk*/, int* /*fmrbk*/, const int* mesup, int* elsup,
                  int* /*ilsup*/, const int* mfsup, int* fasup, int* /*ifsup*/, int* slver,
                  int* /*lpfro*/, int* lefro) {
  for (int k = 0; k < *nsurf; ++k) fxsurf[k] = 1;
  dravik::run_entry([&] {
    const double htar2 = -1.0, no_qemax = -1.0;
    const int nstat = kSwapStats, one = 1;
    dravik::WorkLease<BestCavityUse> elopt(static_cast<std::size_t>(std::max(*mesup, 1)));
    const auto im = dravik::table(intmat, *nnode);
    auto live = [&](int ie) { return im(1, ie) > 0; };
    // The swap operator's records; the room for points and boundary points is set per sliver.
    namespace dd = dravik::detail;
    const dd::CavityOptionBlock opts{.izor = izor, .niopt = *niopt, .iiopt = iiopt, .diopt = diopt};
    dd::VolumeMesh mesh{.ndimn = *ndimn,
                        .nnode = *nnode,
                        .nconi = *nconi,
                        .nconr = *nconr,
                        .melem = *melem,
                        .mface = *mface,
                        .npoin = npoin,
                        .nelem = nelem,
                        .nface = nface,
                        .nboun = nboun,
                        .coord = coord,
                        .intmat = intmat,
                        .esuel = esuel};
    const dd::Boundary bnd{.bface = bface,
                           .lfasu = lfasu,
                           .fsufa = fsufa,
                           .bconi = bconi,
                           .bconr = bconr,
                           .lpoib = lpoib};
    const dd::Measures meas{.velem = velem,
                            .qelem = qelem,
                            .helem = helem,
                            .aface = aface,
                            .qface = qface,
                            .colpoi = conpo,
                            .coltet = coltet};
    const dd::Stamps stamps{
        .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};

    for (int cycle = 1; cycle <= kSliverCycles; ++cycle) {
      int nlist = 0;
      double hmin = 1e15;
      for (int ie = 1; ie <= *nelem; ++ie) {
        if (!live(ie)) continue;
        hmin = std::min(hmin, helem[ie - 1]);
        if (slver[ie - 1] == 1) lefro[nlist++] = ie;
      }
      (say("") << nlist << " sliver elements " << hmin).write();
      if (nlist == 0) break;

      int nreins = 0, nremov = 0;
      for (int i = 0; i < nlist; ++i) {
        const int ie = lefro[i];
        if (!live(ie)) continue;
        inssetqemax(niopt, iiopt, diopt, &no_qemax);
        // The counts as capacities: re-meshing a sliver may not add a vertex.
        const int mpoin = *npoin, mboun = *nboun, nele0 = *nelem;
        int nesup = 0, ierro = 0, imem = 0, istat[kSwapStats] = {};
        double rstat[kSwapStats] = {};
        mesh.mpoin = mpoin;
        mesh.mboun = mboun;
        dd::swap_cavity(opts, mesh, bnd, {.met = met}, meas, stamps, *nsurf, fxsurf, htar2, ie,
                        {.mesup = *mesup,
                         .nesup = &nesup,
                         .elsup = elsup,
                         .mfsup = *mfsup,
                         .fasup = fasup,
                         .meopt = *mesup,
                         .elopt = elopt.data(),
                         .nstat = nstat,
                         .istat = istat,
                         .rstat = rstat},
                        &ierro, &imem);
        (say(" 4-2 swapgen ") << ierro << " nesup " << nesup).write();
        if (ierro != 0) continue;
        ++nreins;
        nremov += istat[0] + istat[1];
        if (*nelem > nele0) {
          int nsl33 = 0, nsl42 = 0, first = nele0 + 1;
          kr_flagsliver(niopt, iiopt, diopt, ndimn, nnode, npoin, nelem, coord, intmat, slver,
                        &nsl33, &nsl42, &first, nelem);
        }
        for (int e = nele0 + 1; e <= *nelem; ++e)
          for (int k = 1; k <= 4; ++k) base[im(k, e) - 1] = e;
        for (int k = 0; k < nesup && *nfree < *melem; ++k) lefre[(*nfree)++] = elsup[k];
      }
      (say("") << nreins << " re-inserted " << 0 << " rejected " << nremov << " removed ").write();
      if (nreins == 0) break;
    }

    histelmqua(npoin, nelem, coord, qelem, intmat);
    int nsl33 = 0, nsl42 = 0;
    if (*nelem >= 1)
      kr_flagsliver(niopt, iiopt, diopt, ndimn, nnode, npoin, nelem, coord, intmat, slver, &nsl33,
                    &nsl42, &one, nelem);
    (say("") << nsl33 << " 3-3 slivers ").write();
    (say("") << nsl42 << " 4-2 slivers ").write();
    // A fixed-name picture of the result: only when debugging was asked for.
    if (dbugf > 0) {
      static constexpr char kName[] = "box-std.meshb";
      zmfwrtmshgeo(izor, kName, ndimn, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
                   lfasu, nboun, bconi, bconr, static_cast<int>(sizeof kName - 1));
    }
  });
}

}  // extern "C"
