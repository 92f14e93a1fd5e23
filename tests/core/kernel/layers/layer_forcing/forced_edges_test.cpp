// Forced column edges: a 2-3 face swap on a pair of tetrahedra under a column top, and edge
// splits on a generated cube along volume and boundary normals. Every change is checked by
// determinants, the total volume, a brute-force edge search and the column records; every
// refusal by an unchanged mesh.
#include "core/kernel/layers/layer_forcing/forced_edges.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

// A cavity-ready mesh with one layer record (the column top as its layer point, one normal).
struct Forcing {
  CavityMesh c;
  std::vector<int> base, fbase, bldat, blprv, blnxt, ledge, bsurf, blref;
  std::vector<double> metfd, sizlay, field, dispw, grapw;
  std::array<double, 3> normal{0, 0, 1};
  int blcob = 0, mldat = 9, nplay = 1;

  Forcing(int cells, int points) : c(cells, points) { init(); }
  Forcing(KernelMesh m, int points) : c(std::move(m), points) { init(); }
  void init() {
    KernelMesh& m = k();
    base.assign(c.mpoin, 0);
    fbase.assign(c.mboun, 0);
    for (int e = m.nelem; e >= 1; --e)
      for (int i = 1; i <= 4; ++i) base[m.tet(i, e) - 1] = e;
    for (int f = m.nface; f >= 1; --f)
      for (int j = 1; j <= 3; ++j) fbase[c.d.lpoib[m.face(j, f) - 1] - 1] = f;
    bldat.assign(mldat, 0);
    blprv.assign(c.mpoin, 0);
    blnxt.assign(c.mpoin, 0);
    ledge.assign(c.melem, 1);
    bsurf.assign(4 * 8, 0);
    blref.assign(8, 0);
    metfd = c.met;
    for (int p = 1; p <= m.npoin; ++p) {
      // Distinct metrics tell which vertex a new point copied.
      c.met[6 * (p - 1)] = 1 + p;
      metfd[6 * (p - 1)] = metfd[6 * (p - 1) + 3] = metfd[6 * (p - 1) + 5] = 100 + p;
    }
    sizlay = field = dispw = std::vector<double>(c.mpoin, 0.0);
    grapw.assign(3 * c.mpoin, 0.0);
  }
  KernelMesh& k() { return c.m(); }

  int vertex_at(double x, double y, double z) {
    for (int p = 1; p <= k().npoin; ++p) {
      const double* q = k().xyz(p);
      if (std::abs(q[0] - x) + std::abs(q[1] - y) + std::abs(q[2] - z) < 1e-9) return p;
    }
    return 0;
  }

  // creafa (face) or creadg from column top ip of record 1 along normal 1.
  int force(bool face, int ip) {
    bldat[0] = ip;
    bldat[1] = 1;
    bldat[2] = 1;
    blprv[ip - 1] = -1;
    const double len = std::hypot(normal[0], normal[1], normal[2]);
    double blnor[3] = {normal[0] / len, normal[1] / len, normal[2] / len};
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, nsurf = 7, mplay = 1, mlnor = 1,
              mfaco = 1, nblref = 8, iv = 1, inor = 1, medge = 1;
    int nlnor = 1, nfaco = 0, nfabo = 0, bfaco = 0, bfabo = 0, ledg1 = 0, ledg2 = 0, ierro = -1;
    auto* fn = face ? creafa : creadg;
    fn(&ndimn, &nnode, &nconi, &c.nconr, &nnmet, &c.mpoin, &c.melem, &c.mface, &c.mboun, &m.npoin,
       &m.nelem, &m.nface, &c.d.nboun, m.coord.data(), m.im(), m.ev(), m.bf(), m.lfasu.data(),
       m.fs(), c.d.bconi.data(), c.bconr.data(), &nsurf, bsurf.data(), c.d.lpoib.data(),
       base.data(), fbase.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(),
       &c.mark, c.velem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), c.colpoi.data(),
       c.coltet.data(), sizlay.data(), field.data(), metfd.data(), dispw.data(), grapw.data(),
       c.met.data(), &mldat, &mplay, &mlnor, &mfaco, &nplay, &nlnor, &nfaco, bldat.data(), blnor,
       &blcob, &bfaco, blnxt.data(), blprv.data(), &nfabo, &bfabo, &nblref, blref.data(), &iv, &ip,
       &inor, &medge, ledge.data(), &ledg1, &ledg2, &ierro);
    return ierro;
  }

  // Six times the volume of live tetrahedron e, by determinant.
  double volume6(int e) {
    const double* p[4];
    for (int s = 0; s < 4; ++s) p[s] = k().xyz(k().tet(s + 1, e));
    double u[3], v[3], w[3];
    for (int x = 0; x < 3; ++x)
      u[x] = p[1][x] - p[0][x], v[x] = p[2][x] - p[0][x], w[x] = p[3][x] - p[0][x];
    return w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
           w[2] * (u[0] * v[1] - u[1] * v[0]);
  }
  double total_volume() {
    double v = 0;
    for (int e = 1; e <= k().nelem; ++e)
      if (k().tet(1, e) > 0) v += volume6(e) / 6;
    return v;
  }
  double min_volume6() {
    double v = 1e30;
    for (int e = 1; e <= k().nelem; ++e)
      if (k().tet(1, e) > 0) v = std::min(v, volume6(e));
    return v;
  }
  bool joined(int a, int b) {
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      int n = 0;
      for (int i = 1; i <= 4; ++i) n += k().tet(i, e) == a || k().tet(i, e) == b;
      if (n == 2) return true;
    }
    return false;
  }
  // "" or the first germ that names no live holder of its point.
  std::string germs() {
    KernelMesh& m = k();
    for (int p = 1; p <= m.npoin; ++p) {
      const int e = base[p - 1];
      bool ok = e >= 1 && e <= m.nelem && m.tet(1, e) > 0;
      bool has = false;
      for (int i = 1; i <= 4 && ok; ++i) has |= m.tet(i, e) == p;
      if (!has) return "base of " + std::to_string(p);
      const int b = c.d.lpoib[p - 1];
      if (b == 0) continue;
      const int f = fbase[b - 1];
      if (m.face(1, f) != p && m.face(2, f) != p && m.face(3, f) != p)
        return "fbase of " + std::to_string(p);
    }
    for (int f = 1; f <= m.nface; ++f) {
      const int t = m.face(4, f);
      bool named = false;
      for (int j = 1; j <= 4 && t >= 1 && t <= m.nelem; ++j) named |= m.vois(j, t) == -f;
      if (!named) return "owner of face " + std::to_string(f);
    }
    return "";
  }
};

// Top p = 1 over the triangle 3 4 5, vertex o = 2 under it; p's tetrahedron is the flatter.
KernelMesh face_pair() {
  KernelMesh m;
  m.add_point(0, 0, 0.8);
  m.add_point(0, 0, -1);
  m.add_point(-1, -1, 0);
  m.add_point(1, -1, 0);
  m.add_point(0, 1, 0);
  m.add_tet(1, 3, 4, 5);
  m.add_tet(2, 3, 4, 5);
  topo::add_hull_faces(m, [](const double*) { return 1; });
  return m;
}

TEST(ForcedFace, SwapJoinsTheTopToTheVertexBehindTheCrossedFace) {
  // The line is crossed ahead of the top (normal down) or behind it (normal up).
  for (const double nz : {-1.0, 1.0}) {
    Forcing f(face_pair(), 4);
    f.normal = {0.1, 0.05, nz};
    const double before = f.total_volume();
    ASSERT_FALSE(f.joined(1, 2));
    EXPECT_EQ(f.force(true, 1), 0) << nz;
    EXPECT_TRUE(f.joined(1, 2));
    EXPECT_EQ(f.bldat[3], 2) << "the vertex behind is the normal's first point";
    EXPECT_EQ(f.blprv[1], 1);
    EXPECT_EQ(f.k().nelem, 3);
    EXPECT_GT(f.min_volume6(), 0);
    EXPECT_NEAR(f.total_volume(), before, 1e-12);
    EXPECT_EQ(f.germs(), "");
  }
}

TEST(ForcedFace, RefusalsLeaveTheMeshAsItWas) {
  struct Case {
    const char* name;
    int blcob;
    bool behind_in_column;
    std::array<double, 3> normal;
  };
  const Case cases[] = {
      {"boundary normal", 1, false, {0.1, 0.05, -1}},
      {"vertex behind already in a column", 0, true, {0.1, 0.05, -1}},
      {"line crossing the face outside it", 0, false, {1, 0.2, -0.3}},
  };
  for (const Case& c : cases) {
    Forcing f(face_pair(), 4);
    f.blcob = c.blcob;
    f.normal = c.normal;
    if (c.behind_in_column) f.blprv[1] = 5;
    const std::vector<int> intmat = f.k().intmat;
    EXPECT_EQ(f.force(true, 1), 1) << c.name;
    EXPECT_EQ(f.k().nelem, 2) << c.name;
    EXPECT_EQ(f.k().intmat, intmat) << c.name;
    EXPECT_EQ(f.bldat[3], 0) << c.name;
  }
}

TEST(ForcedFace, TopWhoseBallCannotBeWalkedEndsTheRunWithTopologyCode) {
  Forcing f(face_pair(), 4);
  f.normal = {0.1, 0.05, -1};
  f.base[0] = 2;  // a germ that does not hold the top
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { f.force(true, 1); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: CREAFA: CANNOT COMPUTE "), std::string::npos) << out;
}

TEST(ForcedEdge, VolumeNormalSplitsAnEdgeAtTheLineAndLinksThePoint) {
  Forcing f(2, 4);
  const int p = f.vertex_at(0.5, 0.5, 0);
  ASSERT_GT(p, 0);
  f.normal = {0.13, 0.07, 1};
  const double before = f.total_volume();
  const int npoin = f.k().npoin;
  EXPECT_EQ(f.force(false, p), 0);
  ASSERT_EQ(f.k().npoin, npoin + 1);
  const int r = f.k().npoin;
  // On the normal line through p.
  const double* x = f.k().xyz(r);
  const double* o = f.k().xyz(p);
  const double len = std::hypot(f.normal[0], f.normal[1], f.normal[2]);
  double d[3], dn = 0;
  for (int i = 0; i < 3; ++i) d[i] = x[i] - o[i], dn += d[i] * f.normal[i] / len;
  EXPECT_NEAR(std::hypot(d[0] - dn * f.normal[0] / len, d[1] - dn * f.normal[1] / len,
                         d[2] - dn * f.normal[2] / len),
              0, 1e-12);
  EXPECT_GT(dn, 0);
  EXPECT_TRUE(f.joined(p, r));
  EXPECT_EQ(f.bldat[3], r);
  EXPECT_EQ(f.blprv[r - 1], p);
  EXPECT_EQ(f.blnxt[r - 1], 0);
  EXPECT_EQ(f.c.colpoi[r - 1], 0);
  // Both metrics of one neighbour of r (the split edge's first end).
  int copied = 0;
  for (int q = 1; q < r; ++q)
    if (f.joined(q, r) && f.c.met[6 * (q - 1)] == f.c.met[6 * (r - 1)] &&
        f.metfd[6 * (q - 1)] == f.metfd[6 * (r - 1)])
      copied = q;
  EXPECT_GT(copied, 0);
  EXPECT_GT(f.min_volume6(), 0);
  EXPECT_NEAR(f.total_volume(), before, 1e-12);
  EXPECT_EQ(f.germs(), "");
}

TEST(ForcedEdge, BoundaryNormalSplitsASideEdgeOffTheWalls) {
  // Top on the wall z = 0 (reference 5) at its edge with the side y = 0 (reference 3); the
  // normal runs up the side.
  Forcing f(2, 4);
  const int p = f.vertex_at(0.5, 0, 0);
  ASSERT_GT(p, 0);
  f.blcob = 1;
  f.blref[4] = 1;
  f.normal = {0.2, 0, 1};
  const double before = f.total_volume();
  const int nface = f.k().nface;
  EXPECT_EQ(f.force(false, p), 0);
  const int r = f.k().npoin;
  EXPECT_NEAR(f.k().xyz(r)[1], 0, 1e-15) << "on the side";
  EXPECT_GT(f.k().xyz(r)[2], 0);
  EXPECT_EQ(f.k().nface, nface + 2);
  EXPECT_TRUE(f.joined(p, r));
  EXPECT_EQ(f.bldat[3], r);
  EXPECT_EQ(f.blprv[r - 1], p);
  EXPECT_GT(f.min_volume6(), 0);
  EXPECT_NEAR(f.total_volume(), before, 1e-12);
  EXPECT_EQ(f.germs(), "");
}

TEST(ForcedEdge, RefusalsLeaveTheMeshAsItWas) {
  struct Case {
    const char* name;
    int cells, blcob;
    std::array<double, 3> top;
    bool side_is_wall;
  };
  const Case cases[] = {
      // Every vertex of a one-cell cube is on the boundary: no edge may be split.
      {"only boundary edges", 1, 0, {0, 0, 0}, false},
      {"boundary normal from an interior top", 2, 1, {0.5, 0.5, 0.5}, false},
      {"every face of the surface ball on a wall", 2, 1, {0.5, 0, 0}, true},
  };
  for (const Case& c : cases) {
    Forcing f(c.cells, 4);
    const int p = f.vertex_at(c.top[0], c.top[1], c.top[2]);
    ASSERT_GT(p, 0) << c.name;
    f.blcob = c.blcob;
    f.blref[4] = 1;
    if (c.side_is_wall) f.blref[2] = f.blref[0] = f.blref[1] = f.blref[3] = f.blref[5] = 1;
    f.normal = {0.2, 0, 1};
    const std::vector<int> intmat = f.k().intmat;
    const int npoin = f.k().npoin;
    EXPECT_EQ(f.force(false, p), 1) << c.name;
    EXPECT_EQ(f.k().npoin, npoin) << c.name;
    EXPECT_EQ(f.k().intmat, intmat) << c.name;
    EXPECT_EQ(f.bldat[3], 0) << c.name;
  }
}

}  // namespace
}  // namespace dravik::test
