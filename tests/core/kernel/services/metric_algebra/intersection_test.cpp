// Intersection of metrics by simultaneous reduction, the inclusion test and the products
// around them.
#include "core/kernel/services/metric_algebra/intersection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "host_jump.h"
#include "random_metrics.h"

namespace {

using dravik::test::quad;

void expect_packed(const double* got, const double* want, double tol, const char* what) {
  for (int s = 0; s < 6; ++s) EXPECT_NEAR(got[s], want[s], tol) << what << " slot " << s;
}

TEST(Intermet3, RandomPairsContainBothOrKeepTheFirst) {
  std::mt19937_64 rng(16);
  std::normal_distribution<double> n(0.0, 1.0);
  int reduced = 0, included = 0;
  for (int pair = 0; pair < 1000; ++pair) {
    double m1[6], m2[6], mi[6];
    dravik::test::random_spd(rng, 1e6, m1);
    // Every third pair close to the first metric, where the inclusion test decides.
    if (pair % 3 == 0) {
      double p[6];
      dravik::test::random_spd(rng, 3.0, p);
      const double scale = 0.5 / dravik::test::max_abs(p) * dravik::test::max_abs(m1);
      for (int s = 0; s < 6; ++s) m2[s] = m1[s] + scale * (pair % 2 ? p[s] : -0.3 * p[s]);
    } else {
      dravik::test::random_spd(rng, 1e6, m2);
    }
    int iinc = -1;
    intermet3(m1, m2, mi, &iinc);
    if (iinc == 1) {
      ++included;
      for (int s = 0; s < 6; ++s) EXPECT_EQ(mi[s], m1[s]);
    } else {
      ASSERT_EQ(iinc, 0);
      ++reduced;
    }
    // In every direction the result asks at least what each input asks (the second within
    // the 1 % tolerance of the inclusion test).
    for (int t = 0; t < 200; ++t) {
      const double u[3] = {n(rng), n(rng), n(rng)};
      const double need = std::max(quad(m1, u), quad(m2, u) / 1.01);
      ASSERT_GE(quad(mi, u), need * (1 - 1e-9)) << "pair " << pair << " iinc " << iinc;
    }
  }
  EXPECT_GT(reduced, 100);
  EXPECT_GT(included, 100);
}

// Along (0.0995, 0.995, 0) the second metric asks 1.6 times the first although it asks no
// more along any eigenvector of either (numpy: the simultaneous reduction).
TEST(Intermet3, InclusionOffTheEigenvectors) {
  const double m1[6] = {100, 0, 0, 1, 0, 1}, m2[6] = {100, 6, 0, 1, 0, 1};
  const double want[6] = {130, 3, 0, 1.3, 0, 1};
  double out[6];
  int iinc = -1;
  intermet3(m1, m2, out, &iinc);
  EXPECT_EQ(iinc, 0);
  expect_packed(out, want, 1e-12, "intermet3");
  double l1[3], v1[9], l2[3], v2[9];
  metincl(m1, l1, v1, m2, l2, v2, &iinc);
  EXPECT_EQ(iinc, 0);
  // The other way round the first one is included in the result.
  intermet3(want, m2, out, &iinc);
  EXPECT_EQ(iinc, 1);
}

TEST(Intermet3, ReferenceCases) {
  const double id[6] = {1, 0, 0, 1, 0, 1}, d[6] = {4, 0, 0, 0.25, 0, 1};
  const double want[6] = {4, 0, 0, 1, 0, 1};
  double out[6];
  int iinc = -1;
  intermet3(id, d, out, &iinc);
  EXPECT_EQ(iinc, 0);
  expect_packed(out, want, 1e-14, "I with diag(4, 1/4, 1)");

  const double m[6] = {4, 1, 0.5, 3, -0.25, 2};
  double m105[6];
  for (int s = 0; s < 6; ++s) m105[s] = 1.005 * m[s];
  for (const double* second : {m, static_cast<const double*>(m105)}) {
    intermet3(m, second, out, &iinc);
    EXPECT_EQ(iinc, 1);
    for (int s = 0; s < 6; ++s) EXPECT_EQ(out[s], m[s]);
  }

  // Isotropic sizes: the smaller one wins either way.
  const double small[6] = {100, 0, 0, 100, 0, 100}, large[6] = {1, 0, 0, 1, 0, 1};
  intermet3(small, large, out, &iinc);
  EXPECT_EQ(iinc, 1);
  expect_packed(out, small, 0.0, "h1 < h2");
  intermet3(large, small, out, &iinc);
  EXPECT_EQ(iinc, 0);
  expect_packed(out, small, 1e-12, "h1 > h2");

  // In place, and with the caller's decompositions.
  double a[6] = {1, 0, 0, 1, 0, 1}, l1[3], v1[9], l2[3], v2[9];
  intermet3(a, d, a, &iinc);
  expect_packed(a, want, 1e-14, "in place");
  eigen3(id, l1, v1);
  eigen3(d, l2, v2);
  int ierro = -1;
  intermet3_g(id, l1, v1, d, l2, v2, out, &iinc, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(iinc, 0);
  expect_packed(out, want, 1e-14, "_g");
  metincl(m, l1, v1, m105, l2, v2, &iinc);
  EXPECT_EQ(iinc, 1);
}

TEST(Intermet, SingularFirstMetricFails) {
  const double sing[6] = {1, 0, 0, 0, 0, 1}, id[6] = {1, 0, 0, 1, 0, 1};
  double out[6] = {9, 9, 9, 9, 9, 9};
  int ierro = 0;
  const std::string text =
      dravik::test::capture_stdout([&] { dravik_intermet(sing, id, out, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(text.rfind("  ## DRAVIK: INTERMET FAILS \n metA = 1 0 0 0 0 1 IS NOT INVERTIBLE "
                       "SQRT(EIGVAL) = ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(" 1 1 \n metB = 1 0 0 1 0 1 \n"), std::string::npos) << text;
  for (double v : out) EXPECT_EQ(v, 9.0);

  // intermet3 has no status: it hands back the first metric rather than an unwritten result.
  int iinc = -1;
  dravik::test::capture_stdout([&] { intermet3(sing, id, out, &iinc); });
  EXPECT_EQ(iinc, 0);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(out[s], sing[s]);
}

// A metric that is not positive definite makes the intersection fail, whichever side it is on
// and whether or not the other one would seem to include it.
TEST(Intermet, MetricsNotPositiveDefiniteFail) {
  const double id[6] = {1, 0, 0, 1, 0, 1}, indef[6] = {1, 0, 0, -1, 0, 1},
               negdef[6] = {-1, 0, 0, -1, 0, -1}, nan[6] = {1, 0, 0, NAN, 0, 1};
  struct Case {
    const double* a;
    const double* b;
    const char* what;
  };
  for (const Case& c : {Case{indef, id, "indefinite first"}, Case{id, indef, "indefinite second"},
                        Case{id, negdef, "negative second"}, Case{negdef, id, "negative first"},
                        Case{id, nan, "not a number"}}) {
    double out[6] = {9, 9, 9, 9, 9, 9};
    int ierro = 0;
    const std::string text =
        dravik::test::capture_stdout([&] { dravik_intermet(c.a, c.b, out, &ierro); });
    EXPECT_NE(ierro, 0) << c.what;
    EXPECT_NE(text.find("  ## DRAVIK: INTERMET FAILS \n"), std::string::npos) << c.what << text;
    for (double v : out) EXPECT_EQ(v, 9.0) << c.what;

    double l1[3], v1[9], l2[3], v2[9];
    eigen3(c.a, l1, v1);
    if (c.b != nan) {
      eigen3(c.b, l2, v2);
      int iinc = -1;
      ierro = 0;
      dravik::test::capture_stdout(
          [&] { intermet3_g(c.a, l1, v1, c.b, l2, v2, out, &iinc, &ierro); });
      EXPECT_NE(ierro, 0) << c.what;
      EXPECT_EQ(iinc, 0) << c.what;
      for (int s = 0; s < 6; ++s) EXPECT_EQ(out[s], c.a[s]) << c.what;
    }
  }
  // A rank-one second metric (a size bound along one direction) is no failure; one that asks
  // less than the first is included.
  const double rank1[6] = {0, 0, 0, 0, 0, 4}, want[6] = {1, 0, 0, 1, 0, 4};
  double out[6];
  int ierro = -1;
  dravik_intermet(id, rank1, out, &ierro);
  EXPECT_EQ(ierro, 0);
  expect_packed(out, want, 1e-14, "rank one");
  const double weak[6] = {0, 0, 0, 0, 0, 0.5};
  int iinc = -1;
  intermet3(id, weak, out, &iinc);
  EXPECT_EQ(iinc, 1);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(out[s], id[s]);
}

TEST(Metnorcor, ImposesAtMostTheNormalSize) {
  const double x[3] = {0, 0, 2};
  double m[6] = {1, 0, 0, 1, 0, 1};
  const double one = 1.0, half = 0.5;
  metnorcor(m, &one, x);
  const double id[6] = {1, 0, 0, 1, 0, 1}, want[6] = {1, 0, 0, 1, 0, 4};
  expect_packed(m, id, 1e-14, "hnor 1");
  metnorcor(m, &half, x);
  expect_packed(m, want, 1e-14, "hnor 0.5");
}

TEST(Intermet3cheap, ScaledSum) {
  const double m[6] = {4, 1, 0.5, 3, -0.25, 2};
  double out[6];
  int iinc = 1;
  intermet3cheap(m, m, out, &iinc);
  EXPECT_EQ(iinc, 0);
  for (int s = 0; s < 6; ++s) EXPECT_NEAR(out[s], 1.7320508075688 * m[s], 1e-13);
}

TEST(Prodm, FullProductByColumns) {
  const double s1[6] = {1, 2, 3, 4, 5, 6}, s2[6] = {-1, 0.5, 2, 3, -2, 1};
  const double a[3][3] = {{1, 2, 3}, {2, 4, 5}, {3, 5, 6}},
               b[3][3] = {{-1, 0.5, 2}, {0.5, 3, -2}, {2, -2, 1}};
  double p[9];
  prodm(s1, s2, p);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_DOUBLE_EQ(p[i + 3 * j], a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j]);
}

TEST(Simrec3, ReductionQuantitiesAndInvalidMetric) {
  const double m1[6] = {1, 0, 0, 2, 0, 4}, m2[6] = {3, 0, 0, 3, 0, 3};
  double muinv[3], nu[3];
  int ierro = -1;
  simrec3(m1, m2, muinv, nu, &ierro);
  EXPECT_EQ(ierro, 0);
  std::sort(muinv, muinv + 3);
  EXPECT_NEAR(muinv[0], 0.25, 1e-14);
  EXPECT_NEAR(muinv[1], 0.5, 1e-14);
  EXPECT_NEAR(muinv[2], 1.0, 1e-14);
  for (double v : nu) EXPECT_NEAR(v, 3.0, 1e-14);
  double mu2[3], nu2[3];
  metparawrk3(m1, m2, mu2, nu2, &ierro);
  EXPECT_EQ(ierro, 0);

  const double bad[6] = {1, 0, 0, -1, 0, 1};
  int code = 0;
  const std::string text = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { simrec3(bad, m2, muinv, nu, &ierro); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  EXPECT_EQ(text.rfind("  ## ERROR: INTERMET3: INVALID METRIC < 0 \n  EIG-VALUES ", 0), 0u) << text;
}

}  // namespace
