// The multilevel point filter: the coarsening rule on given eigenvalues, the first-level factor
// search on the cube, and the levels of kept candidates against a brute-force greedy filter
// in the coarsened metric, with the boundary vertices stored first.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/kernel/generation/multilevel/multilevel.h"
#include "core/kernel/volume/volume_services/metric_filter.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;

TEST(LevelCoarsening, LargestEigenvalueFirstThenTheMiddle) {
  struct Row {
    std::array<double, 3> val;
    double fac;
    std::array<double, 3> want;
    int aniso;
  };
  const double axes[9] = {0, 0.6, 0.8, 1, 0, 0, 0, 0.8, -0.6};
  for (const Row& r :
       {Row{{1, 4, 100}, 4, {1, 4, 25}, 1}, Row{{1, 4, 100}, 200, {0.5, 0.5, 0.5}, 0},
        Row{{1, 50, 100}, 4, {1, 12.5, 25}, 1}, Row{{3, 3, 3}, 1, {3, 3, 3}, 0},
        Row{{100, 4, 1}, 4, {25, 4, 1}, 1}}) {
    double eigvad[3], metd[6];
    int anisopt = -1;
    const int one = 1;
    enmeteig(&one, axes, r.val.data(), eigvad, metd, &anisopt, &r.fac);
    EXPECT_EQ(std::vector<double>(eigvad, eigvad + 3),
              std::vector<double>(r.want.begin(), r.want.end()))
        << r.val[2] << " " << r.fac;
    EXPECT_EQ(anisopt, r.aniso);
    // metd: the sum of the coarsened eigenvalues times the outer products of the axes.
    const int pr[6] = {0, 0, 0, 1, 1, 2}, pc[6] = {0, 1, 2, 1, 2, 2};
    for (int e = 0; e < 6; ++e) {
      double m = 0;
      for (int k = 0; k < 3; ++k) m += r.want[k] * axes[3 * k + pr[e]] * axes[3 * k + pc[e]];
      EXPECT_NEAR(metd[e], m, 1e-12 * 100);
    }
    double metd0[6];
    enmetei0(&one, axes, r.val.data(), metd0, &r.fac);
    EXPECT_EQ(std::vector<double>(metd0, metd0 + 6), std::vector<double>(metd, metd + 6));
  }
  int pmark = 0, mark = 4, newiso = -1;
  const int one = 1;
  const double val[3] = {2, 2, 8}, fac = 4;
  double metd[6];
  enmeteigmk(&one, axes, val, &pmark, &mark, metd, &fac, &newiso);
  EXPECT_EQ(newiso, 1);
  EXPECT_EQ(pmark, 4);
}

// The cube cut into n^3 cells, the metric lam I at every vertex, candidates appended after
// the vertices, the filter holding the boundary vertices.
struct Level {
  KernelMesh m;
  int npoi0, npoin;
  std::vector<double> coord, eigval, eigvec, metd, eigvad, rocta, ocmet;
  std::vector<int> base, pmark, anisopt, locta, anisoct, work, lpfro, lpoib;
  int mark = 0, npoci = 11, npocr = 6, mocta = 20000, nocta = 0;
  double fac = -1, dens1 = 0;
  Level(int n, double lam, const std::vector<std::array<double, 3>>& cands)
      : m(dravik::test::make_cube(n)) {
    npoi0 = m.npoin;
    coord = m.coord;
    for (const auto& c : cands) coord.insert(coord.end(), c.begin(), c.end());
    npoin = static_cast<int>(coord.size() / 3);
    for (int ip = 0; ip < npoin; ++ip) {
      eigval.insert(eigval.end(), {lam, lam, lam});
      eigvec.insert(eigvec.end(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    }
    metd.resize(6 * npoin);
    eigvad.resize(3 * npoin);
    base.assign(npoin, 0);
    pmark.assign(std::max(npoin, mocta), 0);
    anisopt.assign(npoin, 0);
    locta.resize(11 * mocta);
    rocta.resize(6 * mocta);
    ocmet.resize(18 * mocta);
    anisoct.resize(9 * mocta);
    work.resize(mocta);
    lpfro.resize(npoin);
    dravik::test::number_boundary_vertices(m, lpoib);
    lpoib.resize(npoin, 0);
    int ierro = 0, ndimn = 3;
    const double bb[6] = {0, 1, 0, 1, 0, 1};
    emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb, &ierro);
    for (int ip = 1; ip <= npoi0; ++ip)
      if (lpoib[ip - 1] > 0)
        inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, &ip, coord.data(),
                     locta.data(), rocta.data(), &ierro);
  }
  struct Result {
    std::string out;
    int npfro, ilast, ierro;
  };
  Result call(int npins, int istrad, int idiag = 0, int mpfro = -1, int nwork = -1) {
    Result r{};
    const double fael = 2, dentar = 1, facm = 1e5;
    const int istras = 1, mp = mpfro < 0 ? npoin : mpfro, mw = nwork < 0 ? mocta : nwork;
    r.out = capture_stdout([&] {
      enmetfil(&npoin, &m.nelem, &m.nface, coord.data(), m.im(), m.bf(), m.lfasu.data(),
               pmark.data(), &mark, lpoib.data(), base.data(), nullptr, eigvec.data(),
               eigval.data(), nullptr, &facm, &fael, &dens1, &dentar, &fac, metd.data(),
               eigvad.data(), &npoi0, &npins, &mp, &r.npfro, lpfro.data(), &npoci, &npocr, &mocta,
               &nocta, locta.data(), rocta.data(), ocmet.data(), anisopt.data(), anisoct.data(),
               &mw, work.data(), &idiag, &r.ilast, &istras, &istrad, &r.ierro);
    });
    return r;
  }
};

std::vector<std::array<double, 3>> jittered_lattice(double step, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> j(-0.2 * step, 0.2 * step);
  std::vector<std::array<double, 3>> c;
  for (double x = step; x < 1 - step / 2; x += step)
    for (double y = step; y < 1 - step / 2; y += step)
      for (double z = step; z < 1 - step / 2; z += step)
        c.push_back({x + j(rng), y + j(rng), z + j(rng)});
  return c;
}

TEST(LevelFilter, FirstLevelFactorsGrowByFaelSquared) {
  // Density of lam/fac I over the unit cube: (20/fac)^1.5, above 1 at 2 and 8, below at 32.
  Level lv(2, 20, jittered_lattice(0.25, 1));
  const Level::Result r = lv.call(0, 5, 2);
  EXPECT_NE(r.out.find("Iteration   1 enmetthres enlarging with factor             2.0"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Iteration   2 enmetthres enlarging with factor             8.0"),
            std::string::npos);
  EXPECT_NE(r.out.find("Iteration   3 enmetthres enlarging with factor            32.0"),
            std::string::npos);
  EXPECT_EQ(r.out.find("Iteration   4"), std::string::npos);
  EXPECT_NE(r.out.find("enmetfil first iteration, dentar =             1.0 got fac =     32.0"),
            std::string::npos);
  EXPECT_NEAR(lv.dens1, std::pow(20.0 / 32, 1.5), 1e-12);
  // Nothing is far enough from the boundary at 32: the same call goes on at 8.
  EXPECT_NE(r.out.find("enmetfil trying with fac =      8.0"), std::string::npos);
  EXPECT_EQ(lv.fac, 8);
  EXPECT_GT(r.npfro, 0);

  // Past facm the search stops with code 2.
  int ierro = -1, idiag = 0;
  double fac = 0.5, facm = 10, fael = 2, dentar = 1;
  enmetthres(&lv.npoin, &lv.m.nelem, &lv.m.nface, lv.coord.data(), lv.m.im(), lv.m.bf(),
             lv.m.lfasu.data(), lv.pmark.data(), &lv.mark, lv.eigvec.data(), lv.eigval.data(),
             lv.anisopt.data(), &facm, &fael, &lv.dens1, &dentar, &fac, lv.metd.data(),
             lv.eigvad.data(), &idiag, &ierro);
  EXPECT_EQ(ierro, 2);
}

// Brute force: candidates in index order, kept when no boundary vertex and no point kept
// before (at this level or an earlier one) lies within 0.71 in the metric lam/fac I.
std::vector<int> greedy(const Level& lv, double lam, double fac, std::vector<int>& stored) {
  std::vector<int> kept;
  const double s = std::sqrt(lam / fac);
  for (int ip = lv.npoi0 + 1; ip <= lv.npoin; ++ip) {
    if (lv.base[ip - 1] > 0) continue;
    bool ok = true;
    for (int q : stored) {
      double d2 = 0;
      for (int a = 0; a < 3; ++a)
        d2 += std::pow(lv.coord[3 * (ip - 1) + a] - lv.coord[3 * (q - 1) + a], 2);
      if (s * std::sqrt(d2) <= 0.71) {
        ok = false;
        break;
      }
    }
    if (ok) {
      kept.push_back(ip);
      stored.push_back(ip);
    }
  }
  return kept;
}

TEST(LevelFilter, LevelsKeepWhatAGreedyFilterKeepsUntilTheLast) {
  const double lam = 100;
  for (int istrad : {4, 5, 6, 0}) {
    Level lv(3, lam, jittered_lattice(0.07, 2));
    std::vector<int> stored;
    for (int ip = 1; ip <= lv.npoi0; ++ip)
      if (lv.lpoib[ip - 1] > 0) stored.push_back(ip);
    int npins = 0, levels = 0;
    for (;;) {
      const Level::Result r = lv.call(npins, istrad);
      ASSERT_EQ(r.ierro, 0);
      ++levels;
      std::vector<int> got(lv.lpfro.begin(), lv.lpfro.begin() + r.npfro);
      if (r.ilast == 1) {
        // The uncoarsened metric: every waiting candidate goes, untested.
        std::vector<int> waiting;
        for (int ip = lv.npoi0 + 1; ip <= lv.npoin; ++ip)
          if (lv.base[ip - 1] <= 0) waiting.push_back(ip);
        EXPECT_EQ(got, waiting);
        EXPECT_EQ(lv.fac, 1);
        break;
      }
      EXPECT_EQ(got, greedy(lv, lam, lv.fac, stored)) << "istrad " << istrad << " fac " << lv.fac;
      ASSERT_GT(r.npfro, 0);
      for (int ip : got) lv.base[ip - 1] = 1;
      npins += r.npfro;
      ASSERT_LT(levels, 12);
    }
    EXPECT_GE(levels, 3);
  }
}

TEST(LevelFilter, NothingWaitingEndsAtTheLastLevel) {
  Level lv(2, 100, jittered_lattice(0.25, 3));
  const int ncand = lv.npoin - lv.npoi0;
  for (int ip = lv.npoi0 + 1; ip <= lv.npoin; ++ip) lv.base[ip - 1] = 1;
  lv.fac = 64;
  Level::Result r = lv.call(ncand, 5);
  EXPECT_EQ(r.npfro, 0);
  EXPECT_EQ(r.ilast, 1);
  EXPECT_EQ(lv.fac, 16);
  // Fewer inserted than candidates, none waiting: the factor shrinks to 1.
  r = lv.call(ncand - 1, 5);
  EXPECT_EQ(r.npfro, 0);
  EXPECT_EQ(r.ilast, 1);
  EXPECT_EQ(lv.fac, 1);
}

TEST(LevelFilter, AFullListStopsTheLevelAtItsRoom) {
  Level lv(2, 100, jittered_lattice(0.1, 4));
  const Level::Result r = lv.call(0, 5, 0, 2);
  EXPECT_EQ(r.ierro, 100);
  EXPECT_EQ(r.npfro, 2);
  EXPECT_NE(r.out.find("tkeep tins"), std::string::npos);
}

TEST(LevelFilter, NoOctantMetricsNoLevel) {
  Level lv(2, 100, jittered_lattice(0.1, 6));
  ASSERT_GT(lv.nocta, 1);
  const Level::Result r = lv.call(0, 5, 0, -1, 1);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.npfro, 0);
  EXPECT_NE(r.out.find("INCREASE MSTACK TO MATCH NOCTA"), std::string::npos);
}

TEST(LevelFilter, OnlyExistingOctantsArePrinted) {
  Level lv(1, 100, {{0.5, 0.5, 0.5}});
  // Eight corners: the root leaf holds them all.
  ASSERT_EQ(lv.nocta, 1);
  const Level::Result r = lv.call(0, 5);
  ASSERT_GT(lv.nocta, 1);
  size_t lines = 0;
  for (size_t at = r.out.find("iocta, v"); at != std::string::npos;
       at = r.out.find("iocta, v", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u);
}

TEST(LevelFilter, BoundDiagnosticStaysWithinItsStack) {
  Level lv(3, 100, jittered_lattice(0.1, 5));
  lv.call(0, 5);
  ASSERT_GE(lv.nocta, 9);
  const int ipoin = lv.npoin;
  // A stack of room 4 with sentinels past it: the root's children do not fit.
  std::vector<int> stack(64, -7);
  int iocta = 1;
  const int mstac = 4;
  std::vector<double> met(6 * lv.npoin);
  for (int ip = 0; ip < lv.npoin; ++ip)
    std::copy(lv.metd.begin() + 6 * ip, lv.metd.begin() + 6 * ip + 6, met.begin() + 6 * ip);
  const std::string out = capture_stdout([&] {
    diagdistoct(&lv.npoci, &lv.npocr, &lv.nocta, lv.locta.data(), lv.rocta.data(), lv.ocmet.data(),
                &lv.npoin, lv.coord.data(), met.data(), &mstac, stack.data(), lv.pmark.data(),
                &lv.mark, &ipoin, &iocta);
  });
  EXPECT_EQ(iocta, -1);
  EXPECT_NE(out.find("INCREASE MSTAC"), std::string::npos);
  for (size_t k = mstac; k < stack.size(); ++k) EXPECT_EQ(stack[k], -7);
  // With room for the tree the bound never passes a true length.
  std::vector<int> big(lv.mocta);
  const int mbig = lv.mocta;
  iocta = 1;
  const std::string full = capture_stdout([&] {
    diagdistoct(&lv.npoci, &lv.npocr, &lv.nocta, lv.locta.data(), lv.rocta.data(), lv.ocmet.data(),
                &lv.npoin, lv.coord.data(), met.data(), &mbig, big.data(), lv.pmark.data(),
                &lv.mark, &ipoin, &iocta);
  });
  EXPECT_EQ(iocta, 1);
  EXPECT_NE(full.find("Checking octant "), std::string::npos);
  EXPECT_EQ(full.find("BEWARE"), std::string::npos);
}

}  // namespace
