// The layer edge swap on a prism layer: which configuration it takes is checked against brute
// force (a tetrahedron is in the band when its four vertices lie in one prism and in both
// layers), and every swap against the whole-database check, the owners of the boundary faces
// and the base-front links of their vertices.
#include "core/kernel/layers/layer_columns/layer_edge_swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "prism_layer.h"

namespace dravik::test {
namespace {

using namespace layer;

struct BandLayer : Layer {
  std::vector<int> basefr;
  std::vector<std::array<int, 3>> bases;  // the prisms' base triangles
  BandLayer() {
    KernelMesh& k = c.m();
    basefr.assign(c.mpoin, 0);
    for (int f = k.nface; f >= 1; --f)
      for (int j = 1; j <= 3; ++j) basefr[k.face(j, f) - 1] = f;
    for (int ie = 1; ie <= k.nelem; ie += 3) {
      std::array<int, 3> b{};
      int n = 0;
      for (int j = 1; j <= 4; ++j)
        if (c.colpoi[k.tet(j, ie) - 1] == 1) b[n++] = k.tet(j, ie);
      bases.push_back(b);  // the first tetrahedron of a prism holds its base
    }
  }
  bool in_band(int ie) const {
    const KernelMesh& k = c.d.m;
    int n1 = 0;
    for (int j = 1; j <= 4; ++j) n1 += c.colpoi[k.tet(j, ie) - 1] == 1;
    if (n1 == 0 || n1 == 4) return false;
    for (const auto& b : bases) {
      const int six[6] = {b[0], b[1], b[2], above(b[0]), above(b[1]), above(b[2])};
      bool all = true;
      for (int j = 1; j <= 4; ++j) all &= std::count(six, six + 6, k.tet(j, ie)) == 1;
      if (all) return true;
    }
    return false;
  }
  std::vector<int> leswp = std::vector<int>(c.melem, 0);
  // swapbl on edge (p, q) of ielem in the band of layers 1..2, its output left to the caller.
  int swapbl_raw(int p, int q, int ielem, int icrit, int istra, int* imem) {
    KernelMesh& k = c.m();
    int ierro = -1, ilay1 = 1, ilay2 = 2;
    swapbl(&ndimn, &nnode, &c.melem, &c.mface, &c.mpoin, &c.mboun, &p, &q, &ielem, &k.npoin,
           &k.nelem, &k.nface, k.coord.data(), c.met.data(), k.intmat.data(), k.esuel.data(),
           k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.tmark.data(), c.fmark.data(), &c.mark,
           c.colpoi.data(), c.coltet.data(), blnxt.data(), basefr.data(), &ilay1, &ilay2,
           c.velem.data(), c.qelem.data(), leswp.data(), &icrit, &istra, imem, &ierro);
    return ierro;
  }
  int swapbl_call(int p, int q, int ielem, int icrit, int istra, std::string* out = nullptr) {
    int ierro = -1, imem = -1;
    const std::string o =
        capture_stdout([&] { ierro = swapbl_raw(p, q, ielem, icrit, istra, &imem); });
    if (out != nullptr) *out = o;
    EXPECT_EQ(imem, 0);
    return ierro;
  }
  double smallest_v6(const std::set<int>& tets) const {
    double v = 1e300;
    for (const int e : tets) v = std::min(v, tet_volume6(c.d.m, e));
    return v;
  }
  // Everything a swap that appended tetrahedra nele0+1.. must leave; returns how many boundary
  // faces the new tetrahedra hold.
  int expect_sound_after(int nele0) {
    int held = 0;
    KernelMesh& k = c.m();
    for (int ie = nele0 + 1; ie <= k.nelem; ++ie) {
      if (k.tet(1, ie) <= 0) continue;
      EXPECT_EQ(c.tmark[ie - 1], 0);
      EXPECT_EQ(c.coltet[ie - 1], 0);
      for (int j = 1; j <= 4; ++j) {
        if (k.vois(j, ie) >= 0) continue;
        const int f = -k.vois(j, ie);
        ++held;
        EXPECT_EQ(k.face(4, f), ie);
        for (int s = 1; s <= 3; ++s) {
          const int g = basefr[k.face(s, f) - 1];  // some face of a new tetrahedron, holding it
          EXPECT_GT(k.face(4, g), nele0);
          EXPECT_TRUE(k.face(1, g) == k.face(s, f) || k.face(2, g) == k.face(s, f) ||
                      k.face(3, g) == k.face(s, f));
        }
      }
    }
    EXPECT_EQ(c.check(), "");
    return held;
  }
};

const Diagonal kInner = side_diagonals()[kN + 1];

TEST(Swapbl, EqualBandCountsSwapOnlyForALargerSmallestVolumeOrStrategyOne) {
  // The regular layer: the only configuration with four tetrahedra in the band re-splits the
  // two prisms, with the same volumes. Strategy 1 takes it; strategy 0 wants a strictly larger
  // smallest volume and keeps the ring.
  struct Case {
    int istra;
    int expect;
  };
  for (const Case cs : {Case{1, 0}, Case{0, 1}}) {
    SCOPED_TRACE(cs.istra);
    BandLayer l;
    KernelMesh& k = l.c.m();
    const int p = kInner.a, q = above(kInner.b);
    const std::set<int> ring = l.holding(p, q);
    ASSERT_EQ(ring.size(), 4u);
    for (const int e : ring) ASSERT_TRUE(l.in_band(e));
    const int nele0 = k.nelem;
    const MeshSnapshot before(l.c);
    ASSERT_EQ(l.swapbl_call(p, q, *ring.begin(), 0, cs.istra), cs.expect);
    if (cs.expect != 0) {
      EXPECT_TRUE(MeshSnapshot(l.c) == before);
      continue;
    }
    ASSERT_EQ(k.nelem, nele0 + 4);
    EXPECT_TRUE(l.holding(p, q).empty());
    for (int ie = nele0 + 1; ie <= k.nelem; ++ie) {
      EXPECT_TRUE(l.in_band(ie)) << ie;
      EXPECT_EQ(l.c.qelem[ie - 1], 1.0);
    }
    for (const int e : ring) EXPECT_EQ(k.tet(1, e), 0);
    // The ring held a top and a bottom triangle: their new owners and base-front links.
    EXPECT_EQ(l.expect_sound_after(nele0), 2);
  }
}

TEST(Swapbl, ALargerSmallestVolumeWinsAtEqualBandCounts) {
  // The old diagonal's top end pulled back, sideways and down: the ring's smallest V6 drops to
  // 1/60 while the re-split's is 1/50 (worked out apart), and strategy 0 takes it.
  BandLayer l;
  KernelMesh& k = l.c.m();
  const int p = kInner.a, q = above(kInner.b);
  k.coord[3 * (q - 1)] -= 0.5 / kN;
  k.coord[3 * (q - 1) + 1] -= 0.5 / kN;
  k.coord[3 * (q - 1) + 2] -= 0.4 * kH;
  for (int ie = 1; ie <= k.nelem; ++ie) l.c.velem[ie - 1] = tet_volume6(k, ie);
  for (int f = 1; f <= k.nface; ++f) {
    double nor[3];
    grnofa2(k.xyz(k.face(1, f)), k.xyz(k.face(2, f)), k.xyz(k.face(3, f)), nor, &l.c.aface[f - 1]);
  }
  const std::set<int> ring = l.holding(p, q);
  const double ring_min = l.smallest_v6(ring);
  ASSERT_NEAR(ring_min, 1.0 / 60, 1e-12);
  const int nele0 = k.nelem;
  ASSERT_EQ(l.swapbl_call(p, q, *ring.begin(), 0, 0), 0);
  std::set<int> made;
  for (int ie = nele0 + 1; ie <= k.nelem; ++ie) {
    made.insert(ie);
    EXPECT_TRUE(l.in_band(ie));
  }
  EXPECT_NEAR(l.smallest_v6(made), 1.0 / 50, 1e-12);
  l.expect_sound_after(nele0);
}

TEST(Swapbl, StrategyMinusOneJudgesBySmallestVolumeAlone) {
  BandLayer l;
  KernelMesh& k = l.c.m();
  const int p = kInner.a, q = above(kInner.b);
  const std::set<int> ring = l.holding(p, q);
  const int nele0 = k.nelem;
  ASSERT_EQ(l.swapbl_call(p, q, *ring.begin(), 0, -1), 0);
  EXPECT_TRUE(l.holding(p, q).empty());
  l.expect_sound_after(nele0);
}

TEST(Swapbl, ABoundaryEdgeIsNeverSwapped) {
  BandLayer l;
  const Diagonal side = side_diagonals()[0];
  const int p = side.a, q = above(side.b);
  for (const int istra : {-1, 0, 1}) {
    const MeshSnapshot before(l.c);
    EXPECT_EQ(l.swapbl_call(p, q, *l.holding(p, q).begin(), 0, istra), 1);
    EXPECT_TRUE(MeshSnapshot(l.c) == before);
  }
}

TEST(Swapbl, NoEdgeGivenSwapsTheFirstOfItsSixThatSwaps) {
  // Brute force: each of the six edges alone on a fresh layer, in edge-table order.
  const int ielem = *Layer().holding(kInner.a, above(kInner.b)).begin();
  const int order[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
  std::array<int, 2> expected{0, 0};
  for (const auto& e : order) {
    BandLayer l;
    const int p = l.c.m().tet(e[0], ielem), q = l.c.m().tet(e[1], ielem);
    if (l.swapbl_call(p, q, ielem, 0, 1) == 0) {
      expected = {p, q};
      break;
    }
  }
  ASSERT_NE(expected[0], 0);
  BandLayer l;
  const int nele0 = l.c.m().nelem;
  ASSERT_EQ(l.swapbl_call(0, 0, ielem, 0, 1), 0);
  EXPECT_TRUE(l.holding(expected[0], expected[1]).empty());
  l.expect_sound_after(nele0);
}

TEST(Swapbl, RefusalsAndUndefinedCriteria) {
  BandLayer l;
  // An edge the tetrahedron lacks.
  std::string out;
  const MeshSnapshot before(l.c);
  EXPECT_EQ(l.swapbl_call(kInner.a, above(kInner.b), 1, 0, 0, &out), 1);
  EXPECT_EQ(out.rfind("  ## ERROR: SWAPBL: EDGE ", 0), 0u) << out;
  EXPECT_TRUE(MeshSnapshot(l.c) == before);
  // A criterion the layer swap does not know ends the run with the usage code.
  const int p = kInner.a, q = above(kInner.b), ie = *l.holding(p, q).begin();
  int code = 0;
  int unused_imem = 0;
  out = capture_stdout(
      [&] { code = dravik::catch_exit([&] { l.swapbl_raw(p, q, ie, 1, 0, &unused_imem); }); });
  EXPECT_EQ(out.rfind(" error in isoswap3dgeBL: icrit= ", 0), 0u) << out;
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  // The boundary-edge variant never swaps.
  KernelMesh& k = l.c.m();
  int ierro = 0, imem = 7, zero = 0, icrit = 0;
  swapfrbl(&ndimn, &nnode, &l.c.melem, &l.c.mface, &l.c.mpoin, &l.c.mboun, &p, &q, &zero, &k.npoin,
           &k.nelem, &k.nface, k.coord.data(), l.c.met.data(), k.intmat.data(), k.esuel.data(),
           k.bface.data(), k.fsufa.data(), k.lfasu.data(), l.c.tmark.data(), l.c.fmark.data(),
           &l.c.mark, l.c.colpoi.data(), l.c.coltet.data(), l.blnxt.data(), l.basefr.data(), &zero,
           &zero, l.c.velem.data(), l.c.qelem.data(), &zero, &icrit, &zero, &imem, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(imem, 0);
}

}  // namespace
}  // namespace dravik::test
