// Distance fields to selected boundary triangles: the front over the mesh edges, the walk over
// the selected triangles, and the point-to-triangle test they rest on.
#include "core/kernel/services/mesh_walks/wall_distance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "host_jump.h"
#include "memory_limit.h"
#include "mesh_fixtures.h"

namespace dravik::test {
namespace {

// Links the boundary triangles of m among themselves and gives each its normal.
std::vector<double> linked_normals(KernelMesh& m) {
  m.reset_links();
  brute_face_links(m);
  std::vector<double> rface(3 * static_cast<size_t>(m.nface), 0.0);
  for (int f = 1; f <= m.nface; ++f)
    gnorfa(&m.npoin, m.coord.data(), &m.face(1, f), &rface[3 * (f - 1)]);
  return rface;
}

// A box mesh with its face links and normals, walls chosen by reference.
struct Walls {
  KernelMesh m;
  std::vector<double> rface, dispw;
  std::vector<int> lwtfa, facwp, pmark, fmark, inpoed, ledge, ledg1;
  int mark = 1, medge = 0;
  const int ndimn = 3, nnode = 4;
  std::string text;

  explicit Walls(KernelMesh mesh) : m(std::move(mesh)) {
    rface = linked_normals(m);
    lwtfa.assign(m.nface, 0);
    pmark.assign(m.npoin, 0);
    fmark.assign(m.nface, 0);
    medge = 8 * m.npoin;
    ledge.assign(m.npoin, 0);
    ledg1.assign(m.npoin, 0);
  }
  void select(int ref) {
    for (int f = 1; f <= m.nface; ++f)
      if (m.lfasu[f - 1] == ref) lwtfa[f - 1] = 1;
  }
  void prepare() {
    dispw.assign(m.npoin, -1);
    facwp.assign(m.npoin, -1);
    inpoed.assign(2 * static_cast<size_t>(medge), 0);
  }
  void call() {
    const double dsmax = -1;
    impdistface(&ndimn, &nnode, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.intmat.data(),
                nullptr, m.bface.data(), m.fsufa.data(), m.lfasu.data(), rface.data(), lwtfa.data(),
                &mark, pmark.data(), fmark.data(), &dsmax, dispw.data(), facwp.data(), &medge,
                inpoed.data(), ledge.data(), ledg1.data());
  }
  void run() {
    prepare();
    text = capture_stdout([&] { call(); });
  }
};

TEST(WallDistance, DistanceToTheBottomOfABoxIsTheHeight) {
  Walls w(make_box(5, 4, 3, 1, 1, 1.5));
  w.select(5);  // z = 0
  w.run();
  for (int p = 1; p <= w.m.npoin; ++p) {
    const double z = w.m.xyz(p)[2];
    EXPECT_NEAR(w.dispw[p - 1], z, 1e-12) << p;
    const int f = w.facwp[p - 1];
    ASSERT_GE(f, 1);
    EXPECT_EQ(w.m.lfasu[f - 1], 5);
    // The foot of p lies in its face.
    double dist, bary[3], coon[3];
    int ans = 0, icase = 0, np = w.m.npoin;
    distface(&w.ndimn, &np, w.m.coord.data(), &w.m.face(1, f), &w.rface[3 * (f - 1)], w.m.xyz(p),
             &dist, bary, coon, &ans, &icase);
    EXPECT_NEAR(dist, z, 1e-12);
  }
}

TEST(WallDistance, WallPointsAreAtZeroAndKeepTheirFirstFace) {
  Walls w(make_cube(3));
  w.select(1);
  w.select(5);
  w.run();
  for (int p = 1; p <= w.m.npoin; ++p) {
    int first = 0;
    for (int f = 1; f <= w.m.nface && first == 0; ++f)
      if (w.lwtfa[f - 1] > 0 && (w.m.face(1, f) == p || w.m.face(2, f) == p || w.m.face(3, f) == p))
        first = f;
    if (first == 0) continue;
    EXPECT_EQ(w.dispw[p - 1], 0.0) << p;
    EXPECT_EQ(w.facwp[p - 1], first) << p;
  }
  // Elsewhere the nearer of the two walls x = 0 and z = 0.
  for (int p = 1; p <= w.m.npoin; ++p) {
    const double* x = w.m.xyz(p);
    EXPECT_NEAR(w.dispw[p - 1], std::min(x[0], x[2]), 1e-12) << p;
  }
}

TEST(WallDistance, NothingSelectedOrNoRoomLeavesEveryPointUnreached) {
  Walls none(make_cube(2));
  none.run();
  EXPECT_NE(none.text.find("   ## ERROR: IMPDISTFACE: NO POINT FOUND ON BACKGROUD MESH ! "),
            std::string::npos);
  Walls small(make_cube(2));
  small.select(5);
  small.medge = 10;
  small.run();
  EXPECT_NE(small.text.find("INCREASE MEDGE"), std::string::npos);
  for (Walls* w : {&none, &small})
    for (int p = 1; p <= w->m.npoin; ++p) {
      EXPECT_EQ(w->dispw[p - 1], 1e12);
      EXPECT_EQ(w->facwp[p - 1], 0);
    }
}

TEST(WallDistance, WalkFindsTheNearestSelectedFace) {
  Walls w(make_cube(4));
  w.select(5);
  const double coop[3] = {0.8, 0.7, 0.3};
  int start = 0;
  for (int f = 1; f <= w.m.nface && start == 0; ++f)
    if (w.lwtfa[f - 1] > 0 && w.m.face(1, f) == 1) start = f;  // at the corner (0, 0, 0)
  ASSERT_GT(start, 0);
  double dist = 1e25, bary[3], coon[3];
  int iclo = 0, nvisit = 0, ierro = -1, np = w.m.npoin, nf = w.m.nface;
  distsurfwt(&w.ndimn, &w.nnode, &np, &nf, w.m.coord.data(), w.m.bface.data(), w.m.fsufa.data(),
             w.rface.data(), w.lwtfa.data(), &w.mark, w.fmark.data(), &start, coop, &dist, bary,
             coon, &iclo, &nvisit, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(dist, 0.3, 1e-12);
  EXPECT_NEAR(coon[0], 0.8, 1e-12);
  EXPECT_NEAR(coon[1], 0.7, 1e-12);
  EXPECT_GT(nvisit, 1);
  EXPECT_LT(nvisit, 32);  // a descent, not a sweep of the 32 wall faces
  // A bound already below every face: nothing found.
  dist = 0.1;
  iclo = 0;
  distsurfwt(&w.ndimn, &w.nnode, &np, &nf, w.m.coord.data(), w.m.bface.data(), w.m.fsufa.data(),
             w.rface.data(), w.lwtfa.data(), &w.mark, w.fmark.data(), &start, coop, &dist, bary,
             coon, &iclo, &nvisit, &ierro);
  EXPECT_EQ(iclo, 0);
  EXPECT_EQ(dist, 0.1);
  const int no_start = 0;
  distsurfwt(&w.ndimn, &w.nnode, &np, &nf, w.m.coord.data(), w.m.bface.data(), w.m.fsufa.data(),
             w.rface.data(), w.lwtfa.data(), &w.mark, w.fmark.data(), &no_start, coop, &dist, bary,
             coon, &iclo, &nvisit, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nvisit, 0);
}

// The triangle (0,0,0), (1,0,0), (0,1,0) with normal z.
struct Tri {
  std::vector<double> coord{0, 0, 0, 1, 0, 0, 0, 1, 0};
  int tri[3] = {1, 2, 3};
  double normal[3] = {0, 0, 1};
  double dist = -1, bary[3] = {9, 9, 9}, coon[3] = {9, 9, 9};
  int ans = -1, icase = -1;
  void at(double x, double y, double z) {
    const int ndimn = 3, npoin = 3;
    const double p[3] = {x, y, z};
    distface(&ndimn, &npoin, coord.data(), tri, normal, p, &dist, bary, coon, &ans, &icase);
  }
};

TEST(WallDistance, PointAgainstATriangle) {
  Tri t;
  t.at(0.2, 0.3, -2);
  EXPECT_EQ(t.icase, 0);
  EXPECT_EQ(t.ans, 1);
  EXPECT_DOUBLE_EQ(t.dist, 2);
  EXPECT_DOUBLE_EQ(t.bary[0] + t.bary[1] + t.bary[2], 1.0);  // twice the area
  t.at(0.6, 0.6, 0);                                         // beyond edge 1, between its ends
  EXPECT_EQ(t.icase, 11);
  EXPECT_EQ(t.bary[0], 0);
  EXPECT_NEAR(t.dist, std::sqrt(0.02), 1e-15);
  t.at(2, -0.1, 1);  // beyond vertex 2, where two weights are negative
  EXPECT_EQ(t.icase, 2);
  EXPECT_EQ(t.ans, 0);
  EXPECT_EQ((std::array<double, 3>{t.coon[0], t.coon[1], t.coon[2]}),
            (std::array<double, 3>{1, 0, 0}));
  EXPECT_NEAR(t.dist, std::sqrt(1 + 0.01 + 1), 1e-15);
  EXPECT_LT(t.bary[0], 0);
  EXPECT_LT(t.bary[2], 0);
}

TEST(WallDistance, NormalAgainstTheTriangleEndsTheRun) {
  const std::string dir = temp_dir();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  for (int debug : {0, 1}) {
    dbugf = debug;
    Tri t;
    t.normal[2] = -1;
    int code = 0;
    const std::string out = capture_stdout([&] { code = host_jump([&] { t.at(0.2, 0.3, 1); }); });
    EXPECT_EQ(code, 4);
    EXPECT_NE(out.find("  ## ERROR : INTERNAL NNEG = "), std::string::npos);
    EXPECT_EQ(access("germ.meshb", F_OK) == 0, debug == 1) << debug;
  }
  dbugf = 0;
  unlink("germ.meshb");
  ASSERT_EQ(chdir(here), 0);
}

// impdistsrf0 with the mesh as its own background: each vertex located in the last
// tetrahedron that holds it, and one background point more that no tetrahedron touches.
struct SeededFront {
  Walls w;
  std::vector<double> coobk, fshwp, rhefa;
  std::vector<int> gerbk, esup1, esup2, lhefa;
  int npobk = 0, mesup = 0;
  explicit SeededFront(KernelMesh mesh) : w(std::move(mesh)) {
    gerbk.assign(w.m.npoin, 0);
    for (int ie = 1; ie <= w.m.nelem; ++ie)
      for (int k = 1; k <= 4; ++k) gerbk[w.m.tet(k, ie) - 1] = ie;
    coobk = w.m.coord;
    coobk.insert(coobk.end(), {9, 9, 9});
    npobk = w.m.npoin + 1;
    mesup = 4 * w.m.nelem;
  }
  void reset_work() {
    w.dispw.assign(npobk, -1);
    w.facwp.assign(npobk, -1);
    fshwp.assign(3 * static_cast<size_t>(npobk), -1);
    esup1.assign(mesup, 0);
    esup2.assign(npobk + 1, 0);
    lhefa.assign(npobk, 0);
    rhefa.assign(npobk, -1);
  }
  int run(std::string& out) {
    reset_work();
    const int npbk1 = npobk + 1;
    int code = 0;
    out = capture_stdout([&] {
      code = host_jump([&] {
        impdistsrf0(&w.ndimn, &w.nnode, &npobk, &w.m.nelem, &npbk1, &mesup, coobk.data(),
                    w.m.intmat.data(), nullptr, &w.m.npoin, &w.m.nface, w.m.coord.data(),
                    gerbk.data(), w.m.bface.data(), w.m.fsufa.data(), w.rface.data(), &w.mark,
                    w.pmark.data(), w.fmark.data(), w.lwtfa.data(), w.dispw.data(), fshwp.data(),
                    w.facwp.data(), esup1.data(), esup2.data(), lhefa.data(), rhefa.data());
      });
    });
    return code;
  }
};

TEST(SeededWallDistance, FrontFromTheWallFaces) {
  SeededFront s(make_box(5, 4, 3, 1, 1, 1.5));
  s.w.select(5);  // z = 0
  std::string out;
  ASSERT_EQ(s.run(out), 0) << out;
  EXPECT_EQ(out.rfind(" nhefa ", 0), 0u) << out;
  for (int p = 1; p <= s.w.m.npoin; ++p) {
    const double z = s.w.m.xyz(p)[2];
    const int f = s.w.facwp[p - 1];
    ASSERT_GE(f, 1) << p;
    EXPECT_EQ(s.w.m.lfasu[f - 1], 5);
    // A distance to one wall face: never nearer than the wall's plane.
    EXPECT_GE(s.w.dispw[p - 1], z - 1e-12) << p;
    if (z == 0.0) {
      EXPECT_EQ(s.w.dispw[p - 1], 0.0) << p;
    }
  }
  EXPECT_EQ(s.w.dispw[s.npobk - 1], 0.0) << "a point no tetrahedron touches";
  EXPECT_EQ(s.w.facwp[s.npobk - 1], 0);
}

TEST(SeededWallDistance, NoSeedEndsTheRun) {
  SeededFront none(make_cube(2));
  std::string out;
  EXPECT_EQ(none.run(out), 4);
  EXPECT_EQ(out,
            " nhefa            0  npobk           28\n"
            " no point found ! on backgroud mesh ! \n"
            " please report \n");
  // Wall vertices without a germ seed nothing either.
  SeededFront lost(make_cube(2));
  lost.w.select(5);
  std::fill(lost.gerbk.begin(), lost.gerbk.end(), 0);
  EXPECT_EQ(lost.run(out), 4);
}

// blfindditw over the tetrahedra of a mesh, the wall being its faces of reference `ref`
// (every face for ref 0).
struct VolumeFront {
  KernelMesh m;
  std::vector<int> wall, bconi, lpzon, facwp, lftyp, esup1, esup2, fsufa, lpoin, lhefa;
  std::vector<double> dispw, fshwp, rhefa;
  std::string text;
  VolumeFront(KernelMesh mesh, int ref) : m(std::move(mesh)) {
    for (int f = 1; f <= m.nface; ++f)
      if (ref == 0 || m.lfasu[f - 1] == ref)
        wall.insert(wall.end(), {m.face(1, f), m.face(2, f), m.face(3, f)});
    // Every vertex a boundary point of kind 2: wall vertices at distance 0.
    for (int p = 1; p <= m.npoin; ++p) bconi.insert(bconi.end(), {p, 0, 0, 2, 0});
  }
  // facwp starts as `stale`, the content a caller's array may hold from an earlier use.
  void run(int stale = 0) {
    const int ndimn = 3, nnode = 4, nnofa = 3, nbfai = 3, nconi = 5, npoi1 = m.npoin + 1;
    const int nwall = static_cast<int>(wall.size() / 3), mesup = 4 * m.nelem + 3 * nwall;
    const int np = m.npoin;
    lpzon.assign(np, 0);
    facwp.assign(np, stale);
    lftyp.assign(nwall + 1, 0);
    esup1.assign(mesup, 0);
    esup2.assign(np + 2, 0);
    fsufa.assign(3 * (nwall + 1), 0);
    lpoin.assign(np, 0);
    lhefa.assign(np, 0);
    dispw.assign(np, -1);
    fshwp.assign(3 * np, -1);
    rhefa.assign(np, 0);
    const int saved = mpp_info.nprol;
    mpp_info.nprol = 1;
    text = capture_stdout([&] {
      blfindditw(&ndimn, &nnode, &nnofa, &nbfai, &nconi, &np, &m.nelem, &np, &nwall, &npoi1, &mesup,
                 bconi.data(), m.intmat.data(), lpzon.data(), wall.data(), facwp.data(),
                 lftyp.data(), esup1.data(), esup2.data(), fsufa.data(), lpoin.data(), lhefa.data(),
                 m.coord.data(), dispw.data(), fshwp.data(), rhefa.data());
    });
    mpp_info.nprol = saved;
  }
};

TEST(VolumeWallDistance, DistanceToTheFloorIsTheHeight) {
  VolumeFront v(make_box(4, 3, 3, 1, 1, 1.5), 5);  // z = 0
  v.run();
  for (int p = 1; p <= v.m.npoin; ++p) {
    EXPECT_NEAR(v.dispw[p - 1], v.m.xyz(p)[2], 1e-12) << p;
    EXPECT_GE(v.facwp[p - 1], 1) << p;
  }
  EXPECT_NE(v.text.find(" exiting findditw"), std::string::npos) << v.text;
  EXPECT_NE(v.text.find("           0  missing points ! "), std::string::npos) << v.text;
}

// Brute force: the distance from p to triangle (a, b, c), its plane when the foot lies
// inside, else its nearest side.
double triangle_distance(const double* p, const double* a, const double* b, const double* c) {
  const auto sub = [](const double* x, const double* y, double* r) {
    for (int i = 0; i < 3; ++i) r[i] = x[i] - y[i];
  };
  const auto dot = [](const double* x, const double* y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
  };
  const auto segment = [&](const double* x, const double* y) {
    double e[3], r[3];
    sub(y, x, e);
    sub(p, x, r);
    const double t = std::clamp(dot(r, e) / dot(e, e), 0.0, 1.0);
    for (int i = 0; i < 3; ++i) r[i] -= t * e[i];
    return std::sqrt(dot(r, r));
  };
  double u[3], v[3], r[3];
  sub(b, a, u);
  sub(c, a, v);
  sub(p, a, r);
  const double uu = dot(u, u), uv = dot(u, v), vv = dot(v, v), det = uu * vv - uv * uv;
  const double s = (vv * dot(r, u) - uv * dot(r, v)) / det;
  const double t = (uu * dot(r, v) - uv * dot(r, u)) / det;
  if (s >= 0 && t >= 0 && s + t <= 1) {
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = r[i] - s * u[i] - t * v[i];
    return std::sqrt(dot(q, q));
  }
  return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

// The boundary of a convex mesh turned to face away from `centre`, as walls are.
KernelMesh convex_mesh(const std::string& file, const std::array<double, 3>& centre) {
  KernelMesh m;
  EXPECT_EQ(read_mesh(data_path(file), m), "");
  for (int f = 1; f <= m.nface; ++f) {
    const double *a = m.xyz(m.face(1, f)), *b = m.xyz(m.face(2, f)), *c = m.xyz(m.face(3, f));
    double n[3], g[3];
    n[0] = (b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]);
    n[1] = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
    n[2] = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    for (int i = 0; i < 3; ++i) g[i] = (a[i] + b[i] + c[i]) / 3 - centre[i];
    if (n[0] * g[0] + n[1] * g[1] + n[2] * g[2] < 0) std::swap(m.face(2, f), m.face(3, f));
  }
  return m;
}

TEST(VolumeWallDistance, EveryVertexGetsTheNearestWallOfARealMesh) {
  const struct {
    const char* file;
    std::array<double, 3> centre;
  } cases[] = {{"cube.mesh", {0.5, 0.5, 0.5}}, {"sphere.mesh", {0, 0, 0}}};
  for (const auto& c : cases) {
    VolumeFront v(convex_mesh(c.file, c.centre), 0);
    v.run();
    const int nwall = static_cast<int>(v.wall.size() / 3);
    int wrong = 0;
    for (int p = 1; p <= v.m.npoin; ++p) {
      const double* x = v.m.xyz(p);
      double want = 1e30;
      for (int f = 0; f < nwall; ++f)
        want =
            std::min(want, triangle_distance(x, v.m.xyz(v.wall[3 * f]), v.m.xyz(v.wall[3 * f + 1]),
                                             v.m.xyz(v.wall[3 * f + 2])));
      if (std::string(c.file) == "cube.mesh") {
        const double box = std::min({x[0], x[1], x[2], 1 - x[0], 1 - x[1], 1 - x[2]});
        EXPECT_NEAR(want, box, 1e-12) << p;
      }
      // The recorded face and weights give a point of the wall at that distance.
      const int f = v.facwp[p - 1];
      ASSERT_GE(f, 1) << c.file << " " << p;
      ASSERT_LE(f, nwall) << c.file << " " << p;
      const double* w = &v.fshwp[3 * (p - 1)];
      double foot[3] = {0, 0, 0}, d2 = 0;
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(w[k], -1e-9) << c.file << " " << p;
        for (int i = 0; i < 3; ++i) foot[i] += w[k] * v.m.xyz(v.wall[3 * (f - 1) + k])[i];
      }
      EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-9) << c.file << " " << p;
      for (int i = 0; i < 3; ++i) d2 += (foot[i] - x[i]) * (foot[i] - x[i]);
      EXPECT_NEAR(std::sqrt(d2), v.dispw[p - 1], 1e-9) << c.file << " " << p;
      const bool ok = std::fabs(v.dispw[p - 1] - want) <= 1e-9;
      wrong += !ok;
      EXPECT_TRUE(ok) << c.file << " vertex " << p << " at " << x[0] << " " << x[1] << " " << x[2]
                      << ": " << v.dispw[p - 1] << " against " << want;
    }
    EXPECT_EQ(wrong, 0) << c.file;
  }
}

TEST(VolumeWallDistance, APartOffTheWallIsMissingYetGetsItsNearestDistance) {
  // The floor z = 0 of the unit cube is the wall; a second cube beside it, at x in [1.5, 2.5]
  // and z in [0.5, 1.5], touches no wall face: its vertices are nearest to the floor's side
  // x = 1, mostly between two of its vertices.
  KernelMesh other = make_cube(3);
  for (int& ref : other.lfasu) ref += 10;
  VolumeFront v(join_disjoint(make_cube(2), other, 1.5, 0, 0.5), 5);
  v.run(-7);
  const int nwall = static_cast<int>(v.wall.size() / 3);
  const int first = v.m.npoin - other.npoin + 1;
  EXPECT_NE(v.text.find("          64  missing points ! "), std::string::npos) << v.text;
  for (int p = first; p <= v.m.npoin; ++p) {
    const double* x = v.m.xyz(p);
    double want = 1e30;
    for (int f = 0; f < nwall; ++f)
      want = std::min(want, triangle_distance(x, v.m.xyz(v.wall[3 * f]), v.m.xyz(v.wall[3 * f + 1]),
                                              v.m.xyz(v.wall[3 * f + 2])));
    EXPECT_NEAR(want, std::hypot(x[0] - 1, x[2]), 1e-12) << p;
    EXPECT_NEAR(v.dispw[p - 1], want, 1e-9) << p;
    // Its face with its weights is a wall point at that distance.
    const int f = v.facwp[p - 1];
    ASSERT_GE(f, 1) << p;
    ASSERT_LE(f, nwall) << p;
    double foot[3] = {0, 0, 0}, d2 = 0;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i)
        foot[i] += v.fshwp[3 * (p - 1) + k] * v.m.xyz(v.wall[3 * (f - 1) + k])[i];
    for (int i = 0; i < 3; ++i) d2 += (foot[i] - x[i]) * (foot[i] - x[i]);
    EXPECT_NEAR(std::sqrt(d2), want, 1e-9) << p;
    EXPECT_NEAR(triangle_distance(x, v.m.xyz(v.wall[3 * (f - 1)]), v.m.xyz(v.wall[3 * (f - 1) + 1]),
                                  v.m.xyz(v.wall[3 * (f - 1) + 2])),
                want, 1e-9)
        << p;
  }
}

TEST(VolumeWallDistance, NoWallLeavesEveryVertexMissing) {
  VolumeFront v(make_cube(2), 9);
  v.run(-7);
  EXPECT_NE(v.text.find("          27  missing points ! "), std::string::npos) << v.text;
  for (double d : v.dispw) EXPECT_EQ(d, 1e12);
  // No face reached them: none is named.
  for (int f : v.facwp) EXPECT_EQ(f, 0);
}

// The faces of m with reference `ref` as a surface of their own over m's vertices, linked
// among themselves, with their normals: the front of a layer, or the wall of impdistsrf.
struct Front {
  KernelMesh s;
  std::vector<double> rface;
  std::vector<int> lwt, fmark;
  Front(const KernelMesh& m, int ref) {
    s.npoin = m.npoin;
    s.coord = m.coord;
    for (int f = 1; f <= m.nface; ++f)
      if (m.lfasu[f - 1] == ref) s.add_face(m.face(1, f), m.face(2, f), m.face(3, f), ref);
    rface = linked_normals(s);
    lwt.assign(s.nface, 1);
    fmark.assign(s.nface, 0);
  }
};

// The background tetrahedron of every vertex of a mesh that is its own background: the last
// tetrahedron holding it, as the background volume set-up leaves it.
std::vector<int> last_tets(const KernelMesh& m) {
  std::vector<int> gerbk(m.npoin, 0);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) gerbk[m.tet(k, ie) - 1] = ie;
  return gerbk;
}

// impdistfabo over the background w.m with the front fr (w prepared).
void call_fabo(Walls& w, Front& fr, const std::vector<int>& gerbk) {
  const double dsmax = -1;
  impdistfabo(&w.ndimn, &w.nnode, &w.m.npoin, &w.m.nelem, &w.m.nface, w.m.coord.data(),
              w.m.intmat.data(), nullptr, w.m.bface.data(), w.m.fsufa.data(), w.m.lfasu.data(),
              &fr.s.npoin, &fr.s.nface, fr.s.coord.data(), gerbk.data(), fr.s.bface.data(),
              fr.s.fsufa.data(), fr.rface.data(), fr.lwt.data(), &w.mark, fr.fmark.data(), &dsmax,
              w.dispw.data(), w.facwp.data(), &w.medge, w.inpoed.data(), w.ledge.data(),
              w.ledg1.data());
}
void run_fabo(Walls& w, Front& fr, const std::vector<int>& gerbk) {
  w.prepare();
  w.text = capture_stdout([&] { call_fabo(w, fr, gerbk); });
}

// Which front the two fields measure from: background faces (impdistface) or a front of the
// working mesh (impdistfabo), here the same faces.
enum class Field { kFace, kFabo };

// Runs the field of `kind` with the faces of reference `ref` as the wall; returns the face
// numbers of the wall in the numbering the field reports (background or front).
std::vector<int> run_field(Field kind, Walls& w, int ref) {
  std::vector<int> wall;
  if (kind == Field::kFace) {
    w.select(ref);
    w.run();
    for (int f = 1; f <= w.m.nface; ++f)
      if (w.m.lfasu[f - 1] == ref) wall.push_back(f);
    return wall;
  }
  Front fr(w.m, ref);
  run_fabo(w, fr, last_tets(w.m));
  for (int f = 1; f <= fr.s.nface; ++f) wall.push_back(f);
  return wall;
}

TEST(WallDistanceFields, DistanceToTheFloorOfTheCubeIsTheHeight) {
  for (Field kind : {Field::kFace, Field::kFabo}) {
    KernelMesh m;
    ASSERT_EQ(read_mesh(data_path("cube.mesh"), m), "");
    Walls w(std::move(m));
    const std::vector<int> wall = run_field(kind, w, 5);  // z = 0
    ASSERT_EQ(wall.size(), 42u);
    for (int p = 1; p <= w.m.npoin; ++p) {
      EXPECT_NEAR(w.dispw[p - 1], w.m.xyz(p)[2], 1e-12) << static_cast<int>(kind) << " " << p;
      EXPECT_TRUE(std::count(wall.begin(), wall.end(), w.facwp[p - 1]) == 1)
          << static_cast<int>(kind) << " " << p << " face " << w.facwp[p - 1];
    }
  }
}

TEST(WallDistanceFields, NoFrontFaceLeavesEveryPointUnreached) {
  const struct {
    Field kind;
    const char* line;
  } cases[] = {
      {Field::kFace, "   ## ERROR: IMPDISTFACE: NO POINT FOUND ON BACKGROUD MESH ! \n"},
      {Field::kFabo, "   ## ERROR: IMPDISTFABO: NO POINT FOUND ON BACKGROUD MESH ! \n"},
  };
  for (const auto& c : cases) {
    Walls w(make_cube(2));
    run_field(c.kind, w, 9);  // no face of that reference
    EXPECT_EQ(w.text, c.line);
    for (int p = 1; p <= w.m.npoin; ++p) {
      EXPECT_EQ(w.dispw[p - 1], 1e12);
      EXPECT_EQ(w.facwp[p - 1], 0);
    }
  }
}

// Two tetrahedra meeting at one vertex (4): the second is reached only through it.
KernelMesh tetrahedra_on_a_vertex() {
  KernelMesh m;
  for (const auto& x : std::vector<std::array<double, 3>>{{0, 0, 0},
                                                          {1, 0, 0},
                                                          {0, 1, 0},
                                                          {0.3, 0.3, 1},
                                                          {1.5, 0.4, 1.8},
                                                          {0.2, 1.6, 2.1},
                                                          {-0.7, -0.5, 2.6}})
    m.add_point(x[0], x[1], x[2]);
  m.add_tet(1, 2, 3, 4);
  m.add_tet(4, 5, 6, 7);
  for (int ie = 1; ie <= m.nelem; ++ie) orient_tet(m, ie);
  // The wall: the face (1, 2, 3) of the first, reference 5; the others 1.
  add_boundary_faces(m, [](const double* c) { return c[2] == 0.0 ? 5 : 1; });
  return m;
}

TEST(WallDistanceFields, APartHangingOnOnePointIsReached) {
  for (Field kind : {Field::kFace, Field::kFabo}) {
    Walls w(tetrahedra_on_a_vertex());
    const std::vector<int> wall = run_field(kind, w, 5);
    ASSERT_EQ(wall.size(), 1u);
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    for (int p = 1; p <= w.m.npoin; ++p) {
      EXPECT_NEAR(w.dispw[p - 1], triangle_distance(w.m.xyz(p), a, b, c), 1e-12)
          << static_cast<int>(kind) << " " << p;
      EXPECT_EQ(w.facwp[p - 1], wall[0]) << static_cast<int>(kind) << " " << p;
    }
  }
}

TEST(WallDistanceFields, APointOfTwoFrontFacesKeepsTheLowerNumbered) {
  Walls w(make_cube(3));
  Front fr(w.m, 5);
  run_fabo(w, fr, last_tets(w.m));
  for (int p = 1; p <= w.m.npoin; ++p) {
    int first = 0;
    for (int f = 1; f <= fr.s.nface && first == 0; ++f)
      for (int j = 1; j <= 3; ++j)
        if (fr.s.face(j, f) == p) first = f;
    if (first == 0) continue;
    EXPECT_EQ(w.dispw[p - 1], 0.0) << p;
    EXPECT_EQ(w.facwp[p - 1], first) << p;
  }
}

// A comb in z = 0, normals up: a strip of 2n triangles along x between y = 0 and y = 1, each
// with a tooth across its side on y = 0 or y = 1. Each strip triangle lists its tooth before
// the next strip triangle, so a walk along the strip leaves a tooth on its stack at each step.
KernelMesh comb(int n) {
  KernelMesh s;
  const auto a = [](int i) { return 4 * i + 1; };  // (i, 0)
  const auto b = [](int i) { return 4 * i + 2; };  // (i, 1)
  const auto c = [](int i) { return 4 * i + 3; };  // (i + 0.5, -1)
  const auto d = [](int i) { return 4 * i + 4; };  // (i + 0.5, 2)
  for (int i = 0; i <= n; ++i) {
    s.add_point(i, 0, 0);
    s.add_point(i, 1, 0);
    s.add_point(i + 0.5, -1, 0);
    s.add_point(i + 0.5, 2, 0);
  }
  for (int i = 0; i < n; ++i) {
    s.add_face(b(i), a(i), a(i + 1), 1);      // edge 1 the tooth's, edge 2 the next's
    s.add_face(a(i + 1), b(i + 1), b(i), 1);  // edge 1 the tooth's, edge 3 the next's
    s.add_face(a(i), c(i), a(i + 1), 2);
    s.add_face(b(i + 1), d(i), b(i), 2);
  }
  s.reset_links();
  brute_face_links(s);
  return s;
}

TEST(WallDistance, ALongWalkReachesTheFaceUnderThePoint) {
  // From one end of the comb to a point over the other: thousands of teeth wait on the
  // walk's stack, none of them nearer.
  for (int n : {10, 1500}) {
    KernelMesh s = comb(n);
    std::vector<double> rface(3 * static_cast<size_t>(s.nface), 0.0);
    for (int f = 1; f <= s.nface; ++f) rface[3 * (f - 1) + 2] = 1;
    std::vector<int> lwtfa(s.nface, 1), fmark(s.nface, 0);
    const double coop[3] = {n - 0.3, 0.6, 0.25};
    int start = 1, iclo = 0, nvisit = 0, ierro = -1, mark = 0;
    const int ndimn = 3, nnode = 4;
    double dist = 1e25, bary[3], coon[3];
    distsurfwt(&ndimn, &nnode, &s.npoin, &s.nface, s.coord.data(), s.bface.data(), s.fsufa.data(),
               rface.data(), lwtfa.data(), &mark, fmark.data(), &start, coop, &dist, bary, coon,
               &iclo, &nvisit, &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_NEAR(dist, 0.25, 1e-12) << n << " faces visited " << nvisit;
    EXPECT_NEAR(coon[0], n - 0.3, 1e-12) << n;
    EXPECT_NEAR(coon[1], 0.6, 1e-12) << n;
    EXPECT_EQ(s.lfasu[iclo - 1], 1) << n;
  }
}

TEST(WallDistance, MeasuresWithoutAStartFaceChangeNothing) {
  KernelMesh s = comb(2);
  std::vector<double> rface(3 * static_cast<size_t>(s.nface), 0.0);
  std::vector<int> fmark(s.nface, 0);
  const double coop[3] = {0.5, 0.5, 1};
  const int ndimn = 3, nnode = 4, no_face = 0;
  for (int routine = 0; routine < 2; ++routine) {
    int iclo = -7, ierro = -1, mark = 3;
    double dist = -7, bary[3] = {-7, -7, -7}, coon[3] = {-7, -7, -7};
    if (routine == 0)
      distsurf0(&ndimn, &nnode, &s.npoin, &s.nface, s.coord.data(), s.bface.data(), s.fsufa.data(),
                rface.data(), &mark, fmark.data(), nullptr, &no_face, coop, &dist, bary, coon,
                &iclo, &ierro);
    else
      distsurf(&ndimn, &nnode, &s.npoin, &s.nface, s.coord.data(), s.bface.data(), s.fsufa.data(),
               rface.data(), &mark, fmark.data(), &no_face, coop, &dist, bary, coon, &iclo, &ierro);
    EXPECT_EQ(ierro, 1) << routine;
    EXPECT_EQ(iclo, -7) << routine;
    EXPECT_EQ(dist, -7) << routine;
    EXPECT_EQ((std::array<double, 6>{bary[0], bary[1], bary[2], coon[0], coon[1], coon[2]}),
              (std::array<double, 6>{-7, -7, -7, -7, -7, -7}))
        << routine;
  }
}

TEST(WallDistance, SurfaceWalkFindsTheNearestPointOfTheWall) {
  // The floor of a box as the wall, walked from its first face to points over it.
  Front fr(make_box(6, 5, 2, 1, 1, 1), 5);
  const double points[][3] = {
      {0.9, 0.4, 0.5}, {0.5, 0.15, 0.6}, {0.3, 0.35, 0.05}, {0.97, 0.93, 0.05}};
  int mark = 1;  // the stamps of one walk must not match those of an earlier one
  for (const auto& x : points) {
    double want = 1e30;
    for (int f = 1; f <= fr.s.nface; ++f)
      want =
          std::min(want, triangle_distance(x, fr.s.xyz(fr.s.face(1, f)), fr.s.xyz(fr.s.face(2, f)),
                                           fr.s.xyz(fr.s.face(3, f))));
    double dist = 0, bary[3], coon[3];
    int start = 1, iclo = 0, ierro = -1;
    const int ndimn = 3, nnode = 4;
    distsurf(&ndimn, &nnode, &fr.s.npoin, &fr.s.nface, fr.s.coord.data(), fr.s.bface.data(),
             fr.s.fsufa.data(), fr.rface.data(), &mark, fr.fmark.data(), &start, x, &dist, bary,
             coon, &iclo, &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_NEAR(dist, want, 1e-12) << x[0] << " " << x[1] << " " << x[2];
    ASSERT_GE(iclo, 1);
    EXPECT_NEAR(triangle_distance(x, fr.s.xyz(fr.s.face(1, iclo)), fr.s.xyz(fr.s.face(2, iclo)),
                                  fr.s.xyz(fr.s.face(3, iclo))),
                want, 1e-12);
    EXPECT_NEAR(std::hypot(coon[0] - x[0], coon[1] - x[1], coon[2] - x[2]), want, 1e-12);
  }
}

// impdistsrf over a mesh that is its own background, the wall the faces of reference `ref`.
struct WalkedFront : SeededFront {
  Front fr;
  std::string out;
  WalkedFront(KernelMesh mesh, int ref) : SeededFront(std::move(mesh)), fr(w.m, ref) {}
  void run() {
    reset_work();
    const int npbk1 = npobk + 1;
    w.pmark.assign(w.m.npoin, 0);
    out = capture_stdout([&] {
      impdistsrf(&w.ndimn, &w.nnode, &npobk, &w.m.nelem, &w.m.nface, &npbk1, &mesup, coobk.data(),
                 w.m.intmat.data(), nullptr, nullptr, nullptr, nullptr, &w.m.npoin, &fr.s.nface,
                 fr.s.coord.data(), gerbk.data(), fr.s.bface.data(), fr.s.fsufa.data(),
                 fr.rface.data(), &w.mark, w.pmark.data(), fr.fmark.data(), w.dispw.data(),
                 fshwp.data(), w.facwp.data(), esup1.data(), esup2.data(), lhefa.data(),
                 rhefa.data());
    });
  }
};

TEST(WalkedWallDistance, DistanceToTheFloorOfTheCubeIsTheHeight) {
  KernelMesh m;
  ASSERT_EQ(read_mesh(data_path("cube.mesh"), m), "");
  WalkedFront s(std::move(m), 5);
  ASSERT_EQ(s.fr.s.nface, 42);
  s.run();
  EXPECT_EQ(s.out, "");
  EXPECT_EQ(s.w.dispw[s.npobk - 1], 1e12) << "a point no tetrahedron touches";
  EXPECT_EQ(s.w.facwp[s.npobk - 1], 0);
  for (int p = 1; p <= s.w.m.npoin; ++p) {
    const double* x = s.w.m.xyz(p);
    EXPECT_NEAR(s.w.dispw[p - 1], x[2], 1e-12) << p;
    const int f = s.w.facwp[p - 1];
    ASSERT_GE(f, 1) << p;
    ASSERT_LE(f, 42) << p;
    // The weights give the foot of p in its face.
    double foot[3] = {0, 0, 0};
    for (int k = 1; k <= 3; ++k)
      for (int i = 0; i < 3; ++i)
        foot[i] += s.fshwp[3 * (p - 1) + k - 1] * s.w.m.xyz(s.fr.s.face(k, f))[i];
    const double sum = s.fshwp[3 * (p - 1)] + s.fshwp[3 * (p - 1) + 1] + s.fshwp[3 * (p - 1) + 2];
    EXPECT_NEAR(std::hypot(foot[0] / sum - x[0], foot[1] / sum - x[1], foot[2] / sum - x[2]), x[2],
                1e-9)
        << p;
  }
}

TEST(WalkedWallDistance, APartHangingOnOnePointIsReached) {
  // impdistsrf, and impdistsrf0 with the one wall face selected.
  WalkedFront walked(tetrahedra_on_a_vertex(), 5);
  walked.run();
  SeededFront seeded(tetrahedra_on_a_vertex());
  seeded.w.select(5);
  std::string out;
  ASSERT_EQ(seeded.run(out), 0) << out;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  const SeededFront* fronts[] = {&walked, &seeded};
  for (const SeededFront* s : fronts)
    for (int p = 1; p <= s->w.m.npoin; ++p)
      EXPECT_NEAR(s->w.dispw[p - 1], triangle_distance(s->w.m.xyz(p), a, b, c), 1e-12) << p;
}

TEST(WalkedWallDistance, NoWallFaceReportsAndReturns) {
  WalkedFront s(make_cube(2), 9);
  s.run();
  EXPECT_EQ(s.out, " no point found ! on backgroud mesh ! \n please report \n");
  for (int p = 1; p <= s.w.m.npoin; ++p) {
    EXPECT_EQ(s.w.dispw[p - 1], 1e12);
    EXPECT_EQ(s.w.facwp[p - 1], 0);
  }
}

TEST(WallDistanceDeathTest, NoMemoryForTheWorkArraysEndsTheRunWithCode5) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#endif
  Walls w(make_cube(15));  // the neighbour lists take their own mapping
  w.select(5);
  w.prepare();
  EXPECT_EXIT(
      {
        limit_memory_to_current();
        std::_Exit(host_jump([&] { w.call(); }));
      },
      testing::ExitedWithCode(5), "");
}

TEST(WallDistanceDeathTest, NoMemoryForTheLayerFrontEndsTheRunWithCode5) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#endif
  Walls v(make_cube(15));
  Front fr(v.m, 5);
  const std::vector<int> gerbk = last_tets(v.m);
  v.prepare();
  const auto call = [&] { call_fabo(v, fr, gerbk); };  // one capture: no allocation to hold it
  EXPECT_EXIT(
      {
        limit_memory_to_current();
        std::_Exit(host_jump([&call] { call(); }));
      },
      testing::ExitedWithCode(5), "");
}

// ---- wall-distance direction ----------------------------------------------------------------

TEST(WallDirection, LinearDistanceGivesItsGradientAndValue) {
  const std::vector<double> coobk = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int tet[4] = {1, 2, 3, 4}, ndimn = 3, npobk = 4;
  struct Case {
    std::vector<double> dist;
    double point[3];
    double dir[3], value;
    int ierro;
  } cases[] = {
      {{0, 0, 0, 1}, {0.2, 0.2, 0.3}, {0, 0, 1}, 0.3, 0},
      {{1, 3, 1, 1}, {0.25, 0.25, 0.25}, {1, 0, 0}, 1.5, 0},
      // Outside the tetrahedron: the negative coordinate counts as 0.
      {{0, 0, 0, 1}, {0.2, 0.2, -0.5}, {0, 0, 1}, 0.0, 0},
      {{2, 2, 2, 2}, {0.1, 0.1, 0.1}, {0, 0, 0}, 2.0, 1},
  };
  for (const Case& c : cases) {
    double dir[3] = {9, 9, 9}, value = -1;
    int ierro = 7;
    capture_stdout([&] {
      kr_itpbakblno(&ndimn, &npobk, coobk.data(), c.dist.data(), tet, c.point, dir, &value, &ierro);
    });
    EXPECT_EQ(ierro, c.ierro);
    EXPECT_NEAR(value, c.value, 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(dir[i], c.dir[i], 1e-12);
  }
}

}  // namespace
}  // namespace dravik::test
