// The ring of an edge on fans of tetrahedra around it, closed and open: order, polygon, outer
// faces, the ends of an open ring, the failures, and the positive candidates of every stored
// configuration of a convex fan.
#include "core/kernel/volume/swap/edge_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/swap/swap_detail.h"
#include "swap_cases.h"

namespace dravik::test {
namespace {

using kernel::lnoed_oriented;
using kernel::lnofa;

struct RingCall {
  int ipoi1 = 0, ipoi2 = 0, ipoi3 = 0, ipoi4 = 0;
  int merng = 101, mside = 101, mface = 202;
  int nerng = -1, nside = -1, nface = -1, ienf1 = -1, ienf2 = -1, iopen = -1, ierro = -1;
  std::vector<int> lerng = std::vector<int>(101), bside = std::vector<int>(202),
                   bface = std::vector<int>(1010);
  int side(int j, int k) const { return bside[2 * (k - 1) + j - 1]; }
  int face(int j, int f) const { return bface[5 * (f - 1) + j - 1]; }
};

// The oriented edge of ielem that joins vertices 1 and 2.
RingCall edge_of(const KernelMesh& m, int ielem) {
  RingCall r;
  for (const auto& row : lnoed_oriented) {
    const int a = m.tet(row[0], ielem), b = m.tet(row[1], ielem);
    if ((a == 1 && b == 2) || (a == 2 && b == 1)) {
      r.ipoi1 = a;
      r.ipoi2 = b;
      r.ipoi3 = m.tet(row[2], ielem);
      r.ipoi4 = m.tet(row[3], ielem);
    }
  }
  return r;
}

void call_iso(KernelMesh& m, int ielem, RingCall& r, const std::vector<int>& leswp) {
  const int nnode = 4;
  isoswapring(&nnode, &m.nelem, &m.npoin, &ielem, &r.ipoi1, &r.ipoi2, &r.ipoi3, &r.ipoi4, m.im(),
              m.ev(), leswp.data(), &r.merng, &r.mside, &r.mface, &r.nerng, &r.nside, &r.nface,
              r.lerng.data(), r.bside.data(), r.bface.data(), &r.ienf1, &r.ienf2, &r.iopen,
              &r.ierro);
}

// The face of tetrahedron ie holding a, b, c: its neighbour entry.
int beyond(const KernelMesh& m, int ie, int a, int b, int c) {
  for (int f = 1; f <= 4; ++f) {
    std::set<int> v;
    for (int k : lnofa[f - 1]) v.insert(m.tet(k, ie));
    if (v == std::set<int>{a, b, c}) return m.vois(f, ie);
  }
  ADD_FAILURE() << "no face";
  return 0;
}

// Everything a built ring record must satisfy.
void expect_record(const KernelMesh& m, const RingCall& r, int n, bool open) {
  ASSERT_EQ(r.ierro, 0);
  EXPECT_EQ(r.nerng, n);
  EXPECT_EQ(r.nside, n);
  EXPECT_EQ(r.nface, 2 * n);
  EXPECT_EQ(r.iopen, open ? 1 : 0);
  std::set<int> tets(r.lerng.begin(), r.lerng.begin() + n);
  EXPECT_EQ(static_cast<int>(tets.size()), n);
  for (int k = 1; k <= n; ++k) {
    const int ie = r.lerng[k - 1], a = r.side(1, k), b = r.side(2, k);
    if (k < n) {
      EXPECT_EQ(b, r.side(1, k + 1));
    }
    EXPECT_EQ(r.face(1, 2 * k - 1), b);
    EXPECT_EQ(r.face(2, 2 * k - 1), a);
    EXPECT_EQ(r.face(3, 2 * k - 1), r.ipoi1);
    EXPECT_EQ(r.face(4, 2 * k - 1), ie);
    EXPECT_EQ(r.face(5, 2 * k - 1), beyond(m, ie, a, b, r.ipoi1));
    EXPECT_EQ(r.face(1, 2 * k), a);
    EXPECT_EQ(r.face(2, 2 * k), b);
    EXPECT_EQ(r.face(3, 2 * k), r.ipoi2);
    EXPECT_EQ(r.face(5, 2 * k), beyond(m, ie, a, b, r.ipoi2));
    // The ring tetrahedron read (ipoi1, ipoi2, a, b) keeps its orientation.
    std::set<int> v{r.ipoi1, r.ipoi2, a, b};
    for (int j = 1; j <= 4; ++j) EXPECT_TRUE(v.count(m.tet(j, ie)));
  }
  if (!open) {
    EXPECT_EQ(r.side(2, n), r.side(1, 1));
    EXPECT_EQ(r.ienf1, 0);
    EXPECT_EQ(r.ienf2, 0);
  } else {
    EXPECT_EQ(-r.ienf1, beyond(m, r.lerng[0], r.ipoi1, r.ipoi2, r.side(1, 1)));
    EXPECT_EQ(-r.ienf2, beyond(m, r.lerng[n - 1], r.ipoi1, r.ipoi2, r.side(2, n)));
    EXPECT_GT(r.ienf1, 0);
    EXPECT_GT(r.ienf2, 0);
  }
}

TEST(EdgeRing, ClosedFansOf3To7) {
  for (int n = 3; n <= 7; ++n) {
    SCOPED_TRACE(n);
    KernelMesh m = fan(n, false);
    const std::vector<int> leswp(m.nelem, 0);
    for (int start = 1; start <= n; ++start) {
      RingCall r = edge_of(m, start);
      const int in3 = r.ipoi3, in4 = r.ipoi4;
      call_iso(m, start, r, leswp);
      expect_record(m, r, n, false);
      // The polygon starts at the entry ipoi3, then ipoi4; ipoi3 ends as the last vertex.
      EXPECT_EQ(r.lerng[0], start);
      EXPECT_EQ(r.side(1, 1), in3);
      EXPECT_EQ(r.side(2, 1), in4);
      EXPECT_EQ(r.ipoi3, r.side(1, n));
      EXPECT_EQ(r.ipoi4, in4);
    }
  }
}

TEST(EdgeRing, OpenFansOf2To6) {
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    KernelMesh m = fan(n, true);
    const std::vector<int> leswp(m.nelem, 0);
    for (int start = 1; start <= n; ++start) {
      RingCall r = edge_of(m, start);
      const int in3 = r.ipoi3, in4 = r.ipoi4;
      call_iso(m, start, r, leswp);
      expect_record(m, r, n, true);
      // The polygon runs from the backward end through the entry ipoi3 and ipoi4.
      const std::set<int> ends{r.side(1, 1), r.side(2, n)};
      EXPECT_EQ(ends, (std::set<int>{3, 3 + n}));
      int at3 = 0;
      for (int k = 1; k <= n; ++k)
        if (r.side(1, k) == in3) at3 = k;
      ASSERT_GT(at3, 0);
      EXPECT_EQ(r.side(2, at3), in4);
      EXPECT_EQ(r.ipoi3, in3);
      EXPECT_EQ(r.ipoi4, r.side(2, 1));
    }
  }
}

// Every stored configuration of a convex fan's polygon (an open one closed) makes 2(nside - 2)
// positive tetrahedra.
TEST(EdgeRing, ConvexFanConfigurationsArePositive) {
  for (int open = 0; open <= 1; ++open)
    for (int n = open ? 2 : 3; n <= (open ? 6 : 7); ++n) {
      SCOPED_TRACE(testing::Message() << (open ? "open " : "closed ") << n);
      KernelMesh m = fan(n, open);
      const std::vector<int> leswp(m.nelem, 0);
      RingCall r = edge_of(m, 1);
      call_iso(m, 1, r, leswp);
      ASSERT_EQ(r.ierro, 0);
      swap::Ring ring{r.nerng,
                      r.nside,
                      r.nface,
                      r.lerng.data(),
                      table<2>(r.bside.data()),
                      table<5>(r.bface.data())};
      if (open) swap::close_ring(ring);
      std::vector<int> intmal(4 * swap::kMelel);
      const swap::Candidates c = swap::ring_candidates(ring, r.ipoi1, r.ipoi2, intmal.data());
      EXPECT_EQ(c.nenew, 2 * (ring.nside - 2));
      KernelMesh probe = m;
      probe.intmat = std::vector<int>(intmal.begin(), intmal.begin() + 4 * c.nelel);
      for (int k = 1; k <= c.nelel; ++k) EXPECT_GT(tet_volume6(probe, k), 0.0) << "candidate " << k;
    }
}

TEST(EdgeRing, Failures) {
  // A flagged tetrahedron anywhere in the ring, walked either way.
  KernelMesh m = fan(5, true);
  for (int flagged = 1; flagged <= 5; ++flagged) {
    std::vector<int> leswp(m.nelem, 0);
    leswp[flagged - 1] = -1;
    RingCall r = edge_of(m, 3);
    call_iso(m, 3, r, leswp);
    EXPECT_EQ(r.ierro, 1) << flagged;
  }
  // Larger than merng: counts 0.
  KernelMesh c7 = fan(7, false);
  const std::vector<int> leswp(c7.nelem, 0);
  RingCall r = edge_of(c7, 1);
  r.merng = 6;
  call_iso(c7, 1, r, leswp);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.nerng, 0);
  EXPECT_EQ(r.nside, 0);
  EXPECT_EQ(r.nface, 0);
  // A tetrahedron without the edge's face: three lines.
  KernelMesh bad = fan(4, false);
  bad.vois(1, 1) = bad.vois(2, 1) = bad.vois(3, 1) = bad.vois(4, 1) = 3;
  std::vector<int> none(bad.nelem, 0);
  RingCall b = edge_of(bad, 1);
  const std::string out = capture_stdout([&] { call_iso(bad, 1, b, none); });
  EXPECT_EQ(b.ierro, 1);
  EXPECT_NE(out.find(" error in isoswapring:\n face not found in jelem= "), std::string::npos)
      << out;
}

// A ring whose last link is a cut (a face whose two sides do not name each other) stops there
// as at the boundary, although its walk comes back to its first polygon vertex.
TEST(EdgeRing, ClosedRingCutAtItsLastLink) {
  KernelMesh m = fan(5, false);
  const std::vector<int> leswp(m.nelem, 0);
  RingCall r = edge_of(m, 1);
  call_iso(m, 1, r, leswp);
  ASSERT_EQ(r.iopen, 0);
  // Cut the face between the last tetrahedron and the first one.
  const int last = r.lerng[4];
  for (int j = 1; j <= 4; ++j) {
    if (m.vois(j, last) == 1) m.vois(j, last) = -1;
    if (m.vois(j, 1) == last) m.vois(j, 1) = -1;
  }
  RingCall c = edge_of(m, 1);
  call_iso(m, 1, c, leswp);
  EXPECT_EQ(c.ierro, 0);
  EXPECT_EQ(c.iopen, 1);
  EXPECT_EQ(c.nerng, 5);
  EXPECT_EQ(c.ienf1, 1);
  EXPECT_EQ(c.ienf2, 1);
}

TEST(EdgeRing, RingClipsToEachCapacity) {
  KernelMesh m = fan(5, false);
  RingCall r = edge_of(m, 1);
  r.mface = 6;
  const int nnode = 4, ielem = 1;
  ring(&nnode, &m.nelem, &m.npoin, &ielem, &r.ipoi1, &r.ipoi2, &r.ipoi3, &r.ipoi4, m.im(), m.ev(),
       &r.merng, &r.mside, &r.mface, &r.nerng, &r.nside, &r.nface, r.lerng.data(), r.bside.data(),
       r.bface.data(), &r.ienf1, &r.ienf2, &r.iopen, &r.ierro);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.nerng, 5);
  EXPECT_EQ(r.nside, 5);
  EXPECT_EQ(r.nface, 6);
}

TEST(EdgeRing, QualityGateAndBackwardLimit) {
  KernelMesh m = fan(4, false);
  const std::vector<int> leswp(m.nelem, 0);
  std::vector<double> q(m.nelem, 1.0);
  auto call_q = [&](KernelMesh& mesh, int ielem, RingCall& r, const std::vector<int>& fl) {
    const int nnode = 4;
    qisoswapring(&nnode, &mesh.nelem, &mesh.npoin, &ielem, &r.ipoi1, &r.ipoi2, &r.ipoi3, &r.ipoi4,
                 mesh.im(), mesh.ev(), fl.data(), q.data(), &r.merng, &r.mside, &r.mface, &r.nerng,
                 &r.nside, &r.nface, r.lerng.data(), r.bside.data(), r.bface.data(), &r.ienf1,
                 &r.ienf2, &r.iopen, &r.ierro);
  };
  RingCall r = edge_of(m, 1);
  call_q(m, 1, r, leswp);
  EXPECT_EQ(r.ierro, 0);  // ties allowed
  q[2] = 1.5;
  r = edge_of(m, 1);
  call_q(m, 1, r, leswp);
  EXPECT_EQ(r.ierro, 1);
  // An open fan of 10 from either end: one way the backward walk needs 9 records.
  KernelMesh o = fan(10, true);
  q.assign(o.nelem, 1.0);
  const std::vector<int> fl(o.nelem, 0);
  std::multiset<int> results;
  for (int start : {1, 10}) {
    RingCall e = edge_of(o, start);
    call_q(o, start, e, fl);
    results.insert(e.ierro);
  }
  EXPECT_EQ(results, (std::multiset<int>{0, 1}));
}

}  // namespace
}  // namespace dravik::test
