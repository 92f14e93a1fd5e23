// Gauss rules against published values and exact integrals of monomials (factorial formulas),
// product rules on the reference triangle, tetrahedron and a rectangle, and refused orders.
#include "ruzarezo/element_kernel/quadrature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

double fact(int n) { return n <= 1 ? 1.0 : n * fact(n - 1); }

TEST(Quadrature, OneDimensionalRules) {
  double x[65], w[65];
  x[0] = w[0] = -7;
  legendre_set(3, x, w);
  EXPECT_NEAR(x[1], -std::sqrt(0.6), 1e-15);
  EXPECT_NEAR(x[2], 0, 1e-15);
  EXPECT_NEAR(x[3], std::sqrt(0.6), 1e-15);
  EXPECT_NEAR(w[1], 5.0 / 9, 1e-15);
  EXPECT_NEAR(w[2], 8.0 / 9, 1e-15);
  EXPECT_EQ(x[0], -7);    // entry 0 is the caller's
  legendre_set(5, x, w);  // published five-point rule
  EXPECT_NEAR(x[5], 0.9061798459386640, 1e-15);
  EXPECT_NEAR(w[5], 0.2369268850561891, 1e-15);
  EXPECT_NEAR(w[3], 128.0 / 225, 1e-15);
  legendre_set_x1(1, x, w);
  EXPECT_NEAR(x[1], 1.0 / 3, 1e-15);
  EXPECT_NEAR(w[1], 2, 1e-15);
  legendre_set_x2(1, x, w);
  EXPECT_NEAR(x[1], 0.5, 1e-15);
  EXPECT_NEAR(w[1], 8.0 / 3, 1e-15);
}

// Each rule integrates (1 + x)^beta x^m exactly for m <= 2n - 1; nodes increase strictly.
TEST(Quadrature, GaussRulesAreExact) {
  using Set = void (*)(int, double*, double*);
  const struct {
    Set set;
    int beta;
    std::vector<int> orders;
  } rules[] = {{legendre_set, 0, {1, 2, 7, 13, 20, 32, 64}},
               {legendre_set_x1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
               {legendre_set_x2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  for (const auto& r : rules)
    for (int n : r.orders) {
      double x[65], w[65];
      r.set(n, x, w);
      for (int i = 2; i <= n; ++i) EXPECT_LT(x[i - 1], x[i]);
      // (1 + x)^beta expanded: the x^(m + q) of even degree integrate to 2 / (m + q + 1).
      for (int m = 0; m <= 2 * n - 1; ++m) {
        double exact = 0;
        for (int q = 0; q <= r.beta; ++q)
          if ((m + q) % 2 == 0) exact += (q == 1 ? r.beta : 1) * 2.0 / (m + q + 1);
        double sum = 0;
        for (int i = 1; i <= n; ++i) sum += w[i] * std::pow(x[i], m);
        EXPECT_NEAR(sum, exact, 1e-12 * (1 + std::fabs(exact)))
            << "beta " << r.beta << " n " << n << " m " << m;
      }
    }
}

TEST(Quadrature, ConicalRulesIntegrateMonomialsExactly) {
  for (int n = 1; n <= 9; ++n) {
    int np = -1;
    std::vector<double> xy(2 * 81), wt(81), xyz(3 * 729), wt3(729);
    ini_tria_prod(n, &np, xy.data(), wt.data());
    ASSERT_EQ(np, n * n);
    ini_tetra_prod(n, &np, xyz.data(), wt3.data());
    ASSERT_EQ(np, n * n * n);
    for (int a = 0; a <= 2 * n - 1; ++a)
      for (int b = 0; a + b <= 2 * n - 1; ++b) {
        double s = 0;
        for (int p = 0; p < n * n; ++p)
          s += wt[p] * std::pow(xy[2 * p], a) * std::pow(xy[2 * p + 1], b);
        EXPECT_NEAR(s, fact(a) * fact(b) / fact(a + b + 2), 1e-14) << n << " " << a << " " << b;
        for (int c = 0; a + b + c <= 2 * n - 1; c += std::max(1, n / 3)) {
          double t = 0;
          for (int p = 0; p < n * n * n; ++p)
            t += wt3[p] * std::pow(xyz[3 * p], a) * std::pow(xyz[3 * p + 1], b) *
                 std::pow(xyz[3 * p + 2], c);
          EXPECT_NEAR(t, fact(a) * fact(b) * fact(c) / fact(a + b + c + 3), 1e-14)
              << n << " " << a << " " << b << " " << c;
        }
      }
    // Points strictly inside, weights positive.
    for (int p = 0; p < n * n; ++p) {
      EXPECT_GT(wt[p], 0);
      EXPECT_GT(xy[2 * p], 0);
      EXPECT_GT(xy[2 * p + 1], 0);
      EXPECT_LT(xy[2 * p] + xy[2 * p + 1], 1);
    }
  }
  int np;
  double xy[2], w, xyz[3], w3;
  ini_tria_prod(1, &np, xy, &w);
  EXPECT_NEAR(xy[0], 1.0 / 3, 1e-15);
  EXPECT_NEAR(xy[1], 1.0 / 3, 1e-15);
  EXPECT_NEAR(w, 0.5, 1e-15);
  ini_tetra_prod(1, &np, xyz, &w3);
  for (double c : xyz) EXPECT_NEAR(c, 0.25, 1e-15);
  EXPECT_NEAR(w3, 1.0 / 6, 1e-15);
}

TEST(Quadrature, RectangleRule) {
  int np = 0;
  double2d xy[5];
  double w[5];
  xy[0][0] = -1;
  ini_square_prod(2, 0, 2, 0, 4, &np, xy, w);
  ASSERT_EQ(np, 4);
  EXPECT_EQ(xy[0][0], -1);
  const double r = 1 / std::sqrt(3.0);
  const double want[4][2] = {
      {1 - r, 2 - 2 * r}, {1 - r, 2 + 2 * r}, {1 + r, 2 - 2 * r}, {1 + r, 2 + 2 * r}};
  for (int p = 1; p <= 4; ++p) {
    EXPECT_NEAR(xy[p][0], want[p - 1][0], 1e-15);
    EXPECT_NEAR(xy[p][1], want[p - 1][1], 1e-15);
    EXPECT_NEAR(w[p], 2, 1e-14);
  }
  // Order 64 on the longitude-latitude rectangle: the area, and cos(lat) integrates to 4 pi.
  std::vector<double2d> ll(64 * 64 + 1);
  std::vector<double> wl(64 * 64 + 1);
  ini_square_prod(64, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, &np, ll.data(), wl.data());
  double area = 0, sphere = 0;
  for (int p = 1; p <= np; ++p) area += wl[p], sphere += wl[p] * std::cos(ll[p][1]);
  EXPECT_NEAR(area, 2 * M_PI * M_PI, 1e-12);
  EXPECT_NEAR(sphere, 4 * M_PI, 1e-12);
}

TEST(Quadrature, RefusedOrders) {
  double x[80], w[80];
  const struct {
    void (*set)(int, double*, double*);
    int order;
    const char* out;
  } fatal[] = {
      {legendre_set, 21, "Illegal value of NORDER = 21 \nLegal values are 1 to 20, 32 or 64 \n"},
      {legendre_set, 0, "Illegal value of NORDER = 0 \nLegal values are 1 to 20, 32 or 64 \n"},
      {legendre_set_x1, 10, "Illegal value of NORDER = 10 \nLegal values are 1 to 9 \n"},
      {legendre_set_x2, 0, "Illegal value of NORDER = 0 \nLegal values are 1 to 9 \n"}};
  for (const auto& f : fatal) {
    const std::string out = dravik::test::capture_stdout(
        [&] { EXPECT_EQ(dravik::catch_exit([&] { f.set(f.order, x, w); }), DRAVIK_EXIT_ERROR); });
    EXPECT_EQ(out, f.out);
  }
  int np = 12345;
  std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] { ini_tria_prod(10, &np, x, w); }), DRAVIK_EXIT_ERROR);
  });
  EXPECT_EQ(out, "  WRONG ORDER 10, MUST BE IN [1-9]\n");
  w[0] = -3;
  out = dravik::test::capture_stdout([&] { ini_tetra_prod(10, &np, x, w); });
  EXPECT_EQ(out, "WRONG ORDER 10, MUST BE IN [1-9]\n");
  EXPECT_EQ(np, 0);
  EXPECT_EQ(w[0], -3);
}

}  // namespace
