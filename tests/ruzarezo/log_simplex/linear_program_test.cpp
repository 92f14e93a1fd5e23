// The small linear programs against vertex enumeration, the solver's edge cases, the 2x2 and
// 3x3 matrix routines, and the sample direction tables.
#include "ruzarezo/log_simplex/linear_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <type_traits>
#include <vector>

#include "capture.h"

namespace {

using Rows = std::vector<std::vector<double>>;

std::vector<double*> pointers(Rows& a) {
  std::vector<double*> p;
  for (auto& r : a) p.push_back(r.data());
  return p;
}

// Minimum of c.x over A x >= b by enumerating every vertex (n active constraints), the
// independent oracle; +inf when no vertex is feasible.
double brute_minimum(const Rows& A, const std::vector<double>& b, const std::vector<double>& c) {
  const int m = static_cast<int>(A.size()), n = static_cast<int>(c.size());
  double best = INFINITY;
  std::vector<int> idx(n);
  std::function<void(int, int)> rec = [&](int k, int from) {
    if (k == n) {
      // Gaussian elimination with partial pivoting on the chosen rows.
      std::vector<std::vector<double>> M(n, std::vector<double>(n + 1));
      for (int r = 0; r < n; ++r) {
        for (int j = 0; j < n; ++j) M[r][j] = A[idx[r]][j];
        M[r][n] = b[idx[r]];
      }
      for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int r = col; r < n; ++r)
          if (std::fabs(M[r][col]) > std::fabs(M[piv][col])) piv = r;
        if (std::fabs(M[piv][col]) < 1e-12) return;
        std::swap(M[piv], M[col]);
        for (int r = 0; r < n; ++r) {
          if (r == col) continue;
          const double f = M[r][col] / M[col][col];
          for (int j = col; j <= n; ++j) M[r][j] -= f * M[col][j];
        }
      }
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = M[j][n] / M[j][j];
      for (int i = 0; i < m; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j) s += A[i][j] * x[j];
        if (s < b[i] - 1e-9) return;
      }
      double v = 0;
      for (int j = 0; j < n; ++j) v += c[j] * x[j];
      best = std::min(best, v);
      return;
    }
    for (int i = from; i < m; ++i) idx[k] = i, rec(k + 1, i + 1);
  };
  rec(0, 0);
  return best;
}

TEST(Simplexe, OneVariableCases) {
  Rows A = {{1}};
  auto pa = pointers(A);
  double b[1] = {1}, c[1] = {1}, x0[1] = {5}, x[1] = {-7};
  EXPECT_EQ(Simplexe(1, 1, pa.data(), b, c, x0, x), 1);
  EXPECT_EQ(x[0], 1.0);
  x0[0] = 0, x[0] = -7;
  int r = 2;
  const std::string out =
      dravik::test::capture_stdout([&] { r = Simplexe(1, 1, pa.data(), b, c, x0, x); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "##ERROR : constraint1    0 x0 is not an admissible point1 1 must be <= 0 \n");
  EXPECT_EQ(x[0], -7.0);
  // No negative reduced cost: Simplexe leaves x alone, the earlier variant writes x0.
  double zero[1] = {0};
  x0[0] = 5, x[0] = -7;
  EXPECT_EQ(Simplexe(1, 1, pa.data(), b, zero, x0, x), 1);
  EXPECT_EQ(x[0], -7.0);
  EXPECT_EQ(SimplexeSAVE(1, 1, pa.data(), b, zero, x0, x), 1);
  EXPECT_EQ(x[0], 5.0);
  EXPECT_EQ(SimplexeSAVE(1, 1, pa.data(), b, c, x0, x), 1);
  EXPECT_EQ(x[0], 1.0);
}

// Random bounded programs (the objective lies in the cone of the constraint normals, as the
// log-simplex programs do) from random feasible starts, against vertex enumeration.
TEST(Simplexe, RandomProgramsReachTheVertexOptimum) {
  std::mt19937 g(3);
  std::uniform_real_distribution<double> u(-1, 1), pos(0.1, 1);
  for (int n = 2; n <= 3; ++n)
    for (int t = 0; t < 60; ++t) {
      const int m = 4 + t % 12;
      Rows A(m, std::vector<double>(n));
      std::vector<double> b(m), c(n, 0.0), x0(n), x(n, 0.0);
      for (auto& r : A)
        for (double& v : r) v = u(g);
      for (int i = 0; i < m; ++i) {
        const double w = pos(g);
        for (int j = 0; j < n; ++j) c[j] += w * A[i][j];
      }
      for (double& v : x0) v = 3 * u(g);
      for (int i = 0; i < m; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j) s += A[i][j] * x0[j];
        b[i] = s - pos(g);  // x0 strictly inside
      }
      const double want = brute_minimum(A, b, c);
      auto pa = pointers(A);
      ASSERT_EQ(Simplexe(m, n, pa.data(), b.data(), c.data(), x0.data(), x.data()), 1);
      double got = 0;
      for (int j = 0; j < n; ++j) got += c[j] * x[j];
      EXPECT_NEAR(got, want, 1e-7 * (1 + std::fabs(want))) << n << " " << t;
      for (int i = 0; i < m; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j) s += A[i][j] * x[j];
        EXPECT_GE(s, b[i] - 1e-9);
      }
    }
}

// Several constraints through the optimum (a degenerate vertex): no pivot on a zero entry, and
// the optimum is reached, finite.
TEST(Simplexe, DegenerateOptimumStaysFinite) {
  // min x + y with x >= 0, y >= 0, x + y >= 0, x - y >= 0, y - x >= 0, from (2, 3).
  Rows A = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {-1, 1}};
  auto pa = pointers(A);
  double b[5] = {0, 0, 0, -1, -1}, c[2] = {1, 1}, x0[2] = {2, 2.5}, x[2] = {0, 0};
  EXPECT_EQ(Simplexe(5, 2, pa.data(), b, c, x0, x), 1);
  EXPECT_NEAR(x[0], 0, 1e-12);
  EXPECT_NEAR(x[1], 0, 1e-12);
  // The square's corner reached through two tied constraints.
  Rows B = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
  auto pb = pointers(B);
  double bb[5] = {1, 1, 2, 3, 3}, cc[2] = {1, 1}, y0[2] = {4, 5}, y[2] = {0, 0};
  EXPECT_EQ(Simplexe(5, 2, pb.data(), bb, cc, y0, y), 1);
  EXPECT_TRUE(std::isfinite(y[0]) && std::isfinite(y[1]));
  EXPECT_NEAR(y[0] + y[1], 2.0, 1e-12);
}

// The first program of the log-simplex metric for x^2 + y^2: every sample on the unit circle,
// u^T L u >= 0.001, minimise the trace. Many constraints meet at the optimum L = 0.001 I (the
// samples average to the identity), a degenerate vertex.
TEST(Simplexe, CircleProgramOfTheLogSimplex) {
  Rows A(21, std::vector<double>(3));
  std::vector<double> b(21, 0.001), c = {1, 0, 1};
  for (int k = 0; k < 21; ++k) {
    const double x = gpk_msh_crd2[k][0], y = gpk_msh_crd2[k][1];
    A[k] = {x * x, 2 * x * y, y * y};
  }
  const double s = 0.001 / 0.25 - 2 * std::log(0.5);
  std::vector<double> x0 = {s, 0, s}, x(3, 0.0);
  auto pa = pointers(A);
  ASSERT_EQ(Simplexe(21, 3, pa.data(), b.data(), c.data(), x0.data(), x.data()), 1);
  for (double v : x) ASSERT_TRUE(std::isfinite(v));
  // Within the solver's reduced-cost tolerance.
  EXPECT_NEAR(x[0] + x[2], brute_minimum(A, b, c), 1e-8);
  EXPECT_NEAR(x[0], 0.001, 1e-8);
  EXPECT_NEAR(x[1], 0.0, 1e-8);
  EXPECT_NEAR(x[2], 0.001, 1e-8);
}

TEST(SmallMatrices, MinMaxEigInverse) {
  double v[3] = {3, 1, 1}, w[3] = {2, 5, 5}, m;
  int p;
  Min(3, v, &m, &p);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(p, 1);
  Max(3, w, &m, &p);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(p, 1);
  Min(1, w, &m, &p);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(p, 0);

  double a[2][2] = {{2, 1}, {1, 2}}, ev[2][2], ec[2][2];
  double *A[2] = {a[0], a[1]}, *EV[2] = {ev[0], ev[1]}, *EC[2] = {ec[0], ec[1]};
  ASSERT_EQ(Eig(A, EV, EC), 1);
  EXPECT_DOUBLE_EQ(ev[0][0], 1);
  EXPECT_DOUBLE_EQ(ev[1][1], 3);
  EXPECT_EQ(ev[0][1], 0);
  const double h = std::sqrt(0.5);
  EXPECT_NEAR(ec[0][0], -h, 1e-15);
  EXPECT_NEAR(ec[1][0], h, 1e-15);
  EXPECT_NEAR(ec[0][1], h, 1e-15);
  EXPECT_NEAR(ec[1][1], h, 1e-15);
  double id[2][2] = {{1, 0}, {0, 1}};
  double* I[2] = {id[0], id[1]};
  ASSERT_EQ(Eig(I, EV, EC), 1);
  EXPECT_EQ(ev[0][0], 1);
  EXPECT_EQ(ev[1][1], 1);
  EXPECT_EQ(ec[0][0], 1);
  EXPECT_EQ(ec[1][0], 0);
  double rot[2][2] = {{0, 1}, {-1, 0}};
  double* R[2] = {rot[0], rot[1]};
  int r = 1;
  EXPECT_EQ(dravik::test::capture_stdout([&] { r = Eig(R, EV, EC); }),
            "##ERROR : the matrix has complex eigenvalues \n");
  EXPECT_EQ(r, 0);

  // det = 1e-16: refused, output untouched.
  double s[3][3] = {{1e-16, 0, 0}, {0, 1, 0}, {0, 0, 1}}, inv[3][3] = {{7}};
  EXPECT_EQ(dravik::test::capture_stdout([&] { r = InvMat3D(s, inv); }),
            "  ## WARNING: InvMat3D: almost singular matrix. Determinant 1e-16\n");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(inv[0][0], 7);
  std::mt19937 g(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int t = 0; t < 20; ++t) {
    double M[3][3], Q[3][3];
    for (auto& row : M)
      for (double& e : row) e = u(g);
    M[t % 3][t % 3] += 2;
    ASSERT_EQ(InvMat3D(M, inv), 1);
    MatProd3D(M, inv, Q);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(Q[i][j], i == j ? 1 : 0, 1e-12);
  }
  // A = R D R^T.
  double S[3][3] = {{4, 1, -2}, {1, 3, 0.5}, {-2, 0.5, 5}}, Rm[3][3], D[3][3];
  Eig3DJacobi(S, Rm, D);
  EXPECT_LE(D[0][0], D[1][1]);
  EXPECT_LE(D[1][1], D[2][2]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double a3 = 0;
      for (int k = 0; k < 3; ++k) a3 += Rm[i][k] * D[k][k] * Rm[j][k];
      EXPECT_NEAR(a3, S[i][j], 1e-12);
    }
}

// The tables are constants: no caller can change the samples another run reads.
static_assert(std::is_const_v<std::remove_reference_t<decltype(gpk_msh_crd2[0][0])>>);
static_assert(std::is_const_v<std::remove_reference_t<decltype(gpk_msh_crd[0][0])>>);
static_assert(std::is_const_v<std::remove_reference_t<decltype(gpk_msh_tri[0][0])>>);

TEST(SampleDirections, HalfCircleAndSphereTables) {
  const double rows[][3] = {{1, 0.9876883, 0.1564345},
                            {5, 0.7071068, 0.7071068},
                            {10, 6.123234e-17, 1.0},
                            {20, -1.0, 1.224647e-16}};
  for (const auto& r : rows) {
    EXPECT_EQ(gpk_msh_crd2[int(r[0])][0], r[1]);
    EXPECT_EQ(gpk_msh_crd2[int(r[0])][1], r[2]);
  }
  for (int k = 0; k <= 20; ++k) {
    const double t = k * 9 * M_PI / 180;
    EXPECT_NEAR(gpk_msh_crd2[k][0], std::cos(t), 6e-8);
    EXPECT_NEAR(gpk_msh_crd2[k][1], std::sin(t), 6e-8);
  }
  // Sphere points: norms, hemisphere count, no antipodes.
  int up = 0;
  for (int i = 0; i < 60; ++i) {
    const double* p = gpk_msh_crd[i];
    const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    EXPECT_GE(n, 0.99875);
    EXPECT_LE(n, 1.0 + 1e-12);
    up += p[2] >= 0;
    for (int j = 0; j < i; ++j) {
      const double* q = gpk_msh_crd[j];
      EXPECT_GT(std::fabs(p[0] + q[0]) + std::fabs(p[1] + q[1]) + std::fabs(p[2] + q[2]), 1e-3);
    }
  }
  EXPECT_EQ(up, 32);
  // The triangles close the sphere (every edge twice, once each way), face outwards and keep
  // every point behind their plane: the convex hull.
  std::map<std::pair<int, int>, int> directed;
  for (const auto& t : gpk_msh_tri) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_GE(t[k], 1);
      ASSERT_LE(t[k], 60);
      ++directed[{t[k], t[(k + 1) % 3]}];
    }
    const double *a = gpk_msh_crd[t[0] - 1], *b = gpk_msh_crd[t[1] - 1], *c = gpk_msh_crd[t[2] - 1];
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
    EXPECT_GT(nrm[0] * a[0] + nrm[1] * a[1] + nrm[2] * a[2], 0);
    for (const auto& p : gpk_msh_crd)
      EXPECT_LE(nrm[0] * (p[0] - a[0]) + nrm[1] * (p[1] - a[1]) + nrm[2] * (p[2] - a[2]), 1e-12);
  }
  EXPECT_EQ(directed.size(), 348u);
  for (const auto& [e, n] : directed) {
    EXPECT_EQ(n, 1);
    EXPECT_EQ(directed.count({e.second, e.first}), 1u);
  }
}

}  // namespace

namespace {

// The sphere samples as published, 13 significant digits, row by row.
TEST(SampleDirections, SphereTableVerbatim) {
  static const double want[60][3] = {
      {-0.4607407983348, -0.1922228510291, -0.8651278780883},
      {-0.2604860367643, -0.6303956241945, -0.7302200504553},
      {-0.03696031840786, -0.9216064030306, -0.3841341909167},
      {-0.496997945977, -0.8011787369838, -0.330310182953},
      {-0.8504954648229, -0.5031660626632, -0.1497338575219},
      {-0.6049746349398, -0.7817880851993, 0.142795843011},
      {-0.6241181496657, -0.275835690901, 0.7296913171956},
      {-0.801897019144, -0.4812559258823, 0.3530774882443},
      {-0.9792532521102, -0.1759957465711, 0.09229504283265},
      {-0.2268628094681, -0.2269182357851, 0.9463878798131},
      {-0.3871081575001, -0.6844597749328, 0.6161539055657},
      {0.1685653827249, -0.9839765727621, 0.03311923986496},
      {0.09279993335636, -0.5997344807904, 0.7932317056304},
      {0.7919859183291, -0.4875166044503, 0.3646725015794},
      {0.9562278044249, -0.1873922634679, 0.2199015447258},
      {0.4843530153937, -0.2509068971119, 0.8370569827845},
      {0.1589290303216, -0.6054178915755, -0.7787205035061},
      {0.4488929530487, -0.3033241576306, -0.8394758601473},
      {0.1089433423976, -0.10775959684, -0.9872027558084},
      {0.6069953529769, 0.1183286131096, -0.7844898490168},
      {0.7252922641738, -0.4228895307172, -0.5418523345012},
      {0.8285501677868, -0.5487608556198, -0.1003190890948},
      {0.9869449644209, 0.02682764159171, -0.1507672856094},
      {0.8027866864879, 0.4651300608913, -0.3701764612699},
      {0.4791550063806, 0.656992621508, -0.580220186752},
      {0.2821944297931, 0.4057283222163, -0.8682118499922},
      {-0.03799569474064, 0.7665761499622, -0.6396452090452},
      {0.3949378422796, 0.9059435156782, -0.1483259995441},
      {0.386232399187, 0.4598959694809, 0.7986881306463},
      {0.9242218625644, 0.2347667035464, 0.2994509072974},
      {0.7805772129962, 0.6200874920268, 0.06234644340076},
      {0.3446586304681, 0.8300773941009, 0.4368587497802},
      {-0.0313532830546, 0.9494740048073, 0.3087540940381},
      {-0.4076968877469, 0.8975625324197, 0.1623424070539},
      {-0.4508365847436, 0.6999526839626, 0.55390668354},
      {-0.1243840144741, 0.5996954958685, 0.7891611245478},
      {-0.8667683797307, 0.02766464048892, 0.4956013134388},
      {-0.7657998847048, 0.6202328172654, 0.1626974396085},
      {-0.5163084418226, 0.8312687122903, -0.2059561139418},
      {-0.9105877581747, -0.05844088351276, -0.4068137159707},
      {-0.8431875755936, 0.4555760265518, -0.2824529287094},
      {-0.3828164406296, 0.3887023296224, -0.8367932598015},
      {-0.7143092860219, 0.2064653829523, -0.6674134913511},
      {-0.5206756257337, 0.6474132878077, -0.5560888924988},
      {0.4571464330488, -0.8199060670315, -0.3411226228335},
      {-0.06783725343132, 0.977752107124, -0.1960913595607},
      {0.06147755372701, -0.8770096279364, 0.4744781973839},
      {0.8579281272921, -0.00158895339383, -0.5125910505963},
      {0.1483016397175, 0.1528802683129, 0.9758172874701},
      {-0.1125668795849, 0.2417801528688, -0.9627067312044},
      {-0.4436416658294, 0.1779653298988, 0.8774004525792},
      {-0.6920032098621, -0.4367152189117, -0.5736979004001},
      {0.6849630267271, 0.5202885458646, 0.5082210851908},
      {0.7250200915906, -0.002332760737899, 0.6871867349598},
      {-0.712782726492, 0.4140081091912, 0.5651401398171},
      {-0.2545259778367, -0.9588249505843, 0.1166367377302},
      {0.1475675735225, -0.2359416012642, 0.959415692234},
      {0.5089470506663, -0.5979521837227, 0.6177943214928},
      {-0.9706164699264, 0.2272957943527, 0.06814891619827},
      {0.5176047822591, -0.8321360700479, 0.1972206974681},
  };
  for (int i = 0; i < 60; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gpk_msh_crd[i][k], want[i][k]) << i << " " << k;
}

}  // namespace
