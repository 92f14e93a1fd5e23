// The compactions' side of the work-space counters.
#include "core/kernel/services/ridge/work_space.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "capture.h"

namespace {

using Memspa = std::vector<int>;

Memspa init(int nbou, int npoi, int nele, int nfac) {
  Memspa m(8, -7);
  inimemspace(&nbou, &npoi, &nele, &nfac, m.data());
  return m;
}

TEST(WorkSpace, LimitsAreTenTimesTheCountsAboveTheirFloors) {
  EXPECT_EQ(init(0, 0, 0, 0), (Memspa{0, 100000, 0, 50000, 0, 600000, 0, 250000}));
  EXPECT_EQ(init(20000, 100000, 550000, 40000),
            (Memspa{0, 200000, 0, 1000000, 0, 5500000, 0, 400000}));
  EXPECT_EQ(init(5000, 1, 1, 1)[1], 100000);
  EXPECT_EQ(init(10001, 1, 1, 1)[1], 100010);
  // Beyond a tenth of the 4-byte range the limit saturates instead of wrapping negative.
  const Memspa big = init(214748365, INT_MAX, 300000000, 1);
  EXPECT_EQ(big[1], INT_MAX);
  EXPECT_EQ(big[3], INT_MAX);
  EXPECT_EQ(big[5], INT_MAX);
}

TEST(WorkSpace, RaisedLimitsNeverFall) {
  Memspa m = init(20000, 100000, 550000, 40000);
  m[0] = 3;
  int nbou = 10, npoi = 200000, nele = 10, nfac = 300000000;
  uptmemspace(&nbou, &npoi, &nele, &nfac, m.data());
  EXPECT_EQ(m, (Memspa{3, 200000, 0, 2000000, 0, 5500000, 0, INT_MAX}));
  nbou = npoi = nele = nfac = 0;
  uptmemspace(&nbou, &npoi, &nele, &nfac, m.data());
  EXPECT_EQ(m, (Memspa{3, 200000, 0, 2000000, 0, 5500000, 0, INT_MAX}));
}

TEST(WorkSpace, CompactionIsDueOnePastALimit) {
  for (int k = 0; k < 4; ++k) {
    Memspa m = init(0, 0, 0, 0);
    m[2 * k] = m[2 * k + 1];
    EXPECT_EQ(dotass(m.data()), 0) << k;
    ++m[2 * k];
    EXPECT_EQ(dotass(m.data()), 1) << k;
    rstmemspace(m.data());
    EXPECT_EQ(dotass(m.data()), 0) << k;
  }
}

TEST(WorkSpace, OperationsChargeTheirStatistics) {
  Memspa m = init(0, 0, 0, 0);
  const int nstat = 6;
  const int stat[6] = {2, 5, 11, 7, 100, 100};
  addmemspace(&nstat, stat, m.data());
  addmemspace(&nstat, stat, m.data());
  EXPECT_EQ(m, (Memspa{4, 100000, 14, 50000, 22, 600000, 14, 250000}));
  const int neg[4] = {-1, -1, -30, 0}, four = 4;
  addmemspace(&four, neg, m.data());  // no clamping at zero
  EXPECT_EQ(m, (Memspa{3, 100000, 12, 50000, -8, 600000, 14, 250000}));
  const int two = 2;
  addmemspace(&two, stat, m.data());  // entries beyond nstat are not read
  EXPECT_EQ(m, (Memspa{5, 100000, 19, 50000, -8, 600000, 14, 250000}));
  m = {INT_MAX - 1, 1, 0, 1, 0, 1, 0, 1};
  addmemspace(&nstat, stat, m.data());
  EXPECT_EQ(m[0], INT_MAX);
  EXPECT_EQ(dotass(m.data()), 1);
}

TEST(WorkSpace, PrintsTheFreedCounts) {
  const Memspa m{12, 0, 3456, 0, 7, 0, 123456, 0};
  const std::string out = dravik::test::capture_stdout([&] { prtmemspace(m.data()); });
  EXPECT_EQ(out,
            "          12   free points       3456 free bdy points         7 free tetrahedra "
            "       123456 free faces \n");
}

TEST(WorkSpace, RstmemtetLowersTheFreedTetrahedraNeverBelowZero) {
  struct Case {
    int freed, nedel, want;
  } cases[] = {{10, 3, 7}, {10, 10, 0}, {10, 12, 0}, {0, 0, 0}, {4, -2, 6}, {5, INT_MIN, INT_MAX}};
  for (const Case& c : cases) {
    std::vector<int> memspa{1, 2, 3, 4, c.freed, 6, 7, 8};
    rstmemtet(memspa.data(), &c.nedel);
    EXPECT_EQ(memspa, (std::vector<int>{1, 2, 3, 4, c.want, 6, 7, 8})) << c.freed << " " << c.nedel;
  }
}

TEST(WorkSpace, RstmemspaceClearsTheFreedCountsAndKeepsTheLimits) {
  std::vector<int> memspa{11, 12, 13, 14, 15, 16, 17, 18};
  rstmemspace(memspa.data());
  EXPECT_EQ(memspa, (std::vector<int>{0, 12, 0, 14, 0, 16, 0, 18}));
}

}  // namespace
