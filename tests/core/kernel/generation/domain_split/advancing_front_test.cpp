// The advancing-front split: every element in a sub-domain, new sub-domains numbered in growth
// order after the reserved ones, works in proportion to the shares, and its log records.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/generation/domain_split/domain_split.h"
#include "host_jump.h"
#include "split_fixture.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using split_test::KMesh;

struct Split {
  std::vector<int> lelem, lpoin;
  int ndomn = 0, ndobl = -1, nelbl = -1;
  int code = 0;  // the exit the split raised, 0 when it returned
  std::string log, out;
};

// Runs the split on unit 100 with weights 10.0 and the given works.
Split run_split(const KMesh& m, std::vector<int> lelem, int ndomn, const std::vector<double>& wrk,
                std::vector<double> ppdom = {}) {
  Split s;
  s.lelem = std::move(lelem);
  s.lpoin.assign(m.npoin, 0);
  s.ndomn = ndomn;
  if (ppdom.empty()) ppdom.assign(ndomn, 10.0);
  std::vector<int> lhelp(1);
  const int io = 100, ndimn = 3, npoi1 = m.npoin + 1, nesup = static_cast<int>(m.esup1.size()),
            niris = 0;
  s.log = split_test::with_unit(io, [&] {
    s.out = capture_stdout([&] {
      s.code = dravik::test::host_jump([&] {
        spl_advfr(&io, &ndimn, &m.nnode, &m.nelem, &m.npoin, &m.nelem, &m.npoin, &nesup, &npoi1,
                  m.intmat.data(), m.esup1.data(), m.esup2.data(), s.lelem.data(), s.lpoin.data(),
                  lhelp.data(), &ndomn, &s.ndomn, &s.ndobl, &s.nelbl, ppdom.data(), m.coord.data(),
                  wrk.data(), &niris);
      });
    });
  });
  return s;
}

TEST(AdvancingFrontSplit, LatticeInEightSubDomainsNumberedInGrowthOrderWithTheirShares) {
  const KMesh m = split_test::lattice(8, 8, 6);  // 2304 tetrahedra
  std::vector<double> wrk(m.nelem);
  for (int e = 1; e <= m.nelem; e++) wrk[e - 1] = 1.0 + (e * 37 % 11) / 10.0;
  double total = 0;
  for (double w : wrk) total += w;
  const Split s = run_split(m, std::vector<int>(m.nelem, 0), 8, wrk);
  ASSERT_EQ(s.code, 0) << s.log;
  EXPECT_EQ(s.ndomn, 8);
  EXPECT_EQ(s.ndobl, 0);
  EXPECT_EQ(s.nelbl, 0);
  std::vector<int> count(9, 0);
  std::vector<double> work(9, 0.0);
  for (int e = 1; e <= m.nelem; e++) {
    ASSERT_GE(s.lelem[e - 1], 1);
    ASSERT_LE(s.lelem[e - 1], 8);
    count[s.lelem[e - 1]]++;
    work[s.lelem[e - 1]] += wrk[e - 1];
  }
  // The closing records of the last try: sub-domains 1..8 in order, each with the cumulative
  // count of the elements numbered up to it (growth order).
  std::regex rec(R"( ndomn/nedom/npdom/wkdom=\s*(\d+)\s+(\d+)\s+\d+\s+\S+)");
  std::vector<std::pair<int, int>> closes;
  for (std::sregex_iterator it(s.log.begin(), s.log.end(), rec), end; it != end; ++it)
    closes.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  ASSERT_GE(closes.size(), 7u);
  int expect_d = 8, cumulative = m.nelem;
  for (auto it = closes.rbegin(); it != closes.rend() && expect_d >= 1; ++it, --expect_d) {
    if (it->first != expect_d) break;
    EXPECT_EQ(it->second, cumulative) << "sub-domain " << expect_d;
    cumulative -= count[expect_d];
  }
  EXPECT_LE(expect_d, 1);  // the closings of at least sub-domains 2..8 were found in order
  // Each sub-domain but the last closes once its work reaches its share.
  for (int d = 1; d < 8; d++) EXPECT_GE(work[d], total / 8 * 0.999) << d;
}

TEST(AdvancingFrontSplit, FirstElementTargetHasAFloorOfTen) {
  for (auto [n, neavd] : {std::pair{100, 13}, std::pair{50, 10}}) {
    const KMesh m = split_test::strip(n);
    const Split s = run_split(m, std::vector<int>(n, 0), 8, std::vector<double>(n, 1.0));
    char rec[32];
    snprintf(rec, sizeof rec, " neavd= %10d\n", neavd);
    EXPECT_NE(s.log.find(rec), std::string::npos) << n << "\n" << s.log;
    for (int d : s.lelem) EXPECT_GE(d, 1);
  }
}

TEST(AdvancingFrontSplit, EveryElementReservedLeavesTheArrayAsItWasWithThreeWarnings) {
  const KMesh m = split_test::strip(12);
  std::vector<int> reserved(12);
  for (int e = 0; e < 12; e++) reserved[e] = 1 + e % 3;
  const Split s = run_split(m, reserved, 4, std::vector<double>(12, 1.0));
  EXPECT_EQ(s.lelem, reserved);
  EXPECT_EQ(s.ndomn, 4);
  EXPECT_EQ(s.log,
            " WARNING: in spl_advfr: no free elements left\n"
            "          ==> all elements assigned to linelets ?\n"
            "          ==> exited\n");
}

TEST(AdvancingFrontSplit, ReservedSubDomainsKeepTheirElementsAndTheNewOnesFollowThem) {
  const KMesh m = split_test::lattice(6, 4, 4);
  std::vector<int> lelem(m.nelem, 0);
  // The first two layers of cells are reserved to sub-domains 1 and 2.
  for (int e = 1; e <= m.nelem; e++) {
    const int cell = (e - 1) / 6, k = cell / 24;
    if (k == 0) lelem[e - 1] = 1 + (cell % 2);
  }
  const std::vector<int> before = lelem;
  const Split s = run_split(m, lelem, 6, std::vector<double>(m.nelem, 1.0));
  EXPECT_EQ(s.ndobl, 2);
  EXPECT_EQ(s.nelbl, 24 * 6);
  EXPECT_EQ(s.ndomn, 6);
  std::vector<int> count(7, 0);
  for (int e = 0; e < m.nelem; e++) {
    if (before[e] != 0)
      EXPECT_EQ(s.lelem[e], before[e]);
    else
      EXPECT_GE(s.lelem[e], 3);
    ASSERT_LE(s.lelem[e], 6);
    count[s.lelem[e]]++;
  }
  for (int d = 3; d <= 6; d++) EXPECT_GT(count[d], 0) << d;
}

TEST(AdvancingFrontSplit, ASubDomainWithoutPowerStillGetsOneElementAndTheSplitEnds) {
  const KMesh m = split_test::strip(20);
  const Split s =
      run_split(m, std::vector<int>(20, 0), 3, std::vector<double>(20, 1.0), {10.0, 0.0, 10.0});
  ASSERT_EQ(s.code, 0) << s.log;
  EXPECT_EQ(std::count(s.lelem.begin(), s.lelem.end(), 2), 1);
  EXPECT_EQ(std::count(s.lelem.begin(), s.lelem.end(), 0), 0);
}

TEST(AdvancingFrontSplit, MoreSubDomainsThanElementsFindsNoSplitAndEndsWithTheErrorCode) {
  const KMesh m = split_test::strip(3);
  const Split s = run_split(m, std::vector<int>(3, 0), 8, std::vector<double>(3, 1.0));
  EXPECT_EQ(s.code, DRAVIK_EXIT_ERROR);
  EXPECT_NE(s.log.find(" error in spl_advfr: could not find a valid split"), std::string::npos);
}

TEST(AdvancingFrontSplit, NoMoreSubDomainsThanReservedOnesIsAUsageError) {
  const KMesh m = split_test::strip(10);
  std::vector<int> lelem(10, 0);
  lelem[0] = 3;
  Split s;
  const std::string err =
      capture_stderr([&] { s = run_split(m, lelem, 3, std::vector<double>(10, 1.0)); });
  EXPECT_EQ(s.code, DRAVIK_EXIT_USAGE);
  EXPECT_NE(err.find("  ## ERROR: spl_advfr:"), std::string::npos);
}

TEST(AdvancingFrontSplit, AUnitThatCannotBeOpenedEndsWithTheFileCode) {
  const int io = 101;
  const std::string name = "/nonexistent-folder/subdom.log";
  int code = 0;
  capture_stdout([&] {
    capture_stderr([&] {
      code = dravik::test::host_jump(
          [&] { opensubdio(&io, name.c_str(), static_cast<int>(name.size())); });
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_IO);
}

}  // namespace
