// Every vertex of a working mesh located in a background volume: each one inside lands in a
// tetrahedron that holds it, vertices beyond the background are counted outside and keep the
// tetrahedron they were handed, vertices of a mesh without interior vertices just outside take
// the nearest one, disconnected parts take a germ each, a background that does not overlap
// fails with ierro instead of ending the run, and a bad queue entry ends it.
#include "core/kernel/services/mesh_walks/volume_location.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

// The box [x0, x0 + l]^3 cut into n^3 cells, with its topology.
KernelMesh box(int n, double l, double x0 = 0) {
  KernelMesh m = dravik::test::make_cube(n, l, l, l);
  for (int p = 0; p < m.npoin; ++p) m.coord[3 * p] += x0;
  dravik::test::topo::build_topology(m);
  return m;
}

struct VolumeHit {
  std::vector<int> seed, lptag, stack;
  int ierro = -1, code = 0;
  std::string out;
};

VolumeHit locate(KernelMesh& w, KernelMesh& b) {
  VolumeHit r;
  r.seed.assign(w.npoin, 7);
  r.lptag.assign(w.npoin, 7);
  r.stack.assign(w.npoin, 0);
  std::vector<int> tmarb(b.nelem, 0), fmarb(b.nface, 0), ledg2(16, 0);
  const int ndimn = 3, nnode = 4, medge = 16;
  r.out = dravik::test::capture_stdout([&] {
    r.code = dravik::test::host_jump([&] {
      kr_findbk(&ndimn, &nnode, &w.npoin, &w.nelem, &w.nface, &w.nboun, w.coord.data(),
                w.intmat.data(), w.esuel.data(), w.bface.data(), w.lfasu.data(), w.fsufa.data(),
                w.lpoib.data(), w.base.data(), r.lptag.data(), w.pmark.data(), w.tmark.data(),
                w.fmark.data(), &w.mark, &b.npoin, &b.nelem, &b.nface, b.coord.data(),
                b.intmat.data(), b.esuel.data(), b.bface.data(), b.lfasu.data(), b.fsufa.data(),
                tmarb.data(), fmarb.data(), r.stack.data(), r.seed.data(), &medge, ledg2.data(),
                &r.ierro);
    });
  });
  return r;
}

int count_of(const std::string& out, const std::string& label) {
  const auto at = out.find(label);
  if (at == std::string::npos) return -1;
  const auto start = out.rfind('\n', at);
  return std::stoi(out.substr(start == std::string::npos ? 0 : start + 1, at));
}

int holds_point(const KernelMesh& b, const double* p, int ie) {
  double bary[4];
  int ans = -1, neg[4];
  isinbaktet(p, &b.npoin, b.coord.data(), &b.intmat[4 * (ie - 1)], bary, &ans, neg);
  return ans;
}

TEST(FindBk, EveryVertexInsideLandsInATetrahedronHoldingIt) {
  struct Case {
    int nw, nb;
  } cases[] = {{3, 3}, {4, 3}, {2, 5}};
  for (const Case& c : cases) {
    KernelMesh w = box(c.nw, 1), b = box(c.nb, 1);
    const VolumeHit r = locate(w, b);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.ierro, 0);
    EXPECT_EQ(count_of(r.out, " points inside the domain "), w.npoin) << r.out;
    EXPECT_EQ(count_of(r.out, " points outside the domain "), 0);
    for (int p = 1; p <= w.npoin; ++p) {
      ASSERT_GE(r.seed[p - 1], 1);
      EXPECT_EQ(holds_point(b, w.xyz(p), r.seed[p - 1]), 0) << "vertex " << p;
      EXPECT_EQ(r.lptag[p - 1], 2);
    }
    EXPECT_NE(r.out.find("  after germs "), std::string::npos);
  }
}

TEST(FindBk, VerticesBeyondTheBackgroundCountOutside) {
  // [0, 1.3]^3 in [0, 1]^3: the vertices with a coordinate above 1 are outside.
  KernelMesh w = box(3, 1.3), b = box(4, 1);
  const VolumeHit r = locate(w, b);
  EXPECT_EQ(r.ierro, 0);
  int outside = 0;
  for (int p = 1; p <= w.npoin; ++p) {
    const double* x = w.xyz(p);
    const bool out = x[0] > 1 || x[1] > 1 || x[2] > 1;
    outside += out;
    ASSERT_GE(r.seed[p - 1], 1) << "vertex " << p;
    if (!out) {
      EXPECT_EQ(holds_point(b, x, r.seed[p - 1]), 0) << "vertex " << p;
    }
  }
  EXPECT_GT(outside, 0);
  EXPECT_EQ(count_of(r.out, " points outside the domain "), outside) << r.out;
  EXPECT_EQ(count_of(r.out, " points inside the domain "), w.npoin - outside);
}

TEST(FindBk, DisconnectedPartsTakeAGermEach) {
  KernelMesh w = dravik::test::join_disjoint(box(2, 0.8, 0.1), box(2, 0.8, 0.1), 1.0, 0, 0);
  dravik::test::topo::build_topology(w);
  KernelMesh b = dravik::test::make_box(4, 2, 2, 2, 1, 1);
  dravik::test::topo::build_topology(b);
  const VolumeHit r = locate(w, b);
  EXPECT_EQ(r.ierro, 0);
  int germs = 0;
  for (std::size_t at = 0; (at = r.out.find("  after germs ", at)) != std::string::npos; ++at)
    ++germs;
  EXPECT_EQ(germs, 2) << r.out;
  EXPECT_EQ(count_of(r.out, " points inside the domain "), w.npoin);
}

TEST(FindBk, BackgroundThatDoesNotOverlapFailsWithIerro) {
  KernelMesh w = box(2, 1), b = box(2, 1, 10);
  const VolumeHit r = locate(w, b);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_NE(r.out.find("  ## ERROR: FIND GERM: Q2 SEARCH FAILS "), std::string::npos);
  EXPECT_NE(r.out.find("  ==> findgerm fails ! "), std::string::npos);
}

// A mesh with no vertex inside (a surface alone, or a cube of tetrahedra whose vertices are all
// on its boundary) against a background a hair smaller: no background tetrahedron holds a
// vertex, yet each vertex takes one right next to it (within 1e-5 of its bounding box). A
// background far away gives none.
TEST(FindBk, VerticesJustOutsideTakeTheNearestTetrahedron) {
  struct Case {
    bool surface;
    int n;
    double inset, x0;
    bool placed;
  } cases[] = {{true, 3, 1e-6, 0, true}, {false, 1, 1e-6, 0, true}, {true, 3, 0, 10, false}};
  for (const Case& c : cases) {
    KernelMesh w = box(c.n, 1), b = box(2, 1);
    if (c.surface) w.nelem = 0;
    for (int i = 0; i < 3 * b.npoin; ++i) b.coord[i] = c.inset + (1 - 2 * c.inset) * b.coord[i];
    for (int p = 0; p < b.npoin; ++p) b.coord[3 * p] += c.x0;
    const VolumeHit r = locate(w, b);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.ierro, 0);
    for (int p = 1; p <= w.npoin; ++p) {
      const int e = r.seed[p - 1];
      if (!c.placed) {
        EXPECT_EQ(e, 0) << "vertex " << p;
        continue;
      }
      ASSERT_GE(e, 1) << c.surface << " vertex " << p << "\n" << r.out;
      double gap = 0;
      for (int k = 0; k < 3; ++k) {
        double lo = 1e30, hi = -1e30;
        for (int j = 1; j <= 4; ++j) {
          lo = std::min(lo, b.xyz(b.tet(j, e))[k]);
          hi = std::max(hi, b.xyz(b.tet(j, e))[k]);
        }
        gap = std::max({gap, lo - w.xyz(p)[k], w.xyz(p)[k] - hi});
      }
      EXPECT_LE(gap, 1e-5) << c.surface << " vertex " << p;
    }
  }
}

TEST(FindBk, QueueOverflowEndsTheRunWithTheBufferCode) {
  KernelMesh w = box(2, 1);
  std::vector<int> lptag(w.npoin, 0), seed(w.npoin, 0), stack(w.npoin, 0);
  const int germ = 14, npoin = w.npoin;
  seed[germ - 1] = 1;
  lptag[germ - 1] = 2;
  int nstack = npoin;  // already full
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      s_push(&npoin, &w.nelem, &germ, lptag.data(), w.base.data(), seed.data(), w.intmat.data(),
             w.esuel.data(), &w.mark, w.pmark.data(), w.tmark.data(), &nstack, stack.data());
    });
  });
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.find("  ## ERROR: S_PUSH: INCREASE MSTACK "), std::string::npos);
}

}  // namespace
