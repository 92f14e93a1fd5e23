// Triangle angles in degrees, and the degenerate triangles they flag.
#include "core/kernel/volume/cavity/triangle_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Trisli, AnglesInDegreesAndDegenerateTriangles) {
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5, std::sqrt(3.0) / 2, 0};
  const int npoin = 4;
  struct Case {
    int f[3];
    double a[3];
    int ierro;
  };
  const Case cases[] = {
      {{1, 2, 3}, {90, 45, 45}, 0},
      {{1, 2, 4}, {60, 60, 60}, 0},
      {{1, 1, 2}, {180, 180, 180}, 1},
      {{2, 3, 3}, {180, 180, 180}, 1},
  };
  for (const Case& c : cases) {
    double angle[3] = {-1, -1, -1};
    int ierro = -1;
    trisli(&npoin, coord.data(), c.f, angle, &ierro);
    EXPECT_EQ(ierro, c.ierro);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(angle[k], c.a[k], 1e-12) << k;
  }
}

}  // namespace
