// Analytic test fields: values, exact derivatives against finite differences, printouts, the
// directional size ratios and the Hessian error statistics with their record.
#include "core/kernel/metric/estimate/analytic_fields.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/fortran_format.h"
#include "estimate_fixture.h"

namespace {

using dravik::test::capture_stdout;

struct ValueCase {
  int ifun;
  double x, y, z, want;
};

class AnalyticValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(AnalyticValue, MatchesTheFormula) {
  const ValueCase c = GetParam();
  const double p[3] = {c.x, c.y, c.z};
  double f = -1.0;
  kr_evalfun(&c.ifun, p, &f);
  EXPECT_NEAR(f, c.want, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, AnalyticValue,
    ::testing::Values(ValueCase{14, 1, 2, 3, 15.0}, ValueCase{10, 0, 1, 0, 0.0},
                      ValueCase{10, 0, 2, 0, 1.0 - std::exp(-10.0)},
                      ValueCase{12, 5, 0, 0.999, 1.0 - std::exp(-1.0)}, ValueCase{15, 0, 3, 3, 1.0},
                      ValueCase{15, 1e-12, 0, 0, 0.0}, ValueCase{7, 1, 2, 3, 0.0}));

TEST(AnalyticDerivatives, QuadraticAtAPoint) {
  const int ifun = 14;
  const double p[3] = {1, 2, 3};
  double g[3], h[6];
  kr_evalgra(&ifun, p, g);
  kr_evalhes(&ifun, p, h);
  EXPECT_EQ(std::vector<double>(g, g + 3), (std::vector<double>{2, -4, 12}));
  EXPECT_EQ(std::vector<double>(h, h + 6), (std::vector<double>{2, 0, 0, -2, 0, 4}));
}

TEST(AnalyticDerivatives, StepsAgreeWithFiniteDifferencesOnBothSidesOfTheCylinder) {
  const double eps = 1e-6;
  for (int ifun : {10, 11}) {
    for (const double r : {0.8, 1.3}) {
      const double p[3] = {0.4, r * std::cos(0.7), r * std::sin(0.7)};
      double g[3], h[6];
      kr_evalgra(&ifun, p, g);
      kr_evalhes(&ifun, p, h);
      const int slot[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
      for (int j = 0; j < 3; ++j) {
        double pp[3] = {p[0], p[1], p[2]}, pm[3] = {p[0], p[1], p[2]}, fp, fm, gp[3], gm[3];
        pp[j] += eps;
        pm[j] -= eps;
        kr_evalfun(&ifun, pp, &fp);
        kr_evalfun(&ifun, pm, &fm);
        const double scale = std::max(1.0, std::fabs(g[j]));
        EXPECT_NEAR(g[j], (fp - fm) / (2 * eps), 1e-5 * scale) << ifun << " r " << r << " j " << j;
        kr_evalgra(&ifun, pp, gp);
        kr_evalgra(&ifun, pm, gm);
        for (int i = 0; i < 3; ++i) {
          const double fd = (gp[i] - gm[i]) / (2 * eps), hv = h[slot[i][j]];
          EXPECT_NEAR(hv, fd, 1e-5 * std::max(1.0, std::fabs(hv))) << ifun << " r " << r;
        }
      }
    }
  }
}

TEST(AnalyticPrint, Formulas) {
  auto print = [](int ifun) { return capture_stdout([&] { kr_printfun(&ifun); }); };
  EXPECT_EQ(print(11),
            " ro = 1.0; \n lambda = 100; \n r = sqrt(y*y+z*z);\n"
            " f(x,y,z) = 1.0 - exp(-lambda*fabs(r-ro))\n    \n");
  EXPECT_EQ(print(14), " f(x,y,z) = x^2 - y^2 + 2 z^2 \n    \n");
  EXPECT_EQ(print(15), "  unknown function \n    \n");
}

TEST(HessianSizeRatio, FlooredAbsoluteEigenvalues) {
  const int ndir = 3;
  const double hmax = 2.5, dir[9] = {1, 0, 0, 0, 0.6, 0.8, 0, -0.8, 0.6};
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  double e[3];
  kr_errorhesdir(&ndir, zero, zero, &hmax, dir, e);
  for (double v : e) EXPECT_DOUBLE_EQ(v, 1.0);
  // Sizes go as one over the root of the eigenvalue: four times the Hessian, ratio 2; a sign
  // change is no error.
  const double he[6] = {2, 0, 0, -3, 0, 5}, hn[6] = {-8, 0, 0, 12, 0, 20};
  kr_errorhesdir(&ndir, he, hn, &hmax, dir, e);
  for (double v : e) EXPECT_NEAR(v, 2.0, 1e-12);
  // Below the floor 1/hmax^2 = 0.16 both sides count as 0.16.
  const double tiny[6] = {0.01, 0, 0, 0.01, 0, 0.01}, tinier[6] = {1e-5, 0, 0, 0, 0, 0};
  kr_errorhesdir(&ndir, tiny, tinier, &hmax, dir, e);
  for (double v : e) EXPECT_NEAR(v, 1.0, 1e-12);
}

TEST(HessianStatistics, NoFunctionNoReport) {
  const int ifun = 0, np = 1, lpoib = 0;
  const double coord[3] = {0, 0, 0}, w = 1, h[6] = {};
  EXPECT_EQ(capture_stdout([&] { kr_staterr(&ifun, &np, coord, &lpoib, &w, h); }), "");
}

TEST(HessianStatistics, ExactHessiansFallInTheBinUpToOne) {
  dravik::test::RecoveryMesh r;
  r.m = dravik::test::make_cube(3);
  r.finish();
  const int ifun = 14, np = r.m.npoin;
  std::vector<double> hes(6 * np), w(np, 0.5);
  int inner = 0;
  for (int ip = 1; ip <= np; ++ip) {
    kr_evalhes(&ifun, r.m.xyz(ip), &hes[6 * (ip - 1)]);
    // Boundary vertices are left out, whatever they hold.
    if (!r.interior(ip)) hes[6 * (ip - 1)] = 1e6;
    inner += r.interior(ip);
  }
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dravik::test::temp_dir().c_str()), 0);
  const std::string out = capture_stdout(
      [&] { kr_staterr(&ifun, &np, r.m.coord.data(), r.lpoib.data(), w.data(), hes.data()); });
  std::ifstream rec("fort.24");
  std::string record;
  std::getline(rec, record);
  ASSERT_EQ(chdir(cwd), 0);

  using namespace dravik::ffmt;
  const std::string bin = "      0.1     < hnum/hexact < 1      " + I(inner, 15) + X(7) +
                          F(inner * 100.0 / np, 6, 2) + " %\n";
  size_t at = 0;
  int found = 0;
  while ((at = out.find(bin, at)) != std::string::npos) ++found, ++at;
  EXPECT_EQ(found, 3) << out;
  EXPECT_EQ(out.find("< 10     "), std::string::npos);
  EXPECT_NE(out.find((List() << "  Error ||H_exact - H_num||               = " << 0.0).str()),
            std::string::npos);
  // |H| = sqrt(4 + 4 + 16) at every interior vertex, weight 0.5 each.
  const double sexact = std::sqrt(0.5 * inner * std::sqrt(24.0));
  EXPECT_EQ(record, I(np, 10) + E(sexact, 20, 8) + E(0.0, 20, 8) + E(0.0, 20, 8) + E(0.0, 20, 8) +
                        E(0.0, 20, 8));
}

}  // namespace
