#include "core/kernel/surface/operators/cavity_widening.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/surface/operators/frontal_detail.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"

namespace {

using dravik::detail::say;

// The surface a cavity widens on: the working surface and its vertex records, the hash of the
// run (ridges) and the stamps.
struct WideningSurface {
  int64_t* izor;
  dravik::detail::WorkSurface s;
  dravik::detail::BoundaryRecords w;
  int nboun;
  int *pmark, *fmark, *mark;

  int end(int f, int j, int e) const { return s.v(dravik::kernel::tri_lnoed[j - 1][e], f); }
  bool ridge(int a, int b) const {
    return isridge(izor, &w.nconi, &s.npoin, &nboun, w.lpoib, w.bconi, &a, &b) != 0;
  }
  // Quality and unit normal of the triangle (a, b, c).
  double quality(int a, int b, int c, int icrit) const {
    const int tri[4] = {a, b, c, 0};
    double area = 0, q = 0;
    qualfa0(&s.ndimn, &s.nnode, &s.npoin, tri, s.coord, s.met, &area, &q, &icrit);
    return q;
  }
  void normal(int a, int b, int c, double* n) const {
    const int tri[4] = {a, b, c, 0};
    int ierro = 0;
    gnorfaeps(&s.npoin, s.coord, tri, n, &ierro);
  }
  // The local edge k of g whose link is f; 0 when the link is one-sided.
  int back_link(int g, int f) const {
    for (int k = 1; k <= 3; ++k)
      if (s.link(k, g) == f) return k;
    return 0;
  }
};

[[noreturn]] void invalid_topology(const WideningSurface& ws, int f) {
  say("  ## ERROR: QUASELFA: INVALID TOPO ").write();
  (say("  FACE ") << f << ws.s.v(1, f) << ws.s.v(2, f) << ws.s.v(3, f) << ws.s.v(4, f)).write();
  (say("  VOI  ") << f << ws.s.link(1, f) << ws.s.link(2, f) << ws.s.link(3, f) << ws.s.link(4, f))
      .write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// The swap widening and q1max of quaselfa and quaselfalin; ierro 1 when mfsup would be passed.
// on_line(a, b): an edge never crossed.
template <class OnLine>
int widen_by_quality(const WideningSurface& ws, int ipnew, bool swap, int icrit, int mfsup,
                     int* nfsup, int* fasup, double* q1max, OnLine&& on_line) {
  const int m = *ws.mark;
  if (swap) {
    const int nf0 = *nfsup;
    for (int i = 0; i < nf0; ++i) {
      const int f = fasup[i];
      for (int j = 1; j <= 3; ++j) {
        const int g = ws.s.link(j, f);
        if (g <= 0 || ws.fmark[g - 1] == m) continue;
        const int a = ws.end(f, j, 0), b = ws.end(f, j, 1);
        if (a == ipnew || b == ipnew || on_line(a, b)) continue;
        const double q0 = ws.quality(ipnew, a, b, icrit);
        double n0[3];
        ws.normal(ipnew, a, b, n0);
        if (ws.ridge(a, b)) continue;
        const int k = ws.back_link(g, f);
        if (k == 0) invalid_topology(ws, f);
        const int c = ws.s.v(k, g);
        auto better = [&](int p, int q) {
          double n[3];
          ws.normal(ipnew, p, q, n);
          return dravik::detail::dot3(n, n0) > 0.5 && ws.quality(ipnew, p, q, icrit) <= q0;
        };
        if (!better(a, c) || !better(c, b)) continue;
        if (*nfsup + 1 > mfsup) return 1;
        ws.fmark[g - 1] = m;
        fasup[(*nfsup)++] = g;
      }
    }
  }
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    for (int j = 1; j <= 3; ++j) {
      const int g = ws.s.link(j, f);
      if (g <= 0 || ws.fmark[g - 1] == m) continue;
      *q1max = std::max(*q1max, ws.quality(ipnew, ws.end(f, j, 0), ws.end(f, j, 1), icrit));
    }
  }
  return 0;
}

// kr_fredcav with geomin 0.8 over the widening surface and the background surface b; returns
// its ierro.
int reduce_rim(const WideningSurface& ws, const dravik::detail::BackSurface& b, int ipnew,
               const int* conpo, int* nfsup, int* fasup, int* lfsup) {
  dravik::detail::reduce_by_geometry_normals(ws.izor, ws.s, ws.w, b, ws.nboun, conpo, ipnew, 0.8,
                                             false, ws.mark, ws.pmark, ws.fmark, nfsup, fasup,
                                             lfsup);
  return 0;
}

void stamp_cavity(const WideningSurface& ws, int nfsup, const int* fasup) {
  const int m = ++*ws.mark;
  for (int i = 0; i < nfsup; ++i)
    if (fasup[i] > 0) ws.fmark[fasup[i] - 1] = m;
}

}  // namespace

extern "C" {

void quaselfa(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* npoin, const int* nboun, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* bconr, const int* lpoib,
              const int* conpo, const int* intmat, const int* esuel, const int* bface,
              const int* fsufa, const int* lfasu, const double* met, const int* ipnew,
              const int* /*ibnew*/, const int* iswp, const int* /*lpoin*/, int* pmark, int* fmark,
              int* tmark, int* mark, const double* /*velem*/, const double* /*helem*/,
              const double* /*qelem*/, const double* /*aface*/, const double* /*qface*/,
              const int* icrit, double* q1max, const double* /*htar2*/, const int* nline,
              const int* linep, int* linem, const int* npoib, const int* nboub, const int* nfacb,
              const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
              const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
              int* markb, int* pmarb, int* fmarb, const int* fbasb, const int* mfsup, int* nfsup,
              int* fasup, int* ifsup, const int* mesup, int* nesup, int* elsup, int* /*ilsup*/,
              int* /*iopen*/, int* ierro) {
  const WideningSurface ws{izor,
                           {*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met},
                           {*nconi, *nconr, lpoib, bconi, bconr},
                           *nboun,
                           pmark,
                           fmark,
                           mark};
  *ierro = 0;
  stamp_cavity(ws, *nfsup, fasup);
  *q1max = 0;
  const int m = *mark;
  for (int i = 0; i < *nline; ++i) {
    linem[i] = 0;
    pmark[linep[2 * i] - 1] = pmark[linep[2 * i + 1] - 1] = m;
  }
  *ierro = widen_by_quality(ws, *ipnew, *iswp != 0, *icrit, *mfsup, nfsup, fasup, q1max,
                            [](int, int) { return false; });
  if (*ierro != 0) return;
  say(" ** warning : geomin in kr_quaselfa => update (todo)").write();
  *ierro =
      reduce_rim(ws,
                 dravik::detail::frontal_back_surface(
                     *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, coorb, nullptr, bfacb,
                     lfasb, fsufb, rfacb, lpobb, bboni, bbonr, markb, pmarb, fmarb, fbasb),
                 *ipnew, conpo, nfsup, fasup, ifsup);
  for (int i = 0; i < *nfsup; ++i)
    if (fasup[i] <= 0) say(" $$$$$$$ GROS PB ").write();
  stamp_cavity(ws, *nfsup, fasup);
  kr_srf2volcav(nnode, npoin, nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, pmark, fmark,
                tmark, nfsup, fasup, mesup, nesup, elsup, ierro);
  if (*ierro != 0) say(" ** ERROR: kr_srf2volcav FAILED IN delselfa ").write();
}

void quaselfalin(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoin, const int* nboun, const int* /*nface*/,
                 const double* coord, const int* bconi, const double* bconr, const int* lpoib,
                 const int* /*conpo*/, const int* bface, const int* fsufa, const int* lfasu,
                 const double* met, const int* ipnew, const int* /*ibnew*/, const int* iswp,
                 int* pmark, int* fmark, int* mark, const int* icrit, double* q1max,
                 const double* /*htar2*/, const int* nline, const int* linep, const int* /*npoib*/,
                 const int* /*nboub*/, const int* /*nfacb*/, const double* /*coorb*/,
                 const int* /*bfacb*/, const int* /*lfasb*/, const int* /*fsufb*/,
                 const double* /*rfacb*/, const int* /*lpobb*/, const int* /*bboni*/,
                 const double* /*bbonr*/, int* /*markb*/, int* /*pmarb*/, int* /*fmarb*/,
                 const int* /*fbasb*/, const int* mfsup, int* nfsup, int* fasup, int* /*ifsup*/,
                 int* ierro) {
  const WideningSurface ws{izor,
                           {*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met},
                           {*nconi, *nconr, lpoib, bconi, bconr},
                           *nboun,
                           pmark,
                           fmark,
                           mark};
  *ierro = 0;
  stamp_cavity(ws, *nfsup, fasup);
  *q1max = 0;
  const int m = *mark;
  for (int i = 0; i < *nline; ++i) pmark[linep[2 * i] - 1] = pmark[linep[2 * i + 1] - 1] = m;
  if (*nfsup == 0) return;
  auto on_line = [&](int a, int b) {
    if (lpoib[a - 1] < 1 || lpoib[b - 1] < 1) return false;
    if (ws.w.kind_of(a) >= 2 || ws.w.kind_of(b) >= 2) return false;
    for (int i = 0; i < *nline; ++i) {
      const int p = linep[2 * i], q = linep[2 * i + 1];
      if ((p == a && q == b) || (p == b && q == a)) return true;
    }
    return false;
  };
  *ierro = widen_by_quality(ws, *ipnew, *iswp != 0, *icrit, *mfsup, nfsup, fasup, q1max, on_line);
}

void visselfa(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* npoin, const int* nboun, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* bconr, const int* lpoib,
              const int* conpo, const int* intmat, const int* esuel, const int* bface,
              const int* fsufa, const int* lfasu, const double* met, const double* /*metsrf*/,
              const int* ipnew, const int* /*ibnew*/, const int* /*lpoin*/, int* pmark, int* fmark,
              int* tmark, int* mark, const double* /*velem*/, const double* /*helem*/,
              const double* /*qelem*/, const double* /*aface*/, const double* /*qface*/,
              const int* npoib, const int* nboub, const int* nfacb, const double* coorb,
              const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
              const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
              int* fmarb, const int* fbasb, const int* mfsup, int* nfsup, int* fasup, int* ifsup,
              const int* mesup, int* nesup, int* elsup, int* /*ilsup*/, int* /*iopen*/,
              int* ierro) {
  const WideningSurface ws{izor,
                           {*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met},
                           {*nconi, *nconr, lpoib, bconi, bconr},
                           *nboun,
                           pmark,
                           fmark,
                           mark};
  constexpr double pi = 3.14159265358979;
  *ierro = 0;
  stamp_cavity(ws, *nfsup, fasup);
  const int m = *mark;
  for (int lo = 1, hi = *nfsup; lo <= hi; lo = hi + 1, hi = *nfsup) {
    for (int i = lo; i <= hi; ++i) {
      const int f = fasup[i - 1];
      double nf[3], ng[3];
      int err = 0;
      gnorfaeps(npoin, coord, ws.s.face(f), nf, &err);
      for (int j = 1; j <= 3; ++j) {
        const int g = ws.s.link(j, f);
        if (g <= 0 || fmark[g - 1] == m || lfasu[g - 1] != lfasu[f - 1]) continue;
        if (ws.ridge(ws.end(f, j, 0), ws.end(f, j, 1))) continue;
        gnorfaeps(npoin, coord, ws.s.face(g), ng, &err);
        const double th = std::acos(std::clamp(dravik::detail::dot3(nf, ng), -1.0, 1.0));
        const int k = ws.back_link(g, f);
        if (k == 0) continue;
        const int tet[4] = {ws.s.v(1, f), ws.s.v(3, f), ws.s.v(2, f), ws.s.v(k, g)};
        const int one = 1, six = 6, idiag = 0;
        double vol = 0, vmin = 1e30, vmax = -1e30;
        int iroff = 0;
        voltet(ndimn, nnode, &six, npoin, &one, &one, &one, tet, coord, &vol, &vmin, &vmax, &idiag,
               &iroff);
        const double angle = vol >= 0 ? 180 - th * 180 / pi : (th + pi) * 180 / pi;
        if (!(angle > 160 && angle < 240)) continue;
        if (*nfsup + 1 > *mfsup) {
          *ierro = 1;
          return;
        }
        fasup[(*nfsup)++] = g;
        fmark[g - 1] = m;
        for (int e = 0; e < 2; ++e) {
          const int v = ws.s.v(dravik::kernel::tri_lnoed[j - 1][e], g);
          if (v <= 0 || lpoib[v - 1] < 1 || ws.w.kind_of(v) != 2) continue;
          if (pmark[v - 1] == m || conpo[v - 1] != 0) continue;
          int err2 = 0;
          addballfr(&v, &g, nnode, npoin, nface, bface, fsufa, lfasu, mark, fmark, mfsup, nfsup,
                    fasup, &err2);
          pmark[v - 1] = m;
        }
      }
    }
  }
  say("  ** warning: geomin update in visselfa update (todo)").write();
  *ierro =
      reduce_rim(ws,
                 dravik::detail::frontal_back_surface(
                     *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, coorb, nullptr, bfacb,
                     lfasb, fsufb, rfacb, lpobb, bboni, bbonr, markb, pmarb, fmarb, fbasb),
                 *ipnew, conpo, nfsup, fasup, ifsup);
  kr_srf2volcav(nnode, npoin, nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, pmark, fmark,
                tmark, nfsup, fasup, mesup, nesup, elsup, ierro);
  if (*ierro != 0) say(" ** ERROR: kr_srf2volcav FAILED IN visselfa ").write();
}

void ordlenfac(const int* /*ndimn*/, const int* nnode, const int* nnmet, const int* /*nsurf*/,
               const int* /*npoin*/, const int* nface, const double* coord, const double* meten,
               const int* bface, const int* fsufa, const int* lfasu, const int* tagsrf, int* nlfac,
               double* crfac, int* lface, const double* dosiz, const double* upsiz, int* ierro) {
  const int nn = *nnode, nm = *nnmet, idist = 1;
  auto tagged = [&](int f) { return tagsrf[lfasu[f - 1] - 1] == 1; };
  for (int f = 1; f <= *nface; ++f) {
    crfac[f - 1] = 1.0;
    if (bface[nn * (f - 1)] <= 0 || !tagged(f)) continue;
    double lmin = 1e30, lmax = 0;
    for (int j = 1; j <= 3; ++j) {
      const int g = fsufa[nn * (f - 1) + j - 1];
      if (g <= 0 || !tagged(g)) continue;
      const int a = bface[nn * (f - 1) + dravik::kernel::tri_lnoed[j - 1][0] - 1];
      const int b = bface[nn * (f - 1) + dravik::kernel::tri_lnoed[j - 1][1] - 1];
      double x[3];
      for (int c = 0; c < 3; ++c) x[c] = coord[3 * (a - 1) + c] - coord[3 * (b - 1) + c];
      const double len = getlenedg(x, meten + nm * (a - 1), meten + nm * (b - 1), &idist);
      lmin = std::min(lmin, len);
      lmax = std::max(lmax, len);
    }
    if (lmin < *dosiz)
      crfac[f - 1] = lmin;
    else if (lmax > *upsiz)
      crfac[f - 1] = lmax;
  }
  int n = *nface;
  c_sort_len(&n, lface, crfac, nlfac, ierro);
}

void checkmark(const char* name, const int* nface, const int* mark, const int* fmark,
               int name_len) {
  (say(" checking mark ") << std::string(name, static_cast<std::size_t>(std::max(name_len, 0))))
      .write();
  (say(" mark  = ") << *mark).write();
  for (int f = 1; f <= *nface; ++f) {
    if (fmark[f - 1] <= *mark) continue;
    (say(" invalid mark ! ") << f).write();
    (say(" mark (") << f << ") =" << fmark[f - 1]).write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
}

void searchedge(const int* nnode, const int* nface, const int* ip1, const int* ip2,
                const int* bface, const int* fsufa) {
  const int nn = *nnode;
  for (int f = 1; f <= *nface; ++f) {
    const int* v = bface + nn * (f - 1);
    const int* l = fsufa + nn * (f - 1);
    if (v[0] <= 0) continue;
    if (std::find(v, v + 3, *ip1) == v + 3 || std::find(v, v + 3, *ip2) == v + 3) continue;
    (say(" --> face ") << f << " = " << v[0] << v[1] << v[2] << v[3]).write();
    (say("          ") << f << " = " << l[0] << l[1] << l[2] << l[3]).write();
  }
}

}  // extern "C"
