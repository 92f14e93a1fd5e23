// Jacobian and Frobenius control coefficients of quadratic triangles and tetrahedra. The oracle
// evaluates the Bernstein form of the coefficients (multi-indices enumerated here, not through
// the index functions) and compares it with the determinant or the squared edge derivatives of
// the element map, differentiated by central differences (exact up to rounding on quadratics).
#include "core/kernel/base/highorder/control_coefficients.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/highorder/bezier_tables.h"
#include "core/kernel/base/highorder/p2_coefficients.h"
#include "host_jump.h"

namespace {

namespace ho = dravik::highorder;
using dravik::test::host_jump;

using Idx3 = std::array<int, 3>;
using Idx4 = std::array<int, 4>;

// Multi-indices of degree d in coefficient order: first ascending, second descending, then the
// third ascending (tetrahedra).
std::vector<Idx3> triangle_order(int d) {
  std::vector<Idx3> o;
  for (int i = 0; i <= d; ++i)
    for (int j = d - i; j >= 0; --j) o.push_back({i, j, d - i - j});
  return o;
}
std::vector<Idx4> tetra_order(int d) {
  std::vector<Idx4> o;
  for (int i = 0; i <= d; ++i)
    for (int j = d - i; j >= 0; --j)
      for (int k = 0; k <= d - i - j; ++k) o.push_back({i, j, k, d - i - j - k});
  return o;
}

double fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }

template <size_t D>
double bernstein(const std::array<int, D>& a, const double* x) {
  int n = 0;
  double b = 1;
  for (size_t c = 0; c < D; ++c) n += a[c], b *= std::pow(x[c], a[c]) / fact(a[c]);
  return b * fact(n);
}

// Node multi-indices of the quadratic elements in their node order.
const Idx3 kTriNodes[6] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
const Idx4 kTetNodes[10] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}, {1, 1, 0, 0},
                            {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

// Map of the Bezier element of control points crd (node order) at barycentric x.
template <size_t D, size_t N>
void map(const std::array<int, D> (&nodes)[N], const double (*crd)[3], const double* x,
         double* out) {
  out[0] = out[1] = out[2] = 0;
  for (size_t n = 0; n < N; ++n)
    for (int c = 0; c < 3; ++c) out[c] += bernstein(nodes[n], x) * crd[n][c];
}

// Derivative of the map along barycentric direction dir (central differences).
template <size_t D, size_t N>
void along(const std::array<int, D> (&nodes)[N], const double (*crd)[3], const double* x,
           const double* dir, double* out) {
  const double h = 1e-4;
  double xp[D], xm[D], fp[3], fm[3];
  for (size_t c = 0; c < D; ++c) xp[c] = x[c] + h * dir[c], xm[c] = x[c] - h * dir[c];
  map(nodes, crd, xp, fp);
  map(nodes, crd, xm, fm);
  for (int c = 0; c < 3; ++c) out[c] = (fp[c] - fm[c]) / (2 * h);
}

template <size_t D>
double bernstein_sum(const std::vector<std::array<int, D>>& order, const double* N,
                     const double* x) {
  double s = 0;
  for (size_t p = 0; p < order.size(); ++p) s += N[p] * bernstein(order[p], x);
  return s;
}

void random_curved(std::mt19937_64& rng, int n, double (*crd)[3]) {
  std::uniform_real_distribution<double> jitter(-0.15, 0.15);
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c) crd[k][c] += jitter(rng);
}

// Straight quadratic triangle: vertices and midpoints.
void straight_triangle(const double v[3][3], double (*crd)[3]) {
  static const int ends[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) {
      crd[k][c] = v[k][c];
      crd[3 + k][c] = (v[ends[k][0]][c] + v[ends[k][1]][c]) / 2;
    }
}

TEST(ControlTables, QuadraticTablesHoldTheListedRows) {
  // (first vector, second vector, target, weight) of the triangle Jacobian rows.
  const int rows[9][13] = {
      {0, 1, 1, 1, 0, 1, 0, 0, 2, 1, 0, 1, 0}, {0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1},
      {0, 1, 1, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2}, {0, 2, 0, 1, 1, 0, 0, 0, 2, 1, 0, 1, 3},
      {0, 2, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 4}, {0, 2, 0, 1, 1, 0, 1, 0, 1, 2, 0, 0, 5},
      {1, 1, 0, 2, 0, 0, 0, 0, 2, 1, 0, 1, 6}, {1, 1, 0, 2, 0, 0, 0, 1, 1, 1, 1, 0, 7},
      {1, 1, 0, 2, 0, 0, 1, 0, 1, 2, 0, 0, 8}};
  const int targets[9][3] = {{0, 0, 2}, {0, 1, 1}, {1, 0, 1}, {0, 1, 1}, {0, 2, 0},
                             {1, 1, 0}, {1, 0, 1}, {1, 1, 0}, {2, 0, 0}};
  const double weights[9] = {4, 2, 2, 2, 4, 2, 2, 2, 4};
  for (int r = 0; r < 9; ++r) {
    const int crs = ho::P2TriDot[r][0];
    const auto& v1 = ho::P2TriVec[ho::P2TriCrs[crs][0]];
    const auto& v2 = ho::P2TriVec[ho::P2TriCrs[crs][1]];
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(v1[c], rows[r][c]) << r;
      EXPECT_EQ(v2[c], rows[r][6 + c]) << r;
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ho::P2TriDot[r][1 + c], targets[r][c]) << r;
    EXPECT_EQ(ho::P2TriDotCof[r], weights[r]);
  }
  EXPECT_EQ(ho::P2TetDot[0][0], 0);
  EXPECT_EQ(ho::P2TetDot[0][1], 2);
  EXPECT_EQ((Idx4{ho::P2TetDot[0][2], ho::P2TetDot[0][3], ho::P2TetDot[0][4], ho::P2TetDot[0][5]}),
            (Idx4{0, 0, 0, 3}));
  EXPECT_EQ(ho::P2TetDotCof[0], 8);
  EXPECT_EQ(ho::P2TetDot[1][1], 3);
  EXPECT_EQ((Idx4{ho::P2TetDot[1][2], ho::P2TetDot[1][3], ho::P2TetDot[1][4], ho::P2TetDot[1][5]}),
            (Idx4{0, 0, 1, 2}));
  EXPECT_DOUBLE_EQ(ho::P2TetDotCof[1], 8.0 / 3);
  const int8_t fro0[6] = {0, 1, 1, 0, 0, 2}, fro1[6] = {0, 0, 2, 1, 0, 1},
               fro2[6] = {1, 0, 1, 0, 1, 1};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(ho::fro_P2TriVec[0][c], fro0[c]);
    EXPECT_EQ(ho::fro_P2TriVec[1][c], fro1[c]);
    EXPECT_EQ(ho::fro_P2TriVec[2][c], fro2[c]);
  }
}

TEST(IndexFunctions, EnumerateTheLatticeInOrderAndRefuseOutsiders) {
  for (int d = 0; d <= 9; ++d) {
    const auto t = triangle_order(d);
    for (size_t p = 0; p < t.size(); ++p) EXPECT_EQ(posTri(d, t[p][0], t[p][1], t[p][2]), int(p));
    const auto q = tetra_order(d);
    for (size_t p = 0; p < q.size(); ++p)
      EXPECT_EQ(posTet(d, q[p][0], q[p][1], q[p][2], q[p][3]), int(p));
    for (int i = 0; i <= d; ++i) EXPECT_EQ(posEdg(d, i), i);
  }
  struct Case {
    std::function<void()> call;
    const char* line;
  };
  const Case cases[] = {
      {[] { posTri(2, 3, 0, -1); }, " #ERROR : posTri wrong coefficients in input\n"},
      {[] { posTri(2, 1, 0, 0); }, " #ERROR : posTri wrong coefficients in input\n"},
      {[] { posTet(3, 1, 1, 1, 1); }, " #ERROR :posTet wrong coefficients in input\n"},
      {[] { posTet(2, 0, 0, 3, -1); }, " #ERROR :posTet wrong coefficients in input\n"},
      {[] { posEdg(4, 5); }, " #ERROR :posEdg wrong coefficients in input\n"}};
  for (const Case& c : cases) {
    int code = 0;
    const std::string err = dravik::test::capture_stderr([&] { code = host_jump(c.call); });
    EXPECT_EQ(code, 4) << c.line;
    EXPECT_EQ(err, c.line);
  }
}

TEST(ControlCoefficients, TriangleJacobianAndFrobeniusAreTheBernsteinFormsOfTheMap) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> r(0, 1);
  const auto order = triangle_order(2);
  const double met[6] = {2.0, 0.3, -0.2, 1.5, 0.1, 0.7};
  for (int trial = 0; trial < 10; ++trial) {
    const double v[3][3] = {{0, 0, 0}, {1, 0.1, 0.2}, {0.2, 0.9, -0.1}};
    double crd[6][3];
    straight_triangle(v, crd);
    random_curved(rng, 6, crd);
    double J[6], F[6], A[6];
    ComputeP2TriangleControlCoefficients(crd, J);
    compute_p2_triangle_froebenius_coefficients(crd, F);
    compute_p2_triangle_froebenius_coefficients_aniso(crd, met, A);
    for (int pt = 0; pt < 5; ++pt) {
      const double a = r(rng), b = r(rng) * (1 - a), x[3] = {1 - a - b, a, b};
      const double d2[3] = {-1, 1, 0}, d3[3] = {-1, 0, 1};
      double t2[3], t3[3];
      along(kTriNodes, crd, x, d2, t2);
      along(kTriNodes, crd, x, d3, t3);
      EXPECT_NEAR(bernstein_sum(order, J, x), t2[0] * t3[1] - t2[1] * t3[0], 1e-7);
      const double dirs[3][3] = {{0, 1, -1}, {-1, 0, 1}, {1, -1, 0}};
      double iso = 0, aniso = 0;
      for (const auto& s : dirs) {
        double t[3];
        along(kTriNodes, crd, x, s, t);
        iso += t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
        aniso += met[0] * t[0] * t[0] + 2 * met[1] * t[0] * t[1] + 2 * met[2] * t[0] * t[2] +
                 met[3] * t[1] * t[1] + 2 * met[4] * t[1] * t[2] + met[5] * t[2] * t[2];
      }
      EXPECT_NEAR(bernstein_sum(order, F, x), iso, 1e-7);
      EXPECT_NEAR(bernstein_sum(order, A, x), aniso, 1e-7);
    }
  }
}

TEST(ControlCoefficients, TetrahedronJacobianIsTheBernsteinFormOfTheMap) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> r(0, 1);
  const auto order = tetra_order(3);
  const double v[4][3] = {{0, 0, 0}, {1, 0.1, 0}, {0.1, 1, 0.2}, {0.2, 0.1, 1.1}};
  const int ends[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  double crd[10][3];
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) crd[k][c] = v[k][c];
  for (int e = 0; e < 6; ++e)
    for (int c = 0; c < 3; ++c) crd[4 + e][c] = (v[ends[e][0]][c] + v[ends[e][1]][c]) / 2;
  random_curved(rng, 10, crd);
  double J[20];
  ComputeP2TetraControlCoefficients(crd, J);
  for (int pt = 0; pt < 10; ++pt) {
    double x[4] = {r(rng), r(rng), r(rng), r(rng)};
    const double s = x[0] + x[1] + x[2] + x[3];
    for (double& c : x) c /= s;
    const double d[3][4] = {{-1, 1, 0, 0}, {-1, 0, 1, 0}, {-1, 0, 0, 1}};
    double t[3][3];
    for (int k = 0; k < 3; ++k) along(kTetNodes, crd, x, d[k], t[k]);
    const double det = t[2][0] * (t[0][1] * t[1][2] - t[0][2] * t[1][1]) +
                       t[2][1] * (t[0][2] * t[1][0] - t[0][0] * t[1][2]) +
                       t[2][2] * (t[0][0] * t[1][1] - t[0][1] * t[1][0]);
    EXPECT_NEAR(bernstein_sum(order, J, x), det, 1e-7);
  }
}

TEST(ControlCoefficients, StraightElementsGiveEqualCoefficients) {
  const double v[3][3] = {{0.5, 0.2, 0.3}, {2, 0.4, -0.1}, {0.1, 1.7, 0.2}};
  double crd[6][3];
  straight_triangle(v, crd);
  double J[6], F[6], A[6];
  ComputeP2TriangleControlCoefficients(crd, J);
  compute_p2_triangle_froebenius_coefficients(crd, F);
  const double id[6] = {1, 0, 0, 1, 0, 1};
  compute_p2_triangle_froebenius_coefficients_aniso(crd, id, A);
  double e1[3], e2[3], sq = 0;
  for (int c = 0; c < 3; ++c) e1[c] = v[1][c] - v[0][c], e2[c] = v[2][c] - v[0][c];
  for (int a = 0; a < 3; ++a)
    for (int c = 0; c < 3; ++c) sq += std::pow(v[a][c] - v[(a + 1) % 3][c], 2);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(J[k], e1[0] * e2[1] - e1[1] * e2[0], 1e-14);
    EXPECT_NEAR(F[k], sq, 1e-13);
    EXPECT_NEAR(A[k], F[k], 1e-13);
  }
  // Added into N: a second call without zeroing doubles the coefficients.
  double N[6] = {0, 0, 0, 0, 0, 0};
  for (int pass = 0; pass < 2; ++pass)
    ComputeTriangleControlCoefficients(2, N, crd, ho::P2TriVec, ho::P2TriCrs, 9, ho::P2TriDot,
                                       ho::P2TriDotCof, ho::P2TriBez2Lag.data());
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(N[k], 2 * J[k], 1e-14);

  const double w[4][3] = {{0, 0, 0}, {1.2, 0, 0.1}, {0.3, 0.9, 0}, {0.2, 0.1, 0.8}};
  const int ends[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  double tet[10][3];
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) tet[k][c] = w[k][c];
  for (int e = 0; e < 6; ++e)
    for (int c = 0; c < 3; ++c) tet[4 + e][c] = (w[ends[e][0]][c] + w[ends[e][1]][c]) / 2;
  double T[20];
  ComputeP2TetraControlCoefficients(tet, T);
  // Six times the signed volume: the determinant of the edge vectors from vertex 0.
  double a[3], b[3], c[3];
  for (int k = 0; k < 3; ++k)
    a[k] = w[1][k] - w[0][k], b[k] = w[2][k] - w[0][k], c[k] = w[3][k] - w[0][k];
  const double six_vol = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                         a[2] * (b[0] * c[1] - b[1] * c[0]);
  for (int k = 0; k < 20; ++k) EXPECT_NEAR(T[k], six_vol, 1e-14) << k;
}

TEST(P2TriangleQuality, EquilateralMirrorAndFlat) {
  const double s3 = std::sqrt(3.0) / 2;
  // Nodes: vertices 1..3, midpoints 4..6; the mirror swaps vertices 2 and 3.
  const double crd[6][3] = {{0, 0, 0},   {1, 0, 0},         {0.5, s3, 0},
                            {0.5, 0, 0}, {0.75, s3 / 2, 0}, {0.25, s3 / 2, 0}};
  struct Case {
    int tri[3], p2[3];
    double want;
  };
  const Case cases[] = {{{1, 2, 3}, {4, 5, 6}, 1.0}, {{1, 3, 2}, {6, 5, 4}, -1.0}};
  for (const Case& c : cases) {
    double val = 0;
    kr_quality_p2tri(crd, c.tri, c.p2, &val);
    EXPECT_NEAR(val, c.want, 1e-14);
  }
  // A flat triangle: the smallest Jacobian coefficient 0 is taken as 1e-15.
  const double flat[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5, 0, 0}, {1.5, 0, 0}, {1, 0, 0}};
  const int tri[3] = {1, 2, 3}, p2[3] = {4, 5, 6};
  double val = 0;
  kr_quality_p2tri(flat, tri, p2, &val);
  EXPECT_TRUE(std::isfinite(val));
  EXPECT_GT(val, 1e14);
}

}  // namespace
