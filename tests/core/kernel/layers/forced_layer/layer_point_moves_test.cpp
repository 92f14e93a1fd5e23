// Layer point moves on a small generated cube: a moved point sits where it was sent (a wall
// point on the plane of its face), its linear fields are reproduced exactly by the
// interpolation, its metrics stay, and every refusal leaves the mesh as it was.
#include "core/kernel/layers/forced_layer/layer_point_moves.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"

namespace dravik::test {
namespace {

// Linear in x, y, z: any barycentric interpolation reproduces them.
double wall_distance(const double* x) { return 0.5 + x[0] + 2 * x[1] + 3 * x[2]; }
double some_field(const double* x) { return -1 + 4 * x[0] - x[1] + 0.5 * x[2]; }

struct MoveRig {
  CavityMesh c{3, 10};
  std::vector<double> metfd = c.met, dispw = std::vector<double>(c.mpoin, 0.0),
                      grapw = std::vector<double>(3 * c.mpoin, 0.0), field = dispw;
  std::vector<double> vlsup = std::vector<double>(2000), qlsup = vlsup;
  std::vector<int> elsup = std::vector<int>(2000), ilsup = elsup;
  int mesup = 2000, nesup = 0, icrit = 1, iel = -1, imem = -1;
  double htar2 = -1, tolqua = 0, gqmax = 0;
  std::vector<int> bsurf = std::vector<int>(4 * 8, 0);

  MoveRig() {
    for (int p = 1; p <= k().npoin; ++p) {
      dispw[p - 1] = wall_distance(k().xyz(p));
      field[p - 1] = some_field(k().xyz(p));
      grapw[3 * (p - 1) + 2] = 1;
      metfd[6 * (p - 1)] = 2 + p;
    }
  }
  KernelMesh& k() { return c.m(); }
  int ball_tet(int p) {
    for (int e = 1; e <= k().nelem; ++e)
      for (int s = 1; s <= 4; ++s)
        if (k().tet(1, e) > 0 && k().tet(s, e) == p) return e;
    return 0;
  }
  int ball_face(int p) {
    for (int f = 1; f <= k().nface; ++f)
      for (int s = 1; s <= 3; ++s)
        if (k().face(1, f) > 0 && k().face(s, f) == p) return f;
    return 0;
  }
  int vertex_at(double x, double y, double z) {
    for (int p = 1; p <= k().npoin; ++p) {
      const double* q = k().xyz(p);
      if (std::abs(q[0] - x) + std::abs(q[1] - y) + std::abs(q[2] - z) < 1e-9) return p;
    }
    return 0;
  }
  int move(int p, std::array<double, 3> to, int ielem = 0, int iface = -1) {
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 0;
    if (ielem == 0) ielem = ball_tet(p);
    if (iface < 0) iface = ball_face(p);
    int ierro = -1;
    movptoemetbl2(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                  &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                  c.bconr.data(), c.d.lpoib.data(), c.lpoin.data(), &nsurf, bsurf.data(),
                  c.met.data(), dispw.data(), grapw.data(), metfd.data(), field.data(), &p, &ielem,
                  &iface, to.data(), c.velem.data(), c.qelem.data(), c.aface.data(), c.qface.data(),
                  &icrit, &htar2, &tolqua, &gqmax, c.fmark.data(), c.tmark.data(), &c.mark, &mesup,
                  &nesup, elsup.data(), ilsup.data(), vlsup.data(), qlsup.data(), &imem, &ierro,
                  &iel);
    return ierro;
  }
  // Six times the volume of e, by the triple product.
  double six_volume(int e) {
    const double* p[4];
    for (int s = 0; s < 4; ++s) p[s] = k().xyz(k().tet(s + 1, e));
    double u[3], v[3], w[3];
    for (int x = 0; x < 3; ++x)
      u[x] = p[1][x] - p[0][x], v[x] = p[2][x] - p[0][x], w[x] = p[3][x] - p[0][x];
    return w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
           w[2] * (u[0] * v[1] - u[1] * v[0]);
  }
  void expect_sound() {
    double vol = 0;
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      const double v = six_volume(e);
      EXPECT_GT(v, 0) << e;
      EXPECT_NEAR(c.velem[e - 1], v, 1e-12) << e;
      vol += v / 6;
    }
    EXPECT_NEAR(vol, 1.0, 1e-12);
  }
};

TEST(LayerPointMove, InteriorPointGoesWhereSentWithItsFieldsInterpolated) {
  MoveRig g;
  const double h = 1.0 / 3;
  const int p = g.vertex_at(h, h, h);
  ASSERT_GT(p, 0);
  ASSERT_EQ(g.c.d.lpoib[p - 1], 0);
  const std::array<double, 3> to = {h + 0.04, h - 0.03, h + 0.05};
  const std::vector<double> met(&g.c.met[6 * (p - 1)], &g.c.met[6 * p]);
  const std::vector<double> metfd(&g.metfd[6 * (p - 1)], &g.metfd[6 * p]);
  const int npoin = g.k().npoin, nelem = g.k().nelem;
  ASSERT_EQ(g.move(p, to), 0);
  EXPECT_EQ(g.iel, 0);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(g.k().xyz(p)[x], to[x]);
  EXPECT_NEAR(g.dispw[p - 1], wall_distance(to.data()), 1e-12);
  EXPECT_NEAR(g.field[p - 1], some_field(to.data()), 1e-12);
  EXPECT_EQ(std::vector<double>(&g.c.met[6 * (p - 1)], &g.c.met[6 * p]), met);
  EXPECT_EQ(std::vector<double>(&g.metfd[6 * (p - 1)], &g.metfd[6 * p]), metfd);
  EXPECT_EQ(g.grapw[3 * (p - 1) + 2], 1.0);
  EXPECT_EQ(g.k().npoin, npoin);
  EXPECT_EQ(g.k().nelem, nelem);
  g.expect_sound();
}

TEST(LayerPointMove, WallPointLandsOnThePlaneOfItsFace) {
  MoveRig g;
  const double h = 1.0 / 3;
  const int p = g.vertex_at(h, h, 0);
  ASSERT_GT(p, 0);
  ASSERT_EQ(g.c.kind(p), 2);
  // Sent off the wall: it stays on z = 0, at the foot of the target.
  const std::array<double, 3> to = {h + 0.03, h - 0.02, 0.05};
  ASSERT_EQ(g.move(p, to), 0);
  EXPECT_NEAR(g.k().xyz(p)[0], to[0], 1e-14);
  EXPECT_NEAR(g.k().xyz(p)[1], to[1], 1e-14);
  EXPECT_EQ(g.k().xyz(p)[2], 0.0);
  const double foot[3] = {to[0], to[1], 0};
  EXPECT_NEAR(g.dispw[p - 1], wall_distance(foot), 1e-12);
  EXPECT_NEAR(g.field[p - 1], some_field(foot), 1e-12);
  g.expect_sound();
}

TEST(LayerPointMove, RefusalsLeaveTheMeshAsItWas) {
  const double h = 1.0 / 3;
  struct Case {
    const char* what;
    std::array<double, 3> at, to;
    int ielem, iface;  // 0: from the point's ball; -1 for iface: first face of the point
    int full;          // no trial slot
    int ierro, imem;
  };
  const Case cases[] = {
      {"no trial slot", {h, h, h}, {h, h, h + 0.01}, 0, -1, 1, 6, 1},
      {"line point", {h, 0, 0}, {h + 0.01, 0, 0}, 0, -1, 0, 2, 0},
      {"wall point without face", {h, h, 0}, {h, h + 0.01, 0}, 0, 0, 0, 3, 0},
      {"target outside the ball", {h, h, h}, {0.9, 0.9, 0.9}, 0, -1, 0, 50, 0},
      // The ball is convex: only its border flattens a tetrahedron.
      {"target on the border of the ball", {h, h, h}, {2 * h, h + 0.01, h + 0.02}, 0, -1, 0, 10, 0},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    MoveRig g;
    const int p = g.vertex_at(cs.at[0], cs.at[1], cs.at[2]);
    ASSERT_GT(p, 0);
    if (cs.full) g.c.mpoin = g.k().npoin;
    const MeshSnapshot before(g.c);
    const auto dispw = g.dispw;
    int ierro = 0;
    capture_stdout([&] { ierro = g.move(p, cs.to, cs.ielem, cs.iface); });
    EXPECT_EQ(ierro, cs.ierro);
    EXPECT_EQ(g.imem, cs.imem);
    if (ierro == 10) {
      // The tetrahedron named flattens or turns over with the point at the target.
      ASSERT_GE(g.iel, 1);
      const int e = g.elsup[g.iel - 1];
      const std::vector<double> keep(g.k().xyz(p), g.k().xyz(p) + 3);
      for (int x = 0; x < 3; ++x) g.k().coord[3 * (p - 1) + x] = cs.to[x];
      EXPECT_LE(g.six_volume(e), 1e-14);
      for (int x = 0; x < 3; ++x) g.k().coord[3 * (p - 1) + x] = keep[x];
    }
    // The trial slot apart, nothing has moved.
    const int slot = g.k().npoin + 1;
    if (slot <= g.c.mpoin)
      for (int x = 0; x < 3; ++x)
        g.k().coord[3 * (slot - 1) + x] = before.coord[3 * (slot - 1) + x];
    for (int x = 0; x < 6 && slot <= g.c.mpoin; ++x)
      g.c.met[6 * (slot - 1) + x] = before.met[6 * (slot - 1) + x];
    EXPECT_TRUE(MeshSnapshot(g.c) == before);
    for (int q = 1; q <= g.k().npoin; ++q) EXPECT_EQ(g.dispw[q - 1], dispw[q - 1]);
  }
}

TEST(LayerColumns, AnEdgeIsInAColumnWhenOneEndFollowsTheOther) {
  // Column 1 -> 2 -> 3, point 4 in no column.
  const std::vector<int> blprv = {0, 1, 2, 0}, blnxt = {2, 3, 0, 0}, bldat(4, 0);
  const int nldat = 1, nplay = 4, npoin = 4;
  const struct {
    int a, b, ans;
  } cases[] = {{1, 2, 1}, {2, 1, 1}, {3, 2, 1}, {1, 3, 0}, {4, 1, 0}, {4, 4, 0}};
  for (const auto& c : cases) {
    int ans = -1;
    isbledge(&nldat, &nplay, &npoin, bldat.data(), blnxt.data(), blprv.data(), &c.a, &c.b, &ans);
    EXPECT_EQ(ans, c.ans) << c.a << "-" << c.b;
  }
}

}  // namespace
}  // namespace dravik::test
