// Single-threaded gradations: the mapped one and the earlier members, their growth laws, update
// rules, edge selections and what they print.
#include "core/kernel/services/metric_algebra/gradation_variants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::capture_stdout;

// cube.mesh with size 1 everywhere but 0.01 at one vertex, and its edges.
struct CubeField {
  dravik::test::KernelMesh m;
  std::vector<int> inpoed, lpoin;
  std::vector<double> met, dirpo;
  CubeField() {
    dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m);
    for (const auto& e : dravik::test::Brute(m).edges(m)) inpoed.insert(inpoed.end(), {e[0], e[1]});
    met.assign(6 * m.npoin, 0.0);
    for (int ip = 0; ip < m.npoin; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 1.0;
    met[0] = met[3] = met[5] = 1e4;
    lpoin.assign(m.npoin, 0);
    dirpo.assign(3 * m.npoin, 0.0);
  }
  std::string run(int idiag, int imap, int niter = 100, double sizgra = 1.5, int ilaw = 1) {
    const int ndimn = 3, nedge = static_cast<int>(inpoed.size() / 2), nboun = 0;
    const double facgra = 0.0;
    return capture_stdout([&] {
      kro_gradation3_p(&idiag, &imap, &ndimn, &m.npoin, &nboun, &nedge, &sizgra, &ilaw, &niter,
                       &facgra, m.coord.data(), inpoed.data(), met.data(), lpoin.data(),
                       dirpo.data());
    });
  }
};

TEST(MappedGradation, GradesOnceForAllAndPrintsOnlyWhenAsked) {
  CubeField f;
  const std::string out = f.run(1, 0);
  EXPECT_EQ(out.find("  Mesh-Gradation "), 0u) << out;
  EXPECT_NE(out.find("  Isotropic-law gradation \n"), std::string::npos);
  EXPECT_NE(out.find("  Gradation "), std::string::npos);
  EXPECT_NE(f.met[6 * 1], 1.0) << "a neighbour of the small size was graded";
  const std::vector<double> graded = f.met;
  const std::string again = f.run(1, 0);
  EXPECT_NE(again.find("           0  corrections done, size grad "), std::string::npos) << again;
  EXPECT_EQ(f.met, graded);

  // Silent, and with null directions the mapping turns nothing.
  CubeField g;
  EXPECT_EQ(g.run(0, 1), "") ;
  EXPECT_EQ(g.met, graded);
}

TEST(MappedGradation, SilentRunWithoutPassLimitMakesOnePass) {
  CubeField once, silent;
  once.run(1, 0, 1);
  EXPECT_EQ(silent.run(0, 0, 0), "");
  EXPECT_EQ(silent.met, once.met);
  CubeField full;
  full.run(1, 0);
  EXPECT_NE(full.met, once.met) << "one pass is not the whole gradation";
}

TEST(MappedGradation, FactorOfOneOrBelowChangesNothing) {
  for (const double beta : {1.0, 0.8}) {
    CubeField f;
    const std::vector<double> before = f.met;
    const std::string loud = f.run(1, 0, 10, beta);
    EXPECT_EQ(loud.find("  ## INFO : GRADATION SKIPPED  (SIZE GRADATION "), 0u) << loud;
    EXPECT_EQ(f.run(0, 0, 10, beta), "");
    EXPECT_EQ(f.met, before) << beta;
  }
}

TEST(MappedGradation, EndMetricsFollowTheDirectionOfTheOtherEnd) {
  // Vertex 1 asks for size 0.01 along its direction z; vertex 2's direction is x.
  for (const int imap : {0, 1}) {
    std::vector<double> met = {1, 0, 0, 1, 0, 1e4, 1, 0, 0, 1, 0, 1};
    std::vector<double> coord = {0, 0, 0, 0.1, 0, 0}, dir = {0, 0, 1, 1, 0, 0};
    std::vector<int> edge = {1, 2}, lpoin(2);
    const int idiag = 0, ndimn = 3, np = 2, nb = 0, ne = 1, ilaw = 1;
    int niter = 1;
    const double beta = 1.5, fac = 0;
    kro_gradation3_p(&idiag, &imap, &ndimn, &np, &nb, &ne, &beta, &ilaw, &niter, &fac,
                     coord.data(), edge.data(), met.data(), lpoin.data(), dir.data());
    const double* m2 = &met[6];
    if (imap == 0) {
      EXPECT_GT(m2[5], 10.0);
      EXPECT_DOUBLE_EQ(m2[0], 1.0);
    } else {
      EXPECT_GT(m2[0], 10.0) << "the small size now runs along vertex 2's direction";
      EXPECT_NEAR(m2[5], 1.0, 1e-9);
    }
  }
}

// Two vertices |E| apart, the first of size 0.01: the other's eigenvalue after one edge.
double grown_from_small(void (*member)(double len, std::vector<double>& met), double len) {
  std::vector<double> met = {1e4, 0, 0, 1e4, 0, 1e4, 1e-6, 0, 0, 1e-6, 0, 1e-6};
  member(len, met);
  return met[6];
}

void run_mapped(double len, std::vector<double>& met) {
  std::vector<double> coord = {0, 0, 0, len, 0, 0}, dir(6, 0.0);
  std::vector<int> edge = {1, 2}, lpoin(2);
  const int idiag = 0, imap = 0, ndimn = 3, np = 2, nb = 0, ne = 1, ilaw = 1;
  int niter = 1;
  const double beta = 1.5, fac = 0;
  kro_gradation3_p(&idiag, &imap, &ndimn, &np, &nb, &ne, &beta, &ilaw, &niter, &fac, coord.data(),
                   edge.data(), met.data(), lpoin.data(), dir.data());
}

void run_sd(double len, std::vector<double>& met) {
  std::vector<double> coord = {0, 0, 0, len, 0, 0};
  std::vector<int> edge = {1, 2}, lpoin(2), lpoib = {0, 0}, bconi(5, 0);
  const int ndimn = 3, nconi = 5, np = 2, ne = 1, ilaw = 1;
  int niter = 1;
  const double beta = 1.5, fac = 0;
  capture_stdout([&] {
    gradation3sd(&ndimn, &nconi, &np, &ne, &beta, &ilaw, &niter, &fac, coord.data(),
                 lpoib.data(), bconi.data(), edge.data(), met.data(), lpoin.data());
  });
}

TEST(GradationMembers, GrowthLaws) {
  const double r = std::log(1.5);
  for (const double len : {0.5, 2.0}) {
    const double sq = 1e4 / std::pow(1 + std::sqrt(r * len * len * 1e4), 2);
    const double lin = 1e4 / std::pow(1 + std::sqrt(r * len * 1e4), 2);
    EXPECT_NEAR(grown_from_small(run_mapped, len), sq, 1e-9 * sq) << len;
    EXPECT_NEAR(grown_from_small(run_sd, len), lin, 1e-9 * lin) << len;
  }
}

TEST(GradationMembers, BoundaryVertexIsNeverGradedFromTheVolume) {
  // Vertex 1 on the boundary, vertex 2 inside with a small size: only the inside one is read.
  std::vector<double> coord = {0, 0, 0, 0.5, 0, 0};
  std::vector<double> met = {1, 0, 0, 1, 0, 1, 1e4, 0, 0, 1e4, 0, 1e4};
  std::vector<int> edge = {1, 2}, lpoin(2), lpoib = {1, 0}, bconi = {1, 0, 0, 2, 3};
  const int ndimn = 3, nconi = 5, np = 2, ne = 1, ilaw = 1;
  int niter = 5;
  const double beta = 1.5, fac = 0;
  capture_stdout([&] {
    gradation3sd(&ndimn, &nconi, &np, &ne, &beta, &ilaw, &niter, &fac, coord.data(),
                 lpoib.data(), bconi.data(), edge.data(), met.data(), lpoin.data());
  });
  EXPECT_EQ(met[0], 1.0);
  EXPECT_EQ(met[6], 1e4);
}

TEST(GradationMembers, LayerGradationKeepsToTheWall) {
  // Two edges: one near the wall (dispw <= cutoff at an end), one away from it.
  std::vector<double> coord = {0, 0, 0, 0.5, 0, 0, 0, 0, 5, 0.5, 0, 5};
  std::vector<double> met(24, 0.0);
  for (int p = 0; p < 4; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = p % 2 == 0 ? 1e4 : 1;
  std::vector<int> edge = {1, 2, 3, 4}, lpoin(4);
  const std::vector<double> dispw = {0, 0.5, 5, 5.5};
  const int ndimn = 3, np = 4, ne = 2, ilaw = 1;
  int niter = 0;
  const double beta = 1.5, fac = 0, cutoff = 1.0;
  const std::string out = capture_stdout([&] {
    gradation3_pbl(&ndimn, &np, &ne, &beta, &ilaw, &niter, &fac, coord.data(), edge.data(),
                   met.data(), dispw.data(), &cutoff, lpoin.data());
  });
  EXPECT_EQ(niter, 50);
  EXPECT_EQ(out.find("  Mesh-Gradation BL"), 0u) << out;
  EXPECT_NE(out.find("  Gradation BL "), std::string::npos);
  EXPECT_LT(met[6], 1e4);
  EXPECT_GT(met[6], 1.0);
  EXPECT_EQ(met[18], 1.0) << "away from the wall nothing is graded";
}

TEST(GradationMembers, SkipLines) {
  std::vector<double> met = {1, 0, 0, 1, 0, 1}, coord = {0, 0, 0};
  std::vector<int> lpoin(1), lpoib(1), bconi(5), edge;
  const int ndimn = 3, nconi = 5, np = 1, ne = 0, ilaw = 1;
  int niter = 0;
  const double beta = 1.0, fac = 0, cutoff = 1.0;
  const std::vector<double> dispw = {0};
  EXPECT_EQ(capture_stdout([&] {
              gradation3(&ndimn, &np, &ne, &beta, &ilaw, &niter, &fac, coord.data(),
                         edge.data(), met.data(), lpoin.data());
            }),
            "  ## INFO : GRADATION SKIPPED \n  SIZE GRADATION    1.0000000000000000      )\n");
  EXPECT_NE(capture_stdout([&] {
              gradation3_p(&ndimn, &np, &ne, &beta, &ilaw, &niter, &fac, coord.data(),
                           edge.data(), met.data(), lpoin.data());
            }).find("  ## INFO : GRADATION SKIPPED  (SIZE GRADATION "),
            std::string::npos);
  EXPECT_NE(capture_stdout([&] {
              gradation3_pbl(&ndimn, &np, &ne, &beta, &ilaw, &niter, &fac, coord.data(),
                             edge.data(), met.data(), dispw.data(), &cutoff, lpoin.data());
            }).find("  ## INFO : BL-GRADATION SKIPPED "),
            std::string::npos);
  EXPECT_NE(capture_stdout([&] {
              gradation3sd(&ndimn, &nconi, &np, &ne, &beta, &ilaw, &niter, &fac, coord.data(),
                           lpoib.data(), bconi.data(), edge.data(), met.data(), lpoin.data());
            }).find("  ## WARNING : INVALID: SIZE GRADATION PARAMETER "),
            std::string::npos);
  EXPECT_EQ(niter, 0) << "a skipped gradation leaves the pass limit alone";
}

}  // namespace
