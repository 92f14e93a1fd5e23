// Candidate acceptance against the point filter: a candidate is rejected exactly when a
// stored point lies at metric length 0.71 or less, in the volume and, for surface candidates,
// among the boundary points of its side and the line points.
#include "core/kernel/volume/volume_services/point_acceptance.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

struct Stored {
  int ndimn = 3, npoci = 11, npocr = 6, mocta, nocta = 0, npoin = 0;
  std::vector<int> locta;
  std::vector<double> rocta, coord, met;
  explicit Stored(int cap, std::array<double, 6> bb = {0, 1, 0, 1, 0, 1})
      : mocta(cap), locta(11 * cap), rocta(6 * cap) {
    int ierro = -1;
    emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb.data(),
                   &ierro);
  }
  int add(const double* p, const double* m) {
    coord.insert(coord.end(), p, p + 3);
    met.insert(met.end(), m, m + 6);
    npoin = static_cast<int>(coord.size() / 3);
    int ierro = -1;
    inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, &npoin, coord.data(), locta.data(),
                 rocta.data(), &ierro);
    return ierro;
  }
  int keep(const double* p, const double* m, int* ierro = nullptr) {
    int ikeep = -1, ie = -1;
    keeppoint(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, coord.data(), met.data(), p, m,
              locta.data(), rocta.data(), &ikeep, &ie);
    if (ierro != nullptr) *ierro = ie;
    return ikeep;
  }
};

TEST(GetLenEdgFast3, Cases) {
  const double id[6] = {1, 0, 0, 1, 0, 1}, big[6] = {9, 0, 0, 1, 0, 1},
               tiny[6] = {1e-6, 0, 0, 1e-6, 0, 1e-6};
  const double o[3] = {0, 0, 0}, x[3] = {0.6, 0, 0}, far[3] = {1.5, 0, 0};
  EXPECT_EQ(getlenedgfast3(o, id, o, id), 0.0);
  EXPECT_DOUBLE_EQ(getlenedgfast3(o, id, x, id), 0.6);
  // Both squared lengths above 2: 10, however different the metrics.
  EXPECT_EQ(getlenedgfast3(o, id, far, big), 10.0);
  // One short end: the logarithmic mean of 0.6 and 1.8.
  EXPECT_NEAR(getlenedgfast3(o, id, x, big), 1.2 / std::log(3.0), 1e-14);
  EXPECT_NEAR(getlenedgfast3(o, tiny, far, big), (1.5e-3 - 4.5) / std::log(1.5e-3 / 4.5), 1e-12);
}

// Under constant diagonal metrics a candidate is rejected iff a stored point lies within 0.71:
// candidates are accepted and stored one after the other, as the passes do.
TEST(KeepPoint, MatchesBruteForceUnderConstantDiagonalMetrics) {
  const std::array<std::array<double, 6>, 3> metrics = {
      {{400, 0, 0, 400, 0, 400}, {100, 0, 0, 900, 0, 2500}, {3000, 0, 0, 50, 0, 400}}};
  for (const auto& m : metrics) {
    Stored f(20000);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    int accepted = 0;
    for (int t = 0; t < 5000; ++t) {
      const double p[3] = {u(rng), u(rng), u(rng)};
      bool near = false;
      for (int ip = 0; ip < f.npoin && !near; ++ip) {
        const double* q = &f.coord[3 * ip];
        const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        near = std::sqrt(m[0] * d[0] * d[0] + m[3] * d[1] * d[1] + m[5] * d[2] * d[2]) <= 0.71;
      }
      int ierro = -1;
      const int ikeep = f.keep(p, m.data(), &ierro);
      ASSERT_EQ(ierro, 0);
      ASSERT_EQ(ikeep, near ? 0 : 1) << t;
      if (ikeep == 1) {
        ASSERT_EQ(f.add(p, m.data()), 0);
        ++accepted;
      }
    }
    EXPECT_GT(accepted, 200);
    EXPECT_LT(accepted, 4800);
  }
}

TEST(KeepPoint, ExactlyTheRejectionLength) {
  const double id[6] = {1, 0, 0, 1, 0, 1};
  Stored f(100, {-2, 2, -2, 2, -2, 2});
  const double o[3] = {0, 0, 0};
  EXPECT_EQ(f.keep(o, id), 1);  // an empty filter accepts
  ASSERT_EQ(f.add(o, id), 0);
  const double at[3] = {0.71, 0, 0}, beyond[3] = {0.7100001, 0, 0};
  EXPECT_EQ(f.keep(o, id), 0);
  EXPECT_EQ(f.keep(at, id), 0);
  EXPECT_EQ(f.keep(beyond, id), 1);
  // Across a leaf boundary: nine far points split the root, the stored one sits below.
  for (int i = 0; i < 8; ++i) {
    const double q[3] = {1.5, 1.5, -1.9 + 0.1 * i};
    ASSERT_EQ(f.add(q, id), 0);
  }
  ASSERT_GT(f.nocta, 1);
  const double across[3] = {0.0, 0.0, 0.5};
  EXPECT_EQ(f.keep(across, id), 0);
}

TEST(KeepPoint, ListAndDebugVariants) {
  const double id[6] = {1, 0, 0, 1, 0, 1};
  Stored f(100, {-2, 2, -2, 2, -2, 2});
  for (double x : {0.0, 0.8, 0.9}) {
    const double q[3] = {x, 0, 0};
    ASSERT_EQ(f.add(q, id), 0);
  }
  const double p[3] = {1.0, 1.0, 0};
  int ikeep = -1, ierro = -1, mlist = 2, nlist = -1;
  std::vector<int> list(2, 0);
  keeppointlist(&f.ndimn, &f.npoci, &f.npocr, &f.mocta, &f.nocta, &f.npoin, f.coord.data(),
                f.met.data(), p, id, f.locta.data(), f.rocta.data(), &ikeep, &mlist, &nlist,
                list.data(), &ierro);
  EXPECT_EQ(ikeep, 1);
  EXPECT_EQ(nlist, 2);
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  const std::string out = dravik::test::capture_stdout([&] {
    keeppointdebug(&f.ndimn, &f.npoci, &f.npocr, &f.mocta, &f.nocta, &f.npoin, f.coord.data(),
                   f.met.data(), p, id, f.locta.data(), f.rocta.data(), &ikeep, &ierro);
  });
  EXPECT_EQ(ikeep, 1);
  EXPECT_NE(out.find(" testing with "), std::string::npos);
  // Each point twice: exactly in the own leaf, then fast in the box.
  int lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 6) << out;
}

// Surface candidates at (0.5, 0.5, 0.5) with normal +z, one stored point 0.3 away.
TEST(KeepPointSurf, OnlyPointsOfTheSideAndLinePointsTakePart) {
  struct Case {
    int lpoib, kind;
    double nz;
    int ikeep;
  };
  const Case cases[] = {
      {1, 2, 1.0, 0},    // a surface point facing the same way
      {1, 2, -1.0, 1},   // the other side of a thin wall
      {1, 1, -1.0, 0},   // a line point, whatever its normal
      {1, -1, -1.0, 0},  // a required corner
      {0, 2, 1.0, 1},    // an interior point
  };
  const double m[6] = {1, 0, 0, 1, 0, 1}, nor[3] = {0, 0, 1}, p[3] = {0.5, 0.5, 0.5};
  for (const Case& c : cases) {
    for (double off : {0.0, 0.3}) {
      Stored f(100);
      const double q[3] = {0.5 + off, 0.5, 0.5};
      ASSERT_EQ(f.add(q, m), 0);
      std::vector<int> lpoib = {c.lpoib}, bconi = {0, 0, 0, c.kind, 0, 0};
      std::vector<double> bconr = {0, 0, 0, 0, c.nz};
      int nconi = 6, nconr = 5, nboun = 1, ikeep = -1, ifilt = -1, ierro = -1;
      keeppointsurf(&f.ndimn, &f.npoci, &f.npocr, &f.mocta, &f.nocta, &nconi, &nconr, &nboun,
                    &f.npoin, f.coord.data(), lpoib.data(), bconi.data(), bconr.data(),
                    f.met.data(), p, m, nor, f.locta.data(), f.rocta.data(), &ikeep, &ifilt,
                    &ierro);
      EXPECT_EQ(ierro, 0);
      EXPECT_EQ(ikeep, c.ikeep) << c.lpoib << " " << c.kind << " " << c.nz;
      EXPECT_EQ(ifilt, c.ikeep == 0 ? 1 : 0);
    }
  }
}

// 32768 split octants at one depth: the children list of a query over the whole cube would
// need 262144 entries, past the 256000 of the work lists.
TEST(FilCloser, AnOverflowingQueryIsAFailure) {
  Stored f(300000);
  const double m[6] = {1, 0, 0, 1, 0, 1};
  for (int k = 0; k < 64; ++k)
    for (int j = 0; j < 64; ++j)
      for (int i = 0; i < 64; ++i) {
        const double p[3] = {(i + 0.5) / 64, (j + 0.5) / 64, (k + 0.5) / 64};
        ASSERT_EQ(f.add(p, m), 0);
      }
  for (int k = 0; k < 32; ++k)
    for (int j = 0; j < 32; ++j)
      for (int i = 0; i < 32; ++i) {
        const double p[3] = {(i + 0.1) / 32, (j + 0.1) / 32, (k + 0.1) / 32};
        ASSERT_EQ(f.add(p, m), 0);
      }
  const double p[3] = {0.5, 0.5, 0.5}, vmins[3] = {-1, -1, -1}, vmaxs[3] = {2, 2, 2};
  int nclop = -1, ikeep = -1, ierro = -1;
  const std::string out = dravik::test::capture_stdout([&] {
    filcloser(&f.ndimn, &f.npoci, &f.npocr, &f.npoin, &f.nocta, f.coord.data(), f.met.data(),
              f.locta.data(), f.rocta.data(), p, m, vmins, vmaxs, &nclop, &ikeep, &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(ikeep, 1);
  EXPECT_EQ(nclop, 0);
  EXPECT_EQ(out, " please increase mochk in sub closp30,\n needed at least:    262144\n");
}

}  // namespace
