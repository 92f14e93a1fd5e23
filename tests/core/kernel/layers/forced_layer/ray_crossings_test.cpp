// Rays against the unit right triangle (0,0,0) (1,0,0) (0,1,0) of the plane z = 0: the
// crossing classes as a table, with the barycentric weights checked against the closed form
// (1 - x - y, x, y); ray-triangle hits with a given normal; closest points of two lines checked
// by the perpendicularity of the gap.
#include "core/kernel/layers/forced_layer/ray_crossings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Triangle {
  // Points 1..3 the triangle, point 4 the start of the ray.
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
  int tri[3] = {1, 2, 3};
  int typ = -1, edge[2] = {0, 0}, point = 0, ierro = -1;
  double bary[3] = {0, 0, 0}, q[3] = {0, 0, 0}, t = -1, asurf = -1, n[3] = {0, 0, 0};

  void shoot(double x, double y, double z, std::vector<double> edg) {
    coord[9] = x, coord[10] = y, coord[11] = z;
    const int np = 4, start = 4, other = 0;
    edgefa(&np, &start, &other, edg.data(), tri, coord.data(), &typ, edge, &point, bary, q, &t,
           &asurf, n, &ierro);
  }
};

TEST(RayCrossings, EdgefaClassesAsATable) {
  const std::vector<double> down = {0, 0, -1};
  const struct {
    const char* what;
    double x, y, z;
    std::vector<double> edg;
    int typ, e1, e2, point;  // 0: not checked
  } cases[] = {
      {"vertex 1 exactly: the edge (1, 2)", 0, 0, 1, down, 2, 1, 2, 1},
      {"vertex 2 exactly: the edge (1, 2)", 1, 0, 1, down, 2, 1, 2, 2},
      {"vertex 3 exactly", 0, 1, 1, down, 3, 0, 0, 3},
      {"inside, nearest vertex 1", 0.3, 0.3, 1, down, 1, 1, 2, 1},
      {"smallest weight under 0.02", 0.5, 0.49, 1, down, 2, 2, 3, 2},
      {"middle weight under 0.02 too", 0.98, 0.01, 1, down, 1, 0, 0, 2},
      {"on the edge (2, 3) exactly", 0.5, 0.5, 1, down, 2, 2, 3, 0},
      {"outside", 0.9, 0.8, 1, down, 0, 0, 0, 0},
      // Outside with a weight of exactly 1 (corner 3) or 0 (edge (1, 2)) elsewhere.
      {"outside at (1, 1): weights (-1, 1, 1)", 1, 1, 1, down, 0, 0, 0, 0},
      {"outside at (2, 0): weights (-1, 2, 0)", 2, 0, 1, down, 0, 0, 0, 0},
      {"outside at (-1, 1): weights (1, -1, 1)", -1, 1, 1, down, 0, 0, 0, 0},
      {"a slanted ray to (1, 1)", 0.2, 0.2, -1, {0.8, 0.8, 1}, 0, 0, 0, 0},
      {"start on the plane: t = 0", 0.2, 0.2, 0, down, 0, 0, 0, 0},
      {"plane behind the start", 0.2, 0.2, -1, down, 0, 0, 0, 0},
      {"parallel", 0.2, 0.2, 1, {1, 0, 0}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Triangle tr;
    tr.shoot(c.x, c.y, c.z, c.edg);
    EXPECT_EQ(tr.ierro, 0) << c.what;
    EXPECT_EQ(tr.typ, c.typ) << c.what;
    if (c.e1 != 0) {
      EXPECT_EQ(tr.edge[0], c.e1) << c.what;
      EXPECT_EQ(tr.edge[1], c.e2) << c.what;
    }
    if (c.point != 0) {
      EXPECT_EQ(tr.point, c.point) << c.what;
    }
    EXPECT_DOUBLE_EQ(tr.asurf, 1.0) << c.what;
    EXPECT_DOUBLE_EQ(tr.n[2], 1.0) << c.what;
    if (c.typ != 0) {
      EXPECT_NEAR(tr.t, c.z, 1e-15) << c.what;
      const double w[3] = {1 - c.x - c.y, c.x, c.y};
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(tr.bary[i], w[i], 1e-14) << c.what;
    }
  }
}

TEST(RayCrossings, EdgefaReadsAnUnnormalisedDirectionAndADegenerateTriangle) {
  Triangle tr;
  tr.shoot(0.25, 0.25, 1, {0, 0, -4});
  EXPECT_EQ(tr.typ, 1);
  EXPECT_DOUBLE_EQ(tr.t, 0.25);
  EXPECT_DOUBLE_EQ(tr.q[0], 0.25);
  EXPECT_DOUBLE_EQ(tr.q[2], 0.0);

  // The weight of a point beyond edge (2, 3) is negative: outside, with its weights kept.
  tr.shoot(0.75, 0.75, 1, {0, 0, -1});
  EXPECT_EQ(tr.typ, 0);
  EXPECT_NEAR(tr.bary[0], -0.5, 1e-14);

  Triangle flat;
  flat.coord[7] = 0, flat.coord[6] = 2;  // point 3 on the line of 1 and 2
  flat.shoot(0.2, 0.2, 1, {0, 0, -1});
  EXPECT_EQ(flat.ierro, 1);
  EXPECT_EQ(flat.typ, 0);
  EXPECT_EQ(flat.asurf, 0.0);
}

TEST(RayCrossings, IsabinfaceAcceptsHitsAheadOnly) {
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int tri[3] = {1, 2, 3}, np = 3;
  const struct {
    std::vector<double> a, b, rface;
    int ok;
  } cases[] = {
      {{0.2, 0.2, 1}, {0.2, 0.2, 0.5}, {0, 0, 1}, 1},  // b short of the plane: direction only
      {{0.2, 0.2, 1}, {0.2, 0.2, 0.5}, {0, 0, 7}, 1},  // normal of any length
      {{0.2, 0.2, -1}, {0.2, 0.2, -2}, {0, 0, 1}, 0},  // away from the plane
      {{0.9, 0.9, 1}, {0.9, 0.9, 0}, {0, 0, 1}, 0},    // outside the triangle
      {{0.2, 0.2, 1}, {0.2, 0.2, 1}, {0, 0, 1}, 0},    // a = b
      {{0.2, 0.2, 1}, {0.7, 0.2, 1}, {0, 0, 1}, 0},    // parallel to the plane
      {{0.5, 0.5, 1}, {0.5, 0.5, 0}, {0, 0, 1}, 1},    // on an edge
  };
  for (const auto& c : cases) {
    int ok = -1;
    isabinface(&np, coord.data(), tri, c.rface.data(), c.a.data(), c.b.data(), &ok);
    EXPECT_EQ(ok, c.ok) << c.a[0] << " " << c.a[1] << " " << c.a[2];
  }
}

TEST(RayCrossings, Lineline2GivesTheMutuallyClosestPoints) {
  const struct {
    std::vector<double> po, u, qo, v;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {2, 3, 1}, {0, 1, 0}},
      {{1, -2, 0.5}, {1, 2, 3}, {0, 4, -1}, {-2, 0.5, 1}},
      {{0, 0, 0}, {3, 0, 0}, {1, 1, 0}, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    double s = 0, t = 0;
    int ierro = -1;
    lineline2(c.po.data(), c.u.data(), c.qo.data(), c.v.data(), &s, &t, &ierro);
    ASSERT_EQ(ierro, 0);
    double gap[3], gu = 0, gv = 0, scale = 0;
    for (int i = 0; i < 3; ++i) {
      gap[i] = c.po[i] + s * c.u[i] - c.qo[i] - t * c.v[i];
      gu += gap[i] * c.u[i];
      gv += gap[i] * c.v[i];
      scale += c.u[i] * c.u[i] + c.v[i] * c.v[i];
    }
    EXPECT_NEAR(gu, 0, 1e-12 * scale);
    EXPECT_NEAR(gv, 0, 1e-12 * scale);
  }
  // A known pair: the x axis and the line through (2, 3, 1) along y meet closest at x = 2.
  double s = 0, t = 0;
  int ierro = -1;
  const double po[3] = {0, 0, 0}, u[3] = {1, 0, 0}, qo[3] = {2, 3, 1}, v[3] = {0, 1, 0};
  lineline2(po, u, qo, v, &s, &t, &ierro);
  EXPECT_DOUBLE_EQ(s, 2);
  EXPECT_DOUBLE_EQ(t, -3);
  // Parallel lines: refused, s and t untouched.
  s = 7, t = 8;
  const double w[3] = {-2, 0, 0};
  lineline2(po, u, qo, w, &s, &t, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(t, 8);
}

}  // namespace
