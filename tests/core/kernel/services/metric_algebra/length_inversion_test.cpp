// The parameter at which the metric length along a segment with geometrically varying size
// reaches a target.
#include "core/kernel/services/metric_algebra/length_inversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The length from the first end up to t under the geometric law.
double length_to(double lm1, double lm2, double t) {
  const double r = lm2 / lm1;
  return lm1 * (std::pow(r, t) - 1) / std::log(r);
}

TEST(LengthInversion, EqualEndsAreLinearVaryingEndsBisected) {
  double t = -1;
  const double lm = 4, half = 2;
  kr_finddx(&lm, &lm, &half, &t);
  EXPECT_EQ(t, 0.5);
  // lm2 = 2 lm1 and half the length: log2(1.5).
  const double lm1 = 3, lm2 = 6, total = (lm1 - lm2) / std::log(lm1 / lm2), dx = 0.5 * total;
  kr_finddx(&lm1, &lm2, &dx, &t);
  EXPECT_NEAR(t, std::log2(1.5), 1e-3);
  EXPECT_NEAR(length_to(lm1, lm2, t), dx, 1e-4 * dx);
  double t1 = -1;
  kr_finddx1(&lm1, &lm2, &dx, &t1);
  EXPECT_EQ(t1, t);
  // Beyond the segment the bisection runs to its end.
  const double far = 10 * total;
  kr_finddx(&lm1, &lm2, &far, &t);
  EXPECT_GT(t, 1 - 1e-5);
}

}  // namespace
