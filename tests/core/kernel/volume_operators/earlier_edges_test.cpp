// The earlier edge operators on cube.mesh and on generated shells: interior edges measured
// once against a brute-force edge count, shell walks at the walk's limit, background edge
// lengths against the exact length in a constant metric, and the front's next layer.
#include "core/kernel/volume_operators/earlier_edges.h"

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

}  // namespace
