// 3D metric intersection and push, checked on metric lengths and known balls.
#include "ruzarezo/log_simplex/metric_intersection_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "metric_compare.h"

namespace {

using dravik::test::metric_rel_dist;

TEST(MetricIntersect, OneOrEqualMetricsGiveThemselves) {
  const double rotated[6] = {3.0, 0.8, -0.4, 2.0, 0.3, 5.0};
  const double diag[6] = {1.0, 0, 0, 4.0, 0, 100.0};
  for (const double* m : {rotated, diag}) {
    for (int copies : {1, 2}) {
      double in[12], out[6] = {0};
      for (int c = 0; c < copies; ++c)
        for (int k = 0; k < 6; ++k) in[6 * c + k] = m[k];
      EXPECT_EQ(gpk_MetricIntersect(copies, in, out), 1);
      EXPECT_LT(metric_rel_dist(out, m), 0.01) << copies;
    }
  }
}

TEST(MetricIntersect, TwoCrossedMetricsKeepTheSmallerSizes) {
  // Sizes (1, 1, 0.1) and (0.1, 1, 1): the intersection has sizes (0.1, 1, 0.1).
  double in[12] = {1, 0, 0, 1, 0, 100, 100, 0, 0, 1, 0, 1}, out[6];
  gpk_MetricIntersect(2, in, out);
  const double want[6] = {100, 0, 0, 1, 0, 100};
  EXPECT_LT(metric_rel_dist(out, want), 0.1);
}

TEST(MetricIntersect, NotPositiveEndsTheRun) {
  double in[6] = {-1, 0, 0, -1, 0, -1}, out[6];
  int code = 0;
  const std::string msg = dravik::test::capture_stdout(
      [&] { code = dravik::catch_exit([&] { gpk_MetricIntersect(1, in, out); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  EXPECT_EQ(msg,
            "  ## ERROR: cannot intersect metrics if one of them is not positive\n"
            "  ## metric 0: -1.000000 0.000000 0.000000 -1.000000 0.000000 -1.000000\n"
            "  ## eigenvalues: -1.000000 -1.000000 -1.000000\n");
}

TEST(EvalError, MetricLengths) {
  double met[6] = {4, 0, 0, 1, 0, 9}, crd[6] = {1, 0, 0, 0.5, 0.5, 0.5}, err[2] = {-1, -1};
  EXPECT_EQ(EvalError(met, crd, 0, err), 1);
  EXPECT_EQ(err[0], -1);
  EvalError(met, crd, 2, err);
  EXPECT_DOUBLE_EQ(err[0], 2);
  EXPECT_DOUBLE_EQ(err[1], std::sqrt(3.5));
}

TEST(MetricPush, StretchesTheLargestSizeToTheSurface) {
  poly3d pol = AllocPol3D(2);
  struct Case {
    double a, b, c;  // pol = a x^2 + b y^2 + c z^2
    double met[6];
    double want[6];
  } cases[] = {
      // Ball well inside the level surface (radius 10): unchanged.
      {0.01, 0.01, 0.01, {1, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 0, 1}},
      // Already touching along x, the stretched axis: no step moves it (this used to repeat
      // forever).
      {1, 1, 0.01, {1, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 0, 1}},
      // z size 1 against a surface at 1.0005 along z: stretched to touch it.
      {1, 1, 1 / (1.0005 * 1.0005), {4, 0, 0, 4, 0, 1}, {4, 0, 0, 4, 0, 1 / (1.0005 * 1.0005)}},
  };
  for (const Case& c : cases) {
    pol[2][0][0] = c.a, pol[0][2][0] = c.b, pol[0][0][2] = c.c;
    double met[6], out[6];
    for (int k = 0; k < 6; ++k) met[k] = c.met[k];
    EXPECT_EQ(gpk_MetricPush(2, pol, 100.0, met, out), 1);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(out[k], c.want[k], 2e-5) << k;
  }
  FreePol3D(2, pol);
}

}  // namespace
