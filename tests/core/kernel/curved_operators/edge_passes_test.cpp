// Splits and collapses of curved edges on square.mesh set up as the surface stage of a run,
// with a node on every edge: new line points stay on their sides, the new faces end the front
// and work lists, corners stay, the surface end of a line-surface edge goes, line edges are left
// alone without line adaptation, and the mesh stays sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/kernel/curved_operators/curved_operators.h"
#include "core/kernel/curved_surface/curved_surface.h"
#include "core/kernel/highorder/p2_measures.h"
#include "core/kernel/options/option_slots.h"
#include "core/mesh/hash_ridges.h"
#include "surface_stage.h"

namespace {

using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

constexpr int kLnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};

struct P2Stage {
  SurfaceStage s;
  std::vector<int> bfaho, mrger = std::vector<int>(1100, 0);
  int nnodh = 3, nvert = 0;
  explicit P2Stage(double h) : s(mesh_file("square.mesh"), 3000, h) {
    auto& k = s.m();
    nvert = k.npoin;
    // The square's corners (two lines meet there) are corners of the geometry.
    for (int ip = 1; ip <= nvert; ++ip) {
      const double* x = k.xyz(ip);
      if ((x[0] != 0 && x[0] != 1) || (x[1] != 0 && x[1] != 1)) continue;
      const int ib = s.c.d.lpoib[ip - 1];
      s.c.d.bconi[6 * (ib - 1) + 3] = 0;
      s.bboni[6 * (s.lpobb[ip - 1] - 1) + 3] = 0;
      for (int d = 2; d < 5; ++d) s.bbonr[5 * (s.lpobb[ip - 1] - 1) + d] = 0;
    }
    bfaho.assign(3 * static_cast<std::size_t>(s.c.mface), 0);
    std::vector<int> iwrk(10000);
    const int ndimn = 3, nnode = 4, nconi = 6, mwrk = 10000;
    int ierro = -1;
    c2d_inihonodes(&ndimn, &nnode, &nnodh, &s.c.mpoin, &s.c.mboun, &k.npoin, &s.c.d.nboun, &k.nface,
                   &nconi, &s.c.nconr, k.coord.data(), s.c.met.data(), k.bface.data(), bfaho.data(),
                   k.fsufa.data(), s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(),
                   k.fmark.data(), &s.c.mark, &mwrk, iwrk.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    s.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] = 1;  // line adaptation
    for (int f = 1; f <= k.nface; ++f) s.c.qface[f - 1] = quality(f);
  }
  int kind(int p) { return s.c.d.bconi[6 * (s.c.d.lpoib[p - 1] - 1) + 3]; }
  double quality(int f) {
    auto& k = s.m();
    const int ndimn = 3, nnode = 4, one = 1, zero = 0, two = 2;
    return p2_triqualaniso(&ndimn, &nnode, &nnodh, &k.npoin, &k.nface, k.bface.data(), bfaho.data(),
                           k.coord.data(), s.c.met.data(), &f, &one, &zero, &zero, &zero, &two);
  }
  // Every edge once (face, local edge) with its metric length, longest first.
  std::vector<std::pair<double, std::pair<int, int>>> edges() {
    auto& k = s.m();
    std::vector<std::pair<double, std::pair<int, int>>> r;
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) <= 0) continue;
      for (int e = 1; e <= 3; ++e) {
        const int nb = k.link(e, f);
        if (nb > 0 && nb < f) continue;
        r.push_back({s.length(k.face(kLnoed[e - 1][0], f), k.face(kLnoed[e - 1][1], f)), {f, e}});
      }
    }
    std::sort(r.begin(), r.end(), [](auto& a, auto& b) { return a.first > b.first; });
    return r;
  }
  void list(std::vector<int>& out, int& n, bool longest, double bound) {
    auto all = edges();
    if (!longest) std::reverse(all.begin(), all.end());
    n = 0;
    out.assign(2 * all.size() + 2, 0);
    for (auto& [len, fe] : all)
      if (longest ? len >= bound : len <= bound) {
        out[2 * n] = fe.first;
        out[2 * n + 1] = fe.second;
        ++n;
      }
  }
  void run(bool split, double qtol = -1) {
    auto& k = s.m();
    auto& c = s.c;
    const int ndimn = 3, nnode = 4, nconi = 6, iblmet = 0, iback = 1, iprt = 0;
    const double dosiz = 0.7, upsiz = 1.4, qfmax = 1e30, solqua = -1, sqmax = -1;
    double dummy = 0;
    if (split)
      inssrfedgep2(
          c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nnodh, &nconi, &c.nconr,
          &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
          k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), bfaho.data(),
          k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), fbase.data(),
          c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
          c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
          c.aface.data(), c.qface.data(), &c.nsurf, s.fxsurf.data(), c.blref.data(), &s.nline,
          s.taglin.data(), &s.ndomn, s.tagvol.data(), &s.icrit, &dosiz, &upsiz, &s.htar2, &qtol,
          &qfmax, &s.gqmax, &solqua, &sqmax, &s.nelon, s.edlon.data(), s.velon.data(), &s.nesho,
          s.edsho.data(), s.vesho.data(), &iblmet, c.colpoi.data(), c.coltet.data(), &iback,
          &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, &s.np2ed, s.coorb.data(), s.bfacb.data(),
          s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(),
          s.hp2ed.data(), s.lp2ed.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb,
          s.pmarb.data(), s.fmarb.data(), s.emarb.data(), s.fbasb.data(), &s.nnoeh, s.inpohb.data(),
          s.bhacb.data(), &s.nins, &s.nop, &s.nrej, &s.merror, s.inser.data(), &s.nffro,
          s.lffro.data(), &s.nfwrk, s.lfwrk.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk,
          s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
          s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
          s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), s.memspa.data(),
          &iprt, &s.imem);
    else
      remsrfedgep2(
          c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nnodh, &nconi, &c.nconr,
          &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
          k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), bfaho.data(),
          k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), fbase.data(),
          c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
          c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
          c.aface.data(), c.qface.data(), &c.nsurf, s.fxsurf.data(), c.blref.data(), &s.nline,
          s.taglin.data(), &s.ndomn, s.tagvol.data(), &s.icrit, &dosiz, &upsiz, &s.htar2, &qtol,
          &qfmax, &s.gqmax, &solqua, &sqmax, &s.nelon, s.edlon.data(), s.velon.data(), &s.nesho,
          s.edsho.data(), s.vesho.data(), &iblmet, c.colpoi.data(), c.coltet.data(), &iback,
          &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(),
          s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(), s.lpobb.data(),
          s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(),
          s.fbasb.data(), &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &s.nrem, &s.nop, &s.nrej,
          &s.merror, mrger.data(), &s.nffro, s.lffro.data(), &s.nfwrk, s.lfwrk.data(), &s.npobk,
          &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(),
          s.bcrbk.data(), s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(),
          s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(),
          s.fmrbk.data(), s.memspa.data(), &iprt, &s.imem);
    (void)dummy;
  }
  std::vector<int> fbase = std::vector<int>(s.c.mpoin, 0);

  // The invariants of a curved mesh, by brute force over the live faces: valid Jacobians,
  // mutual links, the edge hash holding exactly the live edges (sides typed 1), area 1.
  std::string sound() {
    auto& k = s.m();
    std::string out;
    double area = 0;
    std::map<std::pair<int, int>, int> edges;
    const int ndimn = 3, nnode = 4, lag = 1;
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) <= 0) continue;
      area += std::abs(p2_triarea(&ndimn, &nnode, &nnodh, &k.npoin, &k.nface, k.coord.data(),
                                  k.bface.data(), bfaho.data(), &f));
      double vjacl[6];
      p2_jacob_coefs2d(&ndimn, &nnode, &nnodh, &k.npoin, &k.nface, k.coord.data(), k.bface.data(),
                       bfaho.data(), &f, &lag, vjacl);
      const double *a = k.xyz(k.face(1, f)), *b = k.xyz(k.face(2, f)), *c = k.xyz(k.face(3, f));
      const double d = std::abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
      for (double v : vjacl)
        if (!(v > 1e-12 * d)) out += "invalid face " + std::to_string(f) + "; ";
      for (int e = 1; e <= 3; ++e) {
        const int p = k.face(kLnoed[e - 1][0], f), q = k.face(kLnoed[e - 1][1], f);
        const int n = k.link(e, f);
        edges[{std::min(p, q), std::max(p, q)}] = n == 0 ? 1 : 0;
        if (n == 0) continue;
        int back = 0;
        for (int l = 1; l <= 3; ++l) back += k.link(l, n) == f;
        if (back != 1 || k.face(1, n) <= 0) out += "link " + std::to_string(f) + "; ";
      }
    }
    if (std::abs(area - 1) > 1e-12) out += "area " + std::to_string(area) + "; ";
    int count = 0;
    glosizhashefr(s.c.izor(), &count);
    if (count != static_cast<int>(edges.size())) out += "hash size; ";
    for (auto& [e, typ] : edges) {
      int a = e.first, b = e.second, fnd = 0, t = -1;
      glofndhashefr(s.c.izor(), &a, &b, &fnd, &t);
      if (!fnd || (t != 0) != (typ != 0)) out += "hash edge; ";
    }
    return out;
  }
};

TEST(CurvedEdgePasses, SplitsOfLongEdgesKeepLinePointsOnTheirSides) {
  P2Stage p(0.05);
  ASSERT_EQ(p.sound(), "");
  const int nface0 = p.s.m().nface, npoin0 = p.s.m().npoin;
  p.list(p.s.edlon, p.s.nelon, true, std::sqrt(2.0));
  ASSERT_GT(p.s.nelon, 10);
  p.run(true);
  EXPECT_GT(p.s.nins, 10);
  EXPECT_EQ(p.s.nop, p.s.nins);
  EXPECT_EQ(p.sound(), "");
  auto& k = p.s.m();
  // The new faces end both lists.
  ASSERT_GE(p.s.nffro, k.nface - nface0);
  for (int f = nface0 + 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0) {
      EXPECT_TRUE(std::count(p.s.lffro.begin(), p.s.lffro.begin() + p.s.nffro, f) == 1);
      EXPECT_TRUE(std::count(p.s.lfwrk.begin(), p.s.lfwrk.begin() + p.s.nfwrk, f) == 1);
    }
  // New points of kind 1 lie on a side of the square.
  int on_lines = 0;
  for (int ip = npoin0 + 1; ip <= k.npoin; ++ip) {
    if (p.s.c.d.lpoib[ip - 1] < 1 || p.kind(ip) != 1) continue;
    const double* x = k.xyz(ip);
    const double side =
        std::min({std::abs(x[0]), std::abs(x[1]), std::abs(1 - x[0]), std::abs(1 - x[1])});
    EXPECT_LT(side, 1e-12) << ip;
    ++on_lines;
  }
  EXPECT_GT(on_lines, 0);
}

TEST(CurvedEdgePasses, CollapsesKeepCornersAndLines) {
  P2Stage p(0.5);
  auto& k = p.s.m();
  std::vector<int> corners;
  for (int ip = 1; ip <= p.nvert; ++ip)
    if (p.s.c.d.lpoib[ip - 1] >= 1 && p.kind(ip) == 0) corners.push_back(ip);
  ASSERT_EQ(corners.size(), 4u);
  p.list(p.s.edsho, p.s.nesho, false, 1 / std::sqrt(2.0));
  ASSERT_GT(p.s.nesho, 10);
  // The first candidate between a line point and a surface point: the surface point goes.
  int line_surface = 0, keep = 0, go = 0;
  for (int u = 0; u < p.s.nesho && !line_surface; ++u) {
    const int f = p.s.edsho[2 * u], e = p.s.edsho[2 * u + 1];
    const int a = k.face(kLnoed[e - 1][0], f), b = k.face(kLnoed[e - 1][1], f);
    if (p.kind(a) + p.kind(b) == 3) {
      line_surface = u + 1;
      keep = p.kind(a) == 1 ? a : b;
      go = p.kind(a) == 1 ? b : a;
    }
  }
  ASSERT_GT(line_surface, 0);
  std::vector<int> just = {p.s.edsho[2 * (line_surface - 1)], p.s.edsho[2 * line_surface - 1]};
  p.s.edsho = just;
  p.s.nesho = 1;
  p.run(false);
  ASSERT_EQ(p.s.nrem, 1);
  auto used = [&](int ip) {
    for (int f = 1; f <= k.nface; ++f)
      if (k.face(1, f) > 0)
        for (int j = 1; j <= 3; ++j)
          if (k.face(j, f) == ip) return true;
    return false;
  };
  EXPECT_FALSE(used(go));
  EXPECT_TRUE(used(keep));
  EXPECT_EQ(p.sound(), "");
  // Then every short edge: the corners stay and the mesh stays sound.
  p.list(p.s.edsho, p.s.nesho, false, 1 / std::sqrt(2.0));
  p.run(false);
  EXPECT_GT(p.s.nrem, 10);
  for (int c : corners) EXPECT_TRUE(used(c));
  EXPECT_EQ(p.sound(), "");
}

TEST(CurvedEdgePasses, LineEdgesStayWithoutLineAdaptation) {
  for (bool split : {true, false}) {
    P2Stage p(split ? 0.05 : 0.5);
    p.s.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] = 0;
    auto& k = p.s.m();
    std::vector<std::pair<int, int>> sides;
    for (int f = 1; f <= k.nface; ++f)
      for (int e = 1; e <= 3; ++e)
        if (k.link(e, f) == 0)
          sides.push_back({k.face(kLnoed[e - 1][0], f), k.face(kLnoed[e - 1][1], f)});
    if (split)
      p.list(p.s.edlon, p.s.nelon, true, std::sqrt(2.0));
    else
      p.list(p.s.edsho, p.s.nesho, false, 1 / std::sqrt(2.0));
    p.run(split);
    EXPECT_GT(split ? p.s.nins : p.s.nrem, 0);
    // Every side edge is still an edge of a live face.
    for (auto [a, b] : sides) {
      bool found = false;
      for (int f = 1; f <= k.nface && !found; ++f) {
        if (k.face(1, f) <= 0) continue;
        int hits = 0;
        for (int j = 1; j <= 3; ++j) hits += k.face(j, f) == a || k.face(j, f) == b;
        found = hits == 2;
      }
      EXPECT_TRUE(found) << a << " " << b << (split ? " split" : " collapsed");
    }
    EXPECT_EQ(p.sound(), "");
  }
}

// The line edges through a side point: one record per other end with the node of its edge; a
// list one short keeps what it holds and says so.
TEST(CurvedEdgePasses, LineEdgesThroughAPoint) {
  P2Stage p(0.5);
  auto& k = p.s.m();
  int ip = 0;
  for (int q = 1; q <= p.nvert && ip == 0; ++q)
    if (p.kind(q) == 1 && k.xyz(q)[1] == 0) ip = q;
  ASSERT_GT(ip, 0);
  std::vector<int> ball;
  for (int f = 1; f <= k.nface; ++f)
    for (int j = 1; j <= 3; ++j)
      if (k.face(j, f) == ip) ball.push_back(f);
  const int nnode = 4, nconi = 6, nfsup = static_cast<int>(ball.size());
  for (int mline : {2, 1}) {
    int nline = -1, ierro = -1, linep[4] = {0, 0, 0, 0}, lineh[2] = {0, 0};
    lineedgep2(p.s.c.izor(), &nnode, &p.nnodh, &nconi, &p.s.c.d.nboun, &k.npoin, &k.nface,
               p.s.c.d.bconi.data(), p.s.c.d.lpoib.data(), k.bface.data(), p.bfaho.data(),
               k.fsufa.data(), &ip, &nfsup, ball.data(), &mline, &nline, linep, lineh, &ierro);
    EXPECT_EQ(nline, mline);
    EXPECT_EQ(ierro, mline == 2 ? 0 : 1);
    for (int r = 0; r < nline; ++r) {
      EXPECT_EQ(linep[2 * r + 1], ip);
      const double *a = k.xyz(linep[2 * r]), *b = k.xyz(ip), *m = k.xyz(lineh[r]);
      EXPECT_EQ(a[1], 0.0);  // the other end is on the same side
      for (int c = 0; c < 2; ++c) EXPECT_NEAR(m[c], 0.5 * (a[c] + b[c]), 1e-15);
    }
    if (nline == 2) {
      EXPECT_NE(linep[0], linep[2]);
    }
  }
}

}  // namespace
