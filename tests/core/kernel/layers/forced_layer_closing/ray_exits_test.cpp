// Ray exits from a point's ball on an octahedron fanned around its centre, and the area
// coordinates and face lookup that edge recovery relies on, checked against closed forms.
#include "core/kernel/layers/forced_layer_closing/ray_exits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kernel/services/meshdb/meshdb.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// Centre 1 and the six axis points 2..7 (+x, -x, +y, -y, +z, -z), one tetrahedron per octant.
struct Octahedron {
  KernelMesh m;
  std::vector<int> lpoin;
  Octahedron() {
    m.add_point(0, 0, 0);
    for (int a = 0; a < 3; ++a)
      for (double s : {1.0, -1.0}) {
        double x[3] = {0, 0, 0};
        x[a] = s;
        m.add_point(x[0], x[1], x[2]);
      }
    for (int xs : {2, 3})
      for (int ys : {4, 5})
        for (int zs : {6, 7}) m.add_tet(1, xs, ys, zs);
    dravik::test::add_boundary_faces(m, 1);
    dravik::test::build_with_hash(m);
    m.base.assign(m.npoin, 0);
    m.pmark.assign(m.npoin, 0);
    m.tmark.assign(m.nelem, 0);
    m.fmark.assign(m.nface, 0);
    m.lpoib.assign(m.npoin, 0);
    lpoin.resize(m.npoin);
    for (int p = 1; p <= m.npoin; ++p) lpoin[p - 1] = p;
    setbase(&m.nnode, &m.npoin, &m.nelem, m.im(), m.base.data());
  }

  struct Exit {
    int typ = -1, ielem = -1, ifa = -1, edg[2] = {-1, -1}, point = -1, ierro = -1;
    double bary[3], q[3], t;
  };
  Exit ray(int ipoi2, std::vector<double> dir) {
    const double n = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (double& d : dir) d /= n;
    const int i3 = 3, ip = 1, z = 0;
    Exit e;
    gettet1(&i3, &m.nnode, &m.npoin, &m.nelem, &m.npoin, &m.nelem, &m.nface, &z, m.coord.data(),
            m.im(), m.ev(), m.bf(), m.lfasu.data(), m.fs(), m.lpoib.data(), m.base.data(),
            m.lpoib.data(), lpoin.data(), m.pmark.data(), m.tmark.data(), m.fmark.data(), &m.mark,
            &ip, &ipoi2, dir.data(), &e.typ, &e.ielem, &e.ifa, e.edg, &e.point, e.bary, e.q, &e.t,
            &e.ierro);
    return e;
  }
  bool holds(int ie, int p) const {
    for (int j = 1; j <= 4; ++j)
      if (m.tet(j, ie) == p) return true;
    return false;
  }
};

TEST(RayExits, ARayLeavesThroughTheFaceItCrosses) {
  Octahedron o;
  const auto e = o.ray(0, {1, 2, 3});
  ASSERT_EQ(e.ierro, 0);
  EXPECT_EQ(e.typ, 1);
  for (int p : {1, 2, 4, 6}) EXPECT_TRUE(o.holds(e.ielem, p)) << p;
  EXPECT_EQ(o.m.tet(e.ifa, e.ielem), 1);
  // The plane x + y + z = 1 meets the ray at (1, 2, 3) / 6.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(e.q[k], (k + 1) / 6.0, 1e-14);
  EXPECT_NEAR(e.t, std::sqrt(14.0) / 6.0, 1e-14);
}

TEST(RayExits, ARayAlongAnAxisLeavesAtItsVertex) {
  Octahedron o;
  const auto e = o.ray(0, {0, -1, 0});
  ASSERT_EQ(e.ierro, 0);
  EXPECT_EQ(e.typ, 3);
  EXPECT_EQ(e.point, 5);
  EXPECT_TRUE(o.holds(e.ielem, 5));
}

TEST(RayExits, AnAimOnTheOppositeFaceIsAnEdgeOfTheBall) {
  // The only tetrahedron the ray crosses holds the aim: the edge answers before the crossing.
  Octahedron o;
  const auto e = o.ray(7, {-1, -1, -1});
  EXPECT_EQ(e.ierro, 0);
  EXPECT_EQ(e.typ, 4);
  EXPECT_TRUE(o.holds(e.ielem, 7));
  EXPECT_EQ(e.ifa, 0);
  // Pointing away from every face, the aim still finds its tetrahedron.
  Octahedron one;
  one.m = KernelMesh{};
  one.m.add_point(0, 0, 0);
  one.m.add_point(1, 0, 0);
  one.m.add_point(0, 1, 0);
  one.m.add_point(0, 0, 1);
  one.m.add_tet(1, 2, 3, 4);
  dravik::test::add_boundary_faces(one.m, 1);
  dravik::test::build_with_hash(one.m);
  one.m.base = {1, 1, 1, 1};
  one.m.pmark.assign(4, 0);
  one.m.tmark.assign(1, 0);
  one.m.fmark.assign(4, 0);
  one.m.lpoib.assign(4, 0);
  const auto away = one.ray(3, {-1, -1, -1});
  EXPECT_EQ(away.typ, 4);
  EXPECT_EQ(away.ielem, 1);
  EXPECT_EQ(one.ray(0, {-1, -1, -1}).ierro, 1);
}

// A ray in a coordinate plane leaves the ball through the edge joining the two axis points
// around it: the faces of the other octants see it beyond one of their edges, outside.
TEST(RayExits, ARayInACoordinatePlaneLeavesThroughTheEdgeBetweenItsAxes) {
  // Axis point of +-x, +-y, +-z: 2 + 2 axis + (negative).
  auto axis = [](int a, double v) { return 2 + 2 * a + (v < 0 ? 1 : 0); };
  const std::vector<std::vector<double>> rays = {{2, -1, 0}, {-1, 2, 0}, {0, 2, -1},
                                                 {1, 0, -2}, {-2, 0, 1}, {0, -1, -3}};
  for (const auto& d : rays) {
    Octahedron o;
    const auto e = o.ray(0, d);
    std::vector<int> want;
    for (int a = 0; a < 3; ++a)
      if (d[a] != 0) want.push_back(axis(a, d[a]));
    ASSERT_EQ(e.ierro, 0);
    EXPECT_EQ(e.typ, 2) << d[0] << " " << d[1] << " " << d[2];
    std::vector<int> got = {e.edg[0], e.edg[1]};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << d[0] << " " << d[1] << " " << d[2];
    for (int p : want) EXPECT_TRUE(o.holds(e.ielem, p)) << p;
  }
}

TEST(RayExits, NoBallNoExit) {
  Octahedron o;
  o.m.base[0] = 0;
  const auto e = o.ray(0, {1, 0, 0});
  EXPECT_EQ(e.typ, 0);
  EXPECT_EQ(e.ierro, 1);
}

TEST(RayExits, UnhandledConfigurationIsRefused) {
  Octahedron o;
  const int i3 = 3, ip = 1, z = 0, ielem = 2, ifa = 3;
  const double dir[3] = {1, 0, 0};
  int typ = 9, iel = 9, ifound = 9, edg = 9, point = 9, ierro = 0;
  double bary[3], q[3], t;
  gettet3(&i3, &o.m.nnode, &o.m.npoin, &o.m.nelem, &o.m.npoin, &o.m.nelem, &o.m.nface, &z,
          o.m.coord.data(), o.m.im(), o.m.ev(), o.m.bf(), o.m.lfasu.data(), o.m.fs(),
          o.m.lpoib.data(), o.m.base.data(), o.m.lpoib.data(), o.lpoin.data(), o.m.pmark.data(),
          o.m.tmark.data(), o.m.fmark.data(), &o.m.mark, &ip, &z, dir, &ielem, &ifa, &typ, &iel,
          &ifound, &edg, &point, bary, q, &t, &ierro);
  EXPECT_EQ(typ, 0);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(iel + ifound + edg + point, 0);
}

TEST(RayExits, SignedAreaCoordinates) {
  // Triangle (0,0,1), (2,0,1), (0,2,1): l1 = 1 - x/2 - y/2, l2 = x/2, l3 = y/2.
  const std::vector<double> coord = {0, 0, 1, 2, 0, 1, 0, 2, 1};
  const int tri[3] = {1, 2, 3}, npoin = 3;
  const double up[3] = {0, 0, 1}, aface = 4.0;
  const struct {
    double x, y;
  } cases[] = {{0.5, 0.5}, {0.2, 1.1}, {3.0, 0.5}, {-1.0, -1.0}, {1.0, 1.0}};
  for (const auto& c : cases) {
    const double x[3] = {c.x, c.y, 1.0};
    double bary[3];
    bafa(&npoin, coord.data(), tri, up, &aface, x, bary);
    EXPECT_NEAR(bary[0], 1 - c.x / 2 - c.y / 2, 1e-15) << c.x << " " << c.y;
    EXPECT_NEAR(bary[1], c.x / 2, 1e-15);
    EXPECT_NEAR(bary[2], c.y / 2, 1e-15);
  }
}

TEST(RayExits, FaceThroughTwoVertices) {
  const int tet[4] = {10, 20, 30, 40};
  const struct {
    int is1, is2, ifa, want;
  } cases[] = {
      {10, 20, 0, 3}, {20, 10, 3, 4}, {30, 40, 0, 1}, {40, 30, 1, 2},
      {10, 40, 2, 3}, {10, 99, 0, 0}, {10, 20, 4, 3},
  };
  for (const auto& c : cases) {
    int ifound = -1;
    fiface(&c.is1, &c.is2, tet, &c.ifa, &ifound);
    EXPECT_EQ(ifound, c.want) << c.is1 << " " << c.is2 << " skip " << c.ifa;
  }
}

}  // namespace
