// Vertex relocation on a generated cube: accepted moves leave every measure of the ball as a
// fresh computation gives it, refusals give their codes and leave the mesh as it was.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "cavity_mesh.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/volume/relocation/relocation.h"

namespace dravik::test {
namespace {

struct Limits {
  std::array<double, 3> conor = {0, 0, 0};
  int iproj = 1, icrit = 1;
  double hloc2 = 0, tolqua = 0, gqmax = 0, solqua = 0, sqmax = 0;
};

struct Move {
  int ierro = -1, imem = -1;
};

struct Relocation : ::testing::Test {
  CavityMesh c{3, 1};
  int mfsup = 200, nfsup = 0, mesup = 200, nesup = 0;
  std::vector<int> fasup = std::vector<int>(200), ifsup = fasup, elsup = fasup, ilsup = fasup;
  std::vector<double> afsup = std::vector<double>(200), qfsup = afsup, vlsup = afsup, qlsup = afsup,
                      hlsup = afsup;
  // Where the surface-only case hides the tetrahedra.
  int nelem_override = -1;

  int vertex_at(double x, double y, double z) {
    const KernelMesh& k = c.m();
    for (int ip = 1; ip <= k.npoin; ++ip) {
      const double* p = k.xyz(ip);
      if (std::abs(p[0] - x) + std::abs(p[1] - y) + std::abs(p[2] - z) < 1e-12) return ip;
    }
    return 0;
  }
  int tet_of(int ip) {
    const KernelMesh& k = c.m();
    for (int e = 1; e <= k.nelem; ++e)
      for (int s = 1; s <= 4; ++s)
        if (k.tet(1, e) > 0 && k.tet(s, e) == ip) return e;
    return 0;
  }
  int face_of(int ip) {
    const KernelMesh& k = c.m();
    for (int f = 1; f <= k.nface; ++f)
      for (int s = 1; s <= 3; ++s)
        if (k.face(1, f) > 0 && k.face(s, f) == ip) return f;
    return 0;
  }
  double* normal(int ip) { return &c.bconr[5 * (c.d.lpoib[ip - 1] - 1) + 2]; }

  Move move(int ip, std::array<double, 3> to, const Limits& l, int ielem, int iface) {
    KernelMesh& k = c.m();
    const int ndimn = 3, nnode = 4, nconi = 6;
    int nelem = nelem_override >= 0 ? nelem_override : k.nelem;
    Move r;
    movptoemet(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &k.npoin, &nelem, &k.nface,
               k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
               k.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(), c.bconr.data(),
               c.d.lpoib.data(), c.lpoin.data(), c.met.data(), &ip, &ielem, &iface, to.data(),
               l.conor.data(), &l.iproj, c.velem.data(), c.qelem.data(), c.helem.data(),
               c.aface.data(), c.qface.data(), &l.icrit, &l.hloc2, &l.tolqua, &l.gqmax, &l.solqua,
               &l.sqmax, c.fmark.data(), c.tmark.data(), &c.mark, &mfsup, &nfsup, fasup.data(),
               ifsup.data(), afsup.data(), qfsup.data(), &mesup, &nesup, elsup.data(), ilsup.data(),
               vlsup.data(), qlsup.data(), hlsup.data(), &r.imem, &r.ierro);
    return r;
  }
  Move move_interior(int ip, std::array<double, 3> to, const Limits& l) {
    return move(ip, to, l, tet_of(ip), 0);
  }
  Move move_surface(int ip, std::array<double, 3> to, const Limits& l) {
    return move(ip, to, l, tet_of(ip), face_of(ip));
  }

  // Every measure of the live entities equals a fresh computation (bit for bit: the operator
  // stores what it computed, with the routines that compute them).
  void expect_measures_current() {
    KernelMesh& k = c.m();
    const int ndimn = 3, nnode = 4, icrit = 1, one = 1, nnmet = 6;
    const double htar2 = -1;
    for (int e = 1; e <= k.nelem; ++e) {
      if (k.tet(1, e) <= 0) continue;
      double v = 0, q = 0, h = 0;
      int iroff = 0;
      qualtet0(&ndimn, &nnode, &k.npoin, &k.intmat[4 * (e - 1)], k.coord.data(), c.met.data(), &v,
               &q, &h, &iroff, &icrit, &htar2);
      EXPECT_EQ(c.velem[e - 1], v) << "tet " << e;
      EXPECT_EQ(c.qelem[e - 1], q) << "tet " << e;
      EXPECT_EQ(c.helem[e - 1], h) << "tet " << e;
    }
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) <= 0) continue;
      double a = 0, q = 0;
      int tri[4] = {k.face(1, f), k.face(2, f), k.face(3, f), 0};
      qualfa(&ndimn, &nnode, &nnmet, &k.npoin, &one, &one, &one, tri, k.coord.data(), c.met.data(),
             &a, &q, &icrit);
      EXPECT_EQ(c.aface[f - 1], a) << "face " << f;
      EXPECT_EQ(c.qface[f - 1], q) << "face " << f;
    }
  }

  // The mesh as a refusal must leave it, the trial slot aside.
  void expect_unchanged(const MeshSnapshot& before) {
    KernelMesh& k = c.m();
    const size_t slot = static_cast<size_t>(k.npoin);
    for (int j = 0; j < 3; ++j) k.coord[3 * slot + j] = before.coord[3 * slot + j];
    for (int j = 0; j < 6; ++j) c.met[6 * slot + j] = before.met[6 * slot + j];
    EXPECT_TRUE(MeshSnapshot(c) == before);
  }
};

const double kH = 1.0 / 3.0;

TEST_F(Relocation, InteriorMoveAcceptedWithFreshMeasures) {
  const int ip = vertex_at(kH, kH, kH);
  ASSERT_GT(ip, 0);
  const Move r = move_interior(ip, {kH + 0.04, kH - 0.02, kH + 0.01}, Limits{});
  ASSERT_EQ(r.ierro, 0);
  EXPECT_EQ(r.imem, 0);
  EXPECT_DOUBLE_EQ(c.m().xyz(ip)[0], kH + 0.04);
  EXPECT_DOUBLE_EQ(c.m().xyz(ip)[2], kH + 0.01);
  // Identity metrics everywhere: the interpolated one is the identity.
  for (int j = 0; j < 6; ++j)
    EXPECT_NEAR(c.met[6 * (ip - 1) + j], (j == 0 || j == 3 || j == 5), 1e-12);
  EXPECT_GT(nesup, 0);
  expect_measures_current();
  EXPECT_EQ(c.check(), "");
}

TEST_F(Relocation, QualityGainDecidesWithTolqua) {
  const int ip = vertex_at(kH, kH, kH);
  const double* x = c.m().xyz(ip);
  const std::array<double, 3> home = {x[0], x[1], x[2]}, off = {x[0] + 0.05, x[1], x[2]};
  Limits strict;
  strict.tolqua = 1;
  // Staying put does not improve strictly.
  MeshSnapshot before(c);
  EXPECT_EQ(move_interior(ip, home, strict).ierro, 9);
  expect_unchanged(before);
  // Leaving the regular position degrades: refused under tolqua = 1, accepted with it off.
  EXPECT_EQ(move_interior(ip, off, strict).ierro, 9);
  EXPECT_EQ(move_interior(ip, off, Limits{}).ierro, 0);
  // Coming back gains.
  EXPECT_EQ(move_interior(ip, home, strict).ierro, 0);
  EXPECT_EQ(c.m().xyz(ip)[0], home[0]);
  expect_measures_current();
}

TEST_F(Relocation, InteriorRefusalCodes) {
  const int ip = vertex_at(kH, kH, kH);
  const int nb = vertex_at(2 * kH, kH, kH);
  ASSERT_GT(nb, 0);
  struct Case {
    const char* what;
    std::array<double, 3> to;
    Limits limits;
    int code;
  };
  Limits tight_q;
  tight_q.gqmax = 1.0;  // below every raw quality (the floor is 12 sqrt 3)
  Limits height;
  height.hloc2 = 1e9;  // the floor becomes the smallest old height
  const std::vector<Case> cases = {
      {"outside the ball", {0.9, 0.9, 0.9}, Limits{}, 6},
      {"onto a neighbour: flat tetrahedra", {2 * kH, kH, kH}, Limits{}, 7},
      {"quality above gqmax", {kH + 0.01, kH, kH}, tight_q, 8},
      {"height below the old smallest", {kH + 0.05, kH, kH}, height, 7},
  };
  for (const Case& k : cases) {
    MeshSnapshot before(c);
    EXPECT_EQ(move_interior(ip, k.to, k.limits).ierro, k.code) << k.what;
    expect_unchanged(before);
  }
  // The same height-lowering move passes with the height test off.
  EXPECT_EQ(move_interior(ip, {kH + 0.05, kH, kH}, Limits{}).ierro, 0);
}

TEST_F(Relocation, EntryRefusals) {
  const int ip = vertex_at(kH, kH, kH);
  const int corner = vertex_at(0, 0, 0);
  MeshSnapshot before(c);
  // A point merged away.
  c.lpoin[ip - 1] = 1;
  Move r = move_interior(ip, {kH, kH, kH}, Limits{});
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.imem, 0);
  c.lpoin[ip - 1] = ip;
  // A deleted germ.
  EXPECT_EQ(move(ip, {kH, kH, kH}, Limits{}, 0, 0).ierro, 1);
  // A corner never moves.
  EXPECT_EQ(move_surface(corner, {0, 0, 0}, Limits{}).ierro, 1);
  // A germ face without the vertex.
  const int far = face_of(vertex_at(1, 1, 1));
  EXPECT_EQ(move(vertex_at(kH, kH, 0), {kH, kH, 0}, Limits{}, 1, far).ierro, 1);
  expect_unchanged(before);
}

TEST(RelocationCapacity, NoSpareSlotSetsImem) {
  CavityMesh c(2, 0);
  KernelMesh& k = c.m();
  ASSERT_EQ(k.npoin, c.mpoin);
  int ip = 0;
  for (int p = 1; p <= k.npoin; ++p)
    if (c.d.lpoib[p - 1] == 0) ip = p;
  int ielem = 0;
  for (int e = 1; e <= k.nelem && ielem == 0; ++e)
    for (int s = 1; s <= 4; ++s)
      if (k.tet(s, e) == ip) ielem = e;
  const int ndimn = 3, nnode = 4, nconi = 6, iface = 0, iproj = 1, icrit = 1;
  const double zero = 0, coop[3] = {0.5, 0.5, 0.5}, conor[3] = {0, 0, 0};
  int mfsup = 100, nfsup = 0, mesup = 100, nesup = 0, imem = -1, ierro = -1;
  std::vector<int> il(100);
  std::vector<double> rl(100);
  movptoemet(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &k.npoin, &k.nelem, &k.nface,
             k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
             k.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(), c.bconr.data(),
             c.d.lpoib.data(), c.lpoin.data(), c.met.data(), &ip, &ielem, &iface, coop, conor,
             &iproj, c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
             &icrit, &zero, &zero, &zero, &zero, &zero, c.fmark.data(), c.tmark.data(), &c.mark,
             &mfsup, &nfsup, il.data(), il.data(), rl.data(), rl.data(), &mesup, &nesup, il.data(),
             il.data(), rl.data(), rl.data(), rl.data(), &imem, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(imem, 1);
}

TEST_F(Relocation, SurfaceMoveProjectsAndStoresTheNormal) {
  const int ip = vertex_at(kH, kH, 0);
  ASSERT_GT(ip, 0);
  ASSERT_EQ(c.kind(ip), 2);
  Limits l;
  l.conor = {0, 0, -1};
  // Off the surface, projected back onto it.
  Move r = move_surface(ip, {kH + 0.03, kH - 0.02, 0.05}, l);
  ASSERT_EQ(r.ierro, 0);
  EXPECT_DOUBLE_EQ(c.m().xyz(ip)[0], kH + 0.03);
  EXPECT_NEAR(c.m().xyz(ip)[2], 0.0, 1e-15);
  EXPECT_EQ(normal(ip)[2], -1.0);
  EXPECT_GT(nfsup, 0);
  expect_measures_current();
  EXPECT_EQ(c.check(), "");
  // Without projection the vertex keeps the proposed position, inside the cube here.
  l.iproj = 0;
  r = move_surface(ip, {kH, kH, 0.01}, l);
  ASSERT_EQ(r.ierro, 0);
  EXPECT_DOUBLE_EQ(c.m().xyz(ip)[2], 0.01);
  expect_measures_current();
}

TEST_F(Relocation, SurfaceRefusalCodes) {
  const int ip = vertex_at(kH, kH, 0);
  struct Case {
    const char* what;
    std::array<double, 3> to;
    Limits limits;
    int code;
  };
  Limits base;
  base.conor = {0, 0, -1};
  Limits no_gain = base;
  no_gain.solqua = 1;
  Limits low_sq = base;
  low_sq.sqmax = 1.0;  // below the triangle floor 2 sqrt 3
  Limits low_h = base;
  low_h.hloc2 = 1e9;
  Limits tilted = base;
  tilted.conor = {1, 0, 0};
  const std::vector<Case> cases = {
      {"projection off the ball triangles", {0.9, 0.9, 0}, base, 3},
      {"no triangle gain", {kH, kH, 0}, no_gain, 4},
      {"triangle quality above sqmax", {kH + 0.01, kH, 0}, low_sq, 5},
      {"new normal turned away", {kH + 0.01, kH, 0}, tilted, 10},
      {"into a neighbour: a flat triangle", {2 * kH, kH, 0}, base, 10},
      {"height below the old smallest", {kH + 0.05, kH, 0}, low_h, 7},
  };
  for (const Case& k : cases) {
    MeshSnapshot before(c);
    const double n0[3] = {normal(ip)[0], normal(ip)[1], normal(ip)[2]};
    EXPECT_EQ(move_surface(ip, k.to, k.limits).ierro, k.code) << k.what;
    expect_unchanged(before);
    EXPECT_EQ(normal(ip)[2], n0[2]) << k.what;
  }
}

TEST_F(Relocation, SurfaceAloneWithoutTetrahedra) {
  // The boundary surface by itself: no owner, no tetrahedra; the triangles decide alone.
  KernelMesh& k = c.m();
  for (int f = 1; f <= k.nface; ++f) k.face(4, f) = 0;
  nelem_override = 0;
  const int ip = vertex_at(kH, kH, 0);
  Limits l;
  l.conor = {0, 0, -1};
  l.iproj = 0;
  const Move r = move(ip, {kH + 0.02, kH, -0.05}, l, 0, face_of(ip));
  ASSERT_EQ(r.ierro, 0);
  EXPECT_EQ(nesup, 0);
  EXPECT_DOUBLE_EQ(k.xyz(ip)[2], -0.05);
  ASSERT_GT(nfsup, 0);
  for (int j = 0; j < nfsup; ++j) EXPECT_EQ(c.aface[fasup[j] - 1], afsup[j]);
  // Without a face germ there is nothing to start from.
  EXPECT_EQ(move(ip, {kH, kH, 0}, l, 0, 0).ierro, 1);
}

// The boundary-layer form: fields carried along, its own codes, the tilt limit.
struct BlRelocation : Relocation {
  std::vector<double> dispw, field;
  int ietet = -1;
  BlRelocation() {
    // Linear fields: a barycentric combination reproduces them at the new position.
    for (int ip = 1; ip <= c.mpoin; ++ip) {
      const double* x = &c.m().coord[3 * (ip - 1)];
      dispw.push_back(x[0] + 2 * x[1]);
      field.push_back(3 * x[2] - x[0]);
    }
  }
  Move move_bl(int ip, std::array<double, 3> to, double tolqua, double gqmax, double htar2,
               int ielem, int iface) {
    KernelMesh& k = c.m();
    const int ndimn = 3, nnode = 4, nconi = 6, icrit = 1, nsurf = 0, bsurf = 0;
    Move r;
    movptoemetbl(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &k.npoin, &k.nelem,
                 &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                 k.fsufa.data(), k.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                 c.bconr.data(), c.d.lpoib.data(), c.lpoin.data(), &nsurf, &bsurf, c.met.data(),
                 dispw.data(), field.data(), &ip, &ielem, &iface, to.data(), c.velem.data(),
                 c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &icrit, &htar2,
                 &tolqua, &gqmax, c.fmark.data(), c.tmark.data(), &c.mark, &mesup, &nesup,
                 elsup.data(), ilsup.data(), vlsup.data(), qlsup.data(), hlsup.data(), &r.imem,
                 &r.ierro, &ietet);
    return r;
  }
};

TEST_F(BlRelocation, FieldsFollowTheMove) {
  const int ip = vertex_at(kH, kH, kH);
  const std::array<double, 3> to = {kH + 0.03, kH - 0.01, kH + 0.02};
  ASSERT_EQ(move_bl(ip, to, 0, 0, -1, tet_of(ip), 0).ierro, 0);
  EXPECT_EQ(ietet, 0);
  EXPECT_NEAR(dispw[ip - 1], to[0] + 2 * to[1], 1e-14);
  EXPECT_NEAR(field[ip - 1], 3 * to[2] - to[0], 1e-14);
  expect_measures_current();
  // A surface vertex always lands on its surface; its fields come from the triangle.
  const int sp = vertex_at(kH, kH, 0);
  ASSERT_EQ(move_bl(sp, {kH + 0.02, kH + 0.01, 0.004}, 0, 0, -1, tet_of(sp), face_of(sp)).ierro, 0);
  EXPECT_NEAR(c.m().xyz(sp)[2], 0.0, 1e-15);
  EXPECT_NEAR(dispw[sp - 1], kH + 0.02 + 2 * (kH + 0.01), 1e-14);
  EXPECT_NEAR(field[sp - 1], -(kH + 0.02), 1e-14);
  expect_measures_current();
  EXPECT_EQ(c.check(), "");
}

TEST_F(BlRelocation, RefusalCodes) {
  const int ip = vertex_at(kH, kH, kH), sp = vertex_at(kH, kH, 0);
  const int corner = vertex_at(0, 0, 0), nb = vertex_at(2 * kH, kH, kH);
  const int fs = face_of(sp), far = face_of(vertex_at(1, 1, 1));
  const std::array<double, 3> here = {kH, kH, kH}, there = {kH + 0.05, kH, kH};
  const std::array<double, 3> s_here = {kH, kH, 0};
  MeshSnapshot before(c);
  const double d0 = dispw[ip - 1];
  EXPECT_EQ(move_bl(corner, {0, 0, 0}, 0, 0, -1, tet_of(corner), face_of(corner)).ierro, 2);
  EXPECT_EQ(move_bl(sp, s_here, 0, 0, -1, tet_of(sp), 0).ierro, 3);
  EXPECT_EQ(move_bl(sp, s_here, 0, 0, -1, tet_of(sp), far).ierro, 5);
  // Tilt: the vertex lifted by a third of the cell tilts its triangles by about 45 degrees.
  EXPECT_EQ(move_bl(sp, {kH, kH, 0.3}, 0, 0, -1, tet_of(sp), fs).ierro, 7);
  // Outside its triangles a flat ball always tilts; faces of no area hold nothing.
  EXPECT_EQ(move_bl(sp, {0.9, 0.9, 0}, 0, 0, -1, tet_of(sp), fs).ierro, 7);
  const std::vector<double> areas = c.aface;
  for (int f = 1; f <= c.m().nface; ++f)
    for (int j = 1; j <= 3; ++j)
      if (c.m().face(j, f) == sp) c.aface[f - 1] = 0;
  EXPECT_EQ(move_bl(sp, s_here, 0, 0, -1, tet_of(sp), fs).ierro, 8);
  c.aface = areas;
  EXPECT_EQ(move_bl(sp, s_here, 1, 0, -1, tet_of(sp), fs).ierro, 9);
  EXPECT_EQ(move_bl(sp, {kH + 0.01, kH, 0}, 0, 1, -1, tet_of(sp), fs).ierro, 10);
  EXPECT_EQ(move_bl(ip, {0.9, 0.9, 0.9}, 0, 0, -1, tet_of(ip), 0).ierro, 12);
  ietet = -1;
  EXPECT_EQ(
      move_bl(ip, {c.m().xyz(nb)[0], c.m().xyz(nb)[1], c.m().xyz(nb)[2]}, 0, 0, -1, tet_of(ip), 0)
          .ierro,
      13);
  EXPECT_GT(ietet, 0);
  ietet = -1;
  EXPECT_EQ(move_bl(ip, there, 0, 1, -1, tet_of(ip), 0).ierro, 14);
  EXPECT_EQ(ietet, elsup[0]);  // the first scored tetrahedron already fails
  ietet = -1;
  EXPECT_EQ(move_bl(ip, here, 1, 0, -1, tet_of(ip), 0).ierro, 15);
  EXPECT_EQ(ietet, 0);
  expect_unchanged(before);
  EXPECT_EQ(dispw[ip - 1], d0);
  // A deleted germ face, and a germ tetrahedron outside the array, are refused too.
  c.m().face(1, far) = -c.m().face(1, far);
  EXPECT_EQ(move_bl(sp, s_here, 0, 0, -1, tet_of(sp), far).ierro, 4);
  c.m().face(1, far) = -c.m().face(1, far);
  EXPECT_EQ(move_bl(ip, here, 0, 0, -1, 0, 0).ierro, 1);
}

}  // namespace
}  // namespace dravik::test
