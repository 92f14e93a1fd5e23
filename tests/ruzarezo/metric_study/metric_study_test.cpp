// Metric study routines against closed forms: ellipses, sphere means, matrix identities.
#include "ruzarezo/metric_study/metric_study.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"

namespace {

// Runs fn with the working directory set to a fresh temporary one.
template <class F>
void in_temp_dir(F fn) {
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dravik::test::temp_dir());
  fn();
  std::filesystem::current_path(old);
}

TEST(UnitBall, PointsOfTheUnitEllipse) {
  struct Case {
    double m[2][2];
    int ok;
  } cases[] = {{{{1, 0}, {0, 1}}, 1},
               {{{4, 0}, {0, 1}}, 1},
               {{{2, 0.5}, {0.5, 3}}, 1},
               {{{0, 1}, {-1, 0}}, 0},
               {{{-1, 0}, {0, 1}}, 0}};
  for (Case& c : cases) {
    double r0[2] = {c.m[0][0], c.m[0][1]}, r1[2] = {c.m[1][0], c.m[1][1]};
    double* met[2] = {r0, r1};
    std::vector<double> buf(2000, 7.0);
    std::vector<double*> x(1000);
    for (int i = 0; i < 1000; ++i) x[i] = &buf[2 * i];
    int res = -1;
    dravik::test::capture_stdout([&] { res = UnitBall(met, x.data()); });
    ASSERT_EQ(res, c.ok);
    for (int i = 0; i < 1000; ++i) {
      const double* p = x[i];
      if (!c.ok) {
        ASSERT_EQ(p[0], 7.0);
        ASSERT_EQ(p[1], 7.0);
        continue;
      }
      const double q =
          c.m[0][0] * p[0] * p[0] + 2 * c.m[0][1] * p[0] * p[1] + c.m[1][1] * p[1] * p[1];
      ASSERT_NEAR(q, 1.0, 1e-12);
    }
  }
  // diag(4, 1): (sin t / 2, cos t) up to the signs of the eigenvectors.
  double r0[2] = {4, 0}, r1[2] = {0, 1};
  double* met[2] = {r0, r1};
  std::vector<double> buf(2000);
  std::vector<double*> x(1000);
  for (int i = 0; i < 1000; ++i) x[i] = &buf[2 * i];
  UnitBall(met, x.data());
  for (int i = 0; i < 1000; i += 37) {
    const double t = i * 6.2831853072 / 1000;
    EXPECT_NEAR(std::fabs(x[i][0]), std::fabs(std::sin(t) / 2), 1e-12);
    EXPECT_NEAR(std::fabs(x[i][1]), std::fabs(std::cos(t)), 1e-12);
  }
}

TEST(UnitBall3D, ReadsAndProjectsOrRefuses) {
  in_temp_dir([] {
    double met[3][3] = {{4, 0, 0}, {0, 1, 0}, {0, 0, 9}};
    double3d crd[4] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    int3d tri[2] = {{-1, -1, -1}, {-1, -1, -1}};
    // Missing files.
    EXPECT_EQ(UnitBall3D(3, 1, met, crd, tri), 0);
    FILE* f = std::fopen("dodec.txt", "w");
    std::fprintf(f, "1 0 0 \n0 2 0 \n1 1 1 \n");
    std::fclose(f);
    f = std::fopen("dodecind.txt", "w");
    std::fprintf(f, "1 2 3 \n");
    std::fclose(f);
    // Short: four points asked of a file of three.
    double3d big[5];
    for (auto& p : big) p[0] = p[1] = p[2] = -1;
    EXPECT_EQ(UnitBall3D(4, 1, met, big, tri), 0);
    for (auto& p : big) EXPECT_EQ(p[0], -1);
    EXPECT_EQ(tri[1][0], -1);
    ASSERT_EQ(UnitBall3D(3, 1, met, crd, tri), 1);
    EXPECT_EQ(crd[0][0], -1);  // entry 0 left alone
    for (int i = 1; i <= 3; ++i) {
      const double* p = crd[i];
      EXPECT_NEAR(4 * p[0] * p[0] + p[1] * p[1] + 9 * p[2] * p[2], 1.0, 1e-12);
    }
    EXPECT_NEAR(crd[1][0], 0.5, 1e-15);
    EXPECT_EQ(tri[1][0], 1);
    EXPECT_EQ(tri[1][2], 3);
  });
}

TEST(BallMesh, Octahedron) {
  double3d crd[6];
  int3d tri[8];
  int nv = 0, nt = 0;
  EXPECT_EQ(BallMesh(crd, tri, &nv, &nt, 4, 2), 1);
  EXPECT_EQ(nv, 6);
  EXPECT_EQ(nt, 8);
  EXPECT_EQ(crd[0][2], -1.0);
  EXPECT_EQ(crd[5][2], 1.0);
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(crd[i][0] * crd[i][0] + crd[i][1] * crd[i][1] + crd[i][2] * crd[i][2], 1, 1e-12);
  // The octahedron's faces: each has one vertex per axis pair, total volume 4/3.
  double vol = 0;
  for (int t = 0; t < 8; ++t) {
    const double *a = crd[tri[t][0] - 1], *b = crd[tri[t][1] - 1], *c = crd[tri[t][2] - 1];
    vol += std::fabs(a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                     a[2] * (b[0] * c[1] - b[1] * c[0])) /
           6;
  }
  EXPECT_NEAR(vol, 4.0 / 3, 1e-9);
}

// Every face turns counter-clockwise seen from outside: its normal points away from the centre,
// and every directed edge is met once, its reverse once.
TEST(BallMesh, FacesPointOutward) {
  for (auto [nt_, np_] : {std::pair{4, 2}, std::pair{8, 5}, std::pair{10, 10}}) {
    std::vector<double3d> crd(2 + nt_ * np_);
    std::vector<int3d> tri(2 * nt_ * np_);
    int nv = 0, nt = 0;
    ASSERT_EQ(BallMesh(crd.data(), tri.data(), &nv, &nt, nt_, np_), 1);
    std::set<std::pair<int, int>> directed;
    for (int t = 0; t < nt; ++t) {
      const double *a = crd[tri[t][0] - 1], *b = crd[tri[t][1] - 1], *c = crd[tri[t][2] - 1];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                           u[0] * w[1] - u[1] * w[0]};
      double out = 0;
      for (int k = 0; k < 3; ++k) out += n[k] * (a[k] + b[k] + c[k]);
      EXPECT_GT(out, 0) << nt_ << " " << np_ << " face " << t;
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(directed.insert({tri[t][k], tri[t][(k + 1) % 3]}).second);
    }
    for (const auto& [a, b] : directed) EXPECT_EQ(directed.count({b, a}), 1u);
  }
}

TEST(EvalConstraintLog, SlackOfTheLogConstraint) {
  double zero[3][3] = {{0}}, met[3][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  const double e = std::exp(0.5);
  double3d pts[3] = {{1, 0, 0}, {0, 0, e}, {0.5, 0.5, 0.5}};
  double out[3];
  EXPECT_EQ(EvalConstraintLog(zero, pts, 3, out), 1);
  EXPECT_NEAR(out[0], 0.0, 1e-15);
  EXPECT_NEAR(out[1], std::exp(1.0), 1e-12);
  EvalConstraintLog(met, pts, 3, out);
  EXPECT_NEAR(out[2], 1.5 + 0.75 * std::log(0.75), 1e-12);
}

TEST(EvalMetric, MeansOverTheUnitSphere) {
  poly3d one = AllocPol3D(0), sq = AllocPol3D(2), x2 = AllocPol3D(2);
  one[0][0][0] = 1;
  sq[2][0][0] = sq[0][2][0] = sq[0][0][2] = 1;
  x2[2][0][0] = 1;
  struct Case {
    int deg;
    poly3d p;
    double met[6], want;
  } cases[] = {{0, one, {3, 0.5, 0.2, 2, -0.3, 5}, 1.0},
               {2, sq, {1, 0, 0, 1, 0, 1}, 1.0},
               {2, sq, {4, 0, 0, 4, 0, 4}, 0.25},
               {2, x2, {1, 0, 0, 1, 0, 1}, 1.0 / 3}};
  for (Case& c : cases) EXPECT_NEAR(gpk_EvalMetric(c.deg, c.p, c.met), c.want, 1e-9);
  FreePol3D(0, one);
  FreePol3D(2, sq);
  FreePol3D(2, x2);
}

TEST(CompareMetric, PairsOfMetrics) {
  double6d id2[2] = {{1, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 0, 1}};
  EXPECT_NEAR(gpk_compareMetric(2, id2), 0.0, 1e-12);
  double6d eq[2] = {{3, 0.5, 0.2, 2, -0.3, 5}, {3, 0.5, 0.2, 2, -0.3, 5}};
  // |M - I|_F for the symmetric M.
  const double f = std::sqrt(2 * 2 + 1 * 1 + 4 * 4 + 2 * (0.25 + 0.04 + 0.09));
  EXPECT_NEAR(gpk_compareMetric(2, eq), f, 1e-9);
  EXPECT_TRUE(std::isnan(gpk_compareMetric(1, eq)));
}

TEST(CompCont, DecreasingOrder) {
  Constraint_Sort c[4] = {{1, 0}, {3, 1}, {2, 2}, {3, 3}};
  EXPECT_EQ(comp_cont(&c[2], &c[0]), -1);
  EXPECT_EQ(comp_cont(&c[0], &c[2]), 1);
  EXPECT_EQ(comp_cont(&c[1], &c[3]), 0);
  std::qsort(c, 4, sizeof(Constraint_Sort), comp_cont);
  EXPECT_EQ(c[0].Cont, 3);
  EXPECT_EQ(c[2].Idx, 2);
  EXPECT_EQ(c[3].Idx, 0);
}

TEST(SimplexTest, PrintsItsMetricAndWritesTheLevelCurve) {
  in_temp_dir([] {
    int res = -1;
    const std::string out =
        dravik::test::capture_stdout([&] { res = gpk_simplex_test(0, nullptr); });
    EXPECT_EQ(res, 0);
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(out, m, std::regex("  Met 50: \\S+ \\S+ \\S+\n  Eig (\\S+) (\\S+)\n")))
        << out;
    EXPECT_GT(std::stod(m[1]), 0);
    EXPECT_GT(std::stod(m[2]), 0);
    EXPECT_TRUE(std::filesystem::exists("IsoSurf.meshb"));
  });
}

}  // namespace
