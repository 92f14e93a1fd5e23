#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/volume/volume_operators/background_point.h"
#include "core/kernel/volume/volume_operators/earlier_edges.h"

namespace dravik::detail {
namespace {

// Face i is opposite vertex i.
constexpr int kShellFaceVertices[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
// A shell longer than this is taken for a broken walk.
constexpr int kShellWalkLimit = 101;

}  // namespace

// One walk around an edge: what cmpedge reads and hands back.
struct ShellWalk {
  int ielem = 0, ipoi1 = 0, ipoi2 = 0, ipoi3 = 0;
  int merng = 0;
  int* lerng = nullptr;
  int nerng = 0, iopen = 0, ierro = 0;
};

int walk_edge_shell(const ReadOnly<VolumeMesh>& mesh, const int* tmark_p, int mark, ShellWalk& w) {
  const auto intmat = table<4>(mesh.intmat);
  const auto esuel = table<4>(mesh.esuel);
  const auto tmark = vec(tmark_p);
  int walk[kShellWalkLimit];
  int n = 0, tet = w.ielem, p = w.ipoi3;
  const int start = w.ipoi3;
  for (;;) {
    int face = 0;
    for (int i = 1; i <= 4 && face == 0; ++i) {
      int hits = 0;
      for (int j : kShellFaceVertices[i - 1]) {
        const int v = intmat(j, tet);
        hits += (v == w.ipoi1) + (v == w.ipoi2) + (v == p);
      }
      if (hits == 3) face = i;
    }
    if (face == 0) {
      say(" error in shell3nm:").write();
      (say(" face not found in jelem= ") << tet).write();
      say(" ==> exited (should stop)").write();
      w.iopen = 0;
      w.ierro = 1;
      return 1;
    }
    const int q = intmat(face, tet);
    int kp = 1;
    while (kp < 4 && intmat(kp, tet) != p) ++kp;
    if (n == kShellWalkLimit) {
      w.iopen = 0;
      w.ierro = 1;
      return 1;
    }
    walk[n++] = tet;
    if (q == start) {
      w.iopen = 0;
      if (n > w.merng) {
        w.nerng = 0;
        w.ierro = 1;
      } else {
        for (int k = 0; k < n; ++k) w.lerng[k] = walk[k];
        w.nerng = n;
        w.ierro = 0;
      }
      return 1;
    }
    const int next = esuel(kp, tet);
    if (next <= 0) {
      w.ierro = 0;
      w.iopen = 1;
      return 0;
    }
    if (tmark(next) == mark) {
      w.ierro = 0;
      w.iopen = 0;
      return 0;
    }
    w.ipoi3 = q;
    p = q;
    tet = next;
  }
}

// Counters of the edge report, as istat/rstat carry them.
struct EdgeReport {
  int measured = 0, failed = 0, shorter = 0, longer = 0, between = 0, unit = 0;
  long total_shell = 0;
  int smallest = 1000, largest = 0;
};

EdgeReport report_interior_edges(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met,
                                 const Stamps& st, double upsiz, double dosiz) {
  const auto intmat = table<4>(mesh.intmat);
  const auto coord = table<3>(mesh.coord);
  const auto meten = table(met.met, met.nnmet);
  const auto tmark = vec(st.tmark);
  const int mark = ++*st.mark;
  const int one = 1;
  EdgeReport r;
  // Shells reach far beyond the walk's own limit only on broken meshes; the room is fixed.
  std::vector<int> shell(8192);
  for (int ie = 1; ie <= *mesh.nelem; ++ie) {
    if (intmat(1, ie) <= 0) continue;
    for (const auto& e : dravik::kernel::lnoed_oriented) {
      ShellWalk w{.ielem = ie,
                  .ipoi1 = intmat(e[0], ie),
                  .ipoi2 = intmat(e[1], ie),
                  .ipoi3 = intmat(e[2], ie),
                  .merng = static_cast<int>(shell.size()),
                  .lerng = shell.data()};
      const int res = walk_edge_shell(mesh, st.tmark, mark, w);
      if (w.ierro != 0) {
        ++r.failed;
        continue;
      }
      if (res == 0) continue;
      ++r.measured;
      r.total_shell += w.nerng;
      r.smallest = std::min(r.smallest, w.nerng);
      r.largest = std::max(r.largest, w.nerng);
      double x[3];
      for (int k = 1; k <= 3; ++k) x[k - 1] = coord(k, w.ipoi1) - coord(k, w.ipoi2);
      const double len = getlenedg(x, meten.col(w.ipoi1), meten.col(w.ipoi2), &one);
      if (len <= dosiz) ++r.shorter;
      if (len > upsiz) ++r.longer;
      if (len > dosiz && len < upsiz) ++r.between;
      if (len > 0.9 && len <= 1.1) ++r.unit;
    }
    tmark(ie) = mark;
  }
  return r;
}

// A point of the bisected edge: its parameter, metric and background tetrahedron.
struct EdgeSample {
  double t;
  double met[6];
  int tet;
};
struct EdgePiece {
  int a, b;
  double len;
};

// The background edge length: bisection until every piece is short in the metric. The lists
// grow with the edge, so a very long edge is measured rather than ending the run.
double background_edge_length(const ReadOnly<BackgroundMesh>& bk, const double* c1,
                              const double* c2, int geb1, int geb2, const double* m1,
                              const double* m2, bool refine, int& ierro) {
  ierro = 0;
  double x[3];
  for (int k = 0; k < 3; ++k) x[k] = c2[k] - c1[k];
  const double sq = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
  if (sq < 1e-20) {
    say("  ## ERROR: LONEDGVO: INVALID TETS ").write();
    (say("  NULL LENGHTH EDGE ") << sq).write();
    say("  REPORT CASE ").write();
  }
  const int one = 1;
  const double len0 = getlenedg(x, m1, m2, &one);
  double len = len0;
  if (refine) {
    std::vector<EdgeSample> pts(2);
    pts[0].t = 0, pts[0].tet = geb1;
    pts[1].t = 1, pts[1].tet = geb2;
    for (int k = 0; k < 6; ++k) pts[0].met[k] = m1[k], pts[1].met[k] = m2[k];
    std::vector<EdgePiece> segs{{0, 1, len0}};
    std::vector<int> pending{0};
    double curlen = len0;
    const int ndimn = 3, nnode = 4;
    auto position = [&](double t, double* p) {
      for (int k = 0; k < 3; ++k) p[k] = c1[k] + t * x[k];
    };
    while (!pending.empty()) {
      const int s = pending.back();
      pending.pop_back();
      const EdgePiece seg = segs[s];
      EdgeSample m{};
      m.t = 0.5 * (pts[seg.a].t + pts[seg.b].t);
      double xm[3], xa[3], xb[3], bary[4];
      position(m.t, xm);
      int inear = 0, ibdry = 0;
      kr_search0(&ndimn, &nnode, &kNoPoint, xm, &pts[seg.a].tet, bk.npobk, bk.nelbk, bk.coobk,
                 bk.intbk, bk.esubk, bk.tmrbk, bk.marbk, &inear, bary, &ibdry, &ierro);
      if (ierro != 0 || inear < 1) continue;
      normalise_bary(bary);
      m.tet = inear;
      background_metric(bk.npobk, bk.intbk, bk.metbk, inear, bary, m.met);
      const int im = static_cast<int>(pts.size());
      pts.push_back(m);
      const EdgeSample &a = pts[seg.a], &b = pts[seg.b], &mm = pts[im];
      position(a.t, xa);
      position(b.t, xb);
      const double l1 = getlenedg3(xa, a.met, xm, mm.met, &one);
      segs[s] = {seg.a, im, l1};
      if (l1 > 0.1 && a.t != mm.t) pending.push_back(s);
      const double l2 = getlenedg3(xb, b.met, xm, mm.met, &one);
      segs.push_back({im, seg.b, l2});
      if (l2 > 0.1 && b.t != mm.t) pending.push_back(static_cast<int>(segs.size()) - 1);
      curlen = curlen - seg.len + l1 + l2;
    }
    len = 0;
    for (const auto& s : segs) len += s.len;
    std::string line;
    for (std::size_t i = 0; i < segs.size(); ++i) {
      line = "  iseg = " + ffmt::I(static_cast<long long>(i + 1), 5) +
             " t = " + ffmt::F(pts[segs[i].a].t, 12, 3) + ffmt::F(pts[segs[i].b].t, 12, 3) +
             " length = " + ffmt::F(segs[i].len, 12, 3) + "\n";
      std::fputs(line.c_str(), stdout);
    }
    (say(" intial length ") << len0).write();
    (say(" final length  ") << len).write();
    (say(" curlen        ") << curlen).write();
  }
  (say(" len ") << len).write();
  return len;
}

// The front's next layer: the vertices of the faces it shares with unpassed tetrahedra, and
// the tetrahedra around them, grown breadth-first.
struct FrontLists {
  int mpfro = 0, mefro = 0;
  int *npfro = nullptr, *lpfro = nullptr, *nefro = nullptr, *lefro = nullptr;
  int *lelay = nullptr, *imem = nullptr;
  const int* coltet = nullptr;
};

void advance_front(const ReadOnly<VolumeMesh>& mesh, const Stamps& st, const FrontLists& f) {
  const auto intmat = table<4>(mesh.intmat);
  const auto esuel = table<4>(mesh.esuel);
  const auto pmark = vec(st.pmark), tmark = vec(st.tmark), base = vec(st.base);
  const auto lelay = vec(f.lelay);
  const auto coltet = vec(f.coltet);
  const auto lpfro = vec(f.lpfro), lefro = vec(f.lefro);
  const int m0 = *st.mark;
  if (*f.nefro <= 0) {
    *st.mark = m0 + 2;
    *f.npfro = *f.nefro = 0;
    return;
  }
  for (int i = 1; i <= *f.nefro; ++i) lelay(lefro(i)) = 1;
  int np = 0;
  for (int i = 1; i <= *f.nefro; ++i) {
    const int ie = lefro(i);
    if (intmat(1, ie) <= 0) continue;
    for (int k = 1; k <= 4; ++k) {
      const int v = esuel(k, ie);
      if (v <= 0 || coltet(v) != 0 || lelay(v) != 0) continue;
      for (int j : kShellFaceVertices[k - 1]) {
        const int ip = intmat(j, ie);
        if (pmark(ip) == m0 + 1) continue;
        pmark(ip) = m0 + 1;
        if (np == f.mpfro) {
          *st.mark = m0 + 1;
          *f.npfro = np;
          *f.imem = 1;
          return;
        }
        lpfro(++np) = ip;
        base(ip) = v;
      }
    }
  }
  *f.npfro = np;
  *st.mark = m0 + 2;
  const int m2 = m0 + 2;
  if (np == 0) {
    *f.nefro = 0;
    return;
  }
  int ne = 0;
  for (int j = 1; j <= np; ++j) {
    if (j > f.mefro) {
      *f.nefro = f.mefro;
      *f.imem = 1;
      return;
    }
    lefro(j) = base(lpfro(j));
    tmark(lefro(j)) = m2;
    pmark(lpfro(j)) = m2;
    ne = j;
  }
  for (int i = 1; i <= ne; ++i) {
    const int ie = lefro(i);
    for (int k = 1; k <= 4; ++k) {
      const int nb = esuel(k, ie);
      if (nb <= 0 || tmark(nb) == m2 || lelay(nb) != 0) continue;
      bool near = false;
      for (int j = 1; j <= 4; ++j) near = near || pmark(intmat(j, nb)) == m2;
      if (!near) continue;
      if (ne == f.mefro) {
        *f.nefro = ne;
        *f.imem = 1;
        return;
      }
      tmark(nb) = m2;
      lefro(++ne) = nb;
    }
  }
  *f.nefro = ne;
}

}  // namespace dravik::detail

using namespace dravik;
using namespace dravik::detail;

extern "C" {

int cmpedge(const int* nnode, const int* nelem, const int* npoin, const int* ielem,
            const int* ipoi1, const int* ipoi2, int* ipoi3, const int* /*ipoi4*/, const int* intmat,
            const int* esuel, int* iopen, const int* mark, const int* tmark, const int* merng,
            int* nerng, int* lerng, int* ierro) {
  const ReadOnly<VolumeMesh> mesh{
      .nnode = *nnode, .npoin = npoin, .nelem = nelem, .intmat = intmat, .esuel = esuel};
  ShellWalk w{.ielem = *ielem,
              .ipoi1 = *ipoi1,
              .ipoi2 = *ipoi2,
              .ipoi3 = *ipoi3,
              .merng = *merng,
              .lerng = lerng,
              .nerng = *nerng};
  const int res = walk_edge_shell(mesh, tmark, *mark, w);
  *ipoi3 = w.ipoi3;
  *nerng = w.nerng;
  *iopen = w.iopen;
  *ierro = w.ierro;
  return res;
}

void edgreportv(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nelem, const double* coord, const double* meten, const int* intmat,
                const int* esuel, int* istat, double* rstat, int* mark, int* tmark,
                const double* upsiz, const double* dosiz, const int* /*idiag*/) {
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .npoin = npoin,
                                  .nelem = nelem,
                                  .coord = coord,
                                  .intmat = intmat,
                                  .esuel = esuel};
  const ReadOnly<Metric> met{.nnmet = *nnmet, .met = meten};
  const Stamps st{.tmark = tmark, .mark = mark};
  const EdgeReport r = report_interior_edges(mesh, met, st, *upsiz, *dosiz);
  const int mean = r.measured > 0 ? static_cast<int>(r.total_shell / r.measured) : 0;
  const int is[10] = {r.measured, r.failed, r.shorter,  r.longer,  r.between,
                      r.unit,     mean,     r.smallest, r.largest, 0};
  for (int k = 0; k < 10; ++k) istat[k] = is[k];
  for (int k = 0; k < 10; ++k) rstat[k] = 0;
  rstat[2] = 1e30;
  rstat[3] = -1.0;
}

void edglenbak(const int* /*ndimn*/, const int* /*nnode*/, const double* cpoi1, const double* cpoi2,
               const int* gebk1, const int* gebk2, const double* metp1, const double* metp2,
               double* len, const int* iback, const int* npobk, const int* nelbk,
               const double* coobk, const double* metbk, const int* intbk, const int* esubk,
               int* marbk, int* tmrbk, int* ierro) {
  const ReadOnly<BackgroundMesh> bk{.npobk = npobk,
                                    .nelbk = nelbk,
                                    .coobk = coobk,
                                    .metbk = metbk,
                                    .intbk = intbk,
                                    .esubk = esubk,
                                    .marbk = marbk,
                                    .tmrbk = tmrbk};
  *len = background_edge_length(bk, cpoi1, cpoi2, *gebk1, *gebk2, metp1, metp2, *iback > 0, *ierro);
}

void findnxtfr(const int* /*ndimn*/, const int* nnode, const int* /*npoin*/, const int* /*nface*/,
               const int* /*nelem*/, int* base, const int* /*bface*/, const int* /*fsufa*/,
               const int* /*lfasu*/, const int* intmat, const int* esuel, const int* coltet,
               int* lelay, int* mark, int* pmark, int* /*fmark*/, int* tmark, const int* mpfro,
               int* npfro, int* lpfro, const int* mefro, int* nefro, int* lefro, int* imem) {
  const ReadOnly<VolumeMesh> mesh{.nnode = *nnode, .intmat = intmat, .esuel = esuel};
  const Stamps st{.base = base, .pmark = pmark, .tmark = tmark, .mark = mark};
  const FrontLists f{.mpfro = *mpfro,
                     .mefro = *mefro,
                     .npfro = npfro,
                     .lpfro = lpfro,
                     .nefro = nefro,
                     .lefro = lefro,
                     .lelay = lelay,
                     .imem = imem,
                     .coltet = coltet};
  advance_front(mesh, st, f);
}

}  // extern "C"
