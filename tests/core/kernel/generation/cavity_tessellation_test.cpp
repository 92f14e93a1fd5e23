// The initial cavity of a located point on an octahedron of four tetrahedra around the axis
// A-B: inside, on a face, on the axis edge; neighbours found by brute force over the elements.
#include "core/kernel/generation/cavity_tessellation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/kernel/meshdb/meshdb.h"

namespace {

struct Octahedron {
  // A = 1 (0,0,-1), B = 2 (0,0,1), ring 3..6 at (1,0,0), (0,1,0), (-1,0,0), (0,-1,0).
  std::vector<int> intmat = {1, 2, 4, 3, 1, 2, 5, 4, 1, 2, 6, 5, 1, 2, 3, 6};
  std::vector<int> esuel = std::vector<int>(16, 0);
  std::vector<int> tmark = std::vector<int>(4, 0);
  int nnode = 4, npoin = 7, nelem = 4, mark = 0;

  Octahedron() {
    int head[32], link[16], nfac = 0, nh = 32, n4 = 16;
    invois(&nnode, &nh, &nelem, &n4, intmat.data(), esuel.data(), head, link, &nfac);
  }
  bool holds(int ie, int p) const {
    for (int j = 0; j < 4; ++j)
      if (intmat[4 * static_cast<std::size_t>(ie - 1) + j] == p) return true;
    return false;
  }
  // Elements other than ie holding all of the given vertices.
  std::vector<int> sharing(int ie, const std::vector<int>& verts) const {
    std::vector<int> out;
    for (int e = 1; e <= nelem; ++e) {
      if (e == ie) continue;
      bool all = true;
      for (int p : verts) all = all && holds(e, p);
      if (all) out.push_back(e);
    }
    return out;
  }
};

TEST(CavBase, CavityFollowsTheSmallCoordinates) {
  // Element 1 = (A, B, r2, r1): local vertex 3 is point 4, vertex 4 is point 3.
  const struct {
    std::vector<double> bary;
    std::vector<int> extra_verts;  // the cavity adds the elements holding all of these
  } cases[] = {
      {{0.25, 0.25, 0.25, 0.25}, {}},
      {{0.3, 0.3, 0.4 - 1e-6, 1e-6}, {1, 2, 4}},        // on face opposite point 3
      {{0.3, 0.3, 0.4 + 1e-3, -1e-3}, {1, 2, 4}},       // slightly outside: clamped
      {{0.5, 0.5 - 2e-6, 1e-6, 1e-6}, {1, 2}},          // on the axis edge: the shell
      {{0.3, 0.7, 2e-5, 3e-5}, {}},                      // just above the bound: inside
      {{1.0, 1e-6, 1e-6, 1e-6}, {}},                     // at a vertex
  };
  for (const auto& c : cases) {
    Octahedron m;
    std::vector<int> elsup = {1, 0, 0, 0};
    std::vector<double> bary = c.bary;
    int nesup = 1, mesup = 4, ierro = -1, ipins = 7, inear = 1;
    cavbase(&m.nnode, &m.npoin, &m.nelem, m.intmat.data(), m.esuel.data(), &ipins, &inear,
            bary.data(), &m.mark, m.tmark.data(), &mesup, &nesup, elsup.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    std::vector<int> want = {1};
    if (!c.extra_verts.empty())
      for (int e : m.sharing(1, c.extra_verts)) want.push_back(e);
    std::vector<int> got(elsup.begin(), elsup.begin() + nesup);
    EXPECT_EQ(got.front(), 1);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << c.bary[0] << " " << c.bary[3];
    double sum = 0;
    for (double b : bary) {
      EXPECT_GE(b, 0.0);
      sum += b;
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
}

TEST(CavBase, ANeighbourThatDoesNotFitIsAnError) {
  Octahedron m;
  std::vector<int> elsup = {1};
  std::vector<double> bary = {0.3, 0.3, 0.4, 0.0};
  int nesup = 1, mesup = 1, ierro = 0, ipins = 7, inear = 1;
  cavbase(&m.nnode, &m.npoin, &m.nelem, m.intmat.data(), m.esuel.data(), &ipins, &inear,
          bary.data(), &m.mark, m.tmark.data(), &mesup, &nesup, elsup.data(), &ierro);
  EXPECT_NE(ierro, 0);
  EXPECT_EQ(nesup, 1);
}

}  // namespace
