// The curvature metric of one boundary vertex from quadric fits over its smooth patches, and
// the dihedral test of one surface edge.
#include "core/kernel/metric/surface_metric/quadric_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "curved_tiling.h"
#include "host_jump.h"
#include "mesh_fixtures.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

using M6 = std::array<double, 6>;

// A boundary surface given face by face, with its links, normals and an edge hash for the
// ridges the test names.
struct Surf {
  KernelMesh m;
  std::vector<double> rface;
  std::vector<int> lpoib, pmark, fmark;
  DravikMesh rec;
  int mark = 1, nprt = 0;
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6;
  Surf() { dravik_NullifyMesh(&rec); }
  ~Surf() { dravik_FreeMesh(&rec); }
  Surf(const Surf&) = delete;
  Surf& operator=(const Surf&) = delete;

  void finish() {
    m.reset_links();
    brute_face_links(m);
    rface.assign(3 * static_cast<size_t>(m.nface), 0.0);
    for (int f = 1; f <= m.nface; ++f)
      gnorfa(&m.npoin, m.coord.data(), &m.face(1, f), &rface[3 * (f - 1)]);
    number_boundary_vertices(m, lpoib);
    pmark.assign(m.npoin, 0);
    fmark.assign(m.nface, 0);
  }
  void ridge(int a, int b) {
    if (rec.hshefr == nullptr) {
      int size = 256, nbobj = 64;
      gloinihashefr(&rec.imsh, &size, &nbobj);
    }
    int e[4] = {std::min(a, b), std::max(a, b), 1, 0}, ierro = 0;
    glovaddhashefr(&rec.imsh, e, &ierro);
  }

  struct Out {
    M6 met{};
    int ierro = -1;
    double resmax = -1, zmax = -1;
    std::string text;
  };
  Out qm0(int ip, int f, std::vector<int> tags, double tol = 0.01, double hmax = 10) {
    Out o;
    const int nsurf = static_cast<int>(tags.size()), npoly = 3, ityp = 0, aniso = 1;
    const double lbdmin = 1 / (hmax * hmax), err = 0.1, hmin = 0, rmax = 0, qpoly = 0;
    int nboun = 0;
    std::vector<int> bconi(1);
    std::vector<double> bconr(1);
    o.text = capture_stdout([&] {
      surfqm0(&rec.imsh, &ndimn, &nnode, &nconi, &nconr, &nnmet, &m.npoin, &m.nface, &nboun,
              m.coord.data(), m.bface.data(), m.lfasu.data(), m.fsufa.data(), rface.data(),
              bconi.data(), bconr.data(), lpoib.data(), pmark.data(), fmark.data(), &mark, &nsurf,
              tags.data(), &ip, &f, &npoly, &qpoly, o.met.data(), &lbdmin, &ityp, &err, &o.resmax,
              &o.zmax, &tol, &hmin, &hmax, &aniso, &rmax, &nprt, &o.ierro);
    });
    return o;
  }
  // surfqm1 on the faces listed, at ip.
  Out qm1(int ip, std::vector<int> faces, double hmax = 10) {
    Out o;
    const int npoly = 3, ityp = 0, aniso = 1, iref = 1, nf = static_cast<int>(faces.size());
    const double lbdmin = 1 / (hmax * hmax), err = 0.1, hmin = 0, rmax = 0, qpoly = 0, tol = 0.01;
    int nboun = 0, nbedg = 0;
    const int mbedg = 64;
    std::vector<int> bconi(1), places(faces.size(), 1), bedge(mbedg), belem(mbedg);
    std::vector<double> bconr(1);
    o.text = capture_stdout([&] {
      surfqm1(&ndimn, &nnode, &nconi, &nconr, &nnmet, &m.npoin, &m.nface, &nboun, m.coord.data(),
              m.bface.data(), m.lfasu.data(), m.fsufa.data(), rface.data(), bconi.data(),
              bconr.data(), lpoib.data(), pmark.data(), fmark.data(), &mark, &ip, &npoly, &qpoly,
              o.met.data(), &lbdmin, &iref, &ityp, &err, &o.resmax, &o.zmax, &tol, &hmin, &hmax,
              &aniso, &rmax, &nf, faces.data(), places.data(), &mbedg, &nbedg, bedge.data(),
              belem.data(), &nprt, &o.ierro);
    });
    return o;
  }
};

// A fan of n triangles around vertex 1 at the origin, its ring at radius r and height z(x, y),
// turning counter-clockwise seen from above (normals up), all of reference ref.
void fan(Surf& s, int n, double r, double (*z)(double, double), int ref = 1) {
  s.m.add_point(0, 0, z(0, 0));
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n, x = r * std::cos(a), y = r * std::sin(a);
    s.m.add_point(x, y, z(x, y));
  }
  for (int k = 0; k < n; ++k) s.m.add_face(1, 2 + k, 2 + (k + 1) % n, ref);
}

double size_along(const M6& m, std::array<double, 3> d) {
  return 1.0 / std::sqrt(tumu3(d.data(), m.data()));
}

bool is_lbdmin(const M6& m, double lb) { return m == M6{lb, 0, 0, lb, 0, lb}; }

TEST(QuadricFit, SphereVertexGetsTheCurvatureSize) {
  // The north pole of a sphere of radius 2: heights of the sphere at the ring.
  Surf s;
  fan(s, 7, 0.2, [](double x, double y) { return std::sqrt(4 - x * x - y * y) - 2; });
  s.finish();
  const auto o = s.qm0(1, 1, {1});
  EXPECT_EQ(o.ierro, 0);
  EXPECT_GT(o.zmax, 0);
  EXPECT_LT(o.resmax, 1e-12);
  // The radius read is the sphere's own, R = 2, not that of a parabola through the ring.
  const double h = 2 * 2 * std::sqrt(0.01 * 1.99);
  for (auto d : {std::array<double, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})
    EXPECT_NEAR(size_along(o.met, d), h, 1e-9);
}

// The curvature a fit reads is the wall's, whatever tiles it: a cylinder and a sphere tiled
// finely, coarsely, with thin triangles along and across the curved direction (staggered, so
// that each thin triangle's far vertex sits where the wall is farthest from its long edge) and
// with jittered vertices, every vertex exactly on the wall. The sizes are those of the chord
// whose sagitta is the tolerance on the true radius.
TEST(QuadricFit, CurvatureOfTheWallNotOfItsTiling) {
  const double tol = 0.003, chord = 2 * std::sqrt(tol * (2 - tol));
  struct Wall {
    const char* name;
    WallMap map;
    double radius;
    bool curved_t;  // curved along t too (a sphere), else straight along t (a cylinder)
  };
  const Wall walls[] = {{"cylinder", cylinder_wall(0.4), 0.4, false},
                        {"sphere", sphere_wall(1.0), 1.0, true}};
  for (const Wall& w : walls) {
    const double h = chord * w.radius;
    const Tiling tilings[] = {{"fine", h / 4, 0.866 * h / 4, true, 0},
                              {"coarse", h, 0.866 * h, true, 0},
                              {"thin along s", h, h / 12, true, 0},
                              {"thin across s", h / 12, h, true, 0},
                              {"jittered", h / 3, 0.866 * h / 3, true, 0.35}};
    for (const Tiling& tl : tilings) {
      SCOPED_TRACE(std::string(w.name) + ", " + tl.name);
      TiledWall tw = tile_wall(w.map, 2.5 * h, 2.5 * h, tl);
      Surf s;
      s.m = tw.m;
      s.finish();
      int checked = 0;
      for (int ip = 1; ip <= s.m.npoin; ++ip) {
        const auto [ps, pt] = tw.st[ip - 1];
        if (std::hypot(ps, pt) > 0.5 * h) continue;
        int f = 1;
        while (s.m.face(1, f) != ip && s.m.face(2, f) != ip && s.m.face(3, f) != ip) ++f;
        const auto o = s.qm0(ip, f, {1}, tol, 10);
        ASSERT_EQ(o.ierro, 0) << ip;
        // The tangents of the wall at the vertex, along s and along t.
        const double e = 1e-6;
        std::array<double, 3> ds, dt;
        const auto x = w.map(ps, pt), xs = w.map(ps + e, pt), xt = w.map(ps, pt + e);
        for (int c = 0; c < 3; ++c) ds[c] = (xs[c] - x[c]) / e, dt[c] = (xt[c] - x[c]) / e;
        EXPECT_NEAR(size_along(o.met, ds), h, 0.03 * h) << ip;
        if (w.curved_t)
          EXPECT_NEAR(size_along(o.met, dt), h, 0.03 * h) << ip;
        else
          EXPECT_GT(size_along(o.met, dt), 10 * h) << ip;
        ++checked;
      }
      EXPECT_GT(checked, 0);
    }
  }
}

// A line the file gives along a smooth wall (the seam of a cylinder) splits the triangles at
// its vertices into two patches, but the wall goes on across it: each side reads the cylinder,
// not the half of it its own triangles hold.
TEST(QuadricFit, ASeamAlongASmoothWallReadsTheWall) {
  const double r = 0.4, tol = 0.003, h = 2 * r * std::sqrt(tol * (2 - tol));
  for (const Tiling& tl : {Tiling{"thin across", h / 3, h / 12, false, 0},
                           Tiling{"regular", h / 3, h / 3, false, 0}}) {
    SCOPED_TRACE(tl.name);
    TiledWall tw = tile_wall(cylinder_wall(r), 2.5 * h, 2.5 * h, tl);
    Surf s;
    s.m = tw.m;
    s.finish();
    // The seam: the edges of the column s = 0.
    std::vector<int> seam;
    for (int ip = 1; ip <= s.m.npoin; ++ip)
      if (tw.st[ip - 1][0] == 0) seam.push_back(ip);
    for (int f = 1; f <= s.m.nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int a = s.m.face(j, f), b = s.m.face(j % 3 + 1, f);
        if (tw.st[a - 1][0] == 0 && tw.st[b - 1][0] == 0) s.ridge(a, b);
      }
    int checked = 0;
    for (int ip : seam) {
      if (std::fabs(tw.st[ip - 1][1]) > 0.5 * h) continue;
      int f = 1;
      while (s.m.face(1, f) != ip && s.m.face(2, f) != ip && s.m.face(3, f) != ip) ++f;
      const auto o = s.qm0(ip, f, {1}, tol, 10);
      ASSERT_EQ(o.ierro, 0);
      // Across the axis at the seam (the wall's tangent there is z).
      EXPECT_NEAR(size_along(o.met, {0, 0, 1}), h, 0.03 * h) << ip;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

TEST(QuadricFit, FallbackCases) {
  const double lb = 0.01;  // hmax 10
  {
    SCOPED_TRACE("flat patch: the fit is no better than the plane");
    Surf s;
    fan(s, 6, 1, [](double, double) { return 0.0; });
    s.finish();
    const auto o = s.qm0(1, 3, {1});
    EXPECT_EQ(o.ierro, 0);
    EXPECT_EQ(o.zmax, 0);
    EXPECT_TRUE(is_lbdmin(o.met, lb));
  }
  {
    SCOPED_TRACE("three neighbours: too few rows");
    Surf s;
    fan(s, 3, 1, [](double x, double y) { return -(x * x + y * y); });
    s.finish();
    const auto o = s.qm0(1, 1, {1});
    EXPECT_EQ(o.ierro, 0);
    EXPECT_GT(o.zmax, 0);
    EXPECT_EQ(o.resmax, 0);  // set back when the fit is rejected
    EXPECT_TRUE(is_lbdmin(o.met, lb));
  }
  {
    SCOPED_TRACE("unflagged surface");
    Surf s;
    fan(
        s, 6, 1, [](double x, double y) { return -(x * x + y * y); }, 2);
    s.finish();
    const auto o = s.qm0(1, 1, {1, 0});
    EXPECT_EQ(o.ierro, 0);
    EXPECT_TRUE(is_lbdmin(o.met, lb));
  }
}

TEST(QuadricFit, RefusedVertexAndFace) {
  Surf s;
  fan(s, 6, 1, [](double, double) { return 0.0; });
  s.m.add_point(5, 5, 5);  // no face
  s.finish();
  auto o = s.qm0(8, 1, {1});
  EXPECT_EQ(o.ierro, 1);
  EXPECT_NE(o.text.find("  ## ERROR: SURFQM0: POINT "), std::string::npos);
  o = s.qm0(2, 3, {1});  // face 3 is (1, 4, 5)
  EXPECT_EQ(o.ierro, 1);
  EXPECT_NE(o.text.find("  ## ERROR: SURFQM0: INVALID FACE FOR POINT "), std::string::npos);
}

TEST(QuadricFit, RidgeOfTheHashSplitsTwoPatchesAndIntersectsThem) {
  // Vertex 1 on a ridge along y = 0: z = -x^2 - 8 y^2 above, the tilted z = y - 16 x^2 below
  // (the ring points on the ridge belong to the first); each side is a fan of five triangles.
  Surf s;
  s.m.add_point(0, 0, 0);
  auto up = [](double x, double y) { return -x * x - 8 * y * y; };
  auto down = [](double x, double y) { return y - 16 * x * x; };
  const int n = 10;
  const double r = 0.3;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n, x = r * std::cos(a), y = r * std::sin(a);
    s.m.add_point(x, y, k <= n / 2 ? up(x, y) : down(x, y));
  }
  for (int k = 0; k < n; ++k) s.m.add_face(1, 2 + k, 2 + (k + 1) % n, k < n / 2 ? 1 : 2);
  s.finish();
  s.ridge(1, 2);
  s.ridge(1, 2 + n / 2);
  const auto a = s.qm0(1, 1, {1, 0});
  const auto b = s.qm0(1, 1, {0, 1});
  const auto both = s.qm0(1, 1, {1, 1});
  ASSERT_EQ(a.ierro, 0);
  ASSERT_EQ(b.ierro, 0);
  ASSERT_EQ(both.ierro, 0);
  EXPECT_FALSE(is_lbdmin(a.met, 0.01));
  EXPECT_FALSE(is_lbdmin(b.met, 0.01));
  EXPECT_NE(a.met, b.met);
  M6 expected{};
  int iinc = 0;
  intermet3(a.met.data(), b.met.data(), expected.data(), &iinc);
  // The same from a face of the second patch, which is then met first.
  const auto reversed = s.qm0(1, 6, {1, 1});
  for (const auto* o : {&both, &reversed})
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(o->met[k], expected[k], 1e-12 * (1 + std::fabs(expected[k])));
  // Without the ridges one patch spans both sides: another metric.
  Surf t;
  t.m = s.m;
  t.finish();
  const auto one = t.qm0(1, 1, {1, 1});
  double diff = 0;
  for (int k = 0; k < 6; ++k) diff = std::max(diff, std::fabs(one.met[k] - both.met[k]));
  EXPECT_GT(diff, 1e-3);
}

TEST(QuadricFit, RankDeficientRingKeepsTheFallback) {
  // Every neighbour on the y axis: the tangent frame of the normal z has e1 = -y, e2 = x, so
  // two columns of the fit vanish and the least-squares solve fails.
  Surf s;
  s.m.add_point(0, 0, 0);
  s.m.add_point(0, 1, 0.1);
  s.m.add_point(0, 2, 0.4);
  s.m.add_point(0, -1, 0.1);
  s.m.add_point(0, -2, 0.4);
  s.m.add_face(1, 2, 3, 1);
  s.m.add_face(1, 4, 5, 1);
  s.finish();
  for (int f = 0; f < 2; ++f) {
    s.rface[3 * f] = s.rface[3 * f + 1] = 0;
    s.rface[3 * f + 2] = 1;
  }
  const auto o = s.qm1(1, {1, 2});
  EXPECT_EQ(o.ierro, 0);
  EXPECT_TRUE(is_lbdmin(o.met, 0.01));
}

TEST(QuadricFit, NormalWarningsStopAfterFifteen) {
  // Two faces back to back: no direction sees both.
  Surf s;
  s.m.add_point(0, 0, 0);
  s.m.add_point(1, 0, 0);
  s.m.add_point(0, 1, 0);
  s.m.add_face(1, 2, 3, 1);
  s.m.add_face(1, 3, 2, 1);
  s.finish();
  std::string all;
  for (int k = 0; k < 17; ++k) {
    const auto o = s.qm1(1, {1, 2});
    EXPECT_EQ(o.ierro, 2);
    all += o.text;
  }
  EXPECT_EQ(s.nprt, 17);
  EXPECT_EQ(occurrences(all, "  ## WARNING: SURFQM1: INVALID (MOST)NORMALS IPOIN = "), 15);
}

// Two triangles on the edge (1, 2): face 1 in the plane z = 0 (normal up), face 2 folded
// about the edge by `fold` degrees, down (convex) when positive.
struct Fold {
  Surf s;
  explicit Fold(double fold) {
    const double t = fold * M_PI / 180;
    s.m.add_point(0, 0, 0);
    s.m.add_point(1, 0, 0);
    s.m.add_point(0.5, 1, 0);
    s.m.add_point(0.5, -std::cos(t), -std::sin(t));
    s.m.add_face(1, 2, 3, 1);
    s.m.add_face(2, 1, 4, 1);
    s.finish();
  }
  int ridge() {
    const int one = 1, three = 3, npoin = s.m.npoin, nface = s.m.nface;
    return isridgeedge(&s.ndimn, &s.nnode, &npoin, &nface, s.m.coord.data(), &one, &three,
                       s.m.bface.data(), s.m.fsufa.data(), s.rface.data());
  }
};

TEST(QuadricFit, RidgeEdgeByDihedralAngle) {
  struct Case {
    double fold;
    int ridge;
  };
  for (const Case& c : {Case{0, 0}, Case{25, 1}, Case{15, 0}, Case{-50, 0}, Case{-70, 1}}) {
    Fold f(c.fold);
    EXPECT_EQ(f.ridge(), c.ridge) << c.fold;
  }
  Fold free_edge(0);
  free_edge.s.m.link(3, 1) = 0;
  EXPECT_EQ(free_edge.ridge(), 1);
}

TEST(QuadricFit, OneSidedLinkEndsTheRunWithTopologyCode) {
  Fold f(10);
  f.s.m.link(3, 2) = 0;  // face 2 no longer links back to face 1
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { f.ridge(); }); });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("  ## ERROR: ISRIDGEEDGE: WRONG LINKK TO FACE "), std::string::npos);
  EXPECT_NE(out.find(" VOIS "), std::string::npos);
}

TEST(QuadricFit, HeightFunctionDerivatives) {
  const double frame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};  // n = z, e1 = x, e2 = y
  const double b[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const double uv[2] = {0.5, -1};
  double e[18];
  evalsurfqm1d3(uv, frame, b, e);
  const double u = 0.5, v = -1;
  const double z = u * u + 2 * v * v + 3 * u * v + 4 * u + 5 * v + 6 * u * u * u + 7 * v * v * v +
                   8 * u * u * v + 9 * u * v * v;
  const double zu = 2 * u + 3 * v + 4 + 18 * u * u + 16 * u * v + 9 * v * v;
  const double zv = 4 * v + 3 * u + 5 + 21 * v * v + 8 * u * u + 18 * u * v;
  const double expect[18] = {u, v, z,
                             1, 0, zu,
                             0, 1, zv,
                             0, 0, 2 + 36 * u + 16 * v,
                             0, 0, 3 + 16 * u + 18 * v,
                             0, 0, 4 + 42 * v + 18 * u};
  for (int k = 0; k < 18; ++k) EXPECT_NEAR(e[k], expect[k], 1e-12) << k;
}

}  // namespace
}  // namespace dravik::test
