// The 4-4 swap of a prism layer: a square grid at z = 0 (layer 1) under a copy at z = h
// (layer 2), each prism split into three tetrahedra so that the columns agree on their sides.
// Every swap is checked against brute force: positive triple products, the database sound,
// each prism's volume kept, the old diagonal gone and the new one in the rewritten tetrahedra.
#include "core/kernel/layers/layer_columns/layer_swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"
#include "in_folder.h"
#include "prism_layer.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

using namespace layer;

bool face_holds(const KernelMesh& k, int f, int v) {
  return k.face(1, f) == v || k.face(2, f) == v || k.face(3, f) == v;
}

TEST(Swap44bl, EverySideDiagonalSwapsIntoASoundLayer) {
  for (const Diagonal& d : side_diagonals()) {
    for (const bool top_first : {false, true}) {
      SCOPED_TRACE(testing::Message() << d.a << "-" << above(d.b) << (top_first ? " top" : ""));
      Layer l;
      KernelMesh& k = l.c.m();
      const int a = d.a, bt = above(d.b), b = d.b, at = above(d.a);
      const std::set<int> shell = l.holding(a, bt);
      ASSERT_EQ(shell.size(), d.boundary ? 2u : 4u);
      const std::vector<double> vol0 = l.prism_volumes();
      std::set<int> sides;  // boundary triangles holding the old diagonal
      for (int f = 1; f <= k.nface; ++f)
        if (face_holds(k, f, a) && face_holds(k, f, bt)) sides.insert(f);
      int p = top_first ? bt : a, q = top_first ? a : bt, ntet = 0, ltet[4] = {};
      ASSERT_EQ(l.swap(p, q, *shell.begin(), &ntet, ltet), 0);
      EXPECT_EQ(p, a);  // lower layer first, in the caller's variables too
      EXPECT_EQ(q, bt);
      ASSERT_EQ(ntet, int(shell.size()));
      EXPECT_EQ(std::set<int>(ltet, ltet + ntet), shell);
      // The old diagonal is gone; the new one lies in exactly the rewritten tetrahedra.
      EXPECT_TRUE(l.holding(a, bt).empty());
      EXPECT_EQ(l.holding(b, at), shell);
      for (int ie = 1; ie <= k.nelem; ++ie) EXPECT_GT(tet_volume6(k, ie), 0.0) << ie;
      const std::vector<double> vol1 = l.prism_volumes();
      for (size_t c = 1; c < vol0.size(); ++c) EXPECT_NEAR(vol1[c], vol0[c], 1e-14) << c;
      for (const int e : shell) EXPECT_EQ(l.c.qelem[e - 1], 1.0);
      if (d.boundary) {
        // The two side triangles now hold the new diagonal, with quality 1 and their area.
        ASSERT_EQ(sides.size(), 2u);
        for (const int f : sides) {
          EXPECT_TRUE(face_holds(k, f, b) && face_holds(k, f, at)) << f;
          EXPECT_EQ(l.c.qface[f - 1], 1.0);
          EXPECT_NEAR(l.c.aface[f - 1], 0.5 * kH / kN, 1e-15);
          EXPECT_TRUE(shell.count(k.face(4, f))) << f;
        }
        // The surface edges are the caller's to hash.
        int lo = std::min(a, bt), hi = std::max(a, bt), old[4], e = 0;
        gloremhashefr(l.c.izor(), &lo, &hi, old, &e);
        int edge[4] = {std::min(b, at), std::max(b, at), 0, 0};
        glovaddhashefr(l.c.izor(), edge, &e);
      }
      EXPECT_EQ(l.c.check(), "");
    }
  }
}

TEST(Swap44bl, RefusalsLeaveTheLayerAsItWas) {
  const Diagonal inner = side_diagonals()[kN + 1];  // j = 1: inside
  const Diagonal side = side_diagonals()[0];        // j = 0: on the block's side
  ASSERT_FALSE(inner.boundary);
  ASSERT_TRUE(side.boundary);
  struct Case {
    const char* what;
    int expect;
    // Sets the layer up; returns the edge and a tetrahedron holding it.
    std::function<void(Layer&, int&, int&, int&)> setup;
  };
  auto first = [](Layer& l, int p, int q) { return *l.holding(p, q).begin(); };
  const std::vector<Case> cases = {
      {"no such tetrahedron", 1,
       [&](Layer& l, int& p, int& q, int& ie) {
         p = inner.a;
         q = above(inner.b);
         ie = l.c.m().nelem + 1;
       }},
      {"ends in one layer", 2,
       [&](Layer& l, int& p, int& q, int& ie) {
         p = inner.a;
         q = inner.b;
         ie = first(l, p, q);
       }},
      {"square diagonal: three tetrahedra per prism", 3,
       [&](Layer& l, int& p, int& q, int& ie) {
         p = bottom(1, 1);
         q = above(bottom(2, 2));
         ie = first(l, p, q);
       }},
      {"closed shell of three colours", 4,
       [&](Layer& l, int& p, int& q, int& ie) {
         p = inner.a;
         q = above(inner.b);
         ie = first(l, p, q);
         l.c.coltet[*l.holding(p, q).rbegin() - 1] = 99;
       }},
      {"closed shell split 3 + 1", 4,
       [&](Layer& l, int& p, int& q, int& ie) {
         p = inner.a;
         q = above(inner.b);
         const std::set<int> s = l.holding(p, q);
         ie = *s.begin();
         // Give one of the other prism's pair the first one's colour.
         for (const int e : s)
           if (l.c.coltet[e - 1] != l.c.coltet[ie - 1]) {
             l.c.coltet[e - 1] = l.c.coltet[ie - 1];
             break;
           }
       }},
      {"open shell of two colours", 4,
       [&](Layer& l, int& p, int& q, int& ie) {
         p = side.a;
         q = above(side.b);
         ie = first(l, p, q);
         l.c.coltet[*l.holding(p, q).rbegin() - 1] = 99;
       }},
      {"side triangles of two references", 5,
       [&](Layer& l, int& p, int& q, int& ie) {
         p = side.a;
         q = above(side.b);
         ie = first(l, p, q);
         KernelMesh& k = l.c.m();
         for (int f = 1; f <= k.nface; ++f)
           if (face_holds(k, f, p) && face_holds(k, f, q)) {
             k.lfasu[f - 1] = 2;
             break;
           }
       }},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Layer l;
    int p = 0, q = 0, ie = 0;
    cs.setup(l, p, q, ie);
    const MeshSnapshot before(l.c);
    int ntet = -1, ltet[4] = {};
    EXPECT_EQ(l.swap(p, q, ie, &ntet, ltet), cs.expect);
    EXPECT_EQ(ntet, 0);
    EXPECT_TRUE(MeshSnapshot(l.c) == before);
  }
}

TEST(Swap44bl, AnInvertingSwapIsRefusedBeforeAnyWrite) {
  // The old diagonal's top end pulled towards the other end and down: the layer stays valid,
  // but for the larger pull a tetrahedron of the other split has V6 = -2/3e-3 (worked out
  // apart); the smaller pull leaves every new V6 >= 0.02.
  struct Case {
    double dx, dz;  // in cells and layer heights
    int expect;
  };
  const Diagonal d = side_diagonals()[kN + 1];
  for (const Case cs : {Case{-0.5, -0.52, 6}, Case{-0.2, -0.2, 0}}) {
    Layer l;
    KernelMesh& k = l.c.m();
    const int bt = above(d.b);
    k.coord[3 * (bt - 1)] += cs.dx / kN;
    k.coord[3 * (bt - 1) + 2] += cs.dz * kH;
    for (int ie = 1; ie <= k.nelem; ++ie) {
      ASSERT_GT(tet_volume6(k, ie), 0.0);
      l.c.velem[ie - 1] = tet_volume6(k, ie);
    }
    for (int f = 1; f <= k.nface; ++f) {
      double nor[3];
      grnofa2(k.xyz(k.face(1, f)), k.xyz(k.face(2, f)), k.xyz(k.face(3, f)), nor,
              &l.c.aface[f - 1]);
    }
    int p = d.a, q = bt, ntet = -1, ltet[4];
    const MeshSnapshot before(l.c);
    EXPECT_EQ(l.swap(p, q, *l.holding(p, q).begin(), &ntet, ltet), cs.expect);
    if (cs.expect != 0) {
      EXPECT_EQ(ntet, 0);
      EXPECT_TRUE(MeshSnapshot(l.c) == before);
    } else {
      EXPECT_EQ(l.c.check(), "");
    }
  }
}

TEST(Swap44bl, AShellThatCannotBeWalkedIsRefused) {
  // Neighbour entries cut so that the walk around the diagonal meets three open faces.
  Layer l;
  KernelMesh& k = l.c.m();
  const Diagonal d = side_diagonals()[kN + 1];
  const int p = d.a, q = above(d.b);
  const std::set<int> s = l.holding(p, q);
  const int t0 = *s.begin();
  int t1 = 0;  // t0's partner in its prism
  for (const int e : s)
    if (e != t0 && l.c.coltet[e - 1] == l.c.coltet[t0 - 1]) t1 = e;
  ASSERT_GT(t1, 0);
  // t0 keeps its way to t1; its other face at the edge and both of t1's are cut.
  for (int j = 1; j <= 4; ++j) {
    const int v = k.tet(j, t0);
    if (v == p || v == q) continue;
    if (k.vois(j, t0) != t1 && s.count(k.vois(j, t0))) k.vois(j, t0) = 0;
  }
  for (int j = 1; j <= 4; ++j) {
    const int v = k.tet(j, t1);
    if (v != p && v != q && s.count(k.vois(j, t1))) k.vois(j, t1) = 0;
  }
  const MeshSnapshot before(l.c);
  int pp = p, qq = q, ntet = -1, ltet[4] = {};
  EXPECT_EQ(l.swap(pp, qq, t0, &ntet, ltet), 3);
  EXPECT_EQ(ntet, 0);
  EXPECT_TRUE(MeshSnapshot(l.c) == before);
}

TEST(Swap44bl, AnEdgeTheTetrahedronLacksEndsTheRun) {
  Layer l;
  const Diagonal d = side_diagonals()[kN + 1];
  int p = d.a, q = above(d.b), ntet = 0, ltet[4];
  int ie = 1;
  while (l.holding(p, q).count(ie)) ++ie;
  int code = 0;
  std::string out;
  out = capture_stdout(
      [&] { code = dravik::catch_exit([&] { l.swap_raw(p, q, ie, &ntet, ltet); }); });
  EXPECT_EQ(out.rfind("  ## ERROR: SWAP44BL: POINTS ", 0), 0u) << out;
  EXPECT_EQ(code, 8);
}

TEST(Sw44topo, ATetrahedronOffTheQuadrilateralEndsTheRunWithoutADump) {
  // Only a debug level writes the dump of the shell; the default run writes nothing.
  Layer l;
  KernelMesh& k = l.c.m();
  const Diagonal d = side_diagonals()[kN + 1];
  const int quad[4] = {d.a, d.b, above(d.b), above(d.a)};
  int tshell[2] = {0, 0}, nshell = 2, intmatl[16], esuell[16];
  for (int ie = 1, n = 0; ie <= k.nelem && n < 2; ++ie) {
    int on = 0;
    for (int j = 1; j <= 4; ++j) on += std::count(quad, quad + 4, k.tet(j, ie));
    if (on <= 1) tshell[n++] = ie;
  }
  const std::string dir = testing::TempDir() + "sw44topo_dump";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir + "/before.meshb");
  InFolder in(dir);
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = dravik::catch_exit([&] {
      sw44topo(&ndimn, &nnode, quad, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
               k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &nshell, tshell,
               intmatl, esuell);
    });
  });
  EXPECT_EQ(code, 8);
  EXPECT_EQ(out.rfind("  ## ERROR : SW44TOPO: UNKNOWN CONFIG ", 0), 0u) << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "/before.meshb"));
}

TEST(Swap44bl, FaceHelpers) {
  const int tet[4] = {5, 6, 7, 8}, nb[4] = {-1, 12, 13, 14};
  struct Case {
    std::array<int, 3> face;
    int jvoi, ivoi;
  };
  // Faces opposite vertices 1..4 in any order, and one that is not a face.
  for (const Case cs : {Case{{8, 7, 6}, 1, -1}, Case{{5, 7, 8}, 2, 12}, Case{{8, 6, 5}, 3, 13},
                        Case{{7, 5, 6}, 4, 14}, Case{{5, 6, 9}, 0, 0}}) {
    int ivoi = -7, jvoi = -7;
    findface(&nnode, tet, nb, cs.face.data(), &ivoi, &jvoi);
    EXPECT_EQ(jvoi, cs.jvoi);
    EXPECT_EQ(ivoi, cs.ivoi);
  }
  const int quad[4] = {1, 2, 3, 4};
  struct Cmp {
    std::array<int, 3> face;
    int in3, in4;
  };
  for (const Cmp cs : {Cmp{{3, 1, 2}, 1, 1}, Cmp{{1, 2, 4}, 0, 1}, Cmp{{1, 2, 5}, 0, 0}}) {
    int ans = -1;
    cmpfafa(cs.face.data(), quad, &ans);
    EXPECT_EQ(ans, cs.in3);
    cmpfaqua(cs.face.data(), quad, &ans);
    EXPECT_EQ(ans, cs.in4);
  }
}

}  // namespace
}  // namespace dravik::test
