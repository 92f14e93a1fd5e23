// The initial cavity of a located point on an octahedron of four tetrahedra around the axis
// A-B: inside, on a face, on the axis edge; neighbours found by brute force over the elements.
#include "core/kernel/generation/meshers/cavity_tessellation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "capture.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "front_fixture.h"
#include "surface_fixture.h"
#include "tessellation_fixture.h"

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
      {{0.3, 0.3, 0.4 - 1e-6, 1e-6}, {1, 2, 4}},   // on face opposite point 3
      {{0.3, 0.3, 0.4 + 1e-3, -1e-3}, {1, 2, 4}},  // slightly outside: clamped
      {{0.5, 0.5 - 2e-6, 1e-6, 1e-6}, {1, 2}},     // on the axis edge: the shell
      {{0.3, 0.7, 2e-5, 3e-5}, {}},                // just above the bound: inside
      {{1.0, 1e-6, 1e-6, 1e-6}, {}},               // at a vertex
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

// The whole tessellation against oracles: signed volumes by hand that add up to the box, every
// listed point a vertex of a live tetrahedron by a scan of all of them, the strict checker on
// every live tetrahedron, and bases that hold their point.
void check_tessellation(dravik::test::BoxTessel& t, double box_volume) {
  using dravik::test::signed_volume;
  std::vector<char> vertex(static_cast<std::size_t>(t.npoin) + 1, 0);
  double vol = 0;
  int live = 0;
  for (int ie = 1; ie <= t.nelem; ++ie) {
    const int* v = t.tet(ie);
    if (v[0] <= 0) continue;
    ++live;
    const double d = signed_volume(t.x(v[0]), t.x(v[1]), t.x(v[2]), t.x(v[3]));
    EXPECT_GT(d, 0) << ie;
    vol += d;
    for (int j = 0; j < 4; ++j) vertex[static_cast<std::size_t>(v[j])] = 1;
    int bad = 0;
    chkvoi2("TEST", &t.ndimn, &t.nnode, &t.npoin, &t.nelem, &t.nfacg, t.coord.data(),
            t.intmat.data(), t.esuel.data(), t.bfacg.data(), t.fsufg.data(), t.lfasg.data(), &ie,
            &bad, 4);
    EXPECT_EQ(bad, 0) << ie;
  }
  EXPECT_GT(live, 6);
  EXPECT_NEAR(vol, box_volume, 1e-12 * box_volume);
  for (int ip = 1; ip <= t.npoin; ++ip) {
    EXPECT_TRUE(vertex[static_cast<std::size_t>(ip)]) << ip;
    const int b = t.base[static_cast<std::size_t>(ip - 1)];
    ASSERT_GE(b, 1) << ip;
    const int* v = t.tet(b);
    EXPECT_TRUE(v[0] == ip || v[1] == ip || v[2] == ip || v[3] == ip) << ip;
  }
}

TEST(GenTessel, CubePointsFillTheBox) {
  dravik::test::BoxTessel t(dravik::test::read_front("cube.mesh", 141).coord, 4000);
  ASSERT_EQ(t.ierro, 0);
  const std::string out = dravik::test::capture_stdout([&] { t.insert(); });
  EXPECT_EQ(t.nrejg, 0) << out;
  EXPECT_NE(out.find("  points discarded "), std::string::npos) << out;
  check_tessellation(t, 27.0);
}

TEST(GenTessel, RandomPointsFillTheBox) {
  std::vector<double> pts;
  unsigned s = 12345u;
  auto next = [&] {
    s = s * 1103515245u + 12345u;
    return ((s >> 8) & 0xffffff) / double(0x1000000);
  };
  for (int i = 0; i < 3 * 500; ++i) pts.push_back(next());
  // The box is three times the points' bounding box on every axis.
  double lo[3] = {1, 1, 1}, hi[3] = {0, 0, 0};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    lo[i % 3] = std::min(lo[i % 3], pts[i]);
    hi[i % 3] = std::max(hi[i % 3], pts[i]);
  }
  double box = 27;
  for (int c = 0; c < 3; ++c) box *= hi[c] - lo[c];
  dravik::test::BoxTessel t(pts, 30000);
  const std::string out = dravik::test::capture_stdout([&] { t.insert(); });
  EXPECT_EQ(t.nrejg, 0) << out;
  check_tessellation(t, box);
}

TEST(GenTessel, AnEmptyListRunsSixEmptyPasses) {
  dravik::test::BoxTessel t(dravik::test::read_front("cube.mesh", 141).coord, 100);
  t.npins = 0;
  const std::string out = dravik::test::capture_stdout([&] { t.insert(); });
  EXPECT_EQ(dravik::test::occurrences(out, " inserted  "), 6) << out;
  EXPECT_EQ(t.nrejg, 0);
  EXPECT_EQ(t.nelem, 6);
}

}  // namespace
