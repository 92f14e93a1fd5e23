// Element maps and measures: straight elements against determinants, a curved P2 edge against
// Archimedes' parabolic segment, the shape-function and interpolation forms of the map against
// each other, and the inverse map of a straight tetrahedron.
#include "ruzarezo/element_kernel/element_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

namespace {

std::vector<double> geometry(int dim, int k) {
  std::vector<double> g(static_cast<size_t>(std::max(gpk_NbrNodePk(dim, k), dim + 1)) * (dim + 1));
  EXPECT_EQ(gpk_CreatePkGeometry(dim, k, g.data()), 1);
  return g;
}

// Nodes of the straight element of vertices v (dim + 1 points of three reals): each node at the
// barycentric combination of the vertices.
std::vector<double> straight_nodes(int dim, int k, const std::vector<double>& geo,
                                   const double (*v)[3]) {
  const int n = gpk_NbrNodePk(dim, k);
  std::vector<double> crd(3 * n, 0.0);
  for (int m = 0; m < n; ++m)
    for (int b = 0; b <= dim; ++b)
      for (int c = 0; c < 3; ++c) crd[3 * m + c] += geo[m * (dim + 1) + b] * v[b][c];
  return crd;
}

double simplex_measure(int dim, const double (*v)[3]) {
  double e[3][3];
  for (int i = 0; i < dim; ++i)
    for (int c = 0; c < 3; ++c) e[i][c] = v[i + 1][c] - v[0][c];
  if (dim == 2) return (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / 2;
  return (e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
          e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
          e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
         6;
}

std::vector<int> identity_nodes(int n) {
  std::vector<int> idx(n);
  for (int m = 0; m < n; ++m) idx[m] = m + 1;
  return idx;
}

TEST(ElementMaps, StraightElementsMeasureTheirSimplex) {
  const double tri[3][3] = {{0.2, -0.1, 0}, {1.7, 0.3, 0}, {0.4, 1.1, 0}};
  const double tet[4][3] = {{0.1, 0.2, -0.3}, {1.2, 0.1, 0.0}, {0.3, 0.9, 0.2}, {0.2, 0.4, 1.3}};
  for (int dim = 2; dim <= 3; ++dim)
    for (int k = 1; k <= 4; ++k)
      for (int swapped = 0; swapped <= 1; ++swapped) {
        double v[4][3];
        for (int b = 0; b <= dim; ++b)
          for (int c = 0; c < 3; ++c) v[b][c] = dim == 2 ? tri[b][c] : tet[b][c];
        if (swapped)
          for (int c = 0; c < 3; ++c) std::swap(v[0][c], v[1][c]);
        std::vector<double> geo = geometry(dim, k);
        std::vector<double> crd = straight_nodes(dim, k, geo, v);
        std::vector<int> idx = identity_nodes(gpk_NbrNodePk(dim, k));
        const double want = simplex_measure(dim, v);
        EXPECT_NEAR(VolPkEntMsh(dim, k, geo.data(), crd.data(), idx.data()), want, 1e-12)
            << dim << " " << k << " " << swapped;
        EXPECT_EQ(want > 0, swapped == 0);
      }
}

// The mid-edge node of the hypotenuse pushed out by d: the edge becomes a parabola of sagitta d,
// adding 2/3 of chord times sagitta; in space, rotated, the same area.
TEST(ElementMaps, CurvedP2Triangle) {
  std::vector<double> geo = geometry(2, 2);
  const double r = std::sqrt(0.5);
  for (double d : {0.05, 0.2, -0.1}) {
    double v[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<double> crd = straight_nodes(2, 2, geo, v);
    crd[3 * 4] += d * r, crd[3 * 4 + 1] += d * r;  // node 4 sits on edge (1, 2)
    std::vector<int> idx = identity_nodes(6);
    const double want = 0.5 + 2.0 / 3 * std::sqrt(2.0) * d;
    EXPECT_NEAR(VolPkEntMsh(2, 2, geo.data(), crd.data(), idx.data()), want, 1e-13);
    // Rotate about the axis (1, 1, 1) / sqrt(3) by 120 degrees: x -> y -> z -> x.
    std::vector<double> rot(crd.size());
    for (int m = 0; m < 6; ++m)
      rot[3 * m] = crd[3 * m + 2], rot[3 * m + 1] = crd[3 * m], rot[3 * m + 2] = crd[3 * m + 1];
    EXPECT_NEAR(gpk_Aera3DPkTri(2, geo.data(), rot.data()), std::fabs(want), 1e-13);
  }
  double flat[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  std::vector<double> crd = straight_nodes(2, 2, geo, flat);
  EXPECT_NEAR(gpk_Aera3DPkTri(2, geo.data(), crd.data()), 2, 1e-14);
}

// Maps x = u + a v^k, y = v + b w^k (or u^k in 2D), z = w + c u^k: their Jacobian
// 1 -/+ k^dim abc (uvw)^(k-1) has degree dim (k - 1), and its integral over the reference simplex
// is the closed form of the monomials, int u^p v^p (w^p) = (p!)^dim / (dim p + dim)!.
TEST(ElementMaps, CurvedElementsOfHigherDegreeMeasureExactly) {
  auto fact = [](int n) {
    double f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
  };
  const double a = 0.5, b = 0.6, c = 0.7;
  for (int dim = 2; dim <= 3; ++dim)
    for (int k = 2; k <= (dim == 2 ? 9 : 6); ++k) {
      std::vector<double> geo = geometry(dim, k);
      const int n = gpk_NbrNodePk(dim, k);
      std::vector<double> crd(3 * n, 0.0);
      for (int m = 0; m < n; ++m) {
        const double u = geo[m * (dim + 1) + 1], v = geo[m * (dim + 1) + 2];
        const double w = dim == 3 ? geo[m * (dim + 1) + 3] : 0.0;
        if (dim == 2) {
          crd[3 * m] = u + a * std::pow(v, k);
          crd[3 * m + 1] = v + b * std::pow(u, k);
        } else {
          crd[3 * m] = u + a * std::pow(v, k);
          crd[3 * m + 1] = v + b * std::pow(w, k);
          crd[3 * m + 2] = w + c * std::pow(u, k);
        }
      }
      std::vector<int> idx = identity_nodes(n);
      const double kd = std::pow(k, dim), mono = std::pow(fact(k - 1), dim) / fact(dim * k);
      const double want = dim == 2 ? 0.5 - kd * a * b * mono : 1.0 / 6 + kd * a * b * c * mono;
      EXPECT_NEAR(VolPkEntMsh(dim, k, geo.data(), crd.data(), idx.data()), want, 1e-12)
          << dim << " " << k;
      if (dim == 2) {
        EXPECT_NEAR(gpk_Aera3DPkTri(k, geo.data(), crd.data()), want, 1e-12) << k;
      }
    }
}

// A curved P3 tetrahedron: both forms of the map agree and send node m onto node m.
TEST(ElementMaps, ShapeFunctionMapEqualsInterpolatedMap) {
  for (int k = 1; k <= 3; ++k) {
    std::vector<double> geo = geometry(3, k);
    const int n = gpk_NbrNodePk(3, k);
    const double v[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<double> crd = straight_nodes(3, k, geo, v);
    std::mt19937 rng(k);
    std::uniform_real_distribution<double> u(-0.05, 0.05);
    for (int m = 4; m < n; ++m)
      for (int c = 0; c < 3; ++c) crd[3 * m + c] += u(rng);
    std::vector<poly3d> a(3), b(3);
    for (int c = 0; c < 3; ++c) a[c] = AllocPol(3, k), b[c] = AllocPol(3, k);
    std::vector<int> idx = identity_nodes(n);
    ASSERT_EQ(MapRef2Pk(3, k, geo.data(), crd.data(), idx.data(), a.data()), 1);
    ASSERT_EQ(MapTetRefTetPk(k, geo.data(), crd.data(), b.data()), 1);
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i <= k; ++i)
        for (int j = 0; j <= k - i; ++j)
          for (int l = 0; l <= k - i - j; ++l) EXPECT_NEAR(a[c][i][j][l], b[c][i][j][l], 1e-10);
      for (int m = 0; m < n; ++m)
        EXPECT_NEAR(EvalPolHorner(3, k, a[c], &geo[4 * m + 1]), crd[3 * m + c], 1e-12);
    }
    for (int c = 0; c < 3; ++c) FreePol(3, k, a[c]), FreePol(3, k, b[c]);
  }
}

TEST(ElementMaps, ShapeFunctionsOfTheP1Tetrahedron) {
  double ref[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<poly3d> f(4);
  for (poly3d& p : f) p = AllocPol(3, 1);
  ASSERT_EQ(FuncFormPk(1, ref, f.data()), 1);
  // Coefficients (1, z, y, x) of 1 - x - y - z, x, y, z.
  const double want[4][4] = {{1, -1, -1, -1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}};
  for (int m = 0; m < 4; ++m) {
    EXPECT_NEAR(f[m][0][0][0], want[m][0], 1e-15);
    EXPECT_NEAR(f[m][0][0][1], want[m][1], 1e-15);
    EXPECT_NEAR(f[m][0][1][0], want[m][2], 1e-15);
    EXPECT_NEAR(f[m][1][0][0], want[m][3], 1e-15);
  }
  for (poly3d p : f) FreePol(3, 1, p);
}

TEST(ElementMaps, InverseMapOfAStraightTetrahedron) {
  std::vector<double> geo = geometry(3, 1);
  const double v[4][3] = {{0.1, 0.2, -0.3}, {1.2, 0.1, 0.0}, {0.3, 0.9, 0.2}, {0.2, 0.4, 1.3}};
  std::vector<double> crd = straight_nodes(3, 1, geo, v);
  std::vector<poly3d> inv(3), inv2(3);
  for (int c = 0; c < 3; ++c) inv[c] = AllocPol(3, 1), inv2[c] = AllocPol(3, 1);
  ASSERT_EQ(MapTetPkTetRef(1, geo.data(), crd.data(), inv.data()), 1);
  int tet[4] = {1, 2, 3, 4};
  ASSERT_EQ(MapTetPkTetRefMsh(1, geo.data(), crd.data(), tet, inv2.data()), 1);
  const double refpts[3][3] = {{0.2, 0.3, 0.1}, {0.7, 0.1, 0.1}, {0, 0, 0.9}};
  for (const auto& r : refpts) {
    double x[3];
    for (int c = 0; c < 3; ++c)
      x[c] = v[0][c] + r[0] * (v[1][c] - v[0][c]) + r[1] * (v[2][c] - v[0][c]) +
             r[2] * (v[3][c] - v[0][c]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(EvalPolHorner(3, 1, inv[c], x), r[c], 1e-13);
      EXPECT_NEAR(EvalPolHorner(3, 1, inv2[c], x), r[c], 1e-13);
    }
  }
  for (int c = 0; c < 3; ++c) FreePol(3, 1, inv[c]), FreePol(3, 1, inv2[c]);
}

TEST(ElementMaps, JacobianOfTheIdentityAndRefusals) {
  std::vector<poly3d> id(3);
  for (poly3d& p : id) p = AllocPol(3, 2);
  id[0][1][0][0] = id[1][0][1][0] = id[2][0][0][1] = 1;
  double pts[2][3] = {{0.1, 0.2, 0.3}, {0.9, 0.05, 0.02}};
  for (auto& p : pts) EXPECT_NEAR(JacPkEntPol(3, 2, id.data(), p), 1, 1e-15);
  EXPECT_EQ(
      dravik::test::capture_stdout([&] { EXPECT_EQ(JacPkEntPol(4, 2, id.data(), pts[0]), 0); }),
      "  ##ERROR : JacPkEntPol : invalid dimension\n");
  for (poly3d p : id) FreePol(3, 2, p);
  // Degree 18 asks for a tenth-order rule, which no table holds.
  std::vector<double> geo(4), crd(3);
  int idx[1] = {1};
  for (int dim = 2; dim <= 3; ++dim) {
    const std::string out = dravik::test::capture_stdout([&] {
      EXPECT_EQ(dravik::catch_exit([&] { VolPkEntMsh(dim, 18, geo.data(), crd.data(), idx); }),
                DRAVIK_EXIT_ERROR);
    });
    EXPECT_NE(out.find("WRONG ORDER 10, MUST BE IN [1-9]"), std::string::npos);
  }
}

}  // namespace
