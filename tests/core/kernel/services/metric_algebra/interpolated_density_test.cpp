#include "core/kernel/services/metric_algebra/interpolated_density.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh_fixtures.h"

namespace {

// The integral of exp(a0 l0 + ... + an ln) over the reference simplex (l >= 0, sum 1) by
// Gauss-Legendre in collapsed coordinates, 24 points a direction.
double quadrature(const std::vector<double>& a) {
  static const std::vector<std::pair<double, double>> g = [] {
    // Nodes and weights on [0, 1] by Newton on the Legendre polynomial.
    const int n = 24;
    std::vector<std::pair<double, double>> r;
    for (int i = 1; i <= n; ++i) {
      double x = std::cos(M_PI * (i - 0.25) / (n + 0.5)), dp = 0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = x;
        for (int k = 2; k <= n; ++k) {
          const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1, p1 = p2;
        }
        dp = n * (x * p1 - p0) / (x * x - 1);
        x -= p1 / dp;
      }
      r.emplace_back(0.5 * (x + 1), 1 / ((1 - x * x) * dp * dp));
    }
    return r;
  }();
  const int n = static_cast<int>(a.size()) - 1;
  double sum = 0;
  for (const auto& [x, wx] : g) {
    if (n == 1) {
      sum += wx * std::exp(a[0] * (1 - x) + a[1] * x);
      continue;
    }
    for (const auto& [s, ws] : g) {
      const double y = (1 - x) * s;
      if (n == 2) {
        sum += wx * ws * (1 - x) * std::exp(a[0] * (1 - x - y) + a[1] * x + a[2] * y);
        continue;
      }
      for (const auto& [t, wt] : g) {
        const double z = (1 - x - y) * t;
        sum += wx * ws * wt * (1 - x) * (1 - x - y) *
               std::exp(a[0] * (1 - x - y - z) + a[1] * x + a[2] * y + a[3] * z);
      }
    }
  }
  return sum;
}

// The exact integral of exp over a simplex, for values alike, apart, on both sides of the switch
// from the series to the matrix exponential, and spread far.
TEST(InterpolatedDensity, DividedDifferencesAreTheSimplexIntegralOfExp) {
  const std::vector<std::vector<double>> cases = {
      {0, 0},           {0.3, 1.7},           {-4, 9},
      {0, 0, 0},        {0, 1e-9, -2e-9},     {1, 2.5, -0.5},
      {0, 10, 20},      {0, 0, 0, 0},         {0, 1e-9, 2e-9, 3e-9},
      {0, 0.5, 1, 1.5}, {0, 1.999, 2.001, 1}, {0, 3, 3, 3},
      {-5, 0, 10, 20},  {40, 40, 0, 0},       {-3, -3, 7, 7},
  };
  for (const auto& a : cases) {
    const double want = quadrature(a);
    EXPECT_NEAR(dravik::detail::exp_divided_difference(a.data(), static_cast<int>(a.size()) - 1),
                want, 1e-10 * want)
        << a.size() << " " << a[0] << " " << a.back();
  }
}

// Sizes that vary geometrically along x, h = h0 r^x: interpolated log-Euclidean, sqrt det is
// h^-3 exactly inside every tetrahedron, and the density is the integral of h^-3 over the cube
// however coarse the mesh; the vertex rule overstates it.
TEST(InterpolatedDensity, AGeometricSizeOnACoarseMeshIsIntegratedExactly) {
  dravik::test::KernelMesh m = dravik::test::make_cube(2);
  const double h0 = 0.01, r = 100;
  std::vector<double> met(6 * m.npoin, 0.0);
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const double h = h0 * std::pow(r, m.xyz(ip)[0]), l = 1 / (h * h);
    double* q = &met[6 * (ip - 1)];
    q[0] = q[3] = q[5] = l;
  }
  const double volume = std::pow(h0, -3) * (1 - std::pow(r, -3)) / (3 * std::log(r));
  EXPECT_NEAR(
      dravik::detail::interpolated_volume_density(4, m.nelem, m.im(), m.coord.data(), met.data()),
      volume, 1e-9 * volume);
  // Over the boundary: the face x = 0 at h0, the face x = 1 at h0 r, four faces across.
  const double across = std::pow(h0, -2) * (1 - std::pow(r, -2)) / (2 * std::log(r));
  const double surface = std::pow(h0, -2) + std::pow(h0 * r, -2) + 4 * across;
  EXPECT_NEAR(dravik::detail::interpolated_surface_density(4, m.npoin, m.nface, m.bf(),
                                                           m.coord.data(), met.data()),
              surface, 1e-9 * surface);
}

// Deleted slots (first vertex negative) add nothing.
TEST(InterpolatedDensity, DeletedElementsAddNothing) {
  dravik::test::KernelMesh m = dravik::test::make_cube(1);
  std::vector<double> met(6 * m.npoin, 0.0);
  for (int ip = 0; ip < m.npoin; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 4;
  const double whole =
      dravik::detail::interpolated_volume_density(4, m.nelem, m.im(), m.coord.data(), met.data());
  EXPECT_NEAR(whole, 8, 1e-12);
  m.tet(1, 1) = -m.tet(1, 1);
  EXPECT_LT(
      dravik::detail::interpolated_volume_density(4, m.nelem, m.im(), m.coord.data(), met.data()),
      whole - 1e-3);
}

}  // namespace
