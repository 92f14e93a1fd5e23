// The sample tessellation of the reference triangle and the inversion of curved (P2) faces and
// edges, checked against points placed by the Lagrange form of the map and against hand
// geometry.
#include "core/kernel/base/highorder/curved_inversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace curved_inversion_test {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

// ---- tessellation ---------------------------------------------------------------------------

struct Tessel {
  int ndimw = 2, mfacl = 4001, mpool = 3003, nfacl = 0, npool = 0, iprt = 0, ierro = 77;
  int mspli = 4001, nspli = 0, itess = 0, nfac0 = 0;
  std::vector<double> coorl = std::vector<double>(2 * 3003, 0.0);
  std::vector<double> weigh = std::vector<double>(3003, 0.0);
  std::vector<int> bfacl = std::vector<int>(3 * 4001, 0);
  std::vector<int> lspli = std::vector<int>(4001, 0);
  void init() {
    aux_initessel(&ndimw, &mfacl, &nfacl, &mpool, &npool, coorl.data(), bfacl.data(), weigh.data(),
                  &iprt, &ierro);
  }
  void next() {
    aux_getnexttessel(&ndimw, &mfacl, &nfacl, &mpool, &npool, coorl.data(), bfacl.data(), &mspli,
                      &nspli, lspli.data(), weigh.data(), &itess, &nfac0, &iprt, &ierro);
  }
  void split() {
    tesselweight(&ndimw, &mfacl, &nfacl, &mpool, &npool, coorl.data(), bfacl.data(), &nspli,
                 lspli.data(), weigh.data(), &iprt, &ierro);
  }
  std::array<double, 2> point(int p) const { return {coorl[2 * (p - 1)], coorl[2 * (p - 1) + 1]}; }
};

TEST(Tessellation, CornersFirstThenTheMidpointSplit) {
  Tessel t;
  t.init();
  EXPECT_EQ(t.ierro, 77);  // not written on success
  EXPECT_EQ(t.npool, 3);
  EXPECT_EQ(t.nfacl, 1);
  const std::array<double, 2> corners[3] = {{0, 0}, {1, 0}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    t.next();
    EXPECT_EQ(t.ierro, 0);
    EXPECT_EQ(t.itess, k + 1);
    EXPECT_EQ(t.point(t.itess), corners[k]);
    EXPECT_EQ(t.weigh[k], -1.0);
    t.weigh[k] = 1.0;
  }
  t.next();
  EXPECT_EQ(t.ierro, 0);
  EXPECT_EQ(t.itess, 4);
  EXPECT_EQ(t.npool, 6);
  EXPECT_EQ(t.nfacl, 4);
  EXPECT_EQ(t.nspli, 1);
  EXPECT_EQ(t.point(4), (std::array<double, 2>{0.5, 0.5}));
  EXPECT_EQ(t.point(5), (std::array<double, 2>{0.0, 0.5}));
  EXPECT_EQ(t.point(6), (std::array<double, 2>{0.5, 0.0}));
  const int faces[4][3] = {{4, 5, 6}, {1, 5, 6}, {2, 6, 4}, {3, 4, 5}};
  for (int f = 0; f < 4; ++f) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(t.bfacl[3 * f + j], faces[f][j]);
  }
  // The four sub-triangles cover the reference triangle once: their areas add up to 1/2.
  double area = 0.0;
  for (int f = 0; f < 4; ++f) {
    const auto a = t.point(t.bfacl[3 * f]), b = t.point(t.bfacl[3 * f + 1]),
               c = t.point(t.bfacl[3 * f + 2]);
    area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
  }
  EXPECT_DOUBLE_EQ(area, 0.5);
}

TEST(Tessellation, NewPointsLeanToTheHeavierEndButNotTooFar) {
  Tessel t;
  t.init();
  t.weigh[0] = 1.0;
  t.weigh[1] = 100.0;
  t.weigh[2] = 1.0;
  t.ierro = 0;
  t.split();
  ASSERT_EQ(t.ierro, 0);
  // Edge (2,3): from the light end (0,1) towards the heavy one (1,0).
  const auto m = t.point(4);
  const double frac = std::hypot(m[0] - 0.0, m[1] - 1.0) / std::sqrt(2.0);
  const double alpha = 100.0 / 101.0;
  EXPECT_NEAR(frac, alpha / (alpha + 0.1), 1e-15);
  EXPECT_NEAR(frac, 0.908, 5e-4);
  EXPECT_NEAR(m[0] + m[1], 1.0, 1e-15);
  // Edge (3,1) has equal weights: its midpoint.
  EXPECT_EQ(t.point(5), (std::array<double, 2>{0.0, 0.5}));
}

TEST(Tessellation, RefusalsLeaveThePoolAsItWas) {
  {
    Tessel t;
    t.mpool = 2;
    t.init();
    EXPECT_EQ(t.ierro, 1);
    EXPECT_EQ(t.npool, 0);
    Tessel u;
    u.mfacl = 0;
    u.init();
    EXPECT_EQ(u.ierro, 1);
  }
  {
    Tessel t;
    t.init();
    t.weigh[0] = t.weigh[1] = 1.0;  // corner 3 not weighted
    t.split();
    EXPECT_EQ(t.ierro, 1);
    EXPECT_EQ(t.npool, 3);
    EXPECT_EQ(t.nfacl, 1);
    t.itess = 4;
    t.next();
    EXPECT_EQ(t.ierro, 3);
    EXPECT_EQ(t.itess, 4);
  }
  {
    Tessel t;
    t.mfacl = 3;
    t.init();
    t.weigh[0] = t.weigh[1] = t.weigh[2] = 1.0;
    t.split();
    EXPECT_EQ(t.ierro, 1);
    EXPECT_EQ(t.npool, 3);
  }
}

TEST(Tessellation, TwoHundredFiftySplitsFitTheInversionsCapacities) {
  Tessel t;
  t.init();
  t.ierro = 0;
  for (int s = 1; s <= 250; ++s) {
    std::fill(t.weigh.begin(), t.weigh.begin() + t.npool, 1.0);
    t.split();
    ASSERT_EQ(t.ierro, 0) << s;
  }
  EXPECT_EQ(t.npool, 753);
  EXPECT_EQ(t.nfacl, 751);
  std::fill(t.weigh.begin(), t.weigh.begin() + t.npool, 1.0);
  const std::vector<double> before = t.coorl;
  const std::vector<int> faces = t.bfacl;
  t.split();
  EXPECT_EQ(t.ierro, 2);
  EXPECT_EQ(t.npool, 753);
  EXPECT_EQ(t.nfacl, 751);
  EXPECT_EQ(t.coorl, before);
  EXPECT_EQ(t.bfacl, faces);
  // Every point stays in the reference triangle.
  for (int p = 1; p <= t.npool; ++p) {
    const auto q = t.point(p);
    EXPECT_GE(q[0], 0.0);
    EXPECT_GE(q[1], 0.0);
    EXPECT_LE(q[0] + q[1], 1.0 + 1e-15);
  }
}

// ---- curved faces ---------------------------------------------------------------------------

// A P2 triangle in a coord(3, 6) table: vertices 1..3, nodes 4..6 on (1,2), (2,3), (3,1).
struct Face {
  std::vector<double> coord = std::vector<double>(18, 0.0);
  int bface[3] = {1, 2, 3};
  int bfaho[3] = {4, 5, 6};
  double* p(int i) { return &coord[3 * (i - 1)]; }
  const double* p(int i) const { return &coord[3 * (i - 1)]; }
  // The Lagrange form: vertex weights u(2u - 1), node weights 4uv.
  std::array<double, 2> at(double u, double v) const {
    const double w = 1.0 - u - v;
    std::array<double, 2> x{};
    for (int k = 0; k < 2; ++k) {
      x[k] = u * (2 * u - 1) * p(1)[k] + v * (2 * v - 1) * p(2)[k] + w * (2 * w - 1) * p(3)[k] +
             4 * (u * v * p(4)[k] + v * w * p(5)[k] + w * u * p(6)[k]);
    }
    return x;
  }
  // det(dx/du, dx/dv) by central differences of the Lagrange form.
  double jacobian(double u, double v) const {
    const double h = 1e-6;
    const auto xu1 = at(u + h, v), xu0 = at(u - h, v), xv1 = at(u, v + h), xv0 = at(u, v - h);
    const double a = (xu1[0] - xu0[0]) / (2 * h), b = (xu1[1] - xu0[1]) / (2 * h);
    const double c = (xv1[0] - xv0[0]) / (2 * h), d = (xv1[1] - xv0[1]) / (2 * h);
    return a * d - b * c;
  }
  // Positive Jacobian on a lattice of the closed reference triangle (vertices turn
  // counter-clockwise in the (u, v) -> x orientation used here).
  bool valid() const {
    const int n = 40;
    for (int i = 0; i <= n; ++i) {
      for (int j = 0; i + j <= n; ++j) {
        if (jacobian(double(i) / n, double(j) / n) <= 0.0) return false;
      }
    }
    return true;
  }
};

// Vertices near a counter-clockwise triangle (u -> vertex 1, v -> vertex 2, w -> vertex 3), nodes
// moved off the edge midpoints by up to a tenth of their edge; redrawn until valid.
Face random_face(std::mt19937& gen) {
  std::uniform_real_distribution<double> jit(-0.15, 0.15), off(-0.1, 0.1);
  for (;;) {
    Face f;
    // (u, v) = (1, 0) -> vertex 1, (0, 1) -> vertex 2, (0, 0) -> vertex 3: du = P1 - P3 and
    // dv = P2 - P3 must turn counter-clockwise.
    const double base[3][2] = {{1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}};
    for (int i = 0; i < 3; ++i) {
      f.p(i + 1)[0] = base[i][0] + jit(gen);
      f.p(i + 1)[1] = base[i][1] + jit(gen);
    }
    static constexpr int kEnds[3][2] = {{1, 2}, {2, 3}, {3, 1}};
    for (int e = 0; e < 3; ++e) {
      const double* a = f.p(kEnds[e][0]);
      const double* b = f.p(kEnds[e][1]);
      const double tx = b[0] - a[0], ty = b[1] - a[1];
      const double s = off(gen), r = off(gen);
      f.p(4 + e)[0] = 0.5 * (a[0] + b[0]) + s * tx - r * ty;
      f.p(4 + e)[1] = 0.5 * (a[1] + b[1]) + s * ty + r * tx;
    }
    if (f.valid()) return f;
  }
}

// The straight triangle (0,0), (1,0), (0,1), counter-clockwise, or clockwise with vertices 2
// and 3 exchanged; nodes at the edge midpoints.
Face straight_face(bool ccw) {
  Face f;
  const double v[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    const int s = ccw ? i : (i == 0 ? 0 : 3 - i);
    f.p(i + 1)[0] = v[s][0];
    f.p(i + 1)[1] = v[s][1];
  }
  static constexpr int kEnds[3][2] = {{1, 2}, {2, 3}, {3, 1}};
  for (int e = 0; e < 3; ++e) {
    for (int k = 0; k < 2; ++k) {
      f.p(4 + e)[k] = 0.5 * (f.p(kEnds[e][0])[k] + f.p(kEnds[e][1])[k]);
    }
  }
  return f;
}

struct Inversion {
  int ndimn = 3, ndimw = 2, nnode = 3, nnodh = 3, nface = 1, npoin = 6, iprt = 0, ierro = 0;
  double ps[3] = {0, 0, 0}, ifdst = 0, bary[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  void run(const Face& f, const double* po) {
    kr_invp2eval_newton(&ndimn, &ndimw, &nnode, &nnodh, &nface, &npoin, f.coord.data(), f.bface,
                        f.bfaho, po, ps, &ifdst, bary, &iprt, &ierro);
  }
};

TEST(FaceInversion, ReachesTheImageOfRandomInteriorPoints) {
  std::mt19937 gen(1234);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    const Face f = random_face(gen);
    double u, v;
    do {
      u = uni(gen);
      v = uni(gen);
    } while (u < 0.02 || v < 0.02 || 1.0 - u - v < 0.02);
    const auto x = f.at(u, v);
    const double po[3] = {x[0], x[1], 0.0};
    Inversion inv;
    if (trial % 2 == 1) {  // from a vertex as well as from the centroid
      inv.bary[0] = 0.0;
      inv.bary[1] = 0.0;
      inv.bary[2] = 1.0;
    }
    inv.run(f, po);
    EXPECT_LE(inv.ierro, 0) << trial;
    EXPECT_LE(inv.ifdst, 1e-18) << trial;
    EXPECT_NEAR(inv.bary[0], u, 1e-8) << trial;
    EXPECT_NEAR(inv.bary[1], v, 1e-8) << trial;
    EXPECT_DOUBLE_EQ(inv.bary[0] + inv.bary[1] + inv.bary[2], 1.0);
    const auto back = f.at(inv.bary[0], inv.bary[1]);
    EXPECT_NEAR(inv.ps[0], back[0], 1e-12);
    EXPECT_NEAR(inv.ps[1], back[1], 1e-12);
  }
}

TEST(FaceInversion, VertexIsReachedAtOnceAndNonPositiveStartIsTheCentroid) {
  std::mt19937 gen(77);
  // On a straight face the squared distance is quadratic: the first run reaches every vertex.
  // On a curved one a run may stall on an edge; the samples then reach it.
  for (bool curved : {false, true}) {
    const Face f = curved ? random_face(gen) : straight_face(true);
    for (int k = 1; k <= 3; ++k) {
      Inversion inv;
      const double po[3] = {f.p(k)[0], f.p(k)[1], 0.0};
      inv.run(f, po);
      if (!curved) {
        EXPECT_EQ(inv.ierro, 0) << k;
      }
      EXPECT_LE(inv.ierro, 0) << k;
      EXPECT_LE(inv.ifdst, 1e-18) << curved << " " << k;
      EXPECT_NEAR(inv.bary[k - 1], 1.0, 1e-8) << curved << " " << k;
    }
  }
  const Face f = random_face(gen);
  // From (-1, -2, 0) the start is the centroid, whose image is then reached at once.
  Inversion inv;
  inv.bary[0] = -1.0;
  inv.bary[1] = -2.0;
  inv.bary[2] = 0.0;
  const auto c = f.at(1.0 / 3, 1.0 / 3);
  const double po[3] = {c[0], c[1], 0.0};
  inv.run(f, po);
  EXPECT_EQ(inv.ierro, 0);
  EXPECT_NEAR(inv.bary[0], 1.0 / 3, 1e-12);
  EXPECT_NEAR(inv.bary[1], 1.0 / 3, 1e-12);
}

TEST(FaceInversion, PointBeyondAnEdgeTakesTheOutsideExitOnThatEdge) {
  std::mt19937 gen(99);
  for (int trial = 0; trial < 6; ++trial) {
    const Face f = random_face(gen);
    const int e = trial % 3 + 1;  // edge opposite vertex e
    // The middle of edge e, pushed outwards (away from vertex e) by a fifth of its length.
    const double bm[3][2] = {{0.0, 0.5}, {0.5, 0.0}, {0.5, 0.5}};
    const auto m = f.at(bm[e - 1][0], bm[e - 1][1]);
    const double* opp = f.p(e);
    const double dx = m[0] - opp[0], dy = m[1] - opp[1], len = std::hypot(dx, dy);
    const double po[3] = {m[0] + 0.2 * dx / len, m[1] + 0.2 * dy / len, 0.0};
    Inversion inv;
    inv.run(f, po);
    EXPECT_EQ(inv.ierro, -12) << trial;  // eleven runs: ten samples, pool split three times
    EXPECT_NEAR(inv.bary[e - 1], 0.0, 1e-12) << trial;
    EXPECT_GT(inv.ifdst, 0.01 * 0.2 * 0.2) << trial;
    const double d2 =
        (inv.ps[0] - po[0]) * (inv.ps[0] - po[0]) + (inv.ps[1] - po[1]) * (inv.ps[1] - po[1]);
    EXPECT_NEAR(d2, inv.ifdst, 1e-12) << trial;
  }
}

TEST(FaceInversion, FailingMinimiserEndsTheRunWithoutStoppingEvenWhenTraced) {
  // Six coinciding control points: the Hessian of the distance vanishes.
  const double p[3] = {1.0, 1.0, 0.0}, po[3] = {2.0, 1.0, 0.0};
  for (int iprt : {0, 1}) {
    const int ndimw = 2;
    const double stpmin = 1e-12;
    double ps[3], ifdst = -1.0, bary[3] = {0.2, 0.3, 0.5};
    int ierro = 9;
    int code = -1;
    const std::string out = capture_stdout([&] {
      code = host_jump([&] {
        kr_invp2eval_newton0(&ndimw, p, p, p, p, p, p, po, ps, &ifdst, bary, &stpmin, &iprt,
                             &ierro);
      });
    });
    EXPECT_EQ(code, 0) << iprt;
    EXPECT_EQ(ierro, 0);
    EXPECT_DOUBLE_EQ(ifdst, 1.0);
    EXPECT_DOUBLE_EQ(bary[0] + bary[1] + bary[2], 1.0);
    EXPECT_EQ(out.find("debug optim_newton_drivertype ierro") != std::string::npos, iprt >= 1);
  }
}

TEST(FaceInversion, DampedNewtonInversionReachesInsideAndStopsOnTheEdgeOutside) {
  std::mt19937 gen(404);
  std::uniform_real_distribution<double> uni(0.1, 0.45);
  const int ndimn = 3, ndimw = 2, nnode = 3, nnodh = 3, npoin = 6, iprt = 0;
  for (int trial = 0; trial < 10; ++trial) {
    const Face f = random_face(gen);
    const double u = uni(gen), v = uni(gen);
    const auto x = f.at(u, v);
    const double po[3] = {x[0], x[1], 0.0};
    double ps[3], bary[3] = {1.0, 1.0, 1.0};  // divided by their sum: the centroid
    int ierro = 9;
    kr_invp2eval(&ndimn, &ndimw, &nnode, &nnodh, &npoin, f.coord.data(), f.bface, f.bfaho, po, ps,
                 bary, &iprt, &ierro);
    EXPECT_EQ(ierro, 0) << trial;
    EXPECT_NEAR(bary[0], u, 1e-9) << trial;
    EXPECT_NEAR(bary[1], v, 1e-9) << trial;
    EXPECT_NEAR(ps[0], po[0], 1e-9) << trial;
    EXPECT_NEAR(ps[1], po[1], 1e-9) << trial;
  }
  // Beyond the middle of edge 1 of the straight face: the search ends on that edge, at the
  // foot of the perpendicular.
  const Face s = straight_face(true);
  const double po[3] = {0.6, 0.6, 0.0};
  double ps[3], bary[3] = {0.2, 0.3, 0.5};
  int ierro = 9;
  kr_invp2eval(&ndimn, &ndimw, &nnode, &nnodh, &npoin, s.coord.data(), s.bface, s.bfaho, po, ps,
               bary, &iprt, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(bary[0], 0.0, 1e-12);
  EXPECT_NEAR(ps[0], 0.5, 1e-9);
  EXPECT_NEAR(ps[1], 0.5, 1e-9);
}

// ---- curved edges ---------------------------------------------------------------------------

struct EdgeCall {
  int ndimn = 3, ndimw = 2, nnode = 3, nnodh = 3, npoin = 6, iprt = 0, itype = 99, ierro = 9;
  double ps[3] = {0, 0, 0};
  void run(const Face& f, int iedge, const double* po, double* bary) {
    kr_invp2evaledge(&ndimn, &ndimw, &nnode, &nnodh, &npoin, f.coord.data(), f.bface, f.bfaho,
                     &iedge, po, ps, bary, &iprt, &itype, &ierro);
  }
};

TEST(EdgeInversion, ClassifiesOnAcrossInsideAndEnds) {
  static constexpr int kLnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  for (bool ccw : {true, false}) {
    const Face f = straight_face(ccw);
    for (int e = 1; e <= 3; ++e) {
      const int a = kLnoed[e - 1][0], b = kLnoed[e - 1][1];
      const double* pa = f.p(a);
      const double* pb = f.p(b);
      const double* pe = f.p(e);
      // The point of the edge at weight 0.3 of end a, and the outward unit normal there.
      const double q[2] = {0.3 * pa[0] + 0.7 * pb[0], 0.3 * pa[1] + 0.7 * pb[1]};
      double nx = -(pb[1] - pa[1]), ny = pb[0] - pa[0];
      if (nx * (pe[0] - q[0]) + ny * (pe[1] - q[1]) > 0) nx = -nx, ny = -ny;
      const double nn = std::hypot(nx, ny);
      nx /= nn;
      ny /= nn;
      struct Case {
        double po[3];
        int itype;
      } cases[] = {
          {{q[0], q[1], 0}, 0},
          // The side test is the counter-clockwise one: mirrored for a clockwise face.
          {{q[0] + 0.1 * nx, q[1] + 0.1 * ny, 0}, ccw ? -1 : -2},
          {{q[0] - 0.1 * nx, q[1] - 0.1 * ny, 0}, ccw ? -2 : -1},
          {{pa[0] + 0.2 * (pa[0] - pb[0]), pa[1] + 0.2 * (pa[1] - pb[1]), 0}, a},
          {{pb[0] + 0.2 * (pb[0] - pa[0]), pb[1] + 0.2 * (pb[1] - pa[1]), 0}, b},
      };
      for (const Case& c : cases) {
        double bary[3] = {0.4, 0.4, 0.4};
        bary[a - 1] = 0.7;
        bary[b - 1] = 0.3;
        EdgeCall call;
        call.run(f, e, c.po, bary);
        EXPECT_EQ(call.ierro, 0) << ccw << " " << e;
        EXPECT_EQ(call.itype, c.itype) << ccw << " edge " << e << " want " << c.itype;
        EXPECT_EQ(bary[e - 1], 0.0);
        EXPECT_DOUBLE_EQ(bary[a - 1] + bary[b - 1], 1.0);
        // ps is the image of the returned weights on the straight edge.
        EXPECT_NEAR(call.ps[0], bary[a - 1] * pa[0] + bary[b - 1] * pb[0], 1e-14);
        EXPECT_NEAR(call.ps[1], bary[a - 1] * pa[1] + bary[b - 1] * pb[1], 1e-14);
      }
    }
  }
}

TEST(EdgeInversion, CurvedEdgeNearestPointMatchesADenseScan) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> uni(-0.3, 0.3);
  for (int trial = 0; trial < 20; ++trial) {
    const Face f = random_face(gen);
    const int e = trial % 3 + 1;
    const auto mid = f.at(e == 1 ? 0.0 : 0.5, e == 2 ? 0.0 : 0.5);
    const double po[3] = {mid[0] + uni(gen), mid[1] + uni(gen), 0.0};
    double bary[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
    EdgeCall call;
    call.run(f, e, po, bary);
    if (call.ierro != 0) continue;  // a failed Newton run is reported, not judged here
    // Brute force over the edge in the Lagrange form.
    double best = 1e30;
    for (int k = 0; k <= 20000; ++k) {
      const double t = k / 20000.0;
      double u = 0, v = 0;
      if (e == 1) v = t;      // edge (2,3): u = 0
      if (e == 2) u = 1 - t;  // edge (3,1): v = 0
      if (e == 3) u = 1 - t, v = t;
      const auto x = f.at(u, v);
      best = std::min(best, std::hypot(x[0] - po[0], x[1] - po[1]));
    }
    const double got = std::hypot(call.ps[0] - po[0], call.ps[1] - po[1]);
    EXPECT_LE(got, best + 1e-9) << trial;
  }
}

}  // namespace curved_inversion_test
