// The edges around a vertex with the boundary face of each boundary edge, on the 2 x 2 x 2 cube
// against brute force: every neighbour once, a face exactly on the edges that lie on the
// boundary and that face holding both ends; and the three ways the listing can fail.
#include "core/kernel/services/topology/point_edges.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "capture.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

struct PointEdgeRun {
  KernelMesh& m;
  int nesup = 0, nhash = 0;
  std::vector<int> elsup, ilsup, hash, hashfr, hashel;
  explicit PointEdgeRun(KernelMesh& mesh) : m(mesh) {}
  detail::PointEdgeStatus run(int ip, int germ, int mesup = 200, int mhash = 200) {
    elsup.assign(mesup + 1, 0), ilsup.assign(mesup + 1, 0);
    hash.assign(mhash + 1, -7), hashfr.assign(mhash + 1, -7), hashel.assign(mhash + 1, -7);
    const detail::ReadOnly<detail::VolumeMesh> mesh{.nnode = 4,
                                                    .npoin = &m.npoin,
                                                    .nelem = &m.nelem,
                                                    .coord = m.coord.data(),
                                                    .intmat = m.im(),
                                                    .esuel = m.ev()};
    return detail::list_point_edges(mesh, m.pmark.data(), m.tmark.data(), &m.mark, ip, germ,
                                    {mesup, &nesup, elsup.data(), ilsup.data(), mhash, &nhash,
                                     hash.data(), hashfr.data(), hashel.data()});
  }
};

bool holds(const int* v, int n, int a, int b) {
  bool ha = false, hb = false;
  for (int j = 0; j < n; ++j) ha = ha || v[j] == a, hb = hb || v[j] == b;
  return ha && hb;
}

TEST(PointEdges, EveryNeighbourOnceWithTheFaceOfEachBoundaryEdge) {
  KernelMesh m = cube_mesh(2);
  const Brute brute(m);
  std::vector<std::set<int>> around(m.npoin + 1);
  for (const auto& e : brute.edges(m)) around[e[0]].insert(e[1]), around[e[1]].insert(e[0]);
  PointEdgeRun r(m);
  int boundary_edges = 0;
  for (int ip = 1; ip <= m.npoin; ++ip) {
    ASSERT_EQ(r.run(ip, brute.tets_of[ip].back()), detail::PointEdgeStatus::listed) << ip;
    EXPECT_EQ(r.nesup, static_cast<int>(brute.tets_of[ip].size())) << ip;
    EXPECT_EQ(std::set<int>(r.hash.begin(), r.hash.begin() + r.nhash), around[ip]) << ip;
    EXPECT_EQ(r.nhash, static_cast<int>(around[ip].size())) << ip;
    for (int k = 0; k < r.nhash; ++k) {
      const int q = r.hash[k], f = r.hashfr[k], e = r.hashel[k];
      EXPECT_TRUE(holds(&m.intmat[4 * (e - 1)], 4, ip, q)) << ip << "-" << q;
      EXPECT_EQ(f != 0, brute.boundary_edge(m, ip, q)) << ip << "-" << q;
      if (f == 0) continue;
      ++boundary_edges;
      ASSERT_TRUE(f >= 1 && f <= m.nface) << f;
      EXPECT_TRUE(holds(&m.bface[4 * (f - 1)], 3, ip, q)) << ip << "-" << q << " face " << f;
    }
  }
  // Each boundary edge is seen from both ends.
  int expected = 0;
  for (const auto& e : brute.edges(m)) expected += brute.boundary_edge(m, e[0], e[1]) ? 2 : 0;
  EXPECT_EQ(boundary_edges, expected);
}

TEST(PointEdges, FullListsAndAForeignGermAreReported) {
  KernelMesh m = cube_mesh(2);
  const Brute brute(m);
  // The centre of the cube has more than three neighbours and two tetrahedra.
  int centre = 0;
  for (int ip = 1; ip <= m.npoin && centre == 0; ++ip)
    if (m.xyz(ip)[0] == 0.5 && m.xyz(ip)[1] == 0.5 && m.xyz(ip)[2] == 0.5) centre = ip;
  ASSERT_NE(centre, 0);
  const int germ = brute.tets_of[centre].front();
  PointEdgeRun r(m);
  EXPECT_EQ(r.run(centre, germ, 200, 3), detail::PointEdgeStatus::edges_full);
  EXPECT_EQ(r.nhash, 3);
  EXPECT_EQ(r.hash[3], -7) << "nothing written past the room";
  EXPECT_EQ(r.run(centre, germ, 2, 200), detail::PointEdgeStatus::ball_full);
  EXPECT_EQ(r.nhash, 0);
  int foreign = 0;
  for (int e = 1; e <= m.nelem && foreign == 0; ++e)
    if (!holds(&m.intmat[4 * (e - 1)], 4, centre, centre)) foreign = e;
  capture_stdout([&] { EXPECT_EQ(r.run(centre, foreign), detail::PointEdgeStatus::bad_germ); });
  EXPECT_EQ(r.run(centre, 0), detail::PointEdgeStatus::bad_germ);
  EXPECT_EQ(r.run(centre, m.nelem + 1), detail::PointEdgeStatus::bad_germ);
  EXPECT_EQ(r.nesup, 0);
  EXPECT_EQ(r.nhash, 0);
}

}  // namespace
}  // namespace dravik::test::topo
