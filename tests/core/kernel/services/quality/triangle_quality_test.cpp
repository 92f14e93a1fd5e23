// Triangle area and quality: the equilateral triangle, degenerate triangles, the change of
// unit, untouched dead slots, the area extremes and the undefined criterion.
#include "core/kernel/services/quality/triangle_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"
#include "regular_elements.h"

namespace {

using dravik::test::equilateral_triangle;
using dravik::test::metrics;

struct Faces {
  std::vector<double> aface, quafa;
};

Faces run_qualfa(const std::vector<int>& bface, const std::vector<double>& coord,
                 const std::vector<double>& met, int icrit) {
  const int nface = bface.size() / 4, npoin = coord.size() / 3, three = 3, four = 4, six = 6;
  const int one = 1;
  Faces f{std::vector<double>(nface, -5), std::vector<double>(nface, -5)};
  qualfa(&three, &four, &six, &npoin, &nface, &one, &nface, bface.data(), coord.data(), met.data(),
         f.aface.data(), f.quafa.data(), &icrit);
  return f;
}

TEST(TriangleQuality, EquilateralTriangleScoresTheIdealExactly) {
  for (int icrit : {-3, 0, 1, 2}) {
    const auto f = run_qualfa({1, 2, 3, 0}, equilateral_triangle(), metrics(3), icrit);
    EXPECT_NEAR(f.aface[0], std::sqrt(3.0) / 4, 1e-15) << icrit;
    EXPECT_EQ(f.quafa[0], 3.464101615137755) << icrit;
    EXPECT_NEAR(f.quafa[0] * 0.28867513459481287, 1.0, 1e-15);
  }
}

TEST(TriangleQuality, ChangeOfUnitKeepsQualityAndScalesArea) {
  // A right triangle: not at the floor, so the invariance is tested on a computed value.
  const std::vector<double> c = {0, 0, 0, 2, 0, 0, 0, 1, 0};
  const auto ref = run_qualfa({1, 2, 3, 0}, c, metrics(3), 1);
  EXPECT_GT(ref.quafa[0], 3.5);
  for (double s : {1e-2, 7.0}) {
    std::vector<double> cs = c;
    for (double& x : cs) x *= s;
    const double w = 1 / (s * s);
    const auto f = run_qualfa({1, 2, 3, 0}, cs, metrics(3, {w, 0, 0, w, 0, w}), 1);
    EXPECT_NEAR(f.quafa[0] / ref.quafa[0], 1.0, 1e-12) << s;
    EXPECT_NEAR(f.aface[0] / (ref.aface[0] * s * s), 1.0, 1e-12) << s;
  }
}

TEST(TriangleQuality, DegenerateTrianglesAndDeadSlots) {
  auto c = equilateral_triangle();
  // Face 1 repeats a vertex; face 2 is dead; face 3 is flat in a metric without y and z.
  const auto f = run_qualfa({1, 2, 1, 0, 0, 2, 3, 0, 1, 2, 3, 0}, c, metrics(3), 1);
  EXPECT_EQ(f.aface[0], 0.0);
  EXPECT_EQ(f.quafa[0], 1e30);
  EXPECT_EQ(f.aface[1], -5);
  EXPECT_EQ(f.quafa[1], -5);
  const auto g = run_qualfa({1, 2, 3, 0}, c, metrics(3, {1, 0, 0, 0, 0, 0}), 1);
  EXPECT_NEAR(g.aface[0], std::sqrt(3.0) / 4, 1e-15) << "the area is Euclidean";
  EXPECT_EQ(g.quafa[0], 1e30);

  // qualfa2 says what degenerate faces got; qualfa0 scores one face.
  const int three = 3, four = 4, six = 6, np = 3, one = 1, crit = 1;
  const std::vector<int> tri = {1, 2, 3, 0};
  double a = 0, q = 0, quamx = 0;
  qualfa2(&three, &four, &six, &np, &one, &one, &one, tri.data(), c.data(), metrics(3).data(), &a,
          &q, &quamx, &crit);
  EXPECT_EQ(quamx, 1e30);
  EXPECT_EQ(q, 3.464101615137755);
  qualfa0(&three, &four, &np, tri.data(), c.data(), metrics(3).data(), &a, &q, &crit);
  EXPECT_EQ(q, 3.464101615137755);
}

TEST(TriangleQuality, AreaExtremesSkipDegenerateFaces) {
  const auto c = equilateral_triangle();
  const std::vector<int> faces = {1, 2, 3, 0, 1, 1, 2, 0};
  const int three = 3, four = 4, np = 3, nf = 2, one = 1, two = 2;
  std::vector<double> aface(2, -5);
  double amin = 10, amax = -1;
  airfa(&three, &four, &np, &nf, &two, &two, faces.data(), c.data(), aface.data(), &amin, &amax);
  EXPECT_EQ(aface[1], 0.0);
  EXPECT_EQ(amin, 10);
  EXPECT_EQ(amax, -1);
  airfa(&three, &four, &np, &nf, &one, &two, faces.data(), c.data(), aface.data(), &amin, &amax);
  EXPECT_NEAR(amin, std::sqrt(3.0) / 4, 1e-15);
  EXPECT_EQ(amax, amin);
  std::vector<double> loc(2, -5);
  airfaloc(&three, &four, &np, &nf, &one, &two, faces.data(), c.data(), loc.data());
  EXPECT_EQ(loc, aface);
}

TEST(TriangleQuality, UndefinedCriterionEndsTheRunBeforeAnyOutput) {
  const auto c = equilateral_triangle();
  const auto met = metrics(3);
  const std::vector<int> tri = {1, 2, 3, 0};
  const int three = 3, four = 4, six = 6, np = 3, one = 1, crit = 3;
  double a = -5, q = -5, quamx = 0;
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      qualfa2(&three, &four, &six, &np, &one, &one, &one, tri.data(), c.data(), met.data(), &a, &q,
              &quamx, &crit);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_EQ(out.rfind("  ## ERROR: QUALFA: UNDEFINED CRITERIA ", 0), 0u) << out;
  EXPECT_EQ(a, -5);
  EXPECT_EQ(q, -5);
  EXPECT_EQ(quamx, 1e30) << "set before the test, as the callers expect";
}

}  // namespace
