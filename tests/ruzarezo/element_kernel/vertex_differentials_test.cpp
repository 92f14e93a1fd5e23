// Vertex differentials on a P2 mesh of the unit square with curved inner nodes: a global
// polynomial solution of degree k gives its own degree-k part at every vertex and a zero
// (k+1)-th differential; k-th differentials varying linearly give the derivative along the
// argument, checked by evaluation at random points; the strided forms agree with the flat ones.
#include "ruzarezo/element_kernel/vertex_differentials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_mesh.h"

namespace {

struct PkMesh {
  int nbrVer = 0, nbrTri = 0, nbrNod = 0, ord = 0, per = 0;
  std::vector<double> geo, crd;  // crd: node n at 3 (n - 1)
  std::vector<int> tri;          // per nodes per triangle, triangle after triangle
};

// The nx x ny grid of the unit square at degree ord; with curve, the nodes inside the square
// that are not vertices are moved a little.
PkMesh square(int nx, int ny, int ord, bool curve) {
  PkMesh m;
  m.ord = ord, m.nbrVer = (nx + 1) * (ny + 1), m.nbrTri = 2 * nx * ny;
  m.per = gpk_NbrNodePk(2, ord);
  std::vector<double> crd(3, 0.0);
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) crd.insert(crd.end(), {double(i) / nx, double(j) / ny, 0.0});
  std::vector<int> tri(3, 0);
  auto v = [&](int i, int j) { return j * (nx + 1) + i + 1; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      tri.insert(tri.end(),
                 {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i, j + 1)});
  m.geo.resize(3 * m.per);
  gpk_CreatePkGeometry(2, ord, m.geo.data());
  const int most = m.nbrVer + 3 * m.nbrTri * m.per;
  std::vector<double> tot(3 * (most + 1));
  std::vector<int> idx((m.nbrTri + 1) * m.per);
  gpk_WritePkMesh2D(m.nbrVer, crd.data(), m.nbrTri, tri.data(), ord, m.per, m.geo.data(),
                    tot.data(), idx.data(), &m.nbrNod);
  m.crd.assign(tot.begin() + 3, tot.begin() + 3 * (m.nbrNod + 1));
  m.tri.assign(idx.begin() + m.per, idx.end());
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-0.02, 0.02);
  for (int n = m.nbrVer; curve && n < m.nbrNod; ++n) {
    double* p = &m.crd[3 * n];
    if (p[0] > 1e-9 && p[0] < 1 - 1e-9 && p[1] > 1e-9 && p[1] < 1 - 1e-9)
      p[0] += u(rng) / nx, p[1] += u(rng) / ny;
  }
  return m;
}

// Values of f at the degree-k solution nodes of every element, mapped through the element.
std::vector<double> element_values(PkMesh& m, int k, const std::vector<double>& geoSol,
                                   double (*f)(const double*, const void*), const void* ctx) {
  const int ns = gpk_NbrNodePk(2, k);
  std::vector<double> sol(m.nbrTri * ns);
  std::vector<poly3d> map(2);
  for (poly3d& p : map) p = AllocPol(2, m.ord);
  std::vector<double> packed(3 * m.per);
  for (int t = 0; t < m.nbrTri; ++t) {
    for (int q = 0; q < m.per; ++q)
      for (int c = 0; c < 3; ++c) packed[3 * q + c] = m.crd[3 * (m.tri[t * m.per + q] - 1) + c];
    gpk_MapRef2Pk(2, m.ord, m.geo.data(), packed.data(), map.data());
    for (int q = 0; q < ns; ++q) {
      double ref[2] = {geoSol[3 * q + 1], geoSol[3 * q + 2]};
      const double x[2] = {EvalPolHorner(2, m.ord, map[0], ref),
                           EvalPolHorner(2, m.ord, map[1], ref)};
      sol[t * ns + q] = f(x, ctx);
    }
  }
  for (poly3d p : map) FreePol(2, m.ord, p);
  return sol;
}

struct Coefs {
  int k;
  double c[6][6];
};

double eval_coefs(const double* x, const void* ctx) {
  const Coefs& a = *static_cast<const Coefs*>(ctx);
  double s = 0;
  for (int i = 0; i <= a.k; ++i)
    for (int j = 0; i + j <= a.k; ++j) s += a.c[i][j] * std::pow(x[0], i) * std::pow(x[1], j);
  return s;
}

std::vector<poly3d> polys(int n, int dim, int deg) {
  std::vector<poly3d> p(n);
  for (poly3d& q : p) q = AllocPol(dim, deg);
  return p;
}

void release(std::vector<poly3d>& p, int dim, int deg) {
  for (poly3d q : p) FreePol(dim, deg, q);
}

TEST(VertexDifferentials, PolynomialSolutionGivesItsTopDegree) {
  PkMesh m = square(3, 3, 2, true);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int k = 1; k <= 3; ++k) {
    Coefs f{k, {}};
    for (int i = 0; i <= k; ++i)
      for (int j = 0; i + j <= k; ++j) f.c[i][j] = u(rng);
    const int ns = gpk_NbrNodePk(2, k);
    std::vector<double> geoSol(3 * ns);
    gpk_CreatePkGeometry(2, k, geoSol.data());
    std::vector<double> sol = element_values(m, k, geoSol, eval_coefs, &f);
    std::vector<poly3d> dif = polys(m.nbrVer, 2, k), dif2 = polys(m.nbrVer, 2, k);
    std::vector<poly3d> grd = polys(m.nbrVer, 2, k + 1), grd2 = polys(m.nbrVer, 2, k + 1);
    ASSERT_EQ(
        gpk_DiffSolPkMesh(2, 2, m.nbrVer, m.nbrTri, m.per, m.geo.data(), m.crd.data(), m.tri.data(),
                          k, ns, geoSol.data(), sol.data(), dif.data(), 0, nullptr),
        1);
    for (int v = 0; v < m.nbrVer; ++v)
      for (int i = 0; i <= k; ++i)
        for (int j = 0; i + j <= k; ++j)
          EXPECT_NEAR(dif[v][0][i][j], i + j == k ? f.c[i][j] : 0.0, 1e-9) << k << " " << v;
    ASSERT_EQ(gpk_GradDiffMsh(2, 2, m.nbrVer, m.nbrTri, m.per, m.geo.data(), m.crd.data(),
                              m.tri.data(), k, ns, dif.data(), grd.data()),
              1);
    for (int v = 0; v < m.nbrVer; ++v)
      for (int i = 0; i <= k + 1; ++i)
        for (int j = 0; i + j <= k + 1; ++j) EXPECT_NEAR(grd[v][0][i][j], 0, 1e-9);
    // The strided forms over the same arrays.
    const int last = m.nbrTri - 1;
    double* c0 = m.crd.data();
    ASSERT_EQ(
        gpk2_DiffSolPkMesh(2, 2, m.nbrVer, c0, c0 + 3 * (m.nbrVer - 1), m.nbrTri, m.tri.data(),
                           m.tri.data() + last * m.per, m.per, m.geo.data(), k, ns, sol.data(),
                           sol.data() + last * ns, geoSol.data(), dif2.data()),
        1);
    ASSERT_EQ(gpk2_GradDiffMsh(2, 2, m.nbrVer, m.nbrTri, m.per, m.geo.data(), c0,
                               c0 + 3 * (m.nbrVer - 1), m.tri.data(), m.tri.data() + last * m.per,
                               k, dif2.data(), grd2.data(), 1e-4),
              1);
    for (int v = 0; v < m.nbrVer; ++v) {
      for (int i = 0; i <= k; ++i)
        for (int j = 0; i + j <= k; ++j) EXPECT_NEAR(dif2[v][0][i][j], dif[v][0][i][j], 1e-12);
      for (int i = 0; i <= k + 1; ++i)
        for (int j = 0; i + j <= k + 1; ++j) EXPECT_NEAR(grd2[v][0][i][j], 0, 1e-9);
    }
    release(dif, 2, k), release(dif2, 2, k), release(grd, 2, k + 1), release(grd2, 2, k + 1);
  }
}

// Every element flagged: nothing moves; dimension 1: nothing either.
TEST(VertexDifferentials, LeftOutElementsAndDimensions) {
  PkMesh m = square(2, 1, 2, false);
  std::vector<double> geoSol(3 * 3);
  gpk_CreatePkGeometry(2, 1, geoSol.data());
  std::vector<double> sol(m.nbrTri * 3, 1.0);
  std::vector<int> flg(m.nbrTri, 1);
  std::vector<poly3d> dif = polys(m.nbrVer, 2, 1);
  for (poly3d p : dif) p[0][1][0] = 7;
  gpk_DiffSolPkMesh(2, 2, m.nbrVer, m.nbrTri, m.per, m.geo.data(), m.crd.data(), m.tri.data(), 1, 3,
                    geoSol.data(), sol.data(), dif.data(), 1, flg.data());
  gpk_DiffSolPkMesh(1, 2, m.nbrVer, m.nbrTri, m.per, m.geo.data(), m.crd.data(), m.tri.data(), 1, 3,
                    geoSol.data(), sol.data(), dif.data(), 0, nullptr);
  for (poly3d p : dif) EXPECT_EQ(p[0][1][0], 7);
  release(dif, 2, 1);
}

// Vertex k-th differentials whose coefficient m is a_m + g_m . x: the (k+1)-th differential at X
// is sum over m of (g_m . X) X^(alpha_m); a slope of 0.00005 is dropped.
TEST(VertexDifferentials, GradientOfLinearlyVaryingDifferentials) {
  PkMesh m = square(3, 2, 1, false);
  const int k = 2;
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(-1, 1);
  double a[3], g[3][2];
  for (int q = 0; q < 3; ++q) a[q] = u(rng), g[q][0] = u(rng), g[q][1] = u(rng);
  g[2][0] = g[2][1] = 0.00005;  // the monomial x^2
  std::vector<poly3d> dif = polys(m.nbrVer, 2, k), grd = polys(m.nbrVer, 2, k + 1);
  for (int v = 0; v < m.nbrVer; ++v)
    for (int q = 0; q <= k; ++q)  // coefficient of x^q y^(k-q)
      dif[v][0][q][k - q] = a[q] + g[q][0] * m.crd[3 * v] + g[q][1] * m.crd[3 * v + 1];
  ASSERT_EQ(gpk_GradDiffMsh(2, 1, m.nbrVer, m.nbrTri, 3, m.geo.data(), m.crd.data(), m.tri.data(),
                            k, 6, dif.data(), grd.data()),
            1);
  for (int v = 0; v < m.nbrVer; ++v)
    for (int t = 0; t < 3; ++t) {
      double X[2] = {u(rng), u(rng)};
      double want = 0;
      for (int q = 0; q < 2; ++q)  // the third monomial's slopes are dropped
        want += (g[q][0] * X[0] + g[q][1] * X[1]) * std::pow(X[0], q) * std::pow(X[1], k - q);
      EXPECT_NEAR(EvalPolHorner(2, k + 1, grd[v], X), want, 1e-12) << v;
    }
  release(dif, 2, k), release(grd, 2, k + 1);
}

}  // namespace
