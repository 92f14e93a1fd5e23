// The earlier edge operators on cube.mesh and on generated shells: interior edges measured
// once against a brute-force edge count, shell walks at the walk's limit, background edge
// lengths against the exact length in a constant metric, and the front's next layer.
#include "core/kernel/volume/volume_operators/earlier_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

KernelMesh cube() {
  KernelMesh m;
  EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), m));
  return m;
}

std::pair<int, int> key(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

TEST(EdgeReport, MeasuresEachInteriorEdgeOnceWithBruteForceShells) {
  KernelMesh m = cube();
  std::map<std::pair<int, int>, int> shell;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int a = 1; a <= 4; ++a)
      for (int b = a + 1; b <= 4; ++b) ++shell[key(m.tet(a, ie), m.tet(b, ie))];
  std::set<std::pair<int, int>> boundary;
  for (int f = 1; f <= m.nface; ++f)
    for (int a = 1; a <= 3; ++a) boundary.insert(key(m.face(a, f), m.face(a % 3 + 1, f)));
  int n = 0, lo = 1000, hi = 0;
  long total = 0;
  int shorter = 0, longer = 0, between = 0, unit = 0;
  const double dosiz = 0.3, upsiz = 0.6;
  for (const auto& [e, s] : shell) {
    if (boundary.count(e)) continue;
    ++n, total += s, lo = std::min(lo, s), hi = std::max(hi, s);
    const double* x = m.xyz(e.first);
    const double* y = m.xyz(e.second);
    const double l = std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                               (x[2] - y[2]) * (x[2] - y[2]));
    shorter += l <= dosiz, longer += l > upsiz, between += l > dosiz && l < upsiz;
    unit += l > 0.9 && l <= 1.1;
  }
  ASSERT_EQ(n, 276);
  std::vector<double> met(6 * m.npoin, 0);
  for (int i = 0; i < m.npoin; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = 1;
  std::vector<int> istat(10, -7), tmark(m.nelem, 0);
  std::vector<double> rstat(10, -7);
  int ndimn = 3, nnode = 4, nnmet = 6, mark = 5, idiag = 0;
  edgreportv(&ndimn, &nnode, &nnmet, &m.npoin, &m.nelem, m.coord.data(), met.data(),
             m.intmat.data(), m.esuel.data(), istat.data(), rstat.data(), &mark, tmark.data(),
             &upsiz, &dosiz, &idiag);
  EXPECT_EQ(mark, 6);
  EXPECT_EQ(std::count(tmark.begin(), tmark.end(), 6), m.nelem);
  const std::vector<int> want = {
      n, 0, shorter, longer, between, unit, static_cast<int>(total / n), lo, hi, 0};
  EXPECT_EQ(istat, want);
  EXPECT_EQ(rstat[2], 1e30);
  EXPECT_EQ(rstat[3], -1.0);
}

TEST(EdgeReport, NoInteriorEdgeGivesEmptyStatistics) {
  // One tetrahedron: all its edges lie on the boundary.
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<double> met = {1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1,
                             1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1};
  std::vector<int> intmat = {1, 2, 3, 4}, esuel = {0, 0, 0, 0}, istat(10), tmark(1, 0);
  std::vector<double> rstat(10);
  int ndimn = 3, nnode = 4, nnmet = 6, npoin = 4, nelem = 1, mark = 0, idiag = 0;
  double upsiz = 1.41, dosiz = 0.7;
  edgreportv(&ndimn, &nnode, &nnmet, &npoin, &nelem, coord.data(), met.data(), intmat.data(),
             esuel.data(), istat.data(), rstat.data(), &mark, tmark.data(), &upsiz, &dosiz, &idiag);
  EXPECT_EQ(istat[0], 0);
  EXPECT_EQ(istat[6], 0);
  EXPECT_EQ(istat[7], 1000);
  EXPECT_EQ(istat[8], 0);
}

// n tetrahedra (a, b, r_k, r_k+1) around the edge a = 1, b = 2; ring vertices 3..n+2.
struct Ring {
  int n;
  std::vector<int> intmat, esuel;
  explicit Ring(int n_) : n(n_) {
    for (int k = 1; k <= n; ++k) {
      intmat.insert(intmat.end(), {1, 2, 2 + k, 2 + k % n + 1});
      // Across r_k lies tetrahedron k+1, across r_k+1 tetrahedron k-1.
      esuel.insert(esuel.end(), {0, 0, k % n + 1, (k + n - 2) % n + 1});
    }
  }
};

struct Walk {
  int res = 0, iopen = -1, ierro = -1, nerng = -1, ipoi3 = 0;
  std::vector<int> lerng;
};

Walk walk(const Ring& r, int ielem, int p1, int p2, int p3, int p4, const std::vector<int>& tmark,
          int mark, int merng = 200) {
  Walk w;
  w.lerng.assign(merng > 0 ? merng : 1, 0);
  w.ipoi3 = p3;
  int nnode = 4, nelem = r.n, npoin = r.n + 2;
  w.res = cmpedge(&nnode, &nelem, &npoin, &ielem, &p1, &p2, &w.ipoi3, &p4, r.intmat.data(),
                  r.esuel.data(), &w.iopen, &mark, tmark.data(), &merng, &w.nerng, w.lerng.data(),
                  &w.ierro);
  return w;
}

TEST(ShellWalk, SucceedsAtTheWalkLimitAndFailsOneBeyond) {
  struct Case {
    int n, res, ierro, nerng;
  };
  for (const Case c : {Case{101, 1, 0, 101}, Case{102, 1, 1, -1}, Case{7, 1, 0, 7}}) {
    SCOPED_TRACE(c.n);
    Ring r(c.n);
    const Walk w = walk(r, 1, 1, 2, 3, 4, std::vector<int>(c.n, 0), 1);
    EXPECT_EQ(w.res, c.res);
    EXPECT_EQ(w.ierro, c.ierro);
    EXPECT_EQ(w.iopen, 0);
    if (c.ierro != 0) continue;
    EXPECT_EQ(w.nerng, c.nerng);
    // Walk order: through the face (a, b, r_2) first, so 1, 2, ..., n.
    for (int k = 1; k <= c.n; ++k) EXPECT_EQ(w.lerng[k - 1], k);
  }
}

TEST(ShellWalk, BoundaryEdgeStampedShellAndShortList) {
  Ring r(8);
  std::vector<int> tmark(8, 0);
  // The edge (a, r_2) of tetrahedron 1 lies on the open faces.
  Walk w = walk(r, 1, 1, 4, 2, 3, tmark, 1);
  EXPECT_EQ(w.res, 0);
  EXPECT_EQ(w.iopen, 1);
  EXPECT_EQ(w.ierro, 0);
  tmark[4] = 3;
  w = walk(r, 1, 1, 2, 3, 4, tmark, 3);
  EXPECT_EQ(w.res, 0);
  EXPECT_EQ(w.iopen, 0);
  EXPECT_EQ(w.ierro, 0);
  w = walk(r, 1, 1, 2, 3, 4, std::vector<int>(8, 0), 1, 5);
  EXPECT_EQ(w.res, 1);
  EXPECT_EQ(w.ierro, 1);
  EXPECT_EQ(w.nerng, 0);
}

// cube.mesh as background with the constant metric c I (its logarithm in metbk).
struct ConstantBackground {
  KernelMesh m = cube();
  std::vector<double> metbk;
  std::vector<int> tmrbk;
  int marbk = 0;
  double c;
  explicit ConstantBackground(double c_) : c(c_) {
    metbk.assign(6 * m.npoin, 0);
    for (int i = 0; i < m.npoin; ++i)
      metbk[6 * i] = metbk[6 * i + 3] = metbk[6 * i + 5] = std::log(c);
    tmrbk.assign(m.nelem, 0);
  }
  double length(const double* a, const double* b, int iback, std::string* out, int* ierro) {
    const double mp[6] = {c, 0, 0, c, 0, c};
    int ndimn = 3, nnode = 4, ge = 1;
    double len = -1;
    *out = dravik::test::capture_stdout([&] {
      edglenbak(&ndimn, &nnode, a, b, &ge, &ge, mp, mp, &len, &iback, &m.npoin, &m.nelem,
                m.coord.data(), metbk.data(), m.intmat.data(), m.esuel.data(), &marbk, tmrbk.data(),
                ierro);
    });
    return len;
  }
};

int count_lines(const std::string& s, const std::string& head) {
  std::istringstream in(s);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.rfind(head, 0) == 0;
  return n;
}

TEST(BackgroundEdgeLength, ConstantMetricGivesTheExactLengthEvenBeyondTheOldLimits) {
  const double a[3] = {0.1, 0.15, 0.2}, b[3] = {0.9, 0.8, 0.85};
  const double e = std::sqrt(0.8 * 0.8 + 0.65 * 0.65 + 0.65 * 0.65);
  for (const double target : {3.3, 25.6, 40.0}) {
    SCOPED_TRACE(target);
    ConstantBackground bg((target / e) * (target / e));
    std::string out;
    int ierro = -1;
    const double len = bg.length(a, b, 1, &out, &ierro);
    EXPECT_NEAR(len, target, 1e-9 * target);
    EXPECT_EQ(ierro, 0);
    const int segs = count_lines(out, "  iseg = ");
    // Halving until each piece is at most 0.1: the smallest power of two that gets there.
    int want = 1;
    while (target / want > 0.1 * (1 + 1e-12)) want *= 2;
    EXPECT_GE(segs, want);
    EXPECT_LE(segs, 2 * want);
    EXPECT_EQ(count_lines(out, " len "), 1);
    EXPECT_EQ(count_lines(out, " intial length "), 1);
  }
}

TEST(BackgroundEdgeLength, WithoutBackgroundPrintsOnlyTheLength) {
  ConstantBackground bg(4.0);
  const double a[3] = {0.2, 0.2, 0.2}, b[3] = {0.7, 0.2, 0.2};
  std::string out;
  int ierro = -1;
  const double len = bg.length(a, b, 0, &out, &ierro);
  EXPECT_NEAR(len, 1.0, 1e-12);
  EXPECT_EQ(count_lines(out, " len "), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

struct Front {
  KernelMesh m = cube();
  std::vector<int> base, coltet, lelay, pmark, fmark, tmark, lpfro, lefro;
  int mark = 10, npfro = 0, nefro = 0, imem = 0;
  Front() {
    base.assign(m.npoin, 0), coltet.assign(m.nelem, 0), lelay.assign(m.nelem, 0);
    pmark.assign(m.npoin, 0), fmark.assign(m.nface, 0), tmark.assign(m.nelem, 0);
    lpfro.assign(m.npoin, 0), lefro.assign(4 * m.nelem, 0);
  }
  void advance(int mpfro, int mefro) {
    int ndimn = 3, nnode = 4;
    findnxtfr(&ndimn, &nnode, &m.npoin, &m.nface, &m.nelem, base.data(), m.bface.data(),
              m.fsufa.data(), m.lfasu.data(), m.intmat.data(), m.esuel.data(), coltet.data(),
              lelay.data(), &mark, pmark.data(), fmark.data(), tmark.data(), &mpfro, &npfro,
              lpfro.data(), &mefro, &nefro, lefro.data(), &imem);
  }
};

TEST(NextFront, EmptyFrontAdvancesTheStampByTwo) {
  Front f;
  f.npfro = 5;
  f.advance(100, 100);
  EXPECT_EQ(f.mark, 12);
  EXPECT_EQ(f.npfro, 0);
  EXPECT_EQ(f.nefro, 0);
  EXPECT_EQ(f.imem, 0);
}

TEST(NextFront, NextLayerHoldsTheTetrahedraAroundTheSharedFaces) {
  Front f;
  const int it = 1;
  f.lefro[0] = it;
  f.nefro = 1;
  f.advance(f.m.npoin, 4 * f.m.nelem);
  EXPECT_EQ(f.mark, 12);
  EXPECT_EQ(f.imem, 0);
  // Vertices of the faces of tetrahedron 1 that have a neighbour.
  std::set<int> verts;
  for (int k = 1; k <= 4; ++k) {
    if (f.m.vois(k, it) <= 0) continue;
    for (int j = 1; j <= 4; ++j)
      if (j != k) verts.insert(f.m.tet(j, it));
  }
  EXPECT_EQ(std::set<int>(f.lpfro.begin(), f.lpfro.begin() + f.npfro), verts);
  EXPECT_EQ(f.npfro, static_cast<int>(verts.size()));
  std::set<int> got(f.lefro.begin(), f.lefro.begin() + f.nefro), want;
  for (int ie = 1; ie <= f.m.nelem; ++ie) {
    if (ie == it) continue;
    for (int j = 1; j <= 4; ++j)
      if (verts.count(f.m.tet(j, ie))) want.insert(ie);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(f.lelay[it - 1], 1);
  // Too little room stops with the flag and the lists as far as they were filled.
  Front g;
  g.lefro[0] = it;
  g.nefro = 1;
  g.advance(f.m.npoin, 2);
  EXPECT_EQ(g.imem, 1);
  EXPECT_EQ(g.nefro, 2);
}

// Two points on the x axis, unit apart, and the new point 3; metrics a I and b I.
struct EdgeSplit {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, -9, -9, -9};
  std::vector<double> met = std::vector<double>(18, 0);
  std::vector<int> lpoib = {1, 1, 7}, colpoi;
  std::vector<int> gerbk = {1, 1, 0};
  EdgeSplit(double a, double b, int c1, int c2) : colpoi{c1, c2, 0} {
    met[0] = met[3] = met[5] = a;
    met[6] = met[9] = met[11] = b;
  }
  double place(int ipoi1, int ipoi2, std::string* out = nullptr) {
    int ndimn = 3, nnode = 4, mpoin = 3, ipnew = 3, iback = 0, zero = 0;
    const std::string o = dravik::test::capture_stdout([&] {
      edgnewpvol(&ndimn, &nnode, &mpoin, coord.data(), lpoib.data(), colpoi.data(), met.data(),
                 &ipoi1, &ipoi2, &ipnew, &iback, &zero, &zero, nullptr, nullptr, nullptr, nullptr,
                 &zero, nullptr, gerbk.data());
    });
    if (out) *out = o;
    return coord[6];
  }
};

TEST(EdgePoint, UnitLengthFromAFrozenEndElseTheMidpoint) {
  // Metric length up to t from an end of length l1 towards one of l2, the size varying
  // geometrically: l1 (r^t - 1) / ln r, r = l2 / l1; solved for length 1.
  const double r = 4.0, t_geo = std::log(1 + std::log(r) / 2) / std::log(r);
  struct Case {
    double a, b;
    int c1, c2, ipoi1, ipoi2;
    double x;
  } cases[] = {
      {9, 9, 0, 0, 1, 2, 0.5},        {9, 9, 1000, 1000, 1, 2, 0.5},
      {9, 9, 1000, 0, 1, 2, 1.0 / 3}, {9, 9, 1000, 0, 2, 1, 1.0 / 3},
      {9, 9, 0, 1000, 1, 2, 2.0 / 3}, {9, 9, 1000, 5, 1, 2, 0.5},
      {4, 64, 1000, 0, 1, 2, t_geo},  {4, 64, 1000, 0, 2, 1, t_geo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.c1 << " " << c.c2 << " " << c.ipoi1);
    EdgeSplit s(c.a, c.b, c.c1, c.c2);
    EXPECT_NEAR(s.place(c.ipoi1, c.ipoi2), c.x, 1e-3);
    EXPECT_EQ(s.coord[7], 0);
    EXPECT_EQ(s.lpoib[2], 0);
    // Log-Euclidean between the ends at the point's place along x.
    const double want = std::exp((1 - s.coord[6]) * std::log(c.a) + s.coord[6] * std::log(c.b));
    EXPECT_NEAR(s.met[12], want, 1e-9 * want);
    EXPECT_NEAR(s.met[13], 0, 1e-12);
  }
}

TEST(EdgePoint, DegenerateEdgeIsReportedAndPlacedWithoutWaiting) {
  EdgeSplit s(9, 9, 0, 0);
  s.coord[3] = 0;
  std::string out;
  EXPECT_EQ(s.place(1, 2, &out), 0);
  EXPECT_NE(out.find("  ## ERROR: EDGNEWPVOL: INVALID TETRAHEDRA "), std::string::npos);
  EXPECT_NE(out.find("  REPORT CASE "), std::string::npos);
}

TEST(EdgePoint, BackgroundGivesTheContainingTetrahedronAndItsMetric) {
  ConstantBackground bg(16.0);
  KernelMesh& b = bg.m;
  // The two ends inside the cube, frozen and free; their own metrics 16 I as well.
  std::vector<double> coord = {0.2, 0.3, 0.4, 0.8, 0.7, 0.4, 0, 0, 0};
  std::vector<double> met(18, 0);
  for (int i = 0; i < 2; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = 16;
  std::vector<int> lpoib = {0, 0, 3}, colpoi = {1000, 0, 0}, gerbk = {1, b.nelem, 0};
  int ndimn = 3, nnode = 4, mpoin = 3, ipnew = 3, iback = 1, ipoi1 = 1, ipoi2 = 2;
  edgnewpvol(&ndimn, &nnode, &mpoin, coord.data(), lpoib.data(), colpoi.data(), met.data(), &ipoi1,
             &ipoi2, &ipnew, &iback, &b.npoin, &b.nelem, b.coord.data(), bg.metbk.data(),
             b.intmat.data(), b.esuel.data(), &bg.marbk, bg.tmrbk.data(), gerbk.data());
  // Unit length from the frozen end: a quarter of the way (metric size 1/4).
  const double e = std::sqrt(0.36 + 0.16);
  EXPECT_NEAR(coord[6], 0.2 + 0.6 * 0.25 / e, 1e-4);
  EXPECT_NEAR(met[12], 16, 1e-9);
  EXPECT_NEAR(met[15], 16, 1e-9);
  ASSERT_GE(gerbk[2], 1);
  // The germ holds the point: every face sees it on the tetrahedron's side.
  const int it = gerbk[2];
  auto det = [&](const double* p, const double* q, const double* r, const double* s) {
    const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double w[3] = {s[0] - p[0], s[1] - p[1], s[2] - p[2]};
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
           u[2] * (v[0] * w[1] - v[1] * w[0]);
  };
  const double* x = &coord[6];
  const double* c[4] = {b.xyz(b.tet(1, it)), b.xyz(b.tet(2, it)), b.xyz(b.tet(3, it)),
                        b.xyz(b.tet(4, it))};
  const double whole = det(c[0], c[1], c[2], c[3]);
  for (int k = 0; k < 4; ++k) {
    const double* q[4] = {c[0], c[1], c[2], c[3]};
    q[k] = x;
    EXPECT_GE(det(q[0], q[1], q[2], q[3]) * whole, -1e-12);
  }
}

// Three tetrahedra: the cavity e = (A, B, C, D), its neighbour v = (A, C, B, E) below the face
// ABC, and w = (B, A, E, F) beyond v's face ABE; every other face on the boundary.
struct Growth {
  std::vector<double> coord;
  std::vector<double> met = std::vector<double>(42, 0);
  std::vector<int> intmat = {1, 2, 3, 4, 1, 3, 2, 5, 2, 1, 5, 6};
  std::vector<int> esuel = {0, 0, 0, 2, 0, 3, 0, 1, 0, 0, 0, 2};
  std::vector<int> tmark = {4, 0, 0}, elsup = std::vector<int>(8, 0);
  int nesup = 1;
  Growth(const std::array<double, 3>& e, const std::array<double, 3>& p) {
    coord = {0, 0,    0,    1,    0,   0,  0,    1,    0,    0.3, 0.3,
             1, e[0], e[1], e[2], 0.5, -1, -0.5, p[0], p[1], p[2]};
    for (int i = 0; i < 7; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = 1;
    elsup[0] = 1;
  }
  // Quality and volume of (a, b, c, 7) by the element quality routine.
  std::pair<double, double> tet(int a, int b, int c) const {
    const int t[4] = {a, b, c, 7};
    int ndimn = 3, nnode = 4, npoin = 7, iroff = 0, icrit = 1;
    double v = 0, q = 0, h = 0, htar2 = -1;
    qualtet0(&ndimn, &nnode, &npoin, t, coord.data(), met.data(), &v, &q, &h, &iroff, &icrit,
             &htar2);
    return {q, v};
  }
  int grow(int mesup) {
    int n3 = 3, n4 = 4, z = 0, npoin = 7, nelem = 3, ipnew = 7, mark = 4, icrit = 0;
    int iwarn = -1, ierro = -1, iopen = 0;
    double htar2 = -1, d = 0;
    quaselvo(&n3, &n4, &z, &z, &npoin, &z, &nelem, &z, coord.data(), nullptr, nullptr, nullptr,
             intmat.data(), esuel.data(), nullptr, nullptr, nullptr, met.data(), &ipnew, nullptr,
             nullptr, nullptr, tmark.data(), &mark, &d, &d, &d, &d, &d, &icrit, &htar2, &mesup,
             &nesup, elsup.data(), nullptr, &iopen, &iwarn, &ierro);
    EXPECT_EQ(icrit, 1);
    EXPECT_EQ(iwarn, 0);
    return ierro;
  }
};

TEST(CavityGrowth, JoinsBetterNeighboursLayerByLayer) {
  // The new point almost on ABC: the tetrahedron on ABC is flat, the one on ABE is not.
  Growth g({0.3, 0.3, -1}, {0.3, 0.3, 0.01});
  const auto t0 = g.tet(1, 2, 3), t2 = g.tet(1, 2, 5);
  ASSERT_GT(t0.second, 0);
  ASSERT_GT(t2.second, 0);
  ASSERT_LT(t2.first, t0.first);
  EXPECT_EQ(g.grow(8), 0);
  // v joins on quality, then w, whose outer faces are all on the boundary.
  EXPECT_EQ(g.nesup, 3);
  EXPECT_EQ(std::vector<int>(g.elsup.begin(), g.elsup.begin() + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g.tmark, (std::vector<int>{4, 4, 4}));
}

TEST(CavityGrowth, WorseNeighboursLeaveTheCavityUnchanged) {
  // E almost on AB: the tetrahedron on ABE would be far worse than the one on ABC.
  Growth g({0.5, 0.02, -0.02}, {0.3, 0.3, 0.5});
  const auto t0 = g.tet(1, 2, 3), t2 = g.tet(1, 2, 5);
  ASSERT_GT(t0.second, 0);
  ASSERT_LE(t0.first, t2.first);
  EXPECT_EQ(g.grow(8), 0);
  EXPECT_EQ(g.nesup, 1);
  EXPECT_EQ(g.tmark, (std::vector<int>{4, 0, 0}));
}

TEST(CavityGrowth, FullListFailsAndKeepsTheCavity) {
  Growth g({0.3, 0.3, -1}, {0.3, 0.3, 0.01});
  EXPECT_EQ(g.grow(1), 1);
  EXPECT_EQ(g.nesup, 1);
  EXPECT_EQ(g.tmark[1], 0);
}

}  // namespace
