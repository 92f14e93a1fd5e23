// Widening of the surface cavity of a new point: by quality across swappable rim edges (with and
// without the volume behind), by visibility across flat rim edges; the faces ordered by the
// length of their worst edge; the diagnostics that end a run on broken stamps or links.
#include "core/kernel/surface/operators/cavity_widening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/mesh_sizing.h"
#include "kernel_rows.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

using dravik::test::nconi;
using dravik::test::nconr;
using dravik::test::ndimn;
using dravik::test::nnode;

// The cube under the metric 100 I with a new surface point near a rim edge of a face of
// surface 1 whose vertices are all surface points.
struct Widen {
  SurfaceStage s{mesh_file("cube.mesh"), 50, 0.1};
  int f = 0, g = 0, a = 0, b = 0, ipnew = 0, jf = 0;
  std::vector<int> conpo = std::vector<int>(s.c.mpoin, 0), ifsup = std::vector<int>(64, 0);
  std::vector<int> elsup = std::vector<int>(500, 0), linem = std::vector<int>(4, 0);
  int nesup = 0, ierro = -1, mesup = 500;
  double q1max = -1;

  Widen() {
    auto& k = s.m();
    for (int c = 1; c <= k.nface && f == 0; ++c) {
      if (k.lfasu[c - 1] != 1) continue;
      bool plain = true;
      for (int j = 1; j <= 3; ++j) plain = plain && s.con(4, k.face(j, c)) == 2;
      for (int j = 1; j <= 3 && plain && f == 0; ++j) {
        const int n = k.link(j, c);
        bool plain_n = n > 0;
        for (int i = 1; i <= 3 && plain_n; ++i) plain_n = s.con(4, k.face(i, n)) == 2;
        if (plain_n) f = c, g = n, jf = j;
      }
    }
    a = k.face(jf % 3 + 1, f);
    b = k.face((jf + 1) % 3 + 1, f);
    // Near the middle of (a, b), a little inside f: (ipnew, a, b) is flat.
    const int c = k.face(jf, f);
    double x[3];
    for (int d = 0; d < 3; ++d) x[d] = 0.49 * (k.xyz(a)[d] + k.xyz(b)[d]) + 0.02 * k.xyz(c)[d];
    ipnew = s.c.add_point(x, 2, 1, s.normal(a));
  }
  std::vector<int> quaselfa(std::vector<int> cav, int iswp, int mfsup, int icrit = 1) {
    auto& k = s.m();
    auto& c = s.c;
    const int nline = 0, ibnew = 0;
    int linep[2] = {0, 0}, iopen = 0, nfsup = static_cast<int>(cav.size());
    cav.resize(std::max<std::size_t>(cav.size(), 64), -7);
    double htar2 = -1;
    ::quaselfa(c.izor(), &ndimn, &nnode, &nconi, &nconr, &k.npoin, &c.d.nboun, &k.nelem, &k.nface,
               k.coord.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), conpo.data(),
               k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
               c.met.data(), &ipnew, &ibnew, &iswp, c.lpoin.data(), c.pmark.data(), c.fmark.data(),
               c.tmark.data(), &c.mark, c.velem.data(), c.helem.data(), c.qelem.data(),
               c.aface.data(), c.qface.data(), &icrit, &q1max, &htar2, &nline, linep, linem.data(),
               &s.npoib, &s.nboub, &s.nfacb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(),
               s.fsufb.data(), s.rfacb.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(),
               &s.markb, s.pmarb.data(), s.fmarb.data(), s.fbasb.data(), &mfsup, &nfsup, cav.data(),
               ifsup.data(), &mesup, &nesup, elsup.data(), ifsup.data(), &iopen, &ierro);
    return std::vector<int>(cav.begin(), cav.begin() + std::max(nfsup, 0));
  }
  // The reduction alone.
  std::vector<int> reduce(std::vector<int> cav) {
    auto& k = s.m();
    auto& c = s.c;
    const int m = ++c.mark;
    for (int x : cav) c.fmark[x - 1] = m;
    int nfsup = static_cast<int>(cav.size()), mfsup = 64, iprt = 0, err = 0;
    const double geomin = 0.8;
    cav.resize(64, 0);
    kr_fredcav(c.izor(), &ndimn, &nnode, &nconi, &nconr, &k.npoin, &c.d.nboun, &k.nface,
               k.coord.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), conpo.data(),
               k.bface.data(), k.fsufa.data(), k.lfasu.data(), &c.mark, c.pmark.data(),
               c.fmark.data(), &s.npoib, &s.nboub, &s.nfacb, s.coorb.data(), s.bfacb.data(),
               s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.lpobb.data(), s.bboni.data(),
               s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.fbasb.data(), &ipnew,
               &geomin, &mfsup, &nfsup, cav.data(), ifsup.data(), &iprt, &err);
    cav.resize(nfsup);
    return cav;
  }
  std::vector<int> quaselfalin(std::vector<int> cav, const std::vector<int>& line, int mfsup) {
    auto& k = s.m();
    auto& c = s.c;
    const int nline = static_cast<int>(line.size()) / 2, ibnew = 0, iswp = 1, icrit = 1;
    int nfsup = static_cast<int>(cav.size());
    std::vector<int> lp = line.empty() ? std::vector<int>{0, 0} : line;
    cav.resize(64, -7);
    double htar2 = -1;
    ::quaselfalin(c.izor(), &ndimn, &nnode, &nconi, &nconr, &k.npoin, &c.d.nboun, &k.nface,
                  k.coord.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), conpo.data(),
                  k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.met.data(), &ipnew, &ibnew,
                  &iswp, c.pmark.data(), c.fmark.data(), &c.mark, &icrit, &q1max, &htar2, &nline,
                  lp.data(), &s.npoib, &s.nboub, &s.nfacb, s.coorb.data(), s.bfacb.data(),
                  s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.lpobb.data(), s.bboni.data(),
                  s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.fbasb.data(), &mfsup,
                  &nfsup, cav.data(), ifsup.data(), &ierro);
    if (mfsup < 64) {
      EXPECT_EQ(cav[mfsup], -7);  // nothing beyond the room
    }
    return std::vector<int>(cav.begin(), cav.begin() + nfsup);
  }
};

// Longest edge times half-perimeter over area: the triangle quality under an isotropic metric.
double shape(const dravik::test::KernelMesh& k, int p, int q, int r) {
  const double* x[3] = {k.xyz(p), k.xyz(q), k.xyz(r)};
  double l[3], u[3], v[3];
  for (int e = 0; e < 3; ++e) {
    const double* s = x[e];
    const double* t = x[(e + 1) % 3];
    l[e] = std::hypot(t[0] - s[0], t[1] - s[1], t[2] - s[2]);
  }
  for (int d = 0; d < 3; ++d) u[d] = x[1][d] - x[0][d], v[d] = x[2][d] - x[0][d];
  const double area = 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                       u[0] * v[1] - u[1] * v[0]);
  return std::max({l[0], l[1], l[2]}) * 0.5 * (l[0] + l[1] + l[2]) / area;
}

TEST(QuaSelFa, WithoutSwapsOnlyTheReductionChangesTheCavity) {
  Widen w, o;
  std::vector<int> got;
  capture_stdout([&] { got = w.quaselfa({w.f}, 0, 64); });
  EXPECT_EQ(w.ierro, 0);
  EXPECT_EQ(got, o.reduce({o.f}));
  EXPECT_GE(w.nesup, 1);
  // q1max over the rim of the face (every neighbour lies outside it).
  const auto& k = w.s.m();
  double q = 0;
  for (int j = 1; j <= 3; ++j)
    q = std::max(q, shape(k, w.ipnew, k.face(j % 3 + 1, w.f), k.face((j + 1) % 3 + 1, w.f)));
  EXPECT_NEAR(w.q1max, q, 1e-9 * q);
}

TEST(QuaSelFaLin, NeverWidensAcrossALineSegmentStoredEitherWay) {
  Widen base;
  const std::vector<int> free = base.quaselfalin({base.f}, {}, 64);
  ASSERT_NE(std::find(free.begin(), free.end(), base.g), free.end());  // the swap takes g
  for (const bool reversed : {false, true}) {
    Widen w;
    w.s.c.kind(w.a) = 1;
    w.s.c.kind(w.b) = 1;
    const std::vector<int> line =
        reversed ? std::vector<int>{w.b, w.a} : std::vector<int>{w.a, w.b};
    const std::vector<int> got = w.quaselfalin({w.f}, line, 64);
    EXPECT_EQ(w.ierro, 0);
    EXPECT_EQ(std::find(got.begin(), got.end(), w.g), got.end()) << reversed;
  }
}

TEST(QuaSelFa, AFullCavityStopsWithAnErrorInsteadOfWritingPastItsRoom) {
  Widen w;
  const std::vector<int> got = w.quaselfalin({w.f}, {}, 1);
  EXPECT_EQ(w.ierro, 1);
  EXPECT_EQ(got, std::vector<int>{w.f});
  Widen v;
  std::vector<int> got2;
  capture_stdout([&] { got2 = v.quaselfa({v.f}, 1, 1); });
  EXPECT_EQ(v.ierro, 1);
  EXPECT_EQ(got2, std::vector<int>{v.f});
}

TEST(QuaSelFa, OneSidedLinkEndsTheRunWithTopologyCode) {
  Widen w;
  auto& k = w.s.m();
  for (int j = 1; j <= 3; ++j)
    if (k.link(j, w.g) == w.f) k.link(j, w.g) = 0;
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = dravik::catch_exit([&] { w.quaselfa({w.f}, 1, 64); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: QUASELFA: INVALID TOPO "), std::string::npos) << out;
}

TEST(VisSelFa, GrowsOverTheFlatFaceAndNeverIntoAnotherSurface) {
  Widen w;
  auto& k = w.s.m();
  auto& c = w.s.c;
  int mfsup = 64, ibnew = 0, iopen = 0, nfsup = 1;
  std::vector<int> cav(64, 0);
  cav[0] = w.f;
  capture_stdout([&] {
    visselfa(c.izor(), &ndimn, &nnode, &nconi, &nconr, &k.npoin, &c.d.nboun, &k.nelem, &k.nface,
             k.coord.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), w.conpo.data(),
             k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
             c.met.data(), c.met.data(), &w.ipnew, &ibnew, c.lpoin.data(), c.pmark.data(),
             c.fmark.data(), c.tmark.data(), &c.mark, c.velem.data(), c.helem.data(),
             c.qelem.data(), c.aface.data(), c.qface.data(), &w.s.npoib, &w.s.nboub, &w.s.nfacb,
             w.s.coorb.data(), w.s.bfacb.data(), w.s.lfasb.data(), w.s.fsufb.data(),
             w.s.rfacb.data(), w.s.lpobb.data(), w.s.bboni.data(), w.s.bbonr.data(), &w.s.markb,
             w.s.pmarb.data(), w.s.fmarb.data(), w.s.fbasb.data(), &mfsup, &nfsup, cav.data(),
             w.ifsup.data(), &w.mesup, &w.nesup, w.elsup.data(), w.ifsup.data(), &iopen, &w.ierro);
  });
  EXPECT_EQ(w.ierro, 0);
  ASSERT_GE(nfsup, 2);  // the flat neighbours come in
  for (int i = 0; i < nfsup; ++i) EXPECT_EQ(k.lfasu[cav[i] - 1], 1) << cav[i];
  EXPECT_GE(w.nesup, nfsup);
}

TEST(OrdLenFac, FacesByTheirWorstEdgeAndNoneWhenAllFit) {
  SurfaceStage s(mesh_file("cube.mesh"), 10, 0.1);
  auto& k = s.m();
  const int nnmet = 6, nsurf = s.c.nsurf;
  std::vector<double> crfac(k.nface);
  std::vector<int> lface(k.nface);
  int nlfac = -1, ierro = -1;
  const double wide[2] = {0.1, 100}, tight[2] = {0.3, 0.34};
  ordlenfac(&ndimn, &nnode, &nnmet, &nsurf, &k.npoin, &k.nface, k.coord.data(), s.c.met.data(),
            k.bface.data(), k.fsufa.data(), k.lfasu.data(), s.tagsrf.data(), &nlfac, crfac.data(),
            lface.data(), &wide[0], &wide[1], &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nlfac, 0);
  // In units of the edges (h = 1): faces with an edge below 0.3 (crfac below 1, shortest first)
  // and with one above 0.34 (above 1, longest first).
  s.set_size(1.0);
  ordlenfac(&ndimn, &nnode, &nnmet, &nsurf, &k.npoin, &k.nface, k.coord.data(), s.c.met.data(),
            k.bface.data(), k.fsufa.data(), k.lfasu.data(), s.tagsrf.data(), &nlfac, crfac.data(),
            lface.data(), &tight[0], &tight[1], &ierro);
  std::vector<std::pair<int, double>> want;
  for (int f = 1; f <= k.nface; ++f) {
    double lmin = 1e30, lmax = 0;
    for (int j = 0; j < 3; ++j) {
      const double* p = k.xyz(k.face(j + 1, f));
      const double* q = k.xyz(k.face((j + 1) % 3 + 1, f));
      const double l = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
      lmin = std::min(lmin, l);
      lmax = std::max(lmax, l);
    }
    if (lmin < tight[0])
      want.emplace_back(f, lmin);
    else if (lmax > tight[1])
      want.emplace_back(f, lmax);
  }
  ASSERT_EQ(nlfac, static_cast<int>(want.size()));
  ASSERT_GT(nlfac, 0);
  std::map<int, double> value(want.begin(), want.end());
  bool longer = false;
  for (int i = 0; i < nlfac; ++i) {
    ASSERT_EQ(value.count(lface[i]), 1u) << lface[i];
    EXPECT_NEAR(crfac[i], value[lface[i]], 1e-9) << i;
    // Below 1 shortest first, then above 1 longest first.
    if (crfac[i] > 1) longer = true;
    EXPECT_EQ(crfac[i] > 1, longer) << i;
    if (i > 0 && crfac[i - 1] < 1 && crfac[i] < 1) {
      EXPECT_LE(crfac[i - 1], crfac[i] + 1e-12) << i;
    }
    if (i > 0 && crfac[i - 1] > 1 && crfac[i] > 1) {
      EXPECT_GE(crfac[i - 1], crfac[i] - 1e-12) << i;
    }
  }
}

TEST(CheckMark, AFaceStampedAboveTheCounterEndsTheRun) {
  const int nface = 3, mark = 5;
  const int fmark[3] = {5, 6, 9};
  int code = 0;
  const std::string out = capture_stdout(
      [&] { code = dravik::catch_exit([&] { checkmark("TEST", &nface, &mark, fmark, 4); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find(" checking mark TEST"), std::string::npos) << out;
  EXPECT_NE(out.find(" invalid mark !            2"), std::string::npos) << out;
}

}  // namespace

namespace {

// Two triangles f = (1, 2, 3) in the plane z = 0 and g = (1, 3, 4) folded about their common
// side (1, 3) by fold degrees, vertex 4 raised (up) or lowered; no volume. With room for one
// face, visselfa answers ierro 1 exactly when it takes g in. g is of surface gref.
int takes_folded_neighbour(double fold, bool up, int gref = 1) {
  DravikMesh m{};
  m.mpoin = m.mboun = 8;
  m.mface = 8;
  m.melem = 2;
  m.medge = 8;
  capture_stdout([&] { dravik_IniMesh(nullptr, &m); });
  m.imsh = reinterpret_cast<lint>(&m.imsh);
  // The side (1, 3) runs along the y axis; f lies at x > 0, g at x < 0 before the fold.
  const double pi = 3.14159265358979, a = fold * pi / 180;
  const double xyz[5][3] = {{0, 0, 0},
                            {1, 0.5, 0},
                            {0, 1, 0},
                            {-std::cos(a), 0.5, (up ? 1 : -1) * std::sin(a)},
                            {0.5, 0.5, 0}};
  m.npoin = m.nboun = 5;
  for (int i = 0; i < 5; ++i) {
    std::copy(xyz[i], xyz[i] + 3, m.coord[i]);
    m.lpoib[i] = i + 1;
    const int row[6] = {i + 1, 0, 0, 2, 1, 0};
    std::copy(row, row + 6, m.bconi[i]);
    const double rr[5] = {0, 0, 0, 0, 1};
    std::copy(rr, rr + 5, m.bconr[i]);
    for (int k = 0; k < 6; ++k) m.usrmet1[i][k] = k == 0 || k == 3 || k == 5;
  }
  m.nface = 2;
  const int tri[2][4] = {{1, 2, 3, 0}, {1, 3, 4, 0}}, link[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  for (int f = 0; f < 2; ++f) {
    std::copy(tri[f], tri[f] + 4, m.bface[f]);
    std::copy(link[f], link[f] + 4, m.fsufa[f]);
    m.lfasu[f] = f == 0 ? 1 : gref;
  }
  // Side j of a face is opposite its vertex j: f's side 2 is (3, 1), g's side 3 is (1, 3).
  m.fsufa[0][1] = 2;
  m.fsufa[1][2] = 1;
  int size = 64, nbobj = 64, ierro = 0, typ = 0, border = 1;
  gloinihashefr(&m.imsh, &size, &nbobj);
  for (const auto& [p, q, t] : std::vector<std::array<int, 3>>{
           {1, 2, border}, {2, 3, border}, {1, 3, typ}, {3, 4, border}, {1, 4, border}}) {
    int lo = p, hi = q, ty = t;
    gloaddhashefr(&m.imsh, &lo, &hi, &ty, &ierro);
  }
  auto flat = [](auto* rows) { return &rows[0][0]; };
  int nd = 3, nn = 4, ni = 6, nr = 5, nelem = 0, ipnew = 5, ibnew = 5, mfsup = 1, nfsup = 1;
  int mesup = 4, nesup = 0, iopen = 0, markb = 0;
  std::vector<int> fasup = {1, 0, 0, 0}, ifsup(4, 0), elsup(4, 0), conpo(8, 0), pmarb(8, 0),
                   fmarb(8, 0), fbasb = {1, 1, 1, 2, 1};
  std::vector<double> rfacb(6, 0.0), noreal(8, 0.0);
  int err = 0;
  for (int f = 0; f < 2; ++f) gnorfaeps(&m.npoin, flat(m.coord), m.bface[f], &rfacb[3 * f], &err);
  ierro = -1;
  capture_stdout([&] {
    visselfa(&m.imsh, &nd, &nn, &ni, &nr, &m.npoin, &m.nboun, &nelem, &m.nface, flat(m.coord),
             flat(m.bconi), flat(m.bconr), m.lpoib, conpo.data(), flat(m.intmat), flat(m.esuel),
             flat(m.bface), flat(m.fsufa), m.lfasu, flat(m.usrmet1), flat(m.usrmet1), &ipnew,
             &ibnew, m.lpoin, m.pmark, m.fmark, m.tmark, &m.mark, noreal.data(), noreal.data(),
             noreal.data(), noreal.data(), noreal.data(), &m.npoin, &m.nboun, &m.nface,
             flat(m.coord), flat(m.bface), m.lfasu, flat(m.fsufa), rfacb.data(), m.lpoib,
             flat(m.bconi), flat(m.bconr), &markb, pmarb.data(), fmarb.data(), fbasb.data(), &mfsup,
             &nfsup, fasup.data(), ifsup.data(), &mesup, &nesup, elsup.data(), ifsup.data(), &iopen,
             &ierro);
  });
  dravik_FreeMesh(&m);
  return ierro == 1;
}

TEST(VisSelFa, TakesANeighbourOnlyStrictlyBetween160And240Degrees) {
  // (fold, up) -> taken: 161, 159, 180, 239, 241 and 201 degrees across the side.
  struct Case {
    double fold;
    bool up, taken;
  };
  // Raising vertex 4 opens the angle above 180 degrees, lowering it closes it below.
  const Case cases[] = {{19, false, true}, {21, false, false}, {0, true, true},
                        {59, true, true},  {61, true, false},  {21, true, true}};
  for (const Case& c : cases)
    EXPECT_EQ(takes_folded_neighbour(c.fold, c.up), c.taken) << c.fold << " " << c.up;
  EXPECT_FALSE(takes_folded_neighbour(0, true, 2));  // flat, but another surface
}

}  // namespace
