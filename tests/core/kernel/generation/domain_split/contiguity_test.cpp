// Contiguity repair: empty sub-domains filled, small detached pieces kept, large ones handed to
// the neighbours, each checked with a breadth-first search over face neighbours.
#include <gtest/gtest.h>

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

struct Repair {
  std::vector<int> ledom, ldomn, lmard;
  int nsdsd = -1, code = 0;
  std::string log;
};

Repair repair(const KMesh& m, std::vector<int> ledom, int ndomn, int ndobl, int mhele = 1000) {
  Repair r;
  r.ledom = std::move(ledom);
  r.ldomn.assign(ndomn, 0);
  r.lmard.assign(ndomn, 0);
  std::vector<int> ldom1(ndomn), lelem(m.nelem), leor1(m.nelem), leor2(ndomn + 1), lcoue(m.nelem),
      lhele(mhele), lhel1(mhele);
  const int ndom1 = ndomn + 1;
  r.log = capture_stderr([&] {
    r.code = dravik::test::host_jump([&] {
      spl_avspltsd(&m.nnode, &ndobl, &m.nelem, &m.nelem, &m.nelem, &ndomn, &ndom1, m.esuel.data(),
                   r.ledom.data(), r.ldomn.data(), ldom1.data(), r.lmard.data(), lelem.data(),
                   leor1.data(), leor2.data(), lcoue.data(), &mhele, lhele.data(), lhel1.data(),
                   &r.nsdsd);
    });
  });
  return r;
}

// A bar of n x 1 x 1 cells (six tetrahedra each); cell c holds elements 6c+1 .. 6c+6.
std::vector<int> by_cells(int ncells, const std::vector<std::pair<int, int>>& runs) {
  // runs: (first cell, sub-domain) in increasing cell order
  std::vector<int> dom(6 * ncells);
  for (int c = 0; c < ncells; c++) {
    int d = runs.front().second;
    for (const auto& [first, sd] : runs)
      if (c >= first) d = sd;
    for (int k = 0; k < 6; k++) dom[6 * c + k] = d;
  }
  return dom;
}

TEST(ContiguityRepair, AnEmptySubDomainTakesTheFirstElementOfOneWithTwoOrMore) {
  const KMesh m = split_test::lattice(4, 1, 1);
  std::vector<int> dom = by_cells(4, {{0, 1}, {2, 3}});  // sub-domain 2 empty
  dom[0] = 4;                                            // a one-element sub-domain first
  const Repair r = repair(m, dom, 4, 0);
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(r.ledom[0], 4);
  EXPECT_EQ(r.ledom[1], 2);  // the first element of a sub-domain with two or more
  EXPECT_EQ(r.ldomn, (std::vector<int>{10, 1, 12, 1}));
}

struct PieceCase {
  const char* what;
  int small_cells, big_cells;  // cells of the detached piece and of the main one
  bool handed_over;
};

class DetachedPiece : public ::testing::TestWithParam<PieceCase> {};

TEST_P(DetachedPiece, StaysWhenTinyAndGoesToTheNeighboursOtherwise) {
  const PieceCase c = GetParam();
  // Sub-domain 2: its main piece at the start of the bar, its detached piece between
  // sub-domains 1 and 3.
  const int n = c.big_cells + 2 + c.small_cells + 3;
  const KMesh m = split_test::lattice(n, 1, 1);
  const int s0 = c.big_cells + 2;
  std::vector<int> dom = by_cells(n, {{0, 2}, {c.big_cells, 1}, {s0, 2}, {s0 + c.small_cells, 3}});
  if (c.small_cells == 0) dom[6 * s0 + 6 * 0 + 0] = 2;  // one element of cell s0
  const Repair r = repair(m, dom, 3, 0);
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(r.nsdsd, c.handed_over ? 1 : 0) << r.log;
  for (int e = 0; e < m.nelem; e++) {
    const bool main_piece = e < 6 * c.big_cells;
    if (main_piece || !c.handed_over)
      EXPECT_EQ(r.ledom[e], dom[e]) << e + 1;
    else
      EXPECT_NE(r.ledom[e], 2) << e + 1;
  }
  if (c.handed_over) {
    for (int d = 1; d <= 3; d++) EXPECT_EQ(split_test::pieces(m, r.ledom, d), 1) << d;
    EXPECT_NE(r.log.find(" repartitioned non-contiguous domain nr."), std::string::npos);
  } else {
    EXPECT_EQ(split_test::pieces(m, r.ledom, 2), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Shares, DetachedPiece,
                         ::testing::Values(PieceCase{"one element of 25: 4 %", 0, 4, false},
                                           PieceCase{"40 %", 2, 3, true}));

TEST(ContiguityRepair, AContiguousUnmarkedSubDomainOnlyReportsItself) {
  const KMesh m = split_test::lattice(6, 1, 1);
  const std::vector<int> dom = by_cells(6, {{0, 1}, {3, 2}});
  const Repair r = repair(m, dom, 2, 0);
  EXPECT_EQ(r.ledom, dom);
  EXPECT_EQ(r.nsdsd, 0);
  EXPECT_NE(r.log.find(" all subdomains are contiguous"), std::string::npos);
  EXPECT_EQ(r.log.find("repartitioned"), std::string::npos);
}

TEST(ContiguityRepair, ALayerLargerThanTheListsIsAFullList) {
  const KMesh m = split_test::lattice(3, 3, 3);
  const Repair r = repair(m, std::vector<int>(m.nelem, 1), 1, 0, 12);
  EXPECT_EQ(r.code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(r.log.find(" please increase mhele"), std::string::npos);
}

TEST(ContiguityRepair, MoreThanTenThousandPiecesFillTheCutList) {
  const KMesh m = split_test::strip(10002);  // no face neighbours: every element a piece
  const Repair r = repair(m, std::vector<int>(m.nelem, 1), 1, 0);
  EXPECT_EQ(r.code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(r.log.find(" error in spl_avspltsd: running out of msplt"), std::string::npos);
  const KMesh fits = split_test::strip(10001);  // 10 000 cuts and the closing entry
  EXPECT_EQ(repair(fits, std::vector<int>(fits.nelem, 1), 1, 0).code, 0);
}

}  // namespace
