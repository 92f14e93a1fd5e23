// Polynomials through nodal values (checked by evaluation at the nodes and against known
// coefficients), the dense elimination (against products with the matrix), coefficient lists,
// strided accessors, and the refusals.
#include "ruzarezo/element_kernel/pk_polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

namespace {

// Nodes of the degree-k element of dimension dim in reference Cartesian coordinates (the last
// dim barycentric coordinates), three reals per node (one in dimension 1).
std::vector<double> reference_nodes(int dim, int k) {
  const int n = gpk_NbrNodePk(dim, k);
  std::vector<double> geo(static_cast<size_t>(std::max(n, dim + 1)) * (dim + 1));
  EXPECT_EQ(gpk_CreatePkGeometry(dim, k, geo.data()), 1);
  std::vector<double> crd(static_cast<size_t>(n) * (dim == 1 ? 1 : 3), 0.0);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < dim; ++c) crd[i * (dim == 1 ? 1 : 3) + c] = geo[i * (dim + 1) + 1 + c];
  return crd;
}

TEST(PkPolynomial, MakePolyP2TriangleGivesTheCoefficients) {
  std::vector<double> crd = reference_nodes(2, 2);
  std::vector<double> sol(6);
  for (int n = 0; n < 6; ++n) {
    const double x = crd[3 * n], y = crd[3 * n + 1];
    sol[n] = 1 + 2 * x - y + x * y;
  }
  poly3d p = AllocPol(2, 2);
  ASSERT_EQ(gpk_makePoly(2, 2, 6, crd.data(), sol.data(), p), 1);
  const double want[3][3] = {{1, -1, 0}, {2, 1, 0}, {0, 0, 0}};
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2 - i; ++j) EXPECT_NEAR(p[0][i][j], want[i][j], 1e-12) << i << j;
  FreePol(2, 2, p);
}

// Random nodal values: the polynomial takes them at every node (dimensions 1-3, degrees 0-4),
// and the three-variable twin agrees.
TEST(PkPolynomial, MakePolyInterpolatesTheNodes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int dim = 1; dim <= 3; ++dim)
    for (int k = 0; k <= 4; ++k) {
      const int n = gpk_NbrNodePk(dim, k);
      std::vector<double> crd = reference_nodes(dim, k);
      if (k == 0) crd.assign(3, 0.25);  // the single node of degree 0
      std::vector<double> sol(n);
      for (double& s : sol) s = u(rng);
      poly3d p = AllocPol(dim, k);
      ASSERT_EQ(gpk_makePoly(dim, k, n, crd.data(), sol.data(), p), 1);
      for (int i = 0; i < n; ++i) {
        double x[3] = {0, 0, 0};
        for (int c = 0; c < dim; ++c) x[c] = crd[i * (dim == 1 ? 1 : 3) + c];
        EXPECT_NEAR(EvalPolHorner(dim, k, p, x), sol[i], 1e-10) << dim << " " << k << " " << i;
      }
      if (dim == 3) {
        poly3d q = AllocPol(3, k);
        q[0][0][0] = 99;
        ASSERT_EQ(gpk_makePoly3D(k, n, reinterpret_cast<double3d*>(crd.data()), sol.data(), q), 1);
        for (int i = 0; i <= k; ++i)
          for (int j = 0; j <= k - i; ++j)
            for (int l = 0; l <= k - i - j; ++l) EXPECT_NEAR(q[i][j][l], p[i][j][l], 1e-9);
        FreePol(3, k, q);
      }
      FreePol(dim, k, p);
    }
}

// A node count other than the monomial count is refused before any write.
TEST(PkPolynomial, MakePolyRefusesAWrongNodeCount) {
  std::vector<double> crd(3 * 12, 0.5), sol(12, 1.0);
  poly3d p = AllocPol(3, 2);
  p[1][0][0] = 42;
  int r = -1;
  std::string out =
      dravik::test::capture_stdout([&] { r = gpk_makePoly(3, 2, 12, crd.data(), sol.data(), p); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "  ## ERROR: gpk_makePoly: wrong number of nodes\n");
  EXPECT_EQ(p[1][0][0], 42);
  out = dravik::test::capture_stdout(
      [&] { r = gpk_makePoly3D(2, 12, reinterpret_cast<double3d*>(crd.data()), sol.data(), p); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "  ## ERROR: gpk_makePoly3D: wrong number of nodes\n");
  EXPECT_EQ(p[1][0][0], 42);
  FreePol(3, 2, p);
}

TEST(PkPolynomial, FatalMisuses) {
  std::vector<double> crd(3, 0.0), sol(1, 0.0);
  poly3d p = AllocPol(3, 1), d = AllocPol(3, 0);
  std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] { gpk_makePoly(4, 0, 1, crd.data(), sol.data(), p); }),
              DRAVIK_EXIT_ERROR);
  });
  EXPECT_EQ(out, "  ## ERROR: gpk_makePoly: invalid dimension\n");
  out = dravik::test::capture_stdout(
      [&] { EXPECT_EQ(dravik::catch_exit([&] { DerivPol(3, 5, 1, p, d); }), DRAVIK_EXIT_ERROR); });
  EXPECT_EQ(out, "  ## ERROR: DerivPol: component exceeds dimension\n");
  EXPECT_EQ(DerivPol(3, 5, 0, p, d), 1);
  FreePol(3, 1, p);
  FreePol(3, 0, d);
}

TEST(PkPolynomial, HornerOfOneMonomial) {
  poly3d p = AllocPol(3, 3);
  p[1][1][1] = 1;
  double x[3] = {0.3, -1.7, 2.5};
  EXPECT_DOUBLE_EQ(EvalPolHorner(3, 3, p, x), 0.3 * -1.7 * 2.5);
  FreePol(3, 3, p);
}

TEST(PkPolynomial, PivGaussSolves) {
  double swap[4] = {0, 1, 1, 0}, rhs[2] = {2, 3}, sol[2] = {0, 0};
  ASSERT_EQ(PivGaussSAVE(2, swap, rhs, sol), 1);
  EXPECT_EQ(sol[0], 3);
  EXPECT_EQ(sol[1], 2);
  EXPECT_EQ(swap[0], 0);  // the caller's arrays are left alone
  EXPECT_EQ(rhs[0], 2);
  // A random well-conditioned system: the product with the solution gives back the right side.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  const int n = 6;
  std::vector<double> a(n * n), b(n), s(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i * n + j] = u(rng) + (i == j ? 4 : 0);
    b[i] = u(rng);
  }
  ASSERT_EQ(PivGaussSAVE(n, a.data(), b.data(), s.data()), 1);
  for (int i = 0; i < n; ++i) {
    double r = 0;
    for (int j = 0; j < n; ++j) r += a[i * n + j] * s[j];
    EXPECT_NEAR(r, b[i], 1e-12);
  }
  // A column with no pivot left: refused, nothing written.
  double sing[4] = {1, 2, 2, 4}, keep[2] = {7, 7};
  EXPECT_EQ(PivGaussSAVE(2, sing, rhs, keep), 0);
  EXPECT_EQ(keep[1], 7);
}

TEST(PkPolynomial, CoefficientListsRoundTrip) {
  const int deg = 3, n = gpk_NbrNodePk(3, deg);
  poly3d p = AllocPol(3, deg), q = AllocPol(3, deg);
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= deg - i; ++j)
      for (int l = 0; l <= deg - i - j; ++l) p[i][j][l] = 100 * i + 10 * j + l + 0.5;
  std::vector<double> val(n);
  std::vector<int3d> pw(n);
  ASSERT_EQ(ConvertCustom(deg, p, val.data(), pw.data()), 1);
  // Monomial order: 1, z, z^2, z^3, y, yz, ...
  EXPECT_EQ(val[1], 1.5);
  EXPECT_EQ(pw[4][1], 1);
  for (int m = 0; m < n; ++m) EXPECT_EQ(val[m], 100 * pw[m][0] + 10 * pw[m][1] + pw[m][2] + 0.5);
  ASSERT_EQ(ConvertPol(deg, val.data(), pw.data(), q), 1);
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= deg - i; ++j)
      for (int l = 0; l <= deg - i - j; ++l) EXPECT_EQ(q[i][j][l], p[i][j][l]);
  FreePol(3, deg, p);
  FreePol(3, deg, q);
}

TEST(PkPolynomial, FactorAndStridedAccess) {
  EXPECT_EQ(factor(0), 1);
  EXPECT_EQ(factor(-3), 1);
  EXPECT_EQ(factor(5), 120);
  std::vector<double> rec(40);
  for (int i = 0; i < 40; ++i) rec[i] = i;
  EXPECT_EQ(gpk_getDouble(1, rec.data(), rec.data() + 36, 5), rec.data());
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(gpk_getDouble(10, rec.data(), rec.data() + 36, i), &rec[4 * i]);
  std::vector<int> ent = {1, 2, 3, 0, 4, 5, 6, 0};
  int* e1 = gpk_getIndex(2, ent.data(), ent.data() + 4, 1);
  EXPECT_EQ(e1, &ent[4]);
  double3d crd[3];
  int idx[3] = {3, 1, 10};
  gpk_getLocalCrd(10, rec.data(), rec.data() + 36, 3, crd, idx);
  EXPECT_EQ(crd[0][0], 8);
  EXPECT_EQ(crd[1][2], 2);
  EXPECT_EQ(crd[2][1], 37);
  std::vector<double3d> all(10);
  std::vector<int> packed(6);
  gpk_getGlobalMesh(10, rec.data(), rec.data() + 36, all.data(), 2, 3, ent.data(), ent.data() + 4,
                    packed.data());
  EXPECT_EQ(all[9][0], 36);
  EXPECT_EQ(packed, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(PkPolynomial, ViewerOrderGeometries) {
  using Fill = int (*)(double*);
  const struct {
    Fill fill;
    int dim, k;
  } cases[] = {{gpk_CreateP2TetNubrelGeometry, 3, 2},
               {gpk_CreateP2TriNubrelGeometry, 2, 2},
               {gpk_CreateP3TriNubrelGeometry, 2, 3},
               {gpk_CreateP4TriNubrelGeometry, 2, 4}};
  for (const auto& c : cases) {
    const int n = gpk_NbrNodePk(c.dim, c.k);
    std::vector<double> g(n * (c.dim + 1)), ref(g.size());
    ASSERT_EQ(c.fill(g.data()), 1);
    ASSERT_EQ(gpk_CreatePkGeometry(c.dim, c.k, ref.data()), 1);
    EXPECT_EQ(g, ref);
  }
  // Two listed nodes of the P4 triangle, written out.
  std::vector<double> g(45);
  gpk_CreateP4TriNubrelGeometry(g.data());
  EXPECT_EQ(g[3 * 4 + 0], 0.5);
  EXPECT_EQ(g[3 * 12 + 1], 0.25);
  EXPECT_EQ(g[3 * 14 + 2], 0.5);
}

}  // namespace
