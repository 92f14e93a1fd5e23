// The tetrahedron kernels: edge vectors, triple product, face normals, element gradients and
// Hessians, on the corner tetrahedron whose answers are known by hand.
#include "core/kernel/services/quality/tet_kernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<double> kCorner = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

struct Kernels {
  double ledge[18], lnorm[12], d;
  explicit Kernels(const int (&is)[4], const std::vector<double>& coord = kCorner) {
    int np = 4;
    gettetedg(ledge, is, &np, coord.data());
    d = gettetmap(ledge);
    gettetnrm(lnorm, ledge);
  }
};

TEST(TetKernels, CornerTetrahedronGivesTheUnitNormalsAndGradient) {
  const Kernels k({1, 2, 3, 4});
  const double edges[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 1, 0, -1, 0, 1, 0, -1, 1};
  for (int i = 0; i < 18; ++i) EXPECT_DOUBLE_EQ(k.ledge[i], edges[i]) << i;
  EXPECT_DOUBLE_EQ(k.d, 1.0);
  const double normals[12] = {-1, -1, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(k.lnorm[i], normals[i]) << i;
  const double sol[4] = {0, 1, 0, 0};
  double grad[3];
  getelmgra(grad, sol, k.lnorm);
  EXPECT_DOUBLE_EQ(grad[0], 1.0);
  EXPECT_DOUBLE_EQ(grad[1], 0.0);
  EXPECT_DOUBLE_EQ(grad[2], 0.0);
}

TEST(TetKernels, SwappedVerticesTurnVolumeAndNormalsAround) {
  const Kernels k({2, 1, 3, 4});
  EXPECT_DOUBLE_EQ(k.d, -1.0);
  // Normal i must now point away from vertex i: its dot with (vertex i - a vertex of face i)
  // is negative.
  const int is[4] = {2, 1, 3, 4}, other[4] = {2, 1, 2, 1};
  for (int i = 0; i < 4; ++i) {
    double dot = 0;
    for (int c = 0; c < 3; ++c)
      dot += k.lnorm[3 * i + c] *
             (kCorner[3 * (is[i] - 1) + c] - kCorner[3 * (is[other[i] - 1] - 1) + c]);
    EXPECT_LT(dot, 0.0) << "face " << i + 1;
  }
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += k.lnorm[3 * i + c];
  for (double s : sum) EXPECT_DOUBLE_EQ(s, 0.0);
}

TEST(TetKernels, FlatTetrahedronHasNoVolume) {
  const std::vector<double> flat = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.3, 0.3, 0};
  EXPECT_DOUBLE_EQ(Kernels({1, 2, 3, 4}, flat).d, 0.0);
}

TEST(TetKernels, HessianOfLinearGradientsIsTheConstantHessianTimesD) {
  // Gradients of u = x^T H x / 2 are H x: the element Hessian is H, times D.
  const double h[3][3] = {{2, 0.5, -1}, {0.5, 3, 0.25}, {-1, 0.25, 4}};
  const std::vector<double> coord = {0.1, 0.2, 0.3, 2.1, 0.4, 0.1, 0.3, 1.7, 0.2, 0.2, 0.5, 1.9};
  const Kernels k({1, 2, 3, 4}, coord);
  double grad[12];
  for (int v = 0; v < 4; ++v)
    for (int r = 0; r < 3; ++r) {
      grad[3 * v + r] = 0;
      for (int c = 0; c < 3; ++c) grad[3 * v + r] += h[r][c] * coord[3 * v + c];
    }
  double hess[6];
  getelmhes(hess, grad, k.lnorm);
  const double want[6] = {h[0][0], h[0][1], h[0][2], h[1][1], h[1][2], h[2][2]};
  for (int s = 0; s < 6; ++s) EXPECT_NEAR(hess[s] / k.d, want[s], 1e-12) << s;
  // The gradient of the linear interpolant of u(x) = x is (1,0,0).
  const double sol[4] = {coord[0], coord[3], coord[6], coord[9]};
  double g[3];
  getelmgra(g, sol, k.lnorm);
  EXPECT_NEAR(g[0] / k.d, 1.0, 1e-12);
  EXPECT_NEAR(g[1] / k.d, 0.0, 1e-12);
  EXPECT_NEAR(g[2] / k.d, 0.0, 1e-12);
}

}  // namespace
