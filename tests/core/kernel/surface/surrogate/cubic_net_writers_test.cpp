// Files drawn from a cubic control net: the interpolating cubic mesh, its quadratic reduction
// and the net shown as triangles. On the flat net of the cube the surface is the triangles
// themselves, so every node must come back where plain geometry puts it.
#include "core/kernel/surface/surrogate/cubic_net_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/io/writer_frame.h"
#include "flat_cube.h"
#include "surrogate_fixture.h"
#include "tests/core/io/high_order_reader.h"
#include "tests/core/io/writer_fixture.h"

namespace dravik::test {
namespace {

using high_order_test::declares;
using high_order_test::lines_of;
using writer_test::len_of;
using writer_test::read_mesh;
using writer_test::tmp;

TEST(CubicNetWriter, FlatNetNodesAreTheirControlPoints) {
  SurrogateBoundary s = flat_cube();
  const std::vector<double> before = s.coord;
  const std::string name = tmp("flatp3.meshb");
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshp3(name.c_str(), &s.ndimn, &s.npoin, &s.nline, &s.nface, s.coord.data(),
                          s.bline.data(), s.bliho.data(), s.ledge.data(), s.bface.data(),
                          s.bfaho.data(), s.lfasu.data(), len_of(name)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=1145, mface=254  \n");
  EXPECT_EQ(s.coord, before);
  const auto back = read_mesh(name);
  ASSERT_TRUE(back.opened);
  ASSERT_EQ(back.xyz.size(), 3u * 1145);
  double worst = 0;
  for (int ip = 1; ip <= s.npoin; ++ip)
    worst = std::max(worst, distance(s.x(ip), &back.xyz[3 * (ip - 1)]));
  EXPECT_LE(worst, 1e-14);
  const auto tri = lines_of<11>(name, ZmfTrianglesP3);
  ASSERT_EQ(tri.size(), 254u);
  for (int f = 1; f <= s.nface; ++f) {
    std::array<int, 11> want{};
    const std::vector<int> v = s.net(f);
    std::copy(v.begin(), v.end(), want.begin());
    want[10] = s.lfasu[f - 1];
    EXPECT_EQ(tri[f - 1], want) << f;
  }
  EXPECT_FALSE(declares(name, ZmfEdgesP3));
}

// The located pair comes after the nodes, as two corners joined by an edge of reference 1, and
// the lines come with their two nodes each.
TEST(CubicNetWriter, LocatedPairFollowsTheNodes) {
  SurrogateBoundary s = flat_cube();
  ASSERT_GT(s.nline, 0);
  const double coop[3] = {0.25, -1.0 / 3.0, 2.5}, coon[3] = {1e-17, 7.0, -0.125};
  const std::string name = tmp("flatp3loc.meshb");
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshp3loc(name.c_str(), &s.ndimn, &s.npoin, &s.nline, &s.nface, s.coord.data(),
                             s.bline.data(), s.bliho.data(), s.ledge.data(), s.bface.data(),
                             s.bfaho.data(), s.lfasu.data(), coop, coon, len_of(name)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=1145, mface=254  \n");
  const auto back = read_mesh(name);
  ASSERT_TRUE(back.opened);
  ASSERT_EQ(back.xyz.size(), 3u * (s.npoin + 2));
  double worst = 0;
  for (int ip = 1; ip <= s.npoin; ++ip)
    worst = std::max(worst, distance(s.x(ip), &back.xyz[3 * (ip - 1)]));
  EXPECT_LE(worst, 1e-14);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.xyz[3 * s.npoin + i], coop[i]);
    EXPECT_EQ(back.xyz[3 * (s.npoin + 1) + i], coon[i]);
  }
  EXPECT_EQ(back.edges, (std::vector<int>{s.npoin + 1, s.npoin + 2, 1}));
  EXPECT_EQ(back.corners, (std::vector<int>{s.npoin + 1, s.npoin + 2}));
  EXPECT_EQ(lines_of<11>(name, ZmfTrianglesP3).size(), 254u);
  const auto seg = lines_of<5>(name, ZmfEdgesP3);
  ASSERT_EQ(seg.size(), static_cast<std::size_t>(s.nline));
  for (int e = 1; e <= s.nline; ++e)
    EXPECT_EQ(seg[e - 1], (std::array<int, 5>{s.line(1, e), s.line(2, e), s.bliho[2 * e - 2],
                                              s.bliho[2 * e - 1], s.ledge[e - 1]}))
        << e;
}

TEST(CubicNetWriter, QuadraticMeshHasOneMidNodePerEdge) {
  SurrogateBoundary s = flat_cube();
  const int npop1 = 129;
  const std::string name = tmp("flatp2.meshb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshp3p2(name.c_str(), &s.ndimn, &s.npoin, &npop1, &s.nline, &s.nface,
                            s.coord.data(), s.bline.data(), s.bliho.data(), s.ledge.data(),
                            s.bface.data(), s.bfaho.data(), s.lfasu.data(), len_of(name)),
              DRAVIK_WRITE_OK);
  });
  std::set<std::pair<int, int>> edges;
  for (int f = 1; f <= s.nface; ++f)
    for (int k = 1; k <= 3; ++k) {
      const int a = s.face(k, f), b = s.face(k % 3 + 1, f);
      edges.insert({std::min(a, b), std::max(a, b)});
    }
  const auto back = read_mesh(name);
  ASSERT_TRUE(back.opened);
  ASSERT_EQ(back.xyz.size(), 3 * (npop1 + edges.size()));
  for (int ip = 1; ip <= npop1; ++ip) EXPECT_EQ(distance(s.x(ip), &back.xyz[3 * (ip - 1)]), 0.0);
  const auto at = [&](int ip) { return &back.xyz[3 * (ip - 1)]; };
  const auto mid_gap = [&](int a, int b, int node) {
    const double m[3] = {0.5 * (s.x(a)[0] + s.x(b)[0]), 0.5 * (s.x(a)[1] + s.x(b)[1]),
                         0.5 * (s.x(a)[2] + s.x(b)[2])};
    return distance(m, at(node));
  };
  const auto tri = lines_of<7>(name, ZmfTrianglesP2);
  ASSERT_EQ(tri.size(), 254u);
  std::map<std::pair<int, int>, int> node_of;
  double worst = 0;
  for (int f = 1; f <= s.nface; ++f) {
    const auto& r = tri[f - 1];
    EXPECT_EQ(r[6], s.lfasu[f - 1]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(r[k], s.face(k + 1, f));
      const int a = r[k], b = r[(k + 1) % 3];
      worst = std::max(worst, mid_gap(a, b, r[3 + k]));
      // One node an edge, whichever triangle names it.
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      const auto [it, fresh] = node_of.insert({key, r[3 + k]});
      if (!fresh) {
        EXPECT_EQ(it->second, r[3 + k]);
      }
    }
  }
  const auto seg = lines_of<4>(name, ZmfEdgesP2);
  ASSERT_EQ(seg.size(), static_cast<std::size_t>(s.nline));
  for (int e = 1; e <= s.nline; ++e) {
    const auto& r = seg[e - 1];
    EXPECT_EQ(r[0], s.line(1, e));
    EXPECT_EQ(r[1], s.line(2, e));
    EXPECT_EQ(r[3], s.ledge[e - 1]);
    worst = std::max(worst, mid_gap(r[0], r[1], r[2]));
    EXPECT_EQ(node_of.at({std::min(r[0], r[1]), std::max(r[0], r[1])}), r[2]);
  }
  EXPECT_LE(worst, 1e-14);
}

TEST(CubicNetWriter, ControlNetFansFromTheCentre) {
  const int ndimn = 3, npoin = 17, nface = 1;
  std::vector<double> coord(3 * npoin);
  for (int i = 0; i < 3 * npoin; ++i) coord[i] = i / 7.0;
  const std::vector<int> bface = {1, 2, 3, 0};
  const std::vector<int> bfaho = {11, 12, 13, 14, 15, 16, 17};
  const std::vector<int> lfasu = {6};
  const std::string name = tmp("control.meshb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshp3control(name.c_str(), &ndimn, &npoin, &nface, coord.data(), bface.data(),
                                 bfaho.data(), lfasu.data(), len_of(name)),
              DRAVIK_WRITE_OK);
  });
  const auto back = read_mesh(name);
  ASSERT_TRUE(back.opened);
  EXPECT_EQ(back.xyz, coord);
  EXPECT_EQ(back.tris, (std::vector<int>{17, 11, 12, 6, 17, 13, 14, 6, 17, 15, 16, 6}));
}

}  // namespace
}  // namespace dravik::test
