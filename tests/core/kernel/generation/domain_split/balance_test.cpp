// Balance optimisation and clean-up of sub-domains: recounts after every move, fixed
// sub-domains untouched, and the clean-up rule by neighbour pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/generation/domain_split/domain_split.h"
#include "host_jump.h"
#include "split_fixture.h"

namespace {

using dravik::test::capture_stderr;
using split_test::KMesh;

// ---------------------------------------------------------------- clean-up

// One element (1) whose faces see the given neighbour sub-domains (0 a boundary face); each
// neighbour is an element of its own, in a sub-domain too small to take part.
struct CleanupCase {
  int nnode;
  std::vector<int> around;
  int expect;  // sub-domain of element 1 afterwards
};

class CleanupRule : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(CleanupRule, TheSurroundedElementMovesAsItsNeighboursDecide) {
  const CleanupCase c = GetParam();
  const int nnode = c.nnode, ndomn = 9, ndobl = 1;
  std::vector<int> esuel(nnode, 0), domel{2};
  for (int j = 0; j < nnode; j++) {
    if (c.around[j] == 0) continue;
    domel.push_back(c.around[j]);
    esuel[j] = static_cast<int>(domel.size());
  }
  const int nelem = static_cast<int>(domel.size());
  esuel.resize(nnode * nelem, 0);
  std::vector<double> wrkel(nelem, 1.0);
  wrkel[0] = 3.0;
  std::vector<int> ldomn(ndomn, 1);
  std::vector<double> wdomn(ndomn, 1.0);
  ldomn[1] = 10, wdomn[1] = 30.0;  // sub-domain 2, element 1's, is big enough to give
  int nswit = -1;
  spl_cleansbd(&nnode, &nelem, &nelem, &ndomn, &ndobl, esuel.data(), domel.data(), wrkel.data(),
               ldomn.data(), wdomn.data(), &nswit);
  EXPECT_EQ(domel[0], c.expect);
  EXPECT_EQ(nswit, 0);  // the first sweep did all there was to do
  if (c.expect != 2) {
    EXPECT_EQ(ldomn[1], 9);
    EXPECT_DOUBLE_EQ(wdomn[1], 27.0);
    EXPECT_EQ(ldomn[c.expect - 1], 2);
    EXPECT_DOUBLE_EQ(wdomn[c.expect - 1], 4.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, CleanupRule,
                         ::testing::Values(
                             // Tetrahedra.
                             CleanupCase{4, {3, 4, 5, 6}, 6}, CleanupCase{4, {3, 4, 3, 6}, 3},
                             CleanupCase{4, {4, 3, 5, 3}, 3}, CleanupCase{4, {3, 4, 4, 0}, 4},
                             CleanupCase{4, {3, 4, 5, 0}, 2}, CleanupCase{4, {3, 0, 0, 0}, 3},
                             CleanupCase{4, {3, 3, 0, 0}, 3}, CleanupCase{4, {3, 4, 0, 0}, 2},
                             CleanupCase{4, {3, 0, 0, 2}, 2}, CleanupCase{4, {3, 4, 5, 1}, 2},
                             // Triangles.
                             CleanupCase{3, {3, 4, 5}, 3}, CleanupCase{3, {3, 4, 4}, 4},
                             CleanupCase{3, {3, 0, 0}, 3}, CleanupCase{3, {3, 3, 0}, 3},
                             CleanupCase{3, {3, 4, 0}, 2}, CleanupCase{3, {3, 1, 1}, 2}));

// ---------------------------------------------------------------- optimisation

struct Optimised {
  std::vector<int> domel, ldomn;
  std::vector<double> wdomn;
  int icmplt = -1, iiter = -1;
  std::string log;
};

Optimised optimise(const KMesh& m, std::vector<int> domel, int ndomn, int ndobl,
                   const std::vector<double>& wrk, std::vector<double> ppdom = {}) {
  Optimised o;
  o.domel = std::move(domel);
  o.ldomn.assign(ndomn, 0);
  o.wdomn.assign(ndomn, 0.0);
  if (ppdom.empty()) ppdom.assign(ndomn, 1.0);
  std::vector<double> wddom(ndomn);
  std::vector<int> lpoin(m.npoin), lflue(m.nelem), lfemx(m.nelem), leord(m.nelem), lhele(m.nelem);
  const int io = 100, nesup = static_cast<int>(m.esup1.size()), npoi1 = m.npoin + 1, nnehi = 0,
            nelbl = 0;
  o.log = split_test::with_unit(io, [&] {
    optisubd(&io, &m.nnode, &m.nelem, &m.nelem, &nesup, &m.npoin, &npoi1, &ndomn, m.esup1.data(),
             m.esup2.data(), m.intmat.data(), m.esuel.data(), wrk.data(), o.domel.data(),
             o.ldomn.data(), &ndobl, &nelbl, &o.icmplt, &o.iiter, lpoin.data(), lflue.data(),
             lfemx.data(), leord.data(), lhele.data(), &nnehi, o.wdomn.data(), ppdom.data(),
             wddom.data());
  });
  return o;
}

// Sub-domain by cell column along x: first_of[d] is the first column of sub-domain d.
std::vector<int> by_columns(const KMesh& m, int nx, std::vector<int> first_of) {
  std::vector<int> dom(m.nelem);
  for (int e = 1; e <= m.nelem; e++) {
    const int i = ((e - 1) / 6) % nx;
    int d = 1;
    while (d + 1 < static_cast<int>(first_of.size()) && i >= first_of[d + 1]) d++;
    dom[e - 1] = d;
  }
  return dom;
}

TEST(OptimiseSubDomains, AnAssignmentWithinToleranceIsLeftAsItIsAfterPassOneGoesOn) {
  const KMesh m = split_test::lattice(4, 3, 3);
  const std::vector<int> dom = by_columns(m, 4, {0, 0, 2});
  const Optimised o = optimise(m, dom, 2, 0, std::vector<double>(m.nelem, 1.0));
  EXPECT_NE(o.log.find(" ==> less than tolerance\n but ipps2,ipass=            0           1\n"
                       " ==> did not exit\n"),
            std::string::npos)
      << o.log;
  EXPECT_EQ(o.domel, dom);
  // Nothing moved in two passes nor in the clean-up: the passes end there, not by tolerance.
  EXPECT_EQ(o.icmplt, 0);
  EXPECT_EQ(o.iiter, 2);
  EXPECT_EQ(o.log.find(" ==> exited"), std::string::npos);
}

TEST(OptimiseSubDomains, MovesReduceTheImbalanceAndKeepCountsAndFixedSubDomainsExact) {
  const KMesh m = split_test::lattice(10, 3, 3);
  // Sub-domain 1 (fixed) is the first column, 2 the next seven, 3 the last two.
  const std::vector<int> dom = by_columns(m, 10, {0, 0, 1, 8});
  std::vector<double> wrk(m.nelem);
  for (int e = 1; e <= m.nelem; e++) wrk[e - 1] = 1.0 + (e % 5);
  auto spread = [&](const std::vector<int>& d) {
    double w[4] = {0, 0, 0, 0};
    for (int e = 0; e < m.nelem; e++) w[d[e]] += wrk[e];
    return std::abs(w[2] - w[3]);
  };
  const Optimised o = optimise(m, dom, 3, 1, wrk);
  std::vector<int> count(4, 0);
  std::vector<double> work(4, 0.0);
  for (int e = 0; e < m.nelem; e++) {
    EXPECT_EQ(o.domel[e] == 1, dom[e] == 1) << "element " << e + 1;
    count[o.domel[e]]++;
    work[o.domel[e]] += wrk[e];
  }
  for (int d = 1; d <= 3; d++) {
    EXPECT_EQ(o.ldomn[d - 1], count[d]) << d;
    EXPECT_NEAR(o.wdomn[d - 1], work[d], 1e-9) << d;  // weights 1: works are plain sums
  }
  EXPECT_LT(spread(o.domel), 0.5 * spread(dom)) << o.log;
  EXPECT_EQ(o.icmplt == 1, o.log.find(" ==> exited") != std::string::npos);
}

TEST(OptimiseSubDomains, AWeightOfZeroIsAUsageError) {
  const KMesh m = split_test::lattice(2, 1, 1);
  std::vector<int> dom = by_columns(m, 2, {0, 0, 1}), ldomn(2), lpoin(m.npoin), lflue(m.nelem),
                   lfemx(m.nelem), leord(m.nelem), lhele(m.nelem);
  const std::vector<double> wrk(m.nelem, 1.0), ppdom{1.0, 0.0};
  std::vector<double> wdomn(2), wddom(2);
  const int io = 6, ndomn = 2, ndobl = 0, nnehi = 0, nesup = 0, npoi1 = m.npoin + 1;
  int icmplt = 0, iiter = 0, code = 0;
  capture_stderr([&] {
    code = dravik::test::host_jump([&] {
      optisubd(&io, &m.nnode, &m.nelem, &m.nelem, &nesup, &m.npoin, &npoi1, &ndomn, m.esup1.data(),
               m.esup2.data(), m.intmat.data(), m.esuel.data(), wrk.data(), dom.data(),
               ldomn.data(), &ndobl, &ndobl, &icmplt, &iiter, lpoin.data(), lflue.data(),
               lfemx.data(), leord.data(), lhele.data(), &nnehi, wdomn.data(), ppdom.data(),
               wddom.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
}

}  // namespace
