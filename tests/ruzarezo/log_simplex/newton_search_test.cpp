// Newton searches checked against geometric oracles: tangential gradients, brute-force nearest
// points, products evaluated pointwise.
#include "ruzarezo/log_simplex/newton_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

struct Pol3 {
  int deg;
  poly3d p;
  explicit Pol3(int d) : deg(d), p(AllocPol3D(d)) {}
  ~Pol3() { FreePol3D(deg, p); }
};

struct Pol2 {
  int deg;
  poly3d p;
  explicit Pol2(int d) : deg(d), p(AllocPol(2, d)) {}
  ~Pol2() { FreePol(2, deg, p); }
};

TEST(Newton2D, CriticalPointsOnTheSphere) {
  {
    // z^2 on the equator: no gradient, no step.
    Pol3 z2(2);
    z2.p[0][0][2] = 1;
    double start[2] = {0.5, 0}, zer[2] = {-1, -1};
    EXPECT_EQ(Newton2D(z2.p, 2, start, zer), 1);
    EXPECT_EQ(zer[0], 0.5);
    EXPECT_EQ(zer[1], 0.0);
  }
  {
    // x^2 + 2y^2 + 3z^2 near the x axis: the point reached is critical, its gradient radial.
    Pol3 q(2);
    q.p[2][0][0] = 1;
    q.p[0][2][0] = 2;
    q.p[0][0][2] = 3;
    double start[2] = {0.2, 0.15}, zer[2];
    ASSERT_EQ(Newton2D(q.p, 2, start, zer), 1);
    const double x[3] = {std::cos(zer[0]) * std::cos(zer[1]), std::sin(zer[0]) * std::cos(zer[1]),
                         std::sin(zer[1])};
    const double g[3] = {2 * x[0], 4 * x[1], 6 * x[2]};
    const double r = g[0] * x[0] + g[1] * x[1] + g[2] * x[2];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(g[k] - r * x[k], 0.0, 1e-3);
  }
  {
    // Too far out: no step, the start handed back.
    Pol3 q(2);
    q.p[2][0][0] = 1;
    q.p[0][1][1] = 1;
    double start[2] = {10000, 0.3}, zer[2];
    EXPECT_EQ(Newton2D(q.p, 2, start, zer), 0);
    EXPECT_EQ(zer[0], 10000.0);
    EXPECT_EQ(zer[1], 0.3);
  }
  {
    // z: a gradient but a singular angular Hessian at the start (J11 = J12 = 0).
    Pol3 z(1);
    z.p[0][0][1] = 1;
    double start[2] = {0.2, 0.3}, zer[2] = {-1, -1};
    EXPECT_EQ(Newton2D(z.p, 1, start, zer), 0);
    EXPECT_EQ(zer[0], 0.2);
    EXPECT_EQ(zer[1], 0.3);
  }
}

TEST(CADNewton, ClosestPointOfAPatch) {
  double unused[3] = {0, 0, 0};
  {
    // Flat patch (u, v, 0): the projection in one step.
    Pol2 s[3] = {Pol2(1), Pol2(1), Pol2(1)};
    s[0].p[0][1][0] = 1;
    s[1].p[0][0][1] = 1;
    poly3d tri[3] = {s[0].p, s[1].p, s[2].p};
    double ini[2] = {0.9, -0.4}, pt[3] = {0.3, 0.2, 5}, sol[2];
    gpk_CADNewton(1, 3, unused, nullptr, tri, ini, pt, unused, sol);
    EXPECT_NEAR(sol[0], 0.3, 1e-14);
    EXPECT_NEAR(sol[1], 0.2, 1e-14);
  }
  {
    // Paraboloid (u, v, u^2 + v^2): compare with a brute-force search of the nearest point.
    Pol2 s[3] = {Pol2(2), Pol2(2), Pol2(2)};
    s[0].p[0][1][0] = 1;
    s[1].p[0][0][1] = 1;
    s[2].p[0][2][0] = s[2].p[0][0][2] = 1;
    poly3d tri[3] = {s[0].p, s[1].p, s[2].p};
    double ini[2] = {0.1, 0.1}, pt[3] = {0.2, 0.1, 0.3}, sol[2];
    gpk_CADNewton(2, 6, unused, nullptr, tri, ini, pt, unused, sol);
    double best = 1e30, bu = 0, bv = 0;
    for (int i = -500; i <= 500; ++i)
      for (int j = -500; j <= 500; ++j) {
        const double u = i * 1e-3, v = j * 1e-3, w = u * u + v * v;
        const double d =
            (u - pt[0]) * (u - pt[0]) + (v - pt[1]) * (v - pt[1]) + (w - pt[2]) * (w - pt[2]);
        if (d < best) best = d, bu = u, bv = v;
      }
    EXPECT_NEAR(sol[0], bu, 2e-3);
    EXPECT_NEAR(sol[1], bv, 2e-3);
  }
  {
    // A curve (u, 0, 0) as a patch: the Jacobian is singular from the start, nothing moves.
    Pol2 s[3] = {Pol2(1), Pol2(1), Pol2(1)};
    s[0].p[0][1][0] = 1;
    poly3d tri[3] = {s[0].p, s[1].p, s[2].p};
    double ini[2] = {0.7, 0.4}, pt[3] = {0.1, 1, 1}, sol[2];
    gpk_CADNewton(1, 3, unused, nullptr, tri, ini, pt, unused, sol);
    EXPECT_EQ(sol[0], 0.7);
    EXPECT_EQ(sol[1], 0.4);
  }
}

TEST(PolProduct3D, ProductEvaluatesAsTheProductOfValues) {
  Pol3 x(1), yz(1), out(2);
  x.p[1][0][0] = 1;
  yz.p[0][1][0] = yz.p[0][0][1] = 1;
  EXPECT_EQ(PolProduct3D(1, x.p, 1, yz.p, out.p), 1);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2 - i; ++j)
      for (int k = 0; k <= 2 - i - j; ++k)
        EXPECT_EQ(out.p[i][j][k], (i == 1 && j + k == 1) ? 1.0 : 0.0) << i << j << k;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1, 1);
  Pol3 a(3), b(2), c(5);
  for (Pol3* p : {&a, &b})
    for (int i = 0; i <= p->deg; ++i)
      for (int j = 0; j <= p->deg - i; ++j)
        for (int k = 0; k <= p->deg - i - j; ++k) p->p[i][j][k] = u(gen);
  PolProduct3D(3, a.p, 2, b.p, c.p);
  for (int t = 0; t < 20; ++t) {
    double pt[3] = {u(gen), u(gen), u(gen)};
    EXPECT_NEAR(EvalPol3DHorner(5, c.p, pt),
                EvalPol3DHorner(3, a.p, pt) * EvalPol3DHorner(2, b.p, pt), 1e-12);
  }
}

}  // namespace
