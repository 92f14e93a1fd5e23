// Reference sub-meshes against brute-force lattice enumeration and determinant volumes, the
// reordering into lattice order, element differentials of linear fields on curved elements
// (exact gradient, zero second differential), the least-squares projection, and the refusals.
#include "ruzarezo/element_kernel/reference_submesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

namespace {

double det3(const double* p, const double* q, const double* r, const double* s) {
  double a[3], b[3], c[3];
  for (int i = 0; i < 3; ++i) a[i] = q[i] - p[i], b[i] = r[i] - p[i], c[i] = s[i] - p[i];
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

TEST(ReferenceSubmesh, LatticeNumbering) {
  for (int n = 1; n <= 4; ++n) {
    const int nv = (n + 1) * (n + 2) * (n + 3) / 6;
    EXPECT_EQ(IdxRefTetMsh(n, 0, 0, 0), 1);
    EXPECT_EQ(IdxRefTetMsh(n, 0, 0, n), nv);
    // Brute force: in the order c, then b, then a, the numbers run 1, 2, ...
    int expect = 1;
    for (int c = 0; c <= n; ++c)
      for (int b = 0; b <= n - c; ++b)
        for (int a = 0; a <= n - b - c; ++a) EXPECT_EQ(IdxRefTetMsh(n, a, b, c), expect++);
  }
}

TEST(ReferenceSubmesh, CountsAndVolumes) {
  const struct {
    int n, ver, tri, tet, oct, pri, ctet;
  } cases[] = {{1, 4, 1, 1, 0, 0, 1},
               {2, 10, 4, 8, 0, 2, 2},
               {3, 20, 9, 27, 1, 6, 3},
               {4, 35, 16, 64, 4, 12, 4}};
  for (const auto& c : cases) {
    std::vector<double> crd(3 * c.ver);
    std::vector<int> tet(4 * c.tet), pri(6 * c.pri + 6), oct(8 * c.oct + 8), ctet(4 * c.ctet);
    int nv, nt, np, no;
    ASSERT_EQ(gpk_RefTetMshTetras(c.n, &nv, crd.data(), &nt, tet.data()), 1);
    EXPECT_EQ(nv, c.ver);
    ASSERT_EQ(nt, c.tet);
    int sv, st;
    gpk_StatsRefTetMsh(c.n, &sv, &st);
    EXPECT_EQ(sv, c.ver);
    EXPECT_EQ(st, c.tet);
    for (int v = 0; v < nv; ++v) {  // point numbers match the lattice formula
      const int a = std::lround(crd[3 * v] * c.n), b = std::lround(crd[3 * v + 1] * c.n),
                cc = std::lround(crd[3 * v + 2] * c.n);
      EXPECT_EQ(IdxRefTetMsh(c.n, a, b, cc), v + 1);
    }
    for (int t = 0; t < nt; ++t) {
      const int* q = &tet[4 * t];
      EXPECT_NEAR(det3(&crd[3 * (q[0] - 1)], &crd[3 * (q[1] - 1)], &crd[3 * (q[2] - 1)],
                       &crd[3 * (q[3] - 1)]) /
                      6,
                  1.0 / (6 * c.n * c.n * c.n), 1e-14)
          << c.n << " " << t;
    }
    ASSERT_EQ(RefTetMsh(c.n, &nv, crd.data(), &nt, ctet.data(), &np, pri.data(), &no, oct.data()),
              1);
    EXPECT_EQ(nt, c.ctet);
    EXPECT_EQ(np, c.pri);
    EXPECT_EQ(no, c.oct);
    // Every cube is an axis-aligned cube of side 1/n with A0 at its low corner.
    for (int o = 0; o < no; ++o) {
      const double* a0 = &crd[3 * (oct[8 * o] - 1)];
      const int off[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
      for (int k = 0; k < 8; ++k)
        for (int d = 0; d < 3; ++d)
          EXPECT_NEAR(crd[3 * (oct[8 * o + k] - 1) + d] - a0[d], off[k][d] / double(c.n), 1e-15);
    }
    std::vector<double> tc(3 * ((c.n + 1) * (c.n + 2) / 2), 0.0);
    std::vector<int> tri(3 * c.tri);
    ASSERT_EQ(gpk_RefTriMsh(c.n, &nv, tc.data(), &nt, tri.data()), 1);
    EXPECT_EQ(nv, (c.n + 1) * (c.n + 2) / 2);
    ASSERT_EQ(nt, c.tri);
    for (int t = 0; t < nt; ++t) {
      const double* p = &tc[3 * (tri[3 * t] - 1)];
      const double* q = &tc[3 * (tri[3 * t + 1] - 1)];
      const double* r = &tc[3 * (tri[3 * t + 2] - 1)];
      EXPECT_NEAR(((q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])) / 2,
                  1.0 / (2 * c.n * c.n), 1e-15);
    }
    const std::string out =
        dravik::test::capture_stdout([&] { gpk_StatsRefTriMsh(c.n, &sv, &st); });
    EXPECT_EQ(st, c.tri);
    EXPECT_EQ(out, "  nbrTri " + std::to_string(c.tri) + "\n");
  }
}

TEST(ReferenceSubmesh, ReorderIntoLatticeOrder) {
  // Halves round up: 0.4999 goes to 0, 0.5 to 1 at n = 1.
  double geo[6] = {0.5001, 0.4999, 0, 0.5, 0.5, 0};
  double sol[2] = {10, 20}, out[2];
  int idx[2];
  double g0[3] = {geo[0], geo[1], geo[2]}, g1[3] = {geo[3], geo[4], geo[5]};
  gpk_RefEntVertexOrder(2, 1, 1, g0, sol, out, idx);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(idx[0], 0);
  double one[2] = {0, 0};
  gpk_RefEntVertexOrder(2, 1, 1, g1, sol + 1, one, idx);
  EXPECT_EQ(idx[1], 0);
  EXPECT_EQ(one[1], 20);
  // The P3 tetrahedron's nodes: each value lands at its lattice number.
  std::vector<double> g(4 * 20), v(20), o(20);
  std::vector<int> ix(20);
  gpk_CreatePkGeometry(3, 3, g.data());
  for (int i = 0; i < 20; ++i) v[i] = 100 + i;
  gpk_RefEntVertexOrder(3, 3, 20, g.data(), v.data(), o.data(), ix.data());
  for (int i = 0; i < 20; ++i) {
    const int p = IdxRefTetMsh(3, std::lround(3 * g[4 * i + 1]), std::lround(3 * g[4 * i + 2]),
                               std::lround(3 * g[4 * i + 3])) -
                  1;
    EXPECT_EQ(o[p], 100 + i);
    EXPECT_EQ(ix[p], i);
  }
}

// A curved P2 element (triangle and tetrahedron) and a P2 solution of the linear function
// 0.7 - 1.3 x + 0.4 y (+ 2.1 z): first differential = the gradient, second = 0.
TEST(ReferenceSubmesh, DifferentialsOfALinearField) {
  const double grad[3] = {-1.3, 0.4, 2.1};
  for (int dim = 2; dim <= 3; ++dim) {
    const int nn = gpk_NbrNodePk(dim, 2);
    std::vector<double> geo(nn * (dim + 1)), crd(3 * nn, 0.0), sol(nn);
    gpk_CreatePkGeometry(dim, 2, geo.data());
    std::mt19937 rng(dim);
    std::uniform_real_distribution<double> u(-0.04, 0.04);
    for (int m = 0; m < nn; ++m)
      for (int c = 0; c < dim; ++c)
        crd[3 * m + c] = geo[m * (dim + 1) + 1 + c] * (1 + 0.3 * c) + (m > dim ? u(rng) : 0.0);
    std::vector<int> idx(nn);
    for (int m = 0; m < nn; ++m) idx[m] = m + 1;
    // The solution nodes are the mesh nodes: their physical places are the node coordinates.
    for (int m = 0; m < nn; ++m) {
      sol[m] = 0.7;
      for (int c = 0; c < dim; ++c) sol[m] += grad[c] * crd[3 * m + c];
    }
    poly3d d1 = AllocPol(dim, 1), d2 = AllocPol(dim, 2);
    ASSERT_EQ(gpk_ElementDifferential(dim, 1, 2, nn, geo.data(), idx.data(), crd.data(), 2, nn,
                                      geo.data(), sol.data(), d1),
              1);
    for (int c = 0; c < dim; ++c) {
      const double got = dim == 2 ? (c == 0 ? d1[0][1][0] : d1[0][0][1])
                                  : (c == 0   ? d1[1][0][0]
                                     : c == 1 ? d1[0][1][0]
                                              : d1[0][0][1]);
      EXPECT_NEAR(got, grad[c], 1e-12) << dim << " " << c;
    }
    gpk_ElementDifferential(dim, 2, 2, nn, geo.data(), idx.data(), crd.data(), 2, nn, geo.data(),
                            sol.data(), d2);
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2 - i; ++j)
        for (int l = 0; l <= (dim == 3 ? 2 - i - j : 0); ++l)
          EXPECT_NEAR(dim == 3 ? d2[i][j][l] : d2[0][i][j], 0, 1e-10);
    FreePol(dim, 1, d1), FreePol(dim, 2, d2);
  }
}

TEST(ReferenceSubmesh, LeastSquaresAndIntegrals) {
  EXPECT_DOUBLE_EQ(IntegXk(2, 0, 3), 9);
  EXPECT_DOUBLE_EQ(IntegXk(0, -1, 2), 3);
  double x[5] = {0, 0.3, 0.5, 1.2, 2}, s[5];
  for (int i = 0; i < 5; ++i) s[i] = 1.5 - 0.25 * x[i];
  for (int deg = 1; deg <= 3; ++deg) {
    double pol[4] = {9, 9, 9, 9};
    dravik::test::capture_stdout([&] { InterpLsquare1D(deg, 5, x, s, pol); });
    EXPECT_NEAR(pol[0], 1.5, 1e-9);
    EXPECT_NEAR(pol[1], -0.25, 1e-9);
    for (int m = 2; m <= deg; ++m) EXPECT_NEAR(pol[m], 0, 1e-8);
  }
  double two[2] = {0, 1}, v[2] = {1, 3}, p[2];
  EXPECT_EQ(dravik::test::capture_stdout([&] { InterpLsquare1D(1, 2, two, v, p); }),
            "Mat\n1.000000 0.500000 \n0.500000 0.333333 \nVec 2.000000 1.166667 \n");
  EXPECT_EQ(gpk_libtet_test(0, nullptr), 0);
}

TEST(ReferenceSubmesh, Refusals) {
  double g[4] = {1, 0, 0, 0}, s[1] = {0}, o[1];
  int ix[1];
  double3d gr[1], ge[1];
  double ve[1];
  poly3d d = AllocPol(3, 1);
  const struct {
    std::function<void()> call;
    const char* out;
  } cases[] = {{[&] { gpk_RefEntVertexOrder(4, 1, 1, g, s, o, ix); },
                "  ##ERROR: gpkRefEntVertexOrder: invalid dimension\n"},
               {[&] { gpk_GradEntPk(1, 1, 1, g, ix, g, 1, 1, g, s, gr, ge, ve); },
                "  ##ERROR: gpk_GradEntPk: invalid dimension\n"},
               {[&] { gpk_GradEntPk(2, 1, 3, g, ix, g, 2, 5, g, s, gr, ge, ve); },
                "## ERROR : wrong number of nodes for a P2 solution\n"},
               {[&] { gpk_ElementDifferential(0, 1, 1, 1, g, ix, g, 1, 1, g, s, d); },
                "  ##ERROR: gpk_ElementDifferential: invalid dimension\n"},
               {[&] { IntegXk(1, 2, 1); }, "## ERROR : invalid integration interval"}};
  for (const auto& c : cases) {
    std::string err;
    const std::string out = dravik::test::capture_stdout([&] {
      err = dravik::test::capture_stderr(
          [&] { EXPECT_EQ(dravik::catch_exit(c.call), DRAVIK_EXIT_ERROR) << c.out; });
    });
    // Said once, on one stream or the other.
    EXPECT_EQ(out + err, c.out);
  }
  FreePol(3, 1, d);
}

}  // namespace
