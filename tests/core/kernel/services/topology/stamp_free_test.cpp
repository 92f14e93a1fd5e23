// Queries that keep their own lists: the hash-based ball, the degree counts with internal
// lists, the short-edge neighbours, and the edge length they measure with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

TEST(StampFree, HashBallEqualsStampedBallAndLeavesStampsAlone) {
  KernelMesh m = cube_mesh(3);
  Brute brute(m);
  int nnode = 4, mesup = 100, n = 0, ierro = -1;
  std::vector<int> el(100), il(100);
  const std::vector<int> tmark = m.tmark;
  const int mark = m.mark;
  for (int ip = 1; ip <= m.npoin; ++ip) {
    int germ = m.base[ip - 1];
    ball3nm(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), &ip, &germ, &mesup, &n, el.data(),
            il.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(el[0], germ);
    std::vector<int> got(el.begin(), el.begin() + n);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, brute.tets_of[ip]);
  }
  EXPECT_EQ(m.tmark, tmark);
  EXPECT_EQ(m.mark, mark);

  int ip = 1 + 1 + 4 * (1 + 4 * 1), germ = m.base[ip - 1], small = 3;
  std::string out = capture_stdout([&] {
    ball3nm(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), &ip, &germ, &small, &n, el.data(),
            il.data(), &ierro);
  });
  EXPECT_EQ(ierro, 101);
  EXPECT_EQ(n, 3);
  EXPECT_NE(out.find("KR_ADDHSHMRK: INCREASE MESUP(1)"), std::string::npos);
  germ = 0;
  ball3nm(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), &ip, &germ, &mesup, &n, el.data(), il.data(),
          &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(n, 0);
}

TEST(StampFree, DegreesWithInternalListsMatchTheCallersLists) {
  KernelMesh m = cube_mesh(3);
  Brute brute(m);
  int nnode = 4, mesup = 100, n = 0;
  std::vector<int> el(100), il(100);
  for (int ip = 1; ip <= m.npoin; ++ip) {
    int germ = m.base[ip - 1], d1 = 0, f1 = 0, d2 = 0, f2 = 0, e1 = -1, e2 = -1;
    degre3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &ip, &germ, &mesup,
           &n, el.data(), il.data(), &d1, &f1, &e1);
    degre3s(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &ip, &germ, &d2,
            &f2, &e2);
    ASSERT_EQ(e1, 0);
    ASSERT_EQ(e2, 0);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(f1, f2);
    EXPECT_EQ(f2, brute.boundary_edges_at(m, ip));
  }
  int ip = 1, germ = 0, d = 0, f = 0, e = 0;
  degre3s(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &ip, &germ, &d, &f,
          &e);
  EXPECT_EQ(e, 1);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(f, -1);
}

TEST(EdgeLength, LawsOnTheTextbookCases) {
  double x1[3] = {1, 0, 0}, x0[3] = {0, 0, 0};
  double id[6] = {1, 0, 0, 1, 0, 1}, quarter[6] = {0.25, 0, 0, 0.25, 0, 0.25};
  struct Case {
    int law;
    double expected;
  };
  for (const Case& c :
       {Case{1, 0.5 / std::log(2.0)}, Case{0, 0.5 / std::log(2.0)}, Case{-1, 0.5 / std::log(2.0)},
        Case{2, 0.75}, Case{3, (1.5 + 4 * std::sqrt(0.625)) / 6}}) {
    int law = c.law;
    EXPECT_NEAR(getlenedg3(x1, id, x0, quarter, &law), c.expected, 1e-12) << c.law;
  }
  double h = 0.1, x[3] = {0, h, 0}, m[6] = {1 / (h * h), 0, 0, 1 / (h * h), 0, 1 / (h * h)};
  for (int law : {1, 2, 3}) EXPECT_NEAR(getlenedg(x, m, m, &law), 1.0, 1e-12);
  double neg[6] = {-1, 0, 0, -1, 0, -1};
  int law = 1;
  EXPECT_EQ(getlenedg(x1, id, neg, &law), 0.0);
  law = 4;
  int code = 0;
  std::string out =
      capture_stdout([&] { code = catch_exit([&] { getlenedg(x1, id, id, &law); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  EXPECT_EQ(out.rfind("  ## ERROR: GETLENEDG: WRONG DISTANCE FUNCTION ", 0), 0u);
}

// With an isotropic metric of size h, the neighbours kept are those closer than 0.7 h.
TEST(StampFree, ShortEdgeNeighboursOnly) {
  KernelMesh m = cube_mesh(4);
  const double h = 0.3;  // cell 0.25: axis edges 0.83, diagonals longer
  std::vector<double> met(6 * m.npoin);
  for (int ip = 0; ip < m.npoin; ++ip) {
    const double s = 1 / (h * h);
    const double v[6] = {s, 0, 0, s, 0, s};
    std::copy(v, v + 6, &met[6 * ip]);
  }
  int nnode = 4, mesup = 100, mhash = 100, n = 0, degre = 0, degfr = 0, nhash = 0, ifull = 0;
  int ierro = 0;
  std::vector<int> el(100), il(100), hash(100), hashfr(100), hashel(100);
  int ip = 1 + 2 + 5 * (2 + 5 * 2), germ = m.base[ip - 1];
  edge3incompletelen(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.pmark.data(), m.tmark.data(),
                     &m.mark, m.coord.data(), met.data(), &ip, &germ, &mesup, &n, el.data(),
                     il.data(), &degre, &degfr, &mhash, &nhash, hash.data(), hashfr.data(),
                     hashel.data(), &ifull, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nhash, 0);           // 0.25 / 0.3 > 0.7
  for (auto& v : met) v *= 0.5;  // sizes sqrt(2) h: axis edges 0.59, diagonals 0.83 and more
  edge3incompletelen(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.pmark.data(), m.tmark.data(),
                     &m.mark, m.coord.data(), met.data(), &ip, &germ, &mesup, &n, el.data(),
                     il.data(), &degre, &degfr, &mhash, &nhash, hash.data(), hashfr.data(),
                     hashel.data(), &ifull, &ierro);
  EXPECT_EQ(nhash, 6);
  EXPECT_EQ(degre, 6);
  EXPECT_EQ(ifull, 0);
}

}  // namespace
}  // namespace dravik::test::topo
