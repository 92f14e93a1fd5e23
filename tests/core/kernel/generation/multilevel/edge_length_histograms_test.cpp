// Sampled edge lengths on tests/data/cube.mesh used as its own background: under a constant
// metric the samples change nothing (checked against the plain vector length), the report puts
// bin boundaries in the lower bin, an edge whose sample leaves the background is left out but
// still divides, and without samples every edge is a wrong distance in row 1.
#include "core/kernel/generation/multilevel/edge_length_histograms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "remesh_fixture.h"

namespace dravik::test {
namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The cube as background of a metric lambda I stored as logarithms; every germ is tetrahedron
// 1 (the walk finds the rest). The working points are the background's own, scaled by `scale`
// when the background is.
struct SampledCube : RemeshCube {
  double lambda;
  std::vector<int> edges;  // inpoed(2, *)
  explicit SampledCube(double lambda_, double scale = 1.0)
      : RemeshCube(0, lambda_), lambda(lambda_) {
    for (int ip = 0; ip < npobk; ++ip) {
      for (int j = 0; j < 3; ++j) coobk[3 * ip + j] = m().coord[3 * ip + j] * scale;
      for (int j = 0; j < 6; ++j)
        metbk[6 * ip + j] = (j == 0 || j == 3 || j == 5) ? std::log(lambda) : 0.0;
    }
    std::fill(gerbk.begin(), gerbk.end(), 1);
    std::set<std::pair<int, int>> seen;
    const int pairs[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    for (int e = 1; e <= m().nelem; ++e)
      for (const auto& p : pairs) {
        const int a = m().tet(p[0], e), b = m().tet(p[1], e);
        if (seen.emplace(std::min(a, b), std::max(a, b)).second) {
          edges.push_back(a);
          edges.push_back(b);
        }
      }
  }
  int nedge() const { return static_cast<int>(edges.size() / 2); }

  double sampled(const double* coord, const double* met, int a, int b, int nsamp, int& ierro) {
    const int idist = 1;
    return getlenedgsamp(&m().npoin, met, coord, &npobk, &nfabk, &nelbk, coobk.data(), bfabk.data(),
                         fsubk.data(), intbk.data(), esubk.data(), metbk.data(), gerbk.data(),
                         tmrbk.data(), &marbk, &a, &b, &nsamp, &idist, &ierro);
  }
  std::string report(const double* coord, const double* met, const std::vector<int>& list,
                     int nsamp) {
    const int idist = 1, n = static_cast<int>(list.size() / 2);
    return capture_stdout([&] {
      histlenedg_samp(&m().npoin, &n, coord, met, list.data(), &npobk, &nfabk, &nelbk, coobk.data(),
                      bfabk.data(), fsubk.data(), intbk.data(), esubk.data(), metbk.data(),
                      gerbk.data(), tmrbk.data(), &marbk, &nsamp, &idist);
    });
  }
};

TEST(SampledEdgeLength, ConstantBackgroundGivesTheVectorLength) {
  SampledCube s(25.0);
  const int idist = 1;
  ASSERT_GT(s.nedge(), 100);
  for (int nsamp : {1, 5}) {
    for (int ie = 0; ie < s.nedge(); ++ie) {
      const int a = s.edges[2 * ie], b = s.edges[2 * ie + 1];
      const double* pa = s.m().xyz(a);
      const double* pb = s.m().xyz(b);
      const double euclid =
          std::sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                    (pa[2] - pb[2]) * (pa[2] - pb[2]));
      int ierro = -7;
      const double l = s.sampled(s.m().coord.data(), s.c.met.data(), a, b, nsamp, ierro);
      ASSERT_EQ(ierro, 0) << a << "-" << b;
      EXPECT_NEAR(l, 5.0 * euclid, 1e-12 * l);
      EXPECT_NEAR(l, getlenedg3(pa, &s.c.met[6 * (a - 1)], pb, &s.c.met[6 * (b - 1)], &idist),
                  1e-12 * l);
    }
  }
}

TEST(SampledEdgeLength, NoSampleGivesZeroAndLeavesTheStatus) {
  SampledCube s(4.0);
  int ierro = 7;
  EXPECT_EQ(s.sampled(s.m().coord.data(), s.c.met.data(), s.edges[0], s.edges[1], 0, ierro), 0.0);
  EXPECT_EQ(ierro, 7);
}

// Edges along x of lengths 0.71, 1.41 and 5 in the unit metric, inside the cube scaled by 10:
// the halves measured about the midpoint sum to the length exactly.
TEST(SampledLengthReport, BoundariesBelongToTheLowerBin) {
  SampledCube s(1.0, 10.0);
  std::vector<double> coord = {0, 5, 5, 0.71, 5, 5, 1.41, 5, 5, 5, 5, 5};
  std::vector<double> met(6 * 4, 0.0);
  for (int ip = 0; ip < 4; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 1.0;
  for (int k = 2; k <= 4; ++k) {
    int ierro = 0;
    const double want[] = {0.71, 1.41, 5.0};
    EXPECT_EQ(s.sampled(coord.data(), met.data(), 1, k, 1, ierro), want[k - 2]);
    EXPECT_EQ(ierro, 0);
  }
  const std::string out = s.report(coord.data(), met.data(), {1, 2, 1, 3, 1, 4}, 1);
  EXPECT_NE(out.find("      0.50 < L < 0.71              1        33.33 %"), std::string::npos)
      << out;
  EXPECT_NE(out.find("      1.11 < L < 1.41              1        33.33 %"), std::string::npos);
  EXPECT_NE(out.find("      2.00 < L < 5.00              1        33.33 %"), std::string::npos);
  EXPECT_NE(out.find("      0.71 < L < 1.41              1        33.33 %"), std::string::npos);
  EXPECT_EQ(count_of(out, " < L "), 4) << "empty rows print nothing";
}

// The first edge's sample lies outside the background: it is left out of every figure but the
// divisor, and the next edge is measured as if it were alone.
TEST(SampledLengthReport, UnlocatedEdgeIsLeftOutButDivides) {
  SampledCube s(1.0);
  std::vector<double> coord = {0.5, 0.5, 0.5, 3.5, 0.5, 0.5, 0.0, 0.5, 0.5, 1.0, 0.5, 0.5};
  std::vector<double> met(6 * 4, 0.0);
  for (int ip = 0; ip < 4; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 1.0;
  int ierro = 0;
  s.sampled(coord.data(), met.data(), 1, 2, 1, ierro);
  ASSERT_GT(ierro, 0);
  const std::string out = s.report(coord.data(), met.data(), {1, 2, 3, 4}, 1);
  EXPECT_NE(out.find("      0.90 < L < 1.11              1        50.00 %"), std::string::npos)
      << out;
  const auto at = out.find("     Average length  ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(out.substr(at + 20)), 0.5, 1e-12);
  EXPECT_EQ(count_of(out, "WRONG DISTANCE"), 0);
  EXPECT_EQ(count_of(out, " < L "), 2);
}

TEST(SampledLengthReport, WithoutSamplesEveryEdgeIsAWrongDistanceInRowOne) {
  SampledCube s(4.0);
  const std::string out = s.report(s.m().coord.data(), s.c.met.data(), s.edges, 0);
  EXPECT_EQ(count_of(out, "  ## ERROR : HISTLENEDG: WRONG DISTANCE "), s.nedge());
  char row[64];
  std::snprintf(row, sizeof row, "      0.00 < L < 0.20%15d       100.00 %%", s.nedge());
  EXPECT_NE(out.find(row), std::string::npos) << out.substr(out.size() - 800);
  EXPECT_EQ(count_of(out, " < L "), 2);
}

}  // namespace
}  // namespace dravik::test
