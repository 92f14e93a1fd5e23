#include "core/kernel/services/metric_algebra/gradation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// A cube mesh whose metric prescribes size 0.5 everywhere but at one vertex near the centre.
struct Field {
  KernelMesh m;
  std::vector<int> inpoed;
  std::vector<double> met;
  std::vector<int> lpoin;
  int centre = 0;
  explicit Field(int n, double hsmall = 0.01) : m(dravik::test::make_cube(n)) {
    // Smaller vertex first, the edges in decreasing order: the sort has work to do.
    const auto edges = dravik::test::Brute(m).edges(m);
    for (auto e = edges.rbegin(); e != edges.rend(); ++e)
      inpoed.insert(inpoed.end(), {(*e)[0], (*e)[1]});
    met.assign(6 * m.npoin, 0.0);
    for (int ip = 0; ip < m.npoin; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 4.0;
    const int mid = n / 2;
    centre = 1 + mid + (n + 1) * (mid + (n + 1) * mid);
    const double l = 1.0 / (hsmall * hsmall);
    met[6 * (centre - 1)] = met[6 * (centre - 1) + 3] = met[6 * (centre - 1) + 5] = l;
    lpoin.assign(m.npoin, 0);
  }
  int nedge() const { return static_cast<int>(inpoed.size() / 2); }
};

struct Grading {
  int threads = 1, ilaw = 3, niter = 200;
  double sizgra = 1.5, facgra = 0.0;
};

// Runs the gradation; its standard output.
std::string grade(Field& f, Grading& r) {
  std::vector<int> iopt(100, 0);
  iopt[DRAVIK_IOPT_THREADS - 1] = r.threads;
  int nopt = 100, ndimn = 3, nedge = f.nedge();
  return dravik::test::capture_stdout([&] {
    gradation3_kovala(&nopt, iopt.data(), &ndimn, &f.m.npoin, &nedge, &r.sizgra, &r.ilaw, &r.niter,
                      &r.facgra, f.m.coord.data(), f.inpoed.data(), f.met.data(), f.lpoin.data());
  });
}

// The correction counts of the pass lines, in order.
std::vector<int> corrections(const std::string& out) {
  std::vector<int> n;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.find(" corrections done, size grad ") != std::string::npos)
      n.push_back(std::stoi(line));
  return n;
}

std::vector<double> eigenvalues(const std::vector<double>& met) {
  std::vector<double> all;
  for (size_t ip = 0; ip < met.size() / 6; ++ip) {
    double val[3], vec[9];
    eigen3(&met[6 * ip], val, vec);
    all.insert(all.end(), val, val + 3);
  }
  return all;
}

TEST(Gradation, OneAndEightThreadsReachTheSameGradedField) {
  // 17^3 vertices: enough for the pool to cut the vertices into several dependency blocks.
  Field one(16), eight(16);
  const std::vector<double> input = one.met;
  Grading r1, r8;
  r8.threads = 8;
  const std::string out1 = grade(one, r1);
  const std::string out8 = grade(eight, r8);
  EXPECT_NE(out8.find("  # proc =            8"), std::string::npos) << out8;
  for (const std::string* out : {&out1, &out8}) {
    const std::vector<int> n = corrections(*out);
    ASSERT_FALSE(n.empty());
    EXPECT_GT(n.front(), 0);
    EXPECT_EQ(n.back(), 0) << "the run must end on a pass without correction";
    EXPECT_NE(out->find("  * Mixed-Space  law gradation "), std::string::npos);
    EXPECT_NE(out->find("   Mesh gradation cpu time "), std::string::npos);
  }
  // Both grew the small size outwards.
  EXPECT_NE(one.met, input);
  const std::vector<double> l1 = eigenvalues(one.met), l8 = eigenvalues(eight.met);
  for (size_t k = 0; k < l1.size(); ++k) ASSERT_NEAR(l8[k], l1[k], 0.02 * l1[k]) << k;
  // The edge list comes back sorted by first vertex.
  for (int e = 1; e < one.nedge(); ++e) ASSERT_LE(one.inpoed[2 * (e - 1)], one.inpoed[2 * e]);

  // A graded field stays as it is: one pass, no correction.
  for (Field* f : {&one, &eight}) {
    const std::vector<double> graded = f->met;
    Grading again;
    again.threads = f == &one ? 1 : 8;
    EXPECT_EQ(corrections(grade(*f, again)), std::vector<int>{0});
    EXPECT_EQ(f->met, graded);
  }
}

// The graded field is a function of the field and the edges alone: byte for byte the same on
// one thread and on any other number, with sizes that vary over the whole cube so that every
// pass corrects edges everywhere.
TEST(Gradation, EveryThreadCountGivesTheSameFieldBitForBit) {
  std::vector<std::vector<double>> graded;
  std::vector<std::vector<int>> passes;
  for (int threads : {1, 2, 3, 4, 8}) {
    Field f(20);
    for (int ip = 0; ip < f.m.npoin; ip += 37) {
      const double h = 0.01 + 0.002 * (ip % 41);
      for (int k : {0, 3, 5}) f.met[6 * ip + k] = 1.0 / (h * h);
    }
    Grading r;
    r.threads = threads;
    r.sizgra = 1.3;
    passes.push_back(corrections(grade(f, r)));
    graded.push_back(f.met);
  }
  ASSERT_GT(passes[0].size(), 2u);
  for (size_t k = 1; k < graded.size(); ++k) {
    EXPECT_EQ(passes[k], passes[0]) << k;
    EXPECT_TRUE(graded[k] == graded[0]) << k;
  }
}

TEST(Gradation, SkippedFactorLeavesTheMetricButSortsTheEdges) {
  Field f(2);
  const std::vector<double> input = f.met;
  Grading r;
  r.sizgra = 1.0;
  const std::string out = grade(f, r);
  EXPECT_NE(out.find("  ## INFO : GRADATION SKIPPED  (SIZE GRADATION "), std::string::npos);
  EXPECT_EQ(corrections(out).size(), 0u);
  EXPECT_EQ(f.met, input);
  for (int e = 1; e < f.nedge(); ++e) ASSERT_LE(f.inpoed[2 * (e - 1)], f.inpoed[2 * e]);
}

TEST(Gradation, PassLimitThreadCountLawAndIncrement) {
  Field f(3, 0.001);
  Grading r;
  r.niter = 0;
  r.threads = 64;
  r.ilaw = 7;
  r.facgra = 0.25;
  const std::string out = grade(f, r);
  EXPECT_EQ(r.niter, 50);
  EXPECT_NE(out.find(" iter. max.           50"), std::string::npos) << out;
  EXPECT_NE(out.find("  # proc =           32"), std::string::npos);
  EXPECT_EQ(out.find("law gradation"), std::string::npos);
  // Each pass line shows the factor of its pass: 1.5, 1.75, 2.0, ...
  std::istringstream in(out);
  std::vector<double> factors;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" size grad ");
    if (at != std::string::npos) factors.push_back(std::stod(line.substr(at + 11)));
  }
  ASSERT_GE(factors.size(), 2u);
  for (size_t k = 0; k < factors.size(); ++k) EXPECT_NEAR(factors[k], 1.5 + 0.25 * k, 1e-12);

  // Law 7 grades as law 1 (one thread each: the same order of edges).
  Field g7(3, 0.001), g1(3, 0.001);
  Grading r7, r1;
  r7.ilaw = 7;
  r1.ilaw = 1;
  grade(g7, r7);
  const std::string out1 = grade(g1, r1);
  EXPECT_NE(out1.find("  * Isotropic-law gradation "), std::string::npos);
  EXPECT_EQ(g7.met, g1.met);
  EXPECT_NE(g1.met, Field(3, 0.001).met);
}

TEST(Gradation, EmptyEdgeListRunsOnePass) {
  Field f(1);
  f.inpoed.clear();
  Grading r;
  const std::string out = grade(f, r);
  EXPECT_NE(out.find("  Mesh-Gradation "), std::string::npos);
  EXPECT_EQ(corrections(out), std::vector<int>{0});
}

TEST(Gradation, FailedIntersectionOnAWorkerEndsTheRunOnTheHostThread) {
  // A metric with a null eigenvalue at vertex 1, the first end of its edges: the intersection
  // there cannot be formed.
  Field f(16);
  for (int s = 0; s < 6; ++s) f.met[s] = 0.0;
  f.met[0] = f.met[3] = 1.0;
  Grading r;
  r.threads = 8;
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    std::vector<int> iopt(100, 0);
    iopt[DRAVIK_IOPT_THREADS - 1] = r.threads;
    int nopt = 100, ndimn = 3, nedge = f.nedge();
    code = dravik::test::host_jump([&] {
      gradation3_kovala(&nopt, iopt.data(), &ndimn, &f.m.npoin, &nedge, &r.sizgra, &r.ilaw,
                        &r.niter, &r.facgra, f.m.coord.data(), f.inpoed.data(), f.met.data(),
                        f.lpoin.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  EXPECT_NE(out.find("  ## ERROR: CANNOT PERFORM GRADATION "), std::string::npos) << out;
  EXPECT_NE(out.find("  METBIG "), std::string::npos);
  EXPECT_EQ(dravik::detail::entry_depth(), 0);

  // The pool of the failed call is gone; the next call works.
  Field g(16);
  Grading ok;
  ok.threads = 8;
  EXPECT_EQ(corrections(grade(g, ok)).back(), 0);
}

TEST(Gradation, GrowthLaws) {
  // Sizes 1, 0.1, 0.01 along x, y, z; an edge of length 1 along x, beta = e.
  const double met[6] = {1, 0, 0, 100, 0, 1e4}, edg[3] = {1, 0, 0}, logbet = 1.0, alphap = 1.0;
  const double len = 1.0;
  double val[3], vec[9], big[6], vbig[3];
  int ierro = -1;
  int law = 2;
  kr_growmetric(&law, &logbet, &len, &alphap, edg, met, val, vec, big, vbig, &ierro);
  ASSERT_EQ(ierro, 0);
  // c = 1 + 1 * 1: every size doubles, the ratios stay.
  EXPECT_NEAR(big[0], 0.25, 1e-12);
  EXPECT_NEAR(big[3], 25.0, 1e-9);
  EXPECT_NEAR(big[5], 2500.0, 1e-7);
  law = 1;
  kr_growmetric(&law, &logbet, &len, &alphap, edg, met, val, vec, big, vbig, &ierro);
  // Every size grows by |e| ln beta = 1: 2, 1.1, 1.01 (nearly isotropic).
  EXPECT_NEAR(big[0], 1 / 4.0, 1e-12);
  EXPECT_NEAR(big[3], 1 / (1.1 * 1.1), 1e-12);
  EXPECT_NEAR(big[5], 1 / (1.01 * 1.01), 1e-12);
  law = 3;
  kr_growmetric(&law, &logbet, &len, &alphap, edg, met, val, vec, big, vbig, &ierro);
  EXPECT_NEAR(big[3], 100.0 / (std::pow(2.0, 1.75) * std::pow(11.0, 0.25)), 1e-9);
  // A metric that cannot be decomposed.
  const double bad[6] = {NAN, 0, 0, 1, 0, 1};
  big[0] = 42;
  dravik::test::capture_stdout(
      [&] { kr_growmetric(&law, &logbet, &len, &alphap, edg, bad, val, vec, big, vbig, &ierro); });
  EXPECT_NE(ierro, 0);
  EXPECT_EQ(big[0], 42.0);
}

// Sizes (h1, h2, h3) on the axes -> metric; and back, sorted.
void from_sizes(const double* h, double* m) {
  for (int s = 0; s < 6; ++s) m[s] = 0.0;
  m[0] = 1 / (h[0] * h[0]);
  m[3] = 1 / (h[1] * h[1]);
  m[5] = 1 / (h[2] * h[2]);
}

TEST(Truncation, SizeBoundsAndAnisotropyRatio) {
  struct Case {
    const char* what;
    double hmin, hmax, rmax;
    double sizes[3];
    double want[3];
    int ncutmin, ncutmax;
  };
  const Case cases[] = {
      {"both bounds", 0.1, 10, 0, {0.01, 1, 100}, {0.1, 1, 10}, 1, 1},
      {"hmax <= 0 is skipped", 0.1, 0, 0, {0.01, 1, 100}, {0.1, 1, 100}, 1, 0},
      {"hmin <= 0 is skipped", -1, 10, 0, {0.01, 1, 100}, {0.01, 1, 10}, 0, 1},
      {"within 0.01 % of the bounds",
       0.1,
       10,
       0,
       {0.1 * 0.99996, 1, 10 * 1.00004},
       {0.1 * 0.99996, 1, 10 * 1.00004},
       0,
       0},
      {"just outside the band", 0.1, 10, 0, {0.1 * 0.9998, 1, 10 * 1.0002}, {0.1, 1, 10}, 1, 1},
      {"ratio 10", 0, 0, 10, {1, 1, 100}, {1, 1, 10}, 0, 0},
      {"ratio 1 is the isotropic metric of the smallest size",
       0,
       0,
       1,
       {1, 2, 100},
       {1, 1, 1},
       0,
       0},
      {"a ratio below 1 is no bound", 0, 0, 0.5, {1, 1, 100}, {1, 1, 100}, 0, 0},
  };
  for (const Case& c : cases) {
    double m[6], v[3], vec[9];
    from_sizes(c.sizes, m);
    int ndimn = 3, npoin = 1, ncutmin = -1, ncutmax = -1;
    truncsize(&ndimn, &npoin, &c.hmin, &c.hmax, &c.rmax, m, &ncutmin, &ncutmax);
    EXPECT_EQ(ncutmin, c.ncutmin) << c.what;
    EXPECT_EQ(ncutmax, c.ncutmax) << c.what;
    eigen3(m, v, vec);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(1 / std::sqrt(v[k]), c.want[2 - k], 1e-9 * c.want[2 - k]) << c.what;
  }
}

TEST(Truncation, NegativeEigenvalueAndEmptyField) {
  double m[6] = {4, 0, 0, -9, 0, 1};
  const double hmin = 0, hmax = 0, rmax = 0;
  int ndimn = 3, npoin = 1, ncutmin = 0, ncutmax = 0;
  truncsize(&ndimn, &npoin, &hmin, &hmax, &rmax, m, &ncutmin, &ncutmax);
  EXPECT_NEAR(m[3], 9.0, 1e-12);
  EXPECT_NEAR(m[0], 4.0, 1e-12);
  npoin = 0;
  ncutmin = ncutmax = 7;
  truncsize(&ndimn, &npoin, &hmin, &hmax, &rmax, m, &ncutmin, &ncutmax);
  EXPECT_EQ(ncutmin, 0);
  EXPECT_EQ(ncutmax, 0);
}

TEST(Truncation, ByABoundingMetric) {
  double m[12] = {1, 0, 0, 1, 0, 1, 100, 0, 0, 100, 0, 100};
  const double bnd[6] = {4, 0, 0, 4, 0, 4};
  int ndimn = 3, npoin = 2, ncut = -1;
  const std::string out =
      dravik::test::capture_stdout([&] { truncsizem(&ndimn, &npoin, bnd, m, &ncut); });
  EXPECT_EQ(ncut, 1);
  EXPECT_NEAR(m[0], 4.0, 1e-9);
  EXPECT_EQ(m[6], 100.0);
  EXPECT_NE(out.find(" metric(s) truncated  "), std::string::npos);
}

}  // namespace
