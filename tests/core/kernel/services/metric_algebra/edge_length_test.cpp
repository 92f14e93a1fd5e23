// Edge lengths in the metric: the three laws on the classic case I against I/4, what every law
// agrees on, the variants' end lengths and reports, the relocation step of getlenedg2 and the
// field utilities.
#include "core/kernel/services/metric_algebra/edge_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"

namespace {

const double kId[6] = {1, 0, 0, 1, 0, 1}, kQuarter[6] = {0.25, 0, 0, 0.25, 0, 0.25};
const double kOrigin[3] = {0, 0, 0}, kE1[3] = {1, 0, 0};

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The report of a non-positive squared end length: its title, the quadratic form line, the
// metric (`metric_lines` lines) and the vector.
void expect_null_length_report(const std::string& out, const char* title, size_t metric_lines) {
  const auto l = lines(out);
  ASSERT_EQ(l.size(), 3 + metric_lines) << out;
  EXPECT_EQ(l[0], title);
  EXPECT_EQ(l[1].rfind("            ( tx Met x <= 0)", 0), 0u);
  EXPECT_NE(l[2].find("Met"), std::string::npos);
  EXPECT_EQ(l.back().rfind("  x   ", 0), 0u);
}

TEST(EdgeLength, LawsOfIAgainstAQuarterOfI) {
  const struct {
    int idist;
    double want;
  } table[] = {{1, 0.5 / std::log(2.0)},
               {0, 0.5 / std::log(2.0)},
               {-1, 0.5 / std::log(2.0)},
               {2, 0.75},
               {3, (1 + 0.5 + 4 * std::sqrt(0.625)) / 6}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.idist);
    EXPECT_NEAR(getlenedg(kE1, kId, kQuarter, &t.idist), t.want, 1e-15);
    EXPECT_NEAR(getlenedg3(kE1, kId, kOrigin, kQuarter, &t.idist), t.want, 1e-15);
    EXPECT_NEAR(getlenedgquiet(kOrigin, kId, kE1, kQuarter, &t.idist), t.want, 1e-15);
    double lm1 = 0, lm2 = 0;
    EXPECT_NEAR(getlenedgfull(kE1, kId, kQuarter, &lm1, &lm2, &t.idist), t.want, 1e-15);
    EXPECT_EQ(lm1, 1.0);
    EXPECT_EQ(lm2, 0.5);
  }
  EXPECT_NEAR(0.5 / std::log(2.0), 0.7213, 1e-4);
  EXPECT_NEAR((1 + 0.5 + 4 * std::sqrt(0.625)) / 6, 0.7770, 1e-4);
  double lm1 = 0, lm2 = 0;
  EXPECT_NEAR(getlenedg4(kE1, kId, kOrigin, kQuarter, &lm1, &lm2), 0.5 / std::log(2.0), 1e-15);
  EXPECT_EQ(lm1, 1.0);
  EXPECT_EQ(lm2, 0.5);
}

TEST(EdgeLength, EveryLawAgreesOnAUnitEdgeAndOnNearlyEqualEnds) {
  const double h = 0.3, w = 1 / (h * h), m[6] = {w, 0, 0, w, 0, w};
  const double x[3] = {h * 0.6, -h * 0.8, 0};
  for (int law = 1; law <= 3; ++law) EXPECT_NEAR(getlenedg(x, m, m, &law), 1.0, 1e-15) << law;
  // Ends within 1e-6 of each other (relative to the first): the first, exactly.
  const double f = (1 + 5e-7) * (1 + 5e-7), m2[6] = {f * w, 0, 0, f * w, 0, f * w};
  const int law = 1;
  const double l1 = std::sqrt(w * (x[0] * x[0] + x[1] * x[1]));
  EXPECT_EQ(getlenedg(x, m, m2, &law), l1);
}

TEST(EdgeLength, IndefiniteEndCountsAsZeroLength) {
  const double neg[6] = {-1, 0, 0, -1, 0, -1};
  const int log_law = 1, mean_law = 2;
  EXPECT_EQ(getlenedg(kE1, kId, neg, &log_law), 0.0);
  EXPECT_EQ(getlenedg(kE1, neg, kId, &log_law), 0.0);
  EXPECT_EQ(getlenedg(kE1, kId, neg, &mean_law), 0.5);
}

TEST(EdgeLength, FullVariantReportsANullEndAndGoesOn) {
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  double lm1 = -1, lm2 = -1, len = -1;
  const int law = 3;
  const std::string out =
      dravik::test::capture_stdout([&] { len = getlenedgfull(kE1, zero, kId, &lm1, &lm2, &law); });
  EXPECT_EQ(len, 0.0);
  EXPECT_EQ(lm1, 0.0);
  EXPECT_EQ(lm2, 0.0);
  expect_null_length_report(out, "  ## ERROR: GETLENEDGFULL: NULL LENGTH IN THE METRIC ", 1);
  EXPECT_EQ(lines(out)[2].rfind("  Met ", 0), 0u);
}

TEST(EdgeLength, UnknownLawEndsTheRunNamingTheRoutine) {
  const struct {
    const char* text;
    std::function<void(const int*)> call;
  } cases[] = {
      {"  ## ERROR: GETLENEDGQUIET: WRONG DISTANCE FUNCTION ",
       [](const int* law) { getlenedgquiet(kOrigin, kId, kE1, kId, law); }},
      {"  ## ERROR: GETLENEDG: WRONG DISTANCE FUNCTION ",
       [](const int* law) {
         double a, b;
         getlenedgfull(kE1, kId, kId, &a, &b, law);
       }},
  };
  for (const auto& c : cases) {
    const int law = 4;
    int code = 0;
    const std::string out = dravik::test::capture_stdout(
        [&] { code = dravik::test::host_jump([&] { c.call(&law); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
    EXPECT_EQ(out.rfind(c.text, 0), 0u) << out;
  }
}

// The metric distance from the first end to the fraction t of the edge, geometric law.
double geometric_distance(double l1, double l2, double t) {
  const double lg = std::log(l1 / l2);
  return l1 * (1 - std::pow(l2 / l1, t)) / lg;
}

TEST(EdgeLength, RelocationStepOfTheSmoothingPasses) {
  // Vertex 1 at the origin, vertex 2 on the x axis at distance d; metrics per vertex.
  auto run = [](double d, double w1, double w2, double* bary, int* ierro) {
    const double coord[6] = {0, 0, 0, d, 0, 0};
    const double met[12] = {w1, 0, 0, w1, 0, w1, w2, 0, 0, w2, 0, w2};
    const int np = 2, p1 = 1, p2 = 2;
    return getlenedg2(&np, coord, met, &p1, &p2, bary, ierro);
  };
  double bary = 9;
  int ierro = 9;
  const struct { double d, len, bary; } constant[] = {{1, 1, 0}, {2, 2, 0.5}, {0.5, 0.5, -1}};
  for (const auto& c : constant) {
    EXPECT_DOUBLE_EQ(run(c.d, 1, 1, &bary, &ierro), c.len);
    EXPECT_DOUBLE_EQ(bary, c.bary);
    EXPECT_EQ(ierro, 0);
  }
  // End lengths 2 and 1: the step lands where the geometric distance from vertex 1 is 1.
  EXPECT_NEAR(run(1, 4, 1, &bary, &ierro), 1 / std::log(2.0), 1e-15);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(geometric_distance(2, 1, 1 - bary), 1.0, 1e-14);
  // End lengths 0.1 and 0.01: the distance never reaches 1; the length is still given.
  EXPECT_NEAR(run(0.1, 1, 0.01, &bary, &ierro), 0.09 / std::log(10.0), 1e-15);
  EXPECT_EQ(bary, 0.0);
  EXPECT_EQ(ierro, 1);
  // A null metric at the second end: reported with that metric, length 0.
  double len = -1;
  const std::string out = dravik::test::capture_stdout([&] { len = run(1, 1, 0, &bary, &ierro); });
  EXPECT_EQ(len, 0.0);
  EXPECT_EQ(bary, 0.0);
  EXPECT_EQ(ierro, 1);
  // The metric as a 3x3 matrix, three lines.
  expect_null_length_report(out, "  ## ERROR: GETLENEDG2: NULL LENGTH IN THE METRIC ", 3);
  EXPECT_NE(out.find("0.0000000000E+00"), std::string::npos) << out;
}

TEST(EdgeLength, FieldUtilities) {
  // diag(1, 4, 9) and the same turned about z: both become 9 I.
  const double c = std::cos(0.3), s = std::sin(0.3);
  // Leading dimension 7: the seventh entry of each column is left alone.
  double met[14] = {1, 0, 0, 4, 0, 9, -7, c * c + 4 * s * s, 3 * c * s, 0, s * s + 4 * c * c,
                    0, 9, -7};
  const int nnmet = 7, npoin = 2;
  aniso2iso(&nnmet, &npoin, met);
  const double iso[6] = {9, 0, 0, 9, 0, 9};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(met[k], iso[k], 1e-12) << k;
    EXPECT_NEAR(met[7 + k], iso[k], 1e-12) << k;
  }
  EXPECT_EQ(met[6], -7);
  EXPECT_EQ(met[13], -7);

  const double x[3] = {1, 1, 0}, d[6] = {4, 0, 0, 1, 0, 1};
  double lm1 = 0, lm2 = 0;
  map2linf(x, kId, d, &lm1, &lm2);
  EXPECT_NEAR(lm1, 1.0, 1e-15);
  EXPECT_NEAR(lm2, 2.0, 1e-15);
}

}  // namespace
