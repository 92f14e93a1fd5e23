// Distances of surface points to boundary lines: the walk along one line, the front over a
// background surface checked against brute-force point-to-polyline distances, the gradient
// recovered on a surface (the memory exit of the front is in line_distance_limits_test.cpp).
#include "core/kernel/layers/layer_body/line_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using namespace dravik::test;

// A line of working points p1..pn (one chain of edges, neighbours linked, ends open).
struct Line {
  std::vector<double> coord;
  std::vector<int> inpoed;  // 4 per edge
  int npoin() const { return static_cast<int>(coord.size() / 3); }
  int nedge() const { return static_cast<int>(inpoed.size() / 4); }
  static Line chain(const std::vector<std::array<double, 3>>& pts) {
    Line l;
    for (const auto& p : pts) l.coord.insert(l.coord.end(), p.begin(), p.end());
    const int ne = static_cast<int>(pts.size()) - 1;
    for (int e = 1; e <= ne; ++e) l.inpoed.insert(l.inpoed.end(), {e, e + 1, e - 1, e < ne ? e + 1 : 0});
    return l;
  }
};

struct Walk {
  int ieclo = -1, ipclo = -1, ierro = -1;
  double iedst = -1, iebar[2] = {0, 0}, coon[3] = {0, 0, 0};
  std::vector<int> emark;
};

Walk walk(const Line& l, const double* p, int iedg0, int& mark) {
  Walk w;
  w.emark.assign(l.nedge(), 0);
  const int ndimn = 3, np = l.npoin(), ne = l.nedge(), iprt = 0;
  distline0(&ndimn, &np, &ne, l.coord.data(), l.inpoed.data(), &mark, w.emark.data(), p,
            &iedg0, &w.ieclo, &w.ipclo, w.iebar, w.coon, &w.iedst, &iprt, &w.ierro);
  return w;
}

double segment_distance(const double* p, const double* a, const double* b) {
  double ab[3], ap[3], t = 0, l2 = 0;
  for (int i = 0; i < 3; ++i) {
    ab[i] = b[i] - a[i];
    ap[i] = p[i] - a[i];
    t += ab[i] * ap[i];
    l2 += ab[i] * ab[i];
  }
  t = std::clamp(t / l2, 0.0, 1.0);
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (ap[i] - t * ab[i]) * (ap[i] - t * ab[i]);
  return std::sqrt(d);
}

TEST(LineWalk, StopsAndPicksTheNearerVertexAsTheLineSays) {
  int mark = 7;
  {  // One edge: the walk ends after it even beyond an end, its neighbours being none.
    const Line l = Line::chain({{{0, 0, 0}}, {{1, 0, 0}}});
    const double p[3] = {2, 1, 0};
    const Walk w = walk(l, p, 1, mark);
    EXPECT_EQ(w.ierro, 0);
    EXPECT_EQ(w.ieclo, 1);
    EXPECT_EQ(w.ipclo, 2);
    EXPECT_NEAR(w.iedst, std::sqrt(2.0), 1e-14);
    EXPECT_EQ(w.emark[0], mark);
  }
  {  // Beyond the open end of a three-edge line, started at the far edge: the end vertex.
    const Line l = Line::chain({{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0.5, 0}}, {{3, 0.5, 0}}});
    const double p[3] = {-1, -1, 0.5};
    const Walk w = walk(l, p, 3, mark);
    EXPECT_EQ(w.ieclo, 1);
    EXPECT_EQ(w.ipclo, 1);
    EXPECT_NEAR(w.iedst, 1.5, 1e-14);
    for (int e : w.emark) EXPECT_EQ(e, mark);
    const double q[3] = {4, 1.5, 0};  // the other end, from the first edge
    const Walk v = walk(l, q, 1, mark);
    EXPECT_EQ(v.ieclo, 3);
    EXPECT_EQ(v.ipclo, 4);
    EXPECT_NEAR(v.iedst, std::sqrt(2.0), 1e-14);
  }
  {  // Equal weights on the closest edge: vertex 2; a projection inside stops the walk.
    const Line l = Line::chain({{{0, 0, 0}}, {{2, 0, 0}}, {{4, 0, 0}}});
    const double p[3] = {1, 0.25, 0};
    const Walk w = walk(l, p, 1, mark);
    EXPECT_EQ(w.ieclo, 1);
    EXPECT_EQ(w.ipclo, 2);
    EXPECT_NEAR(w.iedst, 0.25, 1e-14);
    EXPECT_EQ(w.emark[1], 0);
  }
}

// A flat background surface: an n x n grid of [0, 1]^2 in z = 0, two triangles per cell, and
// one extra point on no triangle.
struct Surface {
  int n;
  std::vector<double> coobk;
  std::vector<int> bfabk;  // 3 per triangle
  int npobk() const { return static_cast<int>(coobk.size() / 3); }
  int nfabk() const { return static_cast<int>(bfabk.size() / 3); }
  explicit Surface(int n_) : n(n_) {
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) coobk.insert(coobk.end(), {double(i) / n, double(j) / n, 0});
    auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        bfabk.insert(bfabk.end(), {id(i, j), id(i + 1, j), id(i + 1, j + 1)});
        bfabk.insert(bfabk.end(), {id(i, j), id(i + 1, j + 1), id(i, j + 1)});
      }
    coobk.insert(coobk.end(), {5, 5, 5});
  }
  int face_of(const double* p) const {  // a triangle holding p, brute force
    for (int f = 0; f < nfabk(); ++f)
      for (int k = 0; k < 3; ++k) {
        const double* q = &coobk[3 * (bfabk[3 * f + k] - 1)];
        if (std::hypot(q[0] - p[0], q[1] - p[1]) < 1e-12) return f + 1;
      }
    return 0;
  }
};

struct LineField {
  std::vector<double> dispw, grapw;
  std::vector<int> edgwp, lwted;
  std::string out;
};

LineField complin(const Surface& s, const Line& l, const std::vector<int>& gerfa) {
  LineField r;
  const int ndimn = 3, nnode = 3, npobk = s.npobk(), nfabk = s.nfabk(), np = l.npoin(),
            ne = l.nedge();
  r.dispw.assign(npobk, -1);
  r.grapw.assign(3 * npobk, -1);
  r.edgwp.assign(npobk, -1);
  r.lwted.assign(ne, 0);
  std::vector<int> pmark(np, 0), emark(ne, 0), fsubk(3 * nfabk, 0), lfabk(nfabk, 0);
  int mark = 3;
  r.out = capture_stdout([&] {
    impdist_complin(&ndimn, &nnode, &npobk, &nfabk, s.coobk.data(), s.bfabk.data(),
                    fsubk.data(), lfabk.data(), &np, l.coord.data(), gerfa.data(), &ne,
                    l.inpoed.data(), r.lwted.data(), &mark, pmark.data(), emark.data(),
                    r.dispw.data(), r.grapw.data(), r.edgwp.data());
  });
  return r;
}

std::vector<int> germs(const Surface& s, const Line& l) {
  std::vector<int> g(l.npoin());
  for (int p = 0; p < l.npoin(); ++p) g[p] = s.face_of(&l.coord[3 * p]);
  return g;
}

TEST(LineFront, MatchesBruteForceDistancesToTheLine) {
  const Surface s(20);
  struct Case {
    const char* what;
    Line line;
  };
  const std::vector<Case> cases = {
      {"short straight line", Line::chain({{{0.3, 0, 0}}, {{0.5, 0, 0}}, {{0.7, 0, 0}}})},
      {"line across the middle", Line::chain({{{0.2, 0.5, 0}}, {{0.45, 0.5, 0}},
                                              {{0.6, 0.5, 0}}, {{0.85, 0.5, 0}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LineField r = complin(s, c.line, germs(s, c.line));
    EXPECT_NE(r.out.find(" nhefa "), std::string::npos);
    for (int e : r.lwted) EXPECT_EQ(e, 1);
    for (int p = 0; p + 1 < s.npobk(); ++p) {
      const double* x = &s.coobk[3 * p];
      double best = 1e30;
      for (int e = 0; e < c.line.nedge(); ++e)
        best = std::min(best, segment_distance(x, &c.line.coord[3 * (c.line.inpoed[4 * e] - 1)],
                                               &c.line.coord[3 * (c.line.inpoed[4 * e + 1] - 1)]));
      ASSERT_NEAR(r.dispw[p], best, 1e-12) << "point " << p + 1;
      const int e = r.edgwp[p];
      ASSERT_GE(e, 1);
      EXPECT_NEAR(segment_distance(x, &c.line.coord[3 * (c.line.inpoed[4 * (e - 1)] - 1)],
                                   &c.line.coord[3 * (c.line.inpoed[4 * (e - 1) + 1] - 1)]),
                  best, 1e-12);
    }
    const int last = s.npobk() - 1;  // on no triangle
    EXPECT_EQ(r.dispw[last], 0);
    EXPECT_EQ(r.edgwp[last], 0);
  }
}

TEST(LineFront, AFullWidthLineGivesTheUnitGradientAway) {
  // The line spans the whole square along y = 0: dispw = y, a linear field whose recovered
  // gradient is exact, g / (g . g) = (0, 1, 0).
  const Surface s(8);
  const Line l = Line::chain({{{0, 0, 0}}, {{0.5, 0, 0}}, {{1, 0, 0}}});
  const LineField r = complin(s, l, germs(s, l));
  for (int p = 0; p + 1 < s.npobk(); ++p) {
    ASSERT_NEAR(r.dispw[p], s.coobk[3 * p + 1], 1e-12);
    EXPECT_NEAR(r.grapw[3 * p], 0, 1e-12);
    EXPECT_NEAR(r.grapw[3 * p + 1], 1, 1e-12);
    EXPECT_NEAR(r.grapw[3 * p + 2], 0, 1e-12);
  }
  const int last = s.npobk() - 1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.grapw[3 * last + i], 0);
}

TEST(LineFront, NoGermLeavesTheInitialFieldAndWarns) {
  const Surface s(4);
  const Line l = Line::chain({{{0.25, 0, 0}}, {{0.5, 0, 0}}});
  const LineField r = complin(s, l, std::vector<int>(l.npoin(), 0));
  EXPECT_NE(r.out.find(" nhefa "), std::string::npos);
  EXPECT_NE(r.out.find("  ## WARNING: NO INTERNAL SURFACE POINTS "), std::string::npos);
  EXPECT_NE(r.out.find("  DISCARDING COMPUTING DISTANCE QUALITY  "), std::string::npos);
  for (int p = 0; p + 1 < s.npobk(); ++p) {
    EXPECT_EQ(r.dispw[p], 1e12);
    EXPECT_EQ(r.edgwp[p], 0);
  }
  EXPECT_EQ(r.dispw[s.npobk() - 1], 0);
}

// Small surfaces run through impdistlin0 with work arrays of exactly npobk entries: the
// front must empty its heap (the last entry may still reach a point) and a point improved
// while it waits must not overflow the heap.
TEST(LineFront, EmptiesItsHeapAndKeepsRepeatedPushesWithinNpobk) {
  struct Case {
    const char* what;
    std::vector<double> coobk;
    std::vector<int> bfabk;
    Line line;
    std::vector<int> gerfa;
  };
  const std::vector<Case> cases = {
      // Seeds 1 < 2 < 3; points 4 and 5 are reached only from 3, the last to leave the heap.
      {"pendant triangle after the last seed",
       {0, 0, 0, 0.5, 0.2, 0, 0.3, 0.9, 0, 0.1, 2, 0, 1.2, 1.8, 0},
       {1, 2, 3, 3, 4, 5},
       Line::chain({{{-0.1, 0, 0.1}}, {{0.1, 0, 0.1}}}),
       {1, 1}},
      // A fan around 1: the near line seeds 1, 2, 3; a far line alone seeds 4 and 5. Leaving
      // point 1 improves both while all five wait.
      {"two points improved while the heap is full",
       {0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0},
       {1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 2},
       Line::chain({{{-0.1, 0, 0.1}}, {{0.1, 0, 0.1}}}),
       {1, 1, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Line l = c.line;
    if (c.gerfa.size() == 4) {  // the far line, a second chain of one edge
      l.coord.insert(l.coord.end(), {0, 0, 100, 1, 0, 100});
      l.inpoed.insert(l.inpoed.end(), {3, 4, 0, 0});
    }
    const int ndimn = 3, nnode = 3, npobk = static_cast<int>(c.coobk.size() / 3),
              nfabk = static_cast<int>(c.bfabk.size() / 3), npbk1 = npobk + 1,
              mesup = 3 * nfabk, np = l.npoin(), ne = l.nedge();
    std::vector<int> lwted(ne, 1), pmark(np, 0), emark(ne, 0), edgwp(npobk), esup1(mesup),
        esup2(npbk1), lhefa(npobk), fsubk(3 * nfabk, 0);
    std::vector<double> dispw(npobk), rhefa(npobk);
    int mark = 0;
    capture_stdout([&] {
      impdistlin0(&ndimn, &nnode, &npobk, &nfabk, &npbk1, &mesup, c.coobk.data(),
                  c.bfabk.data(), fsubk.data(), &np, l.coord.data(), c.gerfa.data(), &ne,
                  l.inpoed.data(), lwted.data(), &mark, pmark.data(), emark.data(),
                  dispw.data(), edgwp.data(), esup1.data(), esup2.data(), lhefa.data(),
                  rhefa.data());
    });
    for (int p = 0; p < npobk; ++p) {
      const double near = segment_distance(&c.coobk[3 * p], &l.coord[0], &l.coord[3]);
      EXPECT_NEAR(dispw[p], near, 1e-12) << "point " << p + 1;
      EXPECT_EQ(edgwp[p], 1) << "point " << p + 1;
    }
  }
}

TEST(SurfaceGradient, ALinearFieldIsRecoveredExactlyOnSquareMesh) {
  KernelMesh m;
  ASSERT_EQ(read_mesh(data_path("square.mesh"), m), "");
  ASSERT_GT(m.nface, 0);
  const int ndimn = 3, nnode = 4;
  std::vector<double> u(m.npoin), grads(3 * m.npoin, 9), d0dep(m.npoin, 9);
  for (int p = 0; p < m.npoin; ++p) u[p] = 2 * m.coord[3 * p] - m.coord[3 * p + 1];
  gradrcvysurf(&ndimn, &nnode, &m.npoin, &m.nface, m.bface.data(), m.coord.data(), u.data(),
               grads.data(), d0dep.data());
  double area = 0;
  for (int p = 0; p < m.npoin; ++p) {
    EXPECT_NEAR(grads[3 * p], 2, 1e-12);
    EXPECT_NEAR(grads[3 * p + 1], -1, 1e-12);
    EXPECT_NEAR(grads[3 * p + 2], 0, 1e-12);
    area += d0dep[p];
  }
  EXPECT_NEAR(area, 3.0, 1e-12);  // each triangle's area counted at its three vertices
}

TEST(LineGerms, FacesAndBoundaryRecordsGiveEachPointItsGerm) {
  // Faces 1 = (1 2 3), 2 = (2 3 4), an empty slot 3, then (4 5 1): the last face holding a
  // point wins; point 6 lies on none.
  const int nnode = 4, npoin = 6, nface = 4;
  const std::vector<int> bface = {1, 2, 3, 0, 2, 3, 4, 0, 0, 5, 6, 0, 4, 5, 1, 0};
  std::vector<int> gerfa(npoin, -3);
  impdist_gerlin(&nnode, &npoin, &nface, bface.data(), gerfa.data());
  EXPECT_EQ(gerfa, (std::vector<int>{4, 2, 2, 4, 4, 0}));
  const int nconi = 6, nboun = 2;
  const std::vector<int> bconi = {5, 0, 0, 0, 0, 17, 2, 0, 0, 0, 0, 9};
  impdist_gerbklin(&nconi, &npoin, &nboun, bconi.data(), gerfa.data());
  EXPECT_EQ(gerfa, (std::vector<int>{0, 9, 0, 0, 17, 0}));
}

}  // namespace
