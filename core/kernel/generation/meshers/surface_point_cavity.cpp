#include "core/kernel/generation/meshers/surface_point_cavity.h"

#include <algorithm>
#include <cmath>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/hash_kernel.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;
using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr double kOnVertex2 = 1e-12;  // squared distance: 1e-6
constexpr double kOnEdge = 1e-6;
constexpr double kFoldDot = 0.1;
constexpr int kMaxCavityEdges = 512;
// Every boundary edge gives two spoke entries.
constexpr int kSpokeList = 2 * kMaxCavityEdges;

struct SpokeWork {
  int caved[4 * kMaxCavityEdges];
  int head[kMaxCavityEdges];
  int list[6 * kSpokeList];
  int lifa[3 * kSpokeList];
};
struct SrfcavinsWork : dravik::WorkUse<SpokeWork> {
  static constexpr char name[] = "SRFCAVINS SPOKES";
};

double dist2(const double* p, const double* q) {
  const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return dx * dx + dy * dy + dz * dz;
}

// The ring walk of replacesrfhe: 0 done, 1 ie of ifst is no ring link or a member's link is
// not negative, 2 the ring is broken (a member without the edge, or a walk back to ifst).
int replace_in_ring(int nnode, const int* bface_, int* fsufa_, int ifst, int ie, int ifold,
                    int ifnew) {
  auto bf = dravik::table(bface_, nnode);
  auto fs = dravik::table(fsufa_, nnode);
  const int o = fs(ie, ifst);
  if (o >= 0) return 1;
  if (-o == ifold) {
    fs(ie, ifst) = -ifnew;
    return 0;
  }
  const int a = bf(tri_lnoed[ie - 1][0], ifst), b = bf(tri_lnoed[ie - 1][1], ifst);
  for (int d = -o;;) {
    if (d == ifst) return 2;
    const int j = dravik::detail::tri_edge(&bf(1, d), a, b);
    if (j == 0) return 2;
    const int link = fs(j, d);
    if (link >= 0) return 1;
    if (-link == ifold) {
      fs(j, d) = -ifnew;
      return 0;
    }
    d = -link;
  }
}

void ring_broken() {
  say("  ## ERROR: REPLACESRFHE: INVALID TOPOLOGY ").write();
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace

extern "C" {

void inisrfcav(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const double* coord, const int* bface, const int* fsufa, const int* lfasu,
               const int* ipins, const int* iface, const int* mfsup, int* nfsup, int* fasup,
               const int* mline, int* nline, int* linep, int* onpoi, int* ierro) {
  *nfsup = *nline = *onpoi = 0;
  auto bf = dravik::table(bface, *nnode);
  auto fs = dravik::table(fsufa, *nnode);
  const int f = *iface;
  if (f < 1 || bf(1, f) < 1) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  const double* p = coord + static_cast<long>(*ipins - 1) * *ndimn;
  double nrm[3], dist = 0, bary[3], coon[3];
  int ans = 0, icase = 0;
  gnorfa(npoin, coord, &bf(1, f), nrm);
  isinface2loc(ndimn, npoin, coord, &bf(1, f), nrm, p, &dist, bary, coon, &ans, &icase);
  // Reported only: a person stepping through could look, the run does not wait.
  if (std::isnan(dist)) print_line(" distance face ", dist, " ipins ", *ipins);

  for (int j = 1; j <= 3; ++j) {
    const int v = bf(j, f);
    if (dist2(p, coord + static_cast<long>(v - 1) * *ndimn) <= kOnVertex2) {
      *onpoi = v;
      *ierro = 2;
      return;
    }
  }
  for (int e = 1; e <= 3; ++e) {
    const int edge[2] = {bf(tri_lnoed[e - 1][0], f), bf(tri_lnoed[e - 1][1], f)};
    double de = 0, be[2], ce[3];
    int ae = 0, ie = 0;
    isinedge2loc(ndimn, npoin, coord, edge, p, &de, be, ce, &ae, &ie);
    if (de > kOnEdge) continue;
    inisrfcav1(nnode, nface, bface, fsufa, lfasu, iface, &e, mfsup, nfsup, fasup, ierro);
    if (fs(e, f) == 0 && *mline >= 1) {
      *nline = 1;
      linep[0] = edge[0];
      linep[1] = edge[1];
    }
    return;
  }
  inisrfcav2(nnode, nface, bface, fsufa, lfasu, iface, mfsup, nfsup, fasup, ierro);
}

void inisrfcav0(const int* nnode, const int* npoin, const int* nface, const int* bface,
                const int* fsufa, const int* /*lfasu*/, const int* ipoin, const int* iface,
                int* mark, int* fmark, const int* mfsup, int* nfsup, int* fasup, int* ilsup,
                int* ierro) {
  ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, ipoin, iface, mfsup, nfsup, fasup, ilsup,
         ierro);
  if (*ierro != 0) print_line("  ## ERROR: INISRFCAV0: BALLFR FAILS ", *ierro);
}

void inisrfcav1(const int* nnode, const int* nface, const int* bface, const int* fsufa,
                const int* /*lfasu*/, const int* iface, const int* iedge, const int* mfsup,
                int* nfsup, int* fasup, int* ierro) {
  *ierro = 0;
  shellhe(nnode, nface, bface, fsufa, iface, iedge, mfsup, nfsup, fasup, ierro);
  if (*ierro != 0) print_line("  ## ERROR: INISRFCAV1: SHELLHE FAILS ", *ierro);
}

void inisrfcav2(const int* /*nnode*/, const int* /*nface*/, const int* /*bface*/,
                const int* /*fsufa*/, const int* /*lfasu*/, const int* iface, const int* mfsup,
                int* nfsup, int* fasup, int* ierro) {
  *nfsup = 0;
  if (*mfsup < 1) {
    *ierro = 2;
    return;
  }
  *nfsup = 1;
  fasup[0] = *iface;
  *ierro = 0;
}

void srfcavedg(const int* nnode, const int* /*npoin*/, const int* /*nface*/, const int* bface,
               const int* fsufa, const int* ipins, const int* nline, const int* linep,
               const int* nfsup, const int* fasup, int* mark, int* /*pmark*/, int* fmark,
               const int* mcave, int* ncave, int* caved, int* ierro) {
  auto bf = dravik::table(bface, *nnode);
  auto fs = dravik::table(fsufa, *nnode);
  auto cv = dravik::table<4>(caved);
  *ierro = 0;
  *ncave = 0;
  const int s = ++*mark;
  for (int i = 0; i < *nfsup; ++i)
    if (fasup[i] > 0) fmark[fasup[i] - 1] = s;
  for (int j = 1; j <= *nfsup; ++j) {
    const int f = fasup[j - 1];
    if (f <= 0) continue;
    for (int m = 1; m <= 3; ++m) {
      const int a = bf(tri_lnoed[m - 1][0], f), b = bf(tri_lnoed[m - 1][1], f);
      if (a == *ipins || b == *ipins) continue;
      const int g = fs(m, f);
      if (g > 0 && fmark[g - 1] == s) continue;
      if (g <= 0) {
        bool split = false;
        for (int l = 0; l < *nline && !split; ++l) {
          const int p = linep[2 * l], q = linep[2 * l + 1];
          split = (p == a && q == b) || (p == b && q == a);
        }
        if (split) continue;
      }
      if (*ncave >= *mcave) {
        *ierro = 1;
        return;
      }
      ++*ncave;
      cv(1, *ncave) = a;
      cv(2, *ncave) = b;
      cv(3, *ncave) = j;
      cv(4, *ncave) = m;
    }
  }
}

void srfcavins(const int* ndimn, const int* nnode, const int* npoin, const int* mface, int* nface,
               const int* ipins, const double* coord, int* bface, int* fsufa, int* lfasu, int* mark,
               int* pmark, int* fmark, const int* nline, const int* linep, const int* nfsup,
               const int* fasup, int* imem, int* ierro) {
  *ierro = *imem = 0;
  bool broken = false;
  {
    dravik::WorkLease<SrfcavinsWork> work(1);
    SpokeWork& w = work[0];
    auto bf = dravik::table(bface, *nnode);
    auto fs = dravik::table(fsufa, *nnode);
    auto cv = dravik::table<4>(w.caved);
    int ncave = 0;
    const int mcave = kMaxCavityEdges;
    srfcavedg(nnode, npoin, nface, bface, fsufa, ipins, nline, linep, nfsup, fasup, mark, pmark,
              fmark, &mcave, &ncave, w.caved, ierro);
    if (*ierro != 0) {
      *ierro = 1;
      return;
    }
    if (*nface + ncave > *mface) {
      *ierro = 100;
      *imem = 1;
      return;
    }
    for (int i = 1; i <= ncave; ++i) {
      const int f = fasup[cv(3, i) - 1];
      const int tri[3] = {*ipins, cv(1, i), cv(2, i)};
      double nold[3], nnew[3];
      int e1 = 0, e2 = 0;
      gnorfaeps(npoin, coord, &bf(1, f), nold, &e1);
      gnorfaeps(npoin, coord, tri, nnew, &e2);
      if (e1 != 0 || e2 != 0) {
        *ierro = 2;
        return;
      }
      if (nold[0] * nnew[0] + nold[1] * nnew[1] + nold[2] * nnew[2] < kFoldDot) {
        *ierro = 3;
        return;
      }
    }

    int nhash = 1;
    while (nhash * 2 <= 2 * ncave && nhash < kMaxCavityEdges) nhash *= 2;
    int nlist = 0, nlifa = 0;
    kr_inihshefr2(&nhash, &nlist, &nlifa, w.head);
    int mlist = kSpokeList;
    for (int i = 1; i <= ncave && !broken; ++i) {
      const int f = fasup[cv(3, i) - 1], m = cv(4, i);
      const int a = cv(1, i), b = cv(2, i);
      const int k = ++*nface;
      fmark[k - 1] = 0;
      bf(1, k) = *ipins;
      bf(2, k) = a;
      bf(3, k) = b;
      if (*nnode >= 4) bf(4, k) = 0;
      for (int j = 1; j <= std::min(*nnode, 4); ++j) fs(j, k) = 0;
      lfasu[k - 1] = lfasu[f - 1];
      const int g = fs(m, f);
      if (g > 0) {
        fs(1, k) = g;
        int j = 1;
        while (j <= 3 && fs(j, g) != f) ++j;
        if (j > 3) {
          say("  ## ERROR : SRFCAVINS : INVALID TOPOLOGY ").write();
          broken = true;
          break;
        }
        fs(j, g) = k;
      } else if (g < 0) {
        fs(1, k) = g;
        if (replace_in_ring(*nnode, bface, fsufa, k, 1, f, k) != 0) broken = true;
      }
      const int spokes[2][3] = {{std::min(b, *ipins), std::max(b, *ipins), 2},
                                {std::min(a, *ipins), std::max(a, *ipins), 3}};
      for (const auto& sp : spokes) {
        int p = sp[0], q = sp[1], ifa = k, ie = sp[2], ityp = 0, icnt = 0, herr = 0;
        kr_addhshefr2(&p, &q, &ifa, &ie, &ityp, &nhash, &mlist, &nlist, &nlifa, w.head, w.list,
                      w.lifa, &icnt, &herr);
        if (herr != 0) broken = true;
      }
    }
    auto list = dravik::table<6>(w.list);
    auto lifa = dravik::table<3>(w.lifa);
    for (int e = 1; e <= nlist && !broken; ++e) {
      const int cnt = list(4, e);
      if (cnt < 2) continue;
      // The entries of an edge are chained from the last one back to the first.
      int first = list(5, e);
      if (cnt == 2) {
        const int second = lifa(3, first);
        fs(lifa(2, first), lifa(1, first)) = lifa(1, second);
        fs(lifa(2, second), lifa(1, second)) = lifa(1, first);
        continue;
      }
      int cur = first;
      while (lifa(3, cur) != 0) {
        const int prev = lifa(3, cur);
        fs(lifa(2, cur), lifa(1, cur)) = -lifa(1, prev);
        cur = prev;
      }
      fs(lifa(2, cur), lifa(1, cur)) = -lifa(1, first);
    }
    if (!broken) {
      for (int i = 0; i < *nfsup; ++i)
        if (fasup[i] > 0) bf(1, fasup[i]) = 0;
      const int nnew = ncave;
      for (int k = *nface - nnew + 1; k <= *nface && !broken; ++k) {
        if (bf(1, k) <= 0) continue;
        int cerr = 0;
        chkfavoi(nnode, nface, bface, fsufa, lfasu, &k, &cerr);
        if (cerr != 0) broken = true;
      }
    }
  }
  if (!broken) return;
  print_line("  ## FATAL ERROR : SRFCAVINS : INVALID TOPOLOGY ", *ipins);
  if (dbugf > 0) {
    static const char kName[] = "srfcav-topo-error.meshb";
    zmfwrtmshsurfref(kName, ndimn, npoin, nface, coord, bface, lfasu,
                     static_cast<int>(sizeof kName - 1));
  }
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

void replacesrfhe(const int* nnode, const int* /*nface*/, const int* bface, int* fsufa,
                  const int* ifst, const int* ie, const int* ifold, const int* ifnew, int* ierro) {
  const int r = replace_in_ring(*nnode, bface, fsufa, *ifst, *ie, *ifold, *ifnew);
  *ierro = r == 1 ? 1 : 0;
  if (r == 2) ring_broken();
}

void srfcavgeo(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* npoin, const int* /*nboun*/, const int* /*nface*/, const double* coord,
               const int* lpoib, const int* bconi, const double* bconr, const int* bface,
               const int* /*fsufa*/, const int* /*lfasu*/, const int* ipoi1, const int* /*nfsup*/,
               const int* nedge, const int* fasup, const int* caved, double* cavdv, double* geodv) {
  (void)ndimn;
  auto bf = dravik::table(bface, *nnode);
  auto bci = dravik::table(bconi, *nconi);
  auto bcr = dravik::table(bconr, *nconr);
  auto cv = dravik::table<4>(caved);
  *geodv = 1.0;
  for (int i = 1; i <= *nedge; ++i) {
    const int a = cv(1, i), b = cv(2, i);
    if (a <= 0 || a == *ipoi1 || b == *ipoi1) continue;
    const int tri[3] = {a, b, *ipoi1};
    double nn[3], nold[3];
    int err = 0;
    gnorfaeps(npoin, coord, tri, nn, &err);
    if (err != 0) {
      cavdv[i - 1] = -1.0;
      *geodv = -1.0;
      continue;
    }
    const int f = fasup[cv(3, i) - 1];
    gnorfa(npoin, coord, &bf(1, f), nold);
    double dv = 1.0;
    for (int v : tri) {
      const int ib = lpoib[v - 1];
      const double* ref = (ib > 0 && bci(4, ib) == 2) ? &bcr(3, ib) : nold;
      dv = std::min(dv, nn[0] * ref[0] + nn[1] * ref[1] + nn[2] * ref[2]);
    }
    cavdv[i - 1] = dv;
    *geodv = std::min(*geodv, dv);
  }
}

}  // extern "C"
