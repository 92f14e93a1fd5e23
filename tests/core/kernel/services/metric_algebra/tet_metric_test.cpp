// The metric of a tetrahedron: every edge of unit length in it.
#include "core/kernel/services/metric_algebra/tet_metric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "capture.h"

namespace {

TEST(TetMetric, RegularTetrahedronGivesIdentityAndAStretchedOneItsStretch) {
  const double s3 = std::sqrt(3.0);
  double c[12] = {0, 0, 0, 1, 0, 0, 0.5, s3 / 2, 0, 0.5, s3 / 6, std::sqrt(2.0 / 3.0)};
  const int np = 4, is[4] = {1, 2, 3, 4};
  double met[6];
  int ierro = -1;
  metoftet(&np, c, is, met, &ierro);
  EXPECT_EQ(ierro, 0);
  const double id[6] = {1, 0, 0, 1, 0, 1};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(met[k], id[k], 1e-12) << k;
  for (int v = 0; v < 4; ++v) c[3 * v + 2] *= 4;
  metoftet(&np, c, is, met, &ierro);
  EXPECT_NEAR(met[5], 1.0 / 16, 1e-12);
  // A flat tetrahedron determines no metric.
  for (int v = 0; v < 4; ++v) c[3 * v + 2] = 0;
  const std::string out = dravik::test::capture_stdout([&] { metoftet(&np, c, is, met, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("SINGULAR"), std::string::npos) << out;
}

}  // namespace
