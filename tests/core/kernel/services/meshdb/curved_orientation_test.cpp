// Node order of curved triangles, renumbering of their nodes, and the orientation of sheets of
// curved boundary triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/highorder/face_nodes.h"
#include "core/kernel/base/highorder/triangle_orderings.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"
#include "mesh_fixtures.h"

namespace {

using dravik::highorder::kTriangleOrderings;
using dravik::highorder::triangle_nodes;
using dravik::test::KernelMesh;
using Index = std::array<int, 3>;

TEST(TriangleNodeOrder, EveryDegreeIsALatticeInVertexEdgeInteriorOrder) {
  const auto& p2 = kTriangleOrderings[2];
  const std::vector<Index> want2 = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2},
                                    {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  EXPECT_EQ(std::vector<Index>(p2.index.begin(), p2.index.begin() + 6), want2);
  EXPECT_EQ(kTriangleOrderings[3].index[9], (Index{1, 1, 1}));
  const auto& p4 = kTriangleOrderings[4];
  EXPECT_EQ(p4.index[12], (Index{2, 1, 1}));
  EXPECT_EQ(p4.index[13], (Index{1, 2, 1}));
  EXPECT_EQ(p4.index[14], (Index{1, 1, 2}));
  for (int k = 1; k <= 10; ++k) {
    const auto& t = kTriangleOrderings[k];
    ASSERT_EQ(t.nodes, triangle_nodes(k));
    std::set<Index> seen;
    for (int n = 0; n < t.nodes; ++n) {
      const Index& m = t.index[n];
      EXPECT_EQ(m[0] + m[1] + m[2], k);
      EXPECT_TRUE(seen.insert(m).second) << "degree " << k << " node " << n;
      EXPECT_EQ(t.bez2lag[dravik::highorder::triangle_position(k, m[0], m[1])], n);
      // Edge nodes lie on their edge, from its first vertex.
      if (n >= 3 && n < 3 * k) {
        const int e = (n - 3) / (k - 1), s = (n - 3) % (k - 1) + 1;
        EXPECT_EQ(m[(e + 2) % 3], 0) << "degree " << k << " node " << n;
        EXPECT_EQ(m[e], k - s) << "degree " << k << " node " << n;
      }
    }
  }
}

std::vector<int> flip(int deg, int idx, const std::vector<int>& ipho) {
  std::vector<int> out(ipho.size(), -1);
  kr_fliphoface(&deg, &idx, out.data(), ipho.data());
  return out;
}

TEST(FlipHoFace, CyclicRenumberings) {
  // P2: the nodes of edges (1,2), (2,3), (3,1) go to the slots of (3,1), (1,2), (2,3).
  EXPECT_EQ(flip(2, 2, {11, 23, 31}), (std::vector<int>{23, 31, 11}));
  EXPECT_EQ(flip(2, 1, {11, 23, 31}), (std::vector<int>{11, 23, 31}));
  std::vector<int> untouched = {5, 6, 7};
  int deg = 1, idx = 2;
  kr_fliphoface(&deg, &idx, untouched.data(), untouched.data());
  EXPECT_EQ(untouched, (std::vector<int>{5, 6, 7}));
  for (int k = 2; k <= 10; ++k) {
    std::vector<int> nodes(triangle_nodes(k) - 3);
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = 100 + static_cast<int>(i);
    EXPECT_EQ(flip(k, 2, flip(k, 2, flip(k, 2, nodes))), nodes) << k;
    EXPECT_EQ(flip(k, 3, flip(k, 2, nodes)), nodes) << k;
    EXPECT_NE(flip(k, 2, nodes), nodes) << k;
  }
}

TEST(FlipHoFace, InvalidRenumberingEndsTheRun) {
  for (int idx : {0, 4}) {
    std::vector<int> nodes = {1, 2, 3};
    int deg = 2, code = 0;
    const std::string err = dravik::test::capture_stderr([&] {
      code = dravik::catch_exit([&] { kr_fliphoface(&deg, &idx, nodes.data(), nodes.data()); });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
    EXPECT_EQ(err, " #ERROR : posTri wrong coefficients in input\n");
  }
}

// The surface of the 1x1x1 cube with curved faces of degree k. A node is named by where it
// lies: its barycentric weights on the vertex numbers, so faces share their edge nodes and a
// face turned over still names the same points.
struct CurvedCube {
  KernelMesh m = dravik::test::make_cube(1);
  int k, nnodh, next = 1000;
  std::map<std::vector<std::pair<int, int>>, int> node_at;
  std::vector<int> bfaho;

  explicit CurvedCube(int deg) : k(deg), nnodh(triangle_nodes(deg) - 3) {
    dravik::test::build_with_hash(m);
    int nnode = 4, npoi2 = 2 * m.npoin, nfac3 = 3 * m.nface, nridg = 0;
    std::vector<int> head(npoi2), link(nfac3);
    invoif(&nnode, &npoi2, &nfac3, &m.nface, m.bface.data(), m.fsufa.data(), head.data(),
           link.data(), &nridg);
    bfaho.assign(nnodh * m.nface, 0);
    for (int f = 1; f <= m.nface; ++f) fill(f);
  }
  // The slots of face f as its corners say they must be.
  std::vector<int> expected(int f) {
    std::vector<int> s;
    const auto& t = kTriangleOrderings[k];
    for (int n = 3; n < t.nodes; ++n) {
      std::vector<std::pair<int, int>> key;
      for (int c = 0; c < 3; ++c)
        if (t.index[n][c] > 0) key.push_back({m.face(c + 1, f), t.index[n][c]});
      std::sort(key.begin(), key.end());
      auto [it, added] = node_at.insert({key, next});
      if (added) ++next;
      s.push_back(it->second);
    }
    return s;
  }
  void fill(int f) {
    const auto s = expected(f);
    std::copy(s.begin(), s.end(), bfaho.begin() + nnodh * (f - 1));
  }
  std::vector<int> slots(int f) {
    return std::vector<int>(bfaho.begin() + nnodh * (f - 1), bfaho.begin() + nnodh * f);
  }
  // Turns face f over as a corrupt input would hold it: corners 2 and 3 exchanged, with their
  // links and with nodes that still sit where they belong.
  void turn(int f) {
    std::swap(m.face(2, f), m.face(3, f));
    std::swap(m.link(2, f), m.link(3, f));
    fill(f);
  }
};

struct SheetRun {
  int ncomp = -1, norit = -1, ierro = -1;
  std::vector<int> lfdom;
  std::string out;
};

SheetRun orient(CurvedCube& c, int64_t* izor) {
  SheetRun r;
  int ndimn = 3, nnode = 4, mark = 0, mstack = c.m.nface, nsurf = 0, mcomp = 4;
  std::vector<int> fmark(c.m.nface), stack(mstack), tagsrf(1), ccomp(8);
  r.lfdom.assign(c.m.nface, -1);
  r.out = dravik::test::capture_stdout([&] {
    chkdomorieho(izor, &ndimn, &c.k, &nnode, &c.m.nface, c.m.bface.data(), c.m.fsufa.data(),
                 c.m.lfasu.data(), &mark, fmark.data(), &mstack, stack.data(), &nsurf,
                 tagsrf.data(), &c.nnodh, c.bfaho.data(), &mcomp, &r.ncomp, ccomp.data(),
                 r.lfdom.data(), &r.norit, &r.ierro);
  });
  return r;
}

TEST(CurvedSheetOrientation, TurnedFacesComeBackWithTheirNodes) {
  for (int k : {1, 2, 3, 4, 6}) {
    CurvedCube c(k);
    const KernelMesh good = c.m;
    for (int f = 1; f <= c.m.nface; ++f) ASSERT_EQ(c.slots(f), c.expected(f));
    for (int f : {2, 5, 9, 12}) c.turn(f);
    int64_t izor = 0;
    const SheetRun r = orient(c, &izor);
    EXPECT_EQ(r.ncomp, 1);
    EXPECT_EQ(r.norit, 4) << k;
    EXPECT_EQ(r.out, "  sub-domain            1  wrong oriented            4\n");
    EXPECT_EQ(dravik::test::check_database(c.m), dravik::test::check_database(good));
    for (int f = 1; f <= c.m.nface; ++f) EXPECT_EQ(c.slots(f), c.expected(f)) << k << " " << f;
  }
}

TEST(CurvedSheetOrientation, NonManifoldEdgesAreNotCrossed) {
  CurvedCube c(2);
  DravikMesh rec;
  dravik_NullifyMesh(&rec);
  int size = 64, nbobj = 64, ierro = 0;
  gloinihashefr(&rec.imsh, &size, &nbobj);
  // Face 1 cut off from the rest by its three edges typed 2.
  for (int e = 0; e < 3; ++e) {
    int edge[4] = {c.m.face(e + 1, 1), c.m.face((e + 1) % 3 + 1, 1), 2, 0};
    glovaddhashefr(&rec.imsh, edge, &ierro);
  }
  c.turn(1);
  const SheetRun r = orient(c, &rec.imsh);
  EXPECT_EQ(r.ncomp, 2);
  EXPECT_EQ(r.lfdom[0], 1);
  for (int f = 2; f <= c.m.nface; ++f) EXPECT_EQ(r.lfdom[f - 1], 2);
  EXPECT_EQ(r.norit, 0);  // each sheet agrees with its own germ
  dravik_FreeMesh(&rec);
}

TEST(CurvedSheetOrientation, InvalidGermOrDegree) {
  CurvedCube c(2);
  int64_t izor = 0;
  int ndimn = 3, nnode = 4, idom = 1, mstack = 20, norie = -1;
  std::vector<int> lfdom(c.m.nface, 0), stack(mstack);
  for (auto [germ, deg, nnodh, msg] :
       {std::tuple{0, 2, 3, "  ## ERROR: CHKFAORIENHO: INVALID FACE GERM            0\n"},
        std::tuple{1, 2, 2, "  ## ERROR: CHKFAORIENHO: INVALID DEGREE            2           2\n"},
        std::tuple{1, 11, 80,
                   "  ## ERROR: CHKFAORIENHO: INVALID DEGREE           11          80\n"}}) {
    const auto before = c.bfaho;
    const std::string out = dravik::test::capture_stdout([&] {
      chkfaorienho(&izor, &ndimn, &deg, &nnode, &c.m.nface, c.m.bface.data(), c.m.fsufa.data(),
                   c.m.lfasu.data(), &germ, &nnodh, c.bfaho.data(), &idom, lfdom.data(), &mstack,
                   stack.data(), &norie);
    });
    EXPECT_EQ(out, msg);
    EXPECT_EQ(norie, 0);
    EXPECT_EQ(c.bfaho, before);
  }
}

}  // namespace
