// Logarithms of metric fields and log-Euclidean interpolation.
#include "core/kernel/services/metric_algebra/log_exp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "host_jump.h"
#include "random_metrics.h"

namespace {

using dravik::test::host_jump;
using dravik::test::relative_gap;

void isotropic(double l, double* m) {
  const double iso[6] = {l, 0, 0, l, 0, l};
  std::copy(iso, iso + 6, m);
}

TEST(Interpmet, OnePointGivesItsMetricBack) {
  std::mt19937_64 rng(1);
  double field[12], out[6];
  dravik::test::random_spd(rng, 1e4, field + 6);
  const int npoin = 2, ni = 1, idx[1] = {2};
  const double w[1] = {1.0};
  interpmet(&npoin, &ni, idx, field, w, out);
  EXPECT_LE(relative_gap(field + 6, out), 1e-12);
}

TEST(Interpmet, HalfWayBetweenSizesIsTheirGeometricMean) {
  const double pairs[][2] = {{0.1, 0.4}, {1.0, 100.0}, {3.0, 0.03}};
  for (const auto& h : pairs) {
    double field[12], out[6];
    isotropic(1 / (h[0] * h[0]), field);
    isotropic(1 / (h[1] * h[1]), field + 6);
    const int npoin = 2, ni = 2, idx[2] = {1, 2};
    const double w[2] = {0.5, 0.5};
    interpmet(&npoin, &ni, idx, field, w, out);
    const double l = 1 / (h[0] * h[1]);  // size sqrt(h1 h2)
    for (int s : {0, 3, 5}) EXPECT_NEAR(out[s], l, 1e-12 * l) << h[0];
    for (int s : {1, 2, 4}) EXPECT_NEAR(out[s], 0.0, 1e-12 * l) << h[0];
  }
}

TEST(Interpmet, WeightsSummingToSRaiseTheMetricToS) {
  // Ten copies (more than eight points: no fixed per-point lists) with weights summing to 1.5.
  std::mt19937_64 rng(2);
  double m[6], l[3];
  dravik::test::random_spd(rng, 1e3, m, l);
  std::vector<double> field;
  for (int k = 0; k < 10; ++k) field.insert(field.end(), m, m + 6);
  std::vector<int> idx;
  std::vector<double> w(10, 0.15);
  for (int k = 1; k <= 10; ++k) idx.push_back(k);
  const int npoin = 10, ni = 10;
  double out[6], val[3], vec[9], ref[6];
  interpmet(&npoin, &ni, idx.data(), field.data(), w.data(), out);
  eigen3(m, val, vec);
  for (double& v : val) v = std::pow(v, 1.5);
  getmet3(val, vec, ref);
  EXPECT_LE(relative_gap(ref, out), 1e-11);
}

TEST(Interpmet, LogFieldGivesTheSameAsPlainField) {
  std::mt19937_64 rng(4);
  std::vector<double> field(24), logs;
  for (int p = 0; p < 4; ++p) dravik::test::random_spd(rng, 1e5, field.data() + 6 * p);
  logs = field;
  const int six = 6, npoin = 4, ni = 4, idx[4] = {4, 2, 3, 1};
  getlogmet(&six, &npoin, logs.data());
  const double w[4] = {0.1, 0.2, 0.3, 0.4};
  double plain[6], fromlog[6];
  interpmet(&npoin, &ni, idx, field.data(), w, plain);
  interpmetlog(&npoin, &ni, idx, logs.data(), w, fromlog);
  EXPECT_LE(relative_gap(plain, fromlog), 1e-11);

  double lin[6];
  interpmetcheap(&npoin, &ni, idx, field.data(), w, lin);
  for (int s = 0; s < 6; ++s)
    EXPECT_NEAR(lin[s],
                0.1 * field[18 + s] + 0.2 * field[6 + s] + 0.3 * field[12 + s] + 0.4 * field[s],
                1e-12 * dravik::test::max_abs(field.data(), 24));
}

TEST(Interpmet, NonPositiveMetricEndsTheRunWithTheMetricCode) {
  const double bad[][6] = {{1, 0, 0, 0, 0, 1}, {2, 0, 0, -1, 0, 3}};
  for (const auto& b : bad) {
    double field[12], out[6] = {7, 7, 7, 7, 7, 7};
    isotropic(1.0, field);
    std::copy(b, b + 6, field + 6);
    const int npoin = 2, ni = 2, idx[2] = {1, 2};
    const double w[2] = {0.5, 0.5};
    int code = 0;
    const std::string out_text = dravik::test::capture_stdout(
        [&] { code = host_jump([&] { interpmet(&npoin, &ni, idx, field, w, out); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
    EXPECT_EQ(out_text.rfind(" ## ERROR: INTERPMET: INVALID METRIC: NULL OR NEGATIVE EIGEN-VAL\n"
                             "  POINT =            2\nMET  = [",
                             0),
              0u)
        << out_text;
    EXPECT_NE(out_text.find("\n  EIGENVALUES = ["), std::string::npos);
    EXPECT_EQ(out[0], 7.0);
  }
}

TEST(Interpmet, UndecomposableMetricEndsTheRunWithoutReadingInput) {
  // A pipe on standard input with one character in it: a pause would take it.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  const int saved = dup(0);
  dup2(fds[0], 0);

  double field[12], out[6];
  isotropic(1.0, field);
  isotropic(1.0, field + 6);
  field[7] = NAN;
  const int npoin = 2, ni = 2, idx[2] = {1, 2};
  const double w[2] = {0.5, 0.5};
  int code = 0;
  const std::string text = dravik::test::capture_stdout(
      [&] { code = host_jump([&] { interpmet(&npoin, &ni, idx, field, w, out); }); });

  dup2(saved, 0);
  close(saved);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  char c = 0;
  EXPECT_EQ(read(fds[0], &c, 1), 1);
  EXPECT_EQ(c, 'x');
  close(fds[0]);
  close(fds[1]);

  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  EXPECT_NE(text.find("  ## error : invalid metric point            2\n metrtic "),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Press"), std::string::npos);
}

TEST(Getlogmet, RoundTripAndReplacedEigenvalues) {
  std::mt19937_64 rng(8);
  std::vector<double> field(30);
  for (int p = 0; p < 5; ++p) dravik::test::random_spd(rng, 1e6, field.data() + 6 * p);
  std::vector<double> back = field;
  const int six = 6, five = 5, one = 1;
  getlogmet(&six, &five, back.data());
  getexpmet(&six, &five, back.data());
  for (int p = 0; p < 5; ++p) EXPECT_LE(relative_gap(&field[6 * p], &back[6 * p]), 1e-11) << p;

  double m[6] = {4, 0, 0, 0, 0, -1};
  const std::string out = dravik::test::capture_stdout([&] { getlogmet(&six, &one, m); });
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);
  EXPECT_EQ(out.rfind("  ## ERROR: GETLOGMET: INVALID METRIC FIELD            1\n"
                      "            EIG-VAL < 0 ",
                      0),
            0u)
      << out;
  getexpmet(&six, &one, m);
  EXPECT_NEAR(m[0], 4.0, 1e-13);
  EXPECT_NEAR(m[3], 1e-12, 1e-24);
  EXPECT_NEAR(m[5], 1.0, 1e-13);

  double k[6] = {4, 0, 0, 0, 0, -1};
  getlogmet2(&six, &one, k);
  EXPECT_NEAR(k[0], std::log(4.0), 1e-15);
  EXPECT_EQ(k[3], 0.0);
  EXPECT_EQ(k[5], -1.0);
}

TEST(Interpmetdx, ConstantMetricReachesTheTargetInOneStep) {
  double field[12], bary[2], imet[6];
  isotropic(1.0, field);
  isotropic(1.0, field + 6);
  const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, dx = 1.0;
  const int npoin = 2, idx[2] = {1, 2};
  const std::string out =
      dravik::test::capture_stdout([&] { interpmetdx(&npoin, a, b, idx, field, bary, imet, &dx); });
  EXPECT_EQ(bary[0], 0.5);
  EXPECT_EQ(bary[1], 0.5);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  EXPECT_EQ(out.rfind(" log-met t,len =  ", 0), 0u);
}

TEST(Interpmetdx, VaryingMetricMeetsTheToleranceAndUnreachableTargetsStop) {
  double field[12], bary[2], imet[6];
  isotropic(1.0, field);
  isotropic(100.0, field + 6);
  const double a[3] = {0, 0, 0}, b[3] = {0, 1, 0};
  const int npoin = 2, idx[2] = {1, 2}, law = 1;
  const double dx = 2.0;
  dravik::test::capture_stdout([&] { interpmetdx(&npoin, a, b, idx, field, bary, imet, &dx); });
  const double x[3] = {0, bary[1], 0};
  EXPECT_NEAR(getlenedg(x, field, imet, &law), dx, 1e-4 * dx);

  // The whole segment is shorter than dx: the bisection must stop all the same.
  const double far = 1000.0;
  const std::string out = dravik::test::capture_stdout(
      [&] { interpmetdx(&npoin, a, b, idx, field, bary, imet, &far); });
  EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 64);
  EXPECT_NEAR(bary[1], 1.0, 1e-12);
  EXPECT_NEAR(imet[0], 100.0, 1e-9);
}

}  // namespace
