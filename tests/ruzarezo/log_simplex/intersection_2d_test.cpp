// Intersection of plane metrics: the table of cases, and for random pairs the defining
// properties of simultaneous reduction (the result dominates both metrics and, direction by
// direction of the common basis, equals one of them).
#include "ruzarezo/log_simplex/intersection_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

struct Case {
  double m1[3], m2[3], want[3];
  int result;
};

TEST(MetIntersection, Cases) {
  const Case cases[] = {
      {{1, 0, 4}, {4, 0, 1}, {4, 0, 4}, 3},
      {{2, 0.5, 3}, {2, 0.5, 3}, {2, 0.5, 3}, 1},
      {{2, 0.5, 3}, {8, 2, 12}, {8, 2, 12}, 2},
      {{2, 0.5, 3}, {0.5, 0.125, 0.75}, {2, 0.5, 3}, 1},
      // A null met2 bounds nothing: met1 whole, its off-diagonal term kept.
      {{2, 0.5, 3}, {0, 0, 0}, {2, 0.5, 3}, 1},
      {{0, 0, 0}, {2, 0.5, 3}, {2, 0.5, 3}, 3},
      {{1, 1, 1}, {5, 0, 6}, {5, 0, 6}, 3},
  };
  for (const Case& c : cases) {
    double m1[3] = {c.m1[0], c.m1[1], c.m1[2]}, m2[3] = {c.m2[0], c.m2[1], c.m2[2]}, out[3];
    int r = 0;
    const std::string err =
        dravik::test::capture_stderr([&] { r = metIntersection(6, m1, m2, out); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(r, c.result) << c.m1[0] << " " << c.m2[0];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], c.want[k], 1e-12) << k;
  }
  // metNew may be met1 itself.
  double a[3] = {1, 0, 4}, b[3] = {4, 0, 1};
  EXPECT_EQ(metIntersection(0, a, b, a), 3);
  EXPECT_NEAR(a[0], 4, 1e-12);
  EXPECT_NEAR(a[1], 0, 1e-12);
  EXPECT_NEAR(a[2], 4, 1e-12);
  double z[3] = {0, 0, 0}, m[3] = {1, 0, 1}, o[3];
  const std::string err = dravik::test::capture_stderr([&] { metIntersection(7, z, m, o); });
  EXPECT_EQ(err,
            "\n  ## WARNING simReduction : A huge metric is treated !\n"
            "\t M = [0.00000000e+00 0.00000000e+00 0.00000000e+00] with det = 0.00000000e+00\n");
}

// det of a packed 2x2 form and its smaller eigenvalue.
double det2(const double* m) { return m[0] * m[2] - m[1] * m[1]; }
double min_eig(const double* m) {
  return 0.5 * (m[0] + m[2]) - std::sqrt(0.25 * (m[0] - m[2]) * (m[0] - m[2]) + m[1] * m[1]);
}

TEST(MetIntersection, RandomPairsDominateAndTouch) {
  std::mt19937 g(17);
  std::uniform_real_distribution<double> ang(0, M_PI), lg(-3, 3);
  for (int t = 0; t < 200; ++t) {
    double m[2][3];
    for (auto& mm : m) {
      const double th = ang(g), l1 = std::exp(lg(g)), l2 = std::exp(lg(g));
      const double c = std::cos(th), s = std::sin(th);
      mm[0] = l1 * c * c + l2 * s * s, mm[1] = (l1 - l2) * c * s, mm[2] = l1 * s * s + l2 * c * c;
    }
    double out[3];
    const int r = metIntersection(0, m[0], m[1], out);
    EXPECT_TRUE(r >= 1 && r <= 3);
    const double scale = std::max({out[0], out[2], 1.0});
    double dets[2];
    for (int k = 0; k < 2; ++k) {
      const double d[3] = {out[0] - m[k][0], out[1] - m[k][1], out[2] - m[k][2]};
      EXPECT_GE(min_eig(d), -1e-9 * scale) << t;
      dets[k] = std::fabs(det2(d));
    }
    // In each direction of the common basis the result is one of the two: one difference at
    // least is singular (both, when the directions take from different metrics).
    EXPECT_LE(std::min(dets[0], dets[1]), 1e-8 * scale * scale) << t;
  }
}

TEST(EigenMat, CasesAndComplexFailure) {
  double n[4] = {-3, 0, 0, -1}, val[2], vec[4];
  EXPECT_EQ(eigenMat(n, val, vec), 0);
  EXPECT_DOUBLE_EQ(val[0], -1);
  EXPECT_DOUBLE_EQ(val[1], -3);
  EXPECT_EQ(vec[0], 0);
  EXPECT_EQ(vec[1], 1);
  EXPECT_EQ(vec[2], 1);
  EXPECT_EQ(vec[3], 0);
  double id[4] = {2, 0, 0, 2};
  EXPECT_EQ(eigenMat(id, val, vec), 1);
  EXPECT_EQ(val[0], 2);
  EXPECT_EQ(val[1], 2);
  double zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(eigenMat(zero, val, vec), 2);
  // A general matrix: N v = l v for both pairs.
  double gm[4] = {1, 2, 0.5, -3};
  ASSERT_EQ(eigenMat(gm, val, vec), 0);
  EXPECT_LE(std::fabs(val[0]), std::fabs(val[1]));
  for (int k = 0; k < 2; ++k) {
    const double* v = vec + 2 * k;
    EXPECT_NEAR(gm[0] * v[0] + gm[1] * v[1], val[k] * v[0], 1e-12);
    EXPECT_NEAR(gm[2] * v[0] + gm[3] * v[1], val[k] * v[1], 1e-12);
  }
  double rot[4] = {0, 1, -1, 0};
  const std::string out = dravik::test::capture_stdout(
      [&] { EXPECT_EQ(dravik::catch_exit([&] { eigenMat(rot, val, vec); }), DRAVIK_EXIT_METRIC); });
  EXPECT_EQ(out,
            "  ## ERROR: N is always diag in IR => dd = -4.000000e+00 must be > 0  For matrix = "
            "[0.000000e+00 1.000000e+00 -1.000000e+00 0.000000e+00]  nromalized to [0.000000e+00 "
            "1.000000e+00 -1.000000e+00 0.000000e+00]\n");
}

}  // namespace
