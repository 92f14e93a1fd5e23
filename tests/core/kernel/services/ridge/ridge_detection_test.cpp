// Sharp edges found by their dihedral angle, the bookkeeping of line ends in the boundary
// records, and the diagnostic selection of sharp typed edges.
#include "core/kernel/services/ridge/ridge_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boundary_fixture.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/ridge/edge_hash_setup.h"
#include "core/mesh/hash_ridges.h"
#include "curved_tiling.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

constexpr double kDeg = M_PI / 180;

int addridge(BoundaryMesh& b, double angtol, int nsurf = 0, std::vector<int> tagsrf = {0}) {
  int nridg = -1;
  kr_addridge(b.izor(), &b.ndimn, &b.nnode, &b.nconi, &b.mboun, &b.nboun, &b.m.npoin, &b.m.nface,
              &nsurf, b.m.coord.data(), b.lpoib.data(), b.bconi.data(), b.m.bface.data(),
              b.m.fsufa.data(), b.m.lfasu.data(), b.rface.data(), tagsrf.data(), &nridg, &angtol);
  return nridg;
}

// Faces (B, A, C) in the plane z = 0 and (A, B, D), D turned by phi about the edge AB: below
// the plane (a salient fold, dihedral 180 - phi) or above it (re-entrant, 180 + phi). The
// normals are set from the angle itself.
std::unique_ptr<BoundaryMesh> hinge(double phi_deg, bool salient) {
  KernelMesh m;
  const double c = std::cos(phi_deg * kDeg), s = (salient ? -1 : 1) * std::sin(phi_deg * kDeg);
  const int a = m.add_point(0, 0, 0), bb = m.add_point(1, 0, 0), cc = m.add_point(0.5, -1, 0),
            d = m.add_point(0.5, c, s);
  m.add_face(bb, a, cc, 1);
  m.add_face(a, bb, d, 1);
  m.reset_links();
  auto b = std::make_unique<BoundaryMesh>(std::move(m));
  b->rface = {0, 0, 1, 0, -s, c};
  return b;
}

TEST(RidgeDetection, DihedralAngleAgainstTheTolerance) {
  struct Case {
    double theta;
    bool ridge;
  } cases[] = {{90, true},     {160, true},  {200, true},  {270, true},
               {160.1, false}, {175, false}, {180, false}, {199.9, false}};
  for (const Case& c : cases) {
    const bool salient = c.theta <= 180;
    auto h = hinge(salient ? 180 - c.theta : c.theta - 180, salient);
    BoundaryMesh& b = *h;
    EXPECT_EQ(addridge(b, 160), c.ridge ? 1 : 0) << c.theta;
    EXPECT_EQ(b.type_of(1, 2), c.ridge ? 1 : -1) << c.theta;
    EXPECT_EQ(b.hash_size(), c.ridge ? 1 : 0) << c.theta;
    // The ends become line points with one line edge of reference 0.
    for (int ip : {1, 2}) {
      EXPECT_EQ(b.kind(ip), c.ridge ? 1 : 2) << c.theta;
      if (c.ridge) {
        EXPECT_EQ(b.con(2, ip), 1);
        EXPECT_EQ(b.con(5, ip), 0);
      }
    }
    EXPECT_EQ(b.kind(3), 2);
  }
}

TEST(RidgeDetection, FreeAndMultiConnectedEdgesAreNeverAdded) {
  // Three faces on the edge AB, folded at right angles: all links across AB negative.
  KernelMesh m;
  const int a = m.add_point(0, 0, 0), bb = m.add_point(1, 0, 0), c = m.add_point(0.5, -1, 0),
            d = m.add_point(0.5, 0, -1), e = m.add_point(0.5, 1, 0);
  m.add_face(bb, a, c, 1);
  m.add_face(a, bb, d, 1);
  m.add_face(a, bb, e, 1);
  m.reset_links();
  BoundaryMesh b(std::move(m));
  brute_face_links(b.m);
  for (int f = 1; f <= 3; ++f) EXPECT_LT(b.m.link(3, f), 0);
  b.rface = {0, 0, 1, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(addridge(b, 170), 0);
  EXPECT_EQ(b.hash_size(), 0);
  for (int ip = 1; ip <= 5; ++ip) EXPECT_EQ(b.kind(ip), 2);
}

TEST(RidgeDetection, OnlyTaggedSurfacesAreExamined) {
  auto h = hinge(90, true);
  BoundaryMesh& b = *h;
  b.m.lfasu = {1, 2};
  EXPECT_EQ(addridge(b, 160, 2, {0, 1}), 0);  // the lower face's surface is not tagged
  EXPECT_EQ(addridge(b, 160, 2, {1, 0}), 1);
  // A reference beyond nsurf is not tagged.
  auto c = hinge(90, true);
  c->m.lfasu = {7, 2};
  EXPECT_EQ(addridge(*c, 160, 2, {1, 1}), 0);
}

// On a cube every edge folds by 90 degrees: the corners receive three ridge edges each.
void expect_cube_lines(BoundaryMesh& b, int n) {
  int corners = 0, line = 0;
  for (int ip = 1; ip <= b.m.npoin; ++ip) {
    if (b.lpoib[ip - 1] == 0) continue;
    const double* x = b.m.xyz(ip);
    int on = 0;
    for (int i = 0; i < 3; ++i) on += x[i] == 0 || x[i] == 1;
    if (on == 3) {
      ++corners;
      EXPECT_EQ(b.kind(ip), 0) << ip;
    } else if (on == 2) {
      ++line;
      EXPECT_EQ(b.kind(ip), 1) << ip;
      EXPECT_EQ(b.con(2, ip), 2) << ip;
    } else {
      EXPECT_EQ(b.kind(ip), 2) << ip;
    }
  }
  EXPECT_EQ(corners, 8);
  EXPECT_EQ(line, 12 * (n - 1));
}

void unit_normals(BoundaryMesh& b) {
  kr_norfa(&b.ndimn, &b.nnode, &b.m.npoin, &b.m.nface, b.m.coord.data(), b.m.bface.data(),
           b.rface.data());
}

// The largest angle between the normals of two faces sharing an edge.
double largest_fold(const BoundaryMesh& b) {
  double worst = 0;
  for (int f = 1; f <= b.m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int g = b.m.link(j, f);
      if (g <= 0) continue;
      double c = 0;
      for (int i = 0; i < 3; ++i) c += b.rface[3 * (f - 1) + i] * b.rface[3 * (g - 1) + i];
      worst = std::max(worst, std::acos(std::clamp(c, -1.0, 1.0)) / kDeg);
    }
  return worst;
}

// Thin triangles along a curved wall: each tilts by the sagitta of its long edge over its
// short height, so that neighbours fold by more than the tolerance where the wall is smooth.
// None of their edges is a ridge.
TEST(RidgeDetection, ThinTrianglesOnASmoothWallMakeNoRidge) {
  const double r = 0.4, h = 2 * std::sqrt(0.003 * 1.997) * r;  // the chord of sagitta 0.003 r
  struct Case {
    const char* name;
    WallMap wall;
    Tiling tiling;
  } cases[] = {{"cylinder, thin along the curve", cylinder_wall(r), {"", h, h / 12, true, 0}},
               {"cylinder, thinner", cylinder_wall(r), {"", h, h / 40, true, 0}},
               {"cylinder, jittered", cylinder_wall(r), {"", h, h / 12, true, 0.3}},
               {"sphere", sphere_wall(r), {"", h, h / 12, true, 0}},
               {"sphere, thinner", sphere_wall(r), {"", h, h / 40, true, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiledWall tw = tile_wall(c.wall, 3 * h, 3 * h, c.tiling);
    const auto st = tw.st;
    tw.m.reset_links();
    BoundaryMesh b(std::move(tw.m));
    unit_normals(b);
    ASSERT_GT(largest_fold(b), 20.0);  // what a dihedral test of the faces alone sees
    addridge(b, 160);
    // The patch's own border has a side of one row: the wall is read where both sides hold
    // an edge's length of it.
    auto inner = [&](int v) {
      return std::fabs(st[v - 1][0]) < 1.5 * h && std::fabs(st[v - 1][1]) < 1.5 * h;
    };
    int ridges = 0, edges = 0;
    for (const auto& [p, q] : b.surface_edges()) {
      if (!inner(p) || !inner(q)) continue;
      ++edges;
      ridges += b.type_of(p, q) == 1;
    }
    EXPECT_GT(edges, 100);
    EXPECT_EQ(ridges, 0);
  }
}

// A true fold tiled by triangles thin along it stays a ridge, edge by edge, at the tolerance.
TEST(RidgeDetection, AFoldTiledByThinTrianglesIsARidgeAtTheTolerance) {
  struct Case {
    double fold;  // degrees, the half t < 0 turned down (salient) when positive
    bool ridge;
  } cases[] = {{30, true}, {-30, true}, {25, true}, {15, false}, {-15, false}, {-70, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fold);
    const double a = c.fold * kDeg;
    const WallMap fold = [a](double s, double t) {
      return t >= 0 ? std::array<double, 3>{s, t, 0}
                    : std::array<double, 3>{s, t * std::cos(a), t * std::sin(a)};
    };
    TiledWall tw = tile_wall(fold, 3, 0.5, {"", 1, 0.05, true, 0});
    tw.m.reset_links();
    BoundaryMesh b(std::move(tw.m));
    unit_normals(b);
    addridge(b, 160);
    int on_fold = 0, elsewhere = 0;
    for (const auto& [p, q] : b.surface_edges()) {
      const bool fold_edge = b.m.xyz(p)[1] == 0 && b.m.xyz(q)[1] == 0;
      const bool typed = b.type_of(p, q) == 1;
      if (fold_edge) on_fold += typed;
      if (!fold_edge) elsewhere += typed;
    }
    EXPECT_EQ(on_fold, c.ridge ? 6 : 0);  // the fold holds seven vertices
    EXPECT_EQ(elsewhere, 0);
  }
}

TEST(RidgeDetection, CubeEdgesFromSurfacePointsOrWithoutRecords) {
  const int n = 3;
  {
    BoundaryMesh b(make_cube(n));
    unit_normals(b);
    EXPECT_EQ(addridge(b, 90), 12 * n);
    expect_cube_lines(b, n);
    // Entered again: the hash refuses them, nothing is counted or recorded twice.
    EXPECT_EQ(addridge(b, 90), 0);
    expect_cube_lines(b, n);
  }
  {
    BoundaryMesh b(make_cube(n));
    unit_normals(b);
    std::fill(b.lpoib.begin(), b.lpoib.end(), 0);
    const int room = b.nboun;
    b.nboun = 0;
    EXPECT_EQ(addridge(b, 90), 12 * n);
    EXPECT_EQ(b.nboun, 8 + 12 * (n - 1));
    EXPECT_LE(b.nboun, room);
    expect_cube_lines(b, n);
    for (int ip = 1; ip <= b.m.npoin; ++ip)
      if (b.lpoib[ip - 1]) {
        EXPECT_EQ(b.con(1, ip), ip);
      }
  }
}

TEST(RidgeDetection, EdgeEndRecords) {
  struct Case {
    const char* what;
    int record;  // -1: no record
    int count, kind, ref, iref;
    int want_count, want_kind, want_ref, want_ierro;
  } cases[] = {
      {"surface point", 0, 0, 2, 9, 4, 1, 1, 4, 0},
      {"line point, same line", 0, 1, 1, 4, 4, 2, 1, 4, 0},
      {"line point, third edge", 0, 2, 1, 4, 4, 3, 0, 4, 0},
      {"line point, other line", 0, 1, 1, 4, 5, 2, 0, 4, 0},
      {"corner", 0, 3, 0, 4, 4, 3, 0, 4, 0},
      {"required corner", 0, 0, -2, 4, 4, 0, -2, 4, 0},
      {"new record", -1, 0, 0, 0, 6, 1, 1, 6, 0},
  };
  for (const Case& c : cases) {
    const int nconi = 6, npoin = 3, mboun = 3;
    int nboun = 1, ierro = -1, v = 2;
    std::vector<int> lpoib{0, 0, 0}, bconi(nconi * mboun, 0);
    bconi[0] = 3;  // vertex 3 holds record 1
    lpoib[2] = 1;
    if (c.record == 0) {
      lpoib[1] = 2;
      nboun = 2;
      bconi[6] = 2;
      bconi[7] = c.count;
      bconi[9] = c.kind;
      bconi[10] = c.ref;
    }
    kr_edgbconi(&nconi, &npoin, &mboun, &nboun, &v, &c.iref, lpoib.data(), bconi.data(), &ierro);
    EXPECT_EQ(ierro, c.want_ierro) << c.what;
    EXPECT_EQ(nboun, 2) << c.what;
    ASSERT_EQ(lpoib[1], 2) << c.what;
    EXPECT_EQ(std::vector<int>(bconi.begin() + 6, bconi.begin() + 12),
              (std::vector<int>{2, c.want_count, 0, c.want_kind, c.want_ref, 0}))
        << c.what;
  }
  // No room left: nothing changes.
  const int nconi = 6, npoin = 3, mboun = 1, iref = 0;
  int nboun = 1, ierro = 0, v = 2;
  std::vector<int> lpoib{0, 0, 1}, bconi{3, 0, 0, 2, 0, 0};
  kr_edgbconi(&nconi, &npoin, &mboun, &nboun, &v, &iref, lpoib.data(), bconi.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nboun, 1);
  EXPECT_EQ(lpoib, (std::vector<int>{0, 0, 1}));
  v = 4;  // no such vertex
  kr_edgbconi(&nconi, &npoin, &mboun, &nboun, &v, &iref, lpoib.data(), bconi.data(), &ierro);
  EXPECT_EQ(ierro, 1);
}

TEST(RidgeDetection, ALinkThatDoesNotComeBackEndsTheRun) {
  auto h = hinge(90, true);
  BoundaryMesh& b = *h;
  b.m.link(3, 2) = 0;  // face 2 forgets face 1
  int code = 0;
  const std::string out = capture_stdout([&] { code = catch_exit([&] { addridge(b, 160); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_EQ(out.rfind("  ## ERROR: ADDRIDGE: WRONG LINKK TO FACE ", 0), 0u) << out;
  EXPECT_EQ(occurrences(out, " FACE "), 2 + 1);
  EXPECT_EQ(occurrences(out, " VOIS "), 2);
}

std::string kept(int nridg, int typed) {
  return (dravik::detail::say(" nridge ") << nridg << "  KEPT AMONG " << typed).str() + "\n";
}

struct Diagnostic {
  std::string out;
  int nridg = -1;
  std::vector<int> ledge;
};

Diagnostic hshridge(BoundaryMesh& b, double angtol) {
  Diagnostic d;
  int medge = 1000, nedge = 0, ierro = 0, nsurf = 0, tag = 0;
  std::vector<int> inpoed(4 * medge), lref(medge), letyp(medge);
  glogetdlines(b.izor(), &b.m.npoin, &medge, &nedge, inpoed.data(), lref.data(), letyp.data(),
               &ierro);
  d.ledge.assign(nedge, -1);
  lint ihsh = 0;
  d.out = capture_stdout([&] {
    kr_hshridge(b.izor(), &ihsh, &b.ndimn, &b.nnode, &b.nconi, &b.mboun, &b.nboun, &b.m.npoin,
                &b.m.nface, &nsurf, b.m.coord.data(), b.lpoib.data(), b.bconi.data(),
                b.m.bface.data(), b.m.fsufa.data(), b.m.lfasu.data(), b.rface.data(), &tag, &nedge,
                inpoed.data(), d.ledge.data(), &d.nridg, &angtol);
  });
  EXPECT_NE(ihsh, 0);
  uti_freehashefr(&ihsh);
  EXPECT_EQ(ihsh, 0);
  return d;
}

TEST(RidgeDetection, DiagnosticKeepsSharpTypedEdgesAndWalksTheirLines) {
  const int n = 2;
  BoundaryMesh b(make_cube(n));
  unit_normals(b);
  kr_setglohshefr(b.izor(), &b.nnode, &b.m.nface, b.m.bface.data(), b.m.fsufa.data(),
                  b.m.lfasu.data());
  const Diagnostic d = hshridge(b, 160);
  // 24 typed and sharp edges, then each of them walked once more along its line.
  EXPECT_EQ(d.out, kept(24, 24) + kept(48, 24));
  EXPECT_EQ(d.nridg, 48);
  EXPECT_EQ(d.ledge, std::vector<int>(24, 1));
}

TEST(RidgeDetection, DiagnosticWithoutTypedEdgesReportsZeroTwice) {
  BoundaryMesh b(make_cube(2));
  unit_normals(b);
  std::fill(b.m.lfasu.begin(), b.m.lfasu.end(), 1);
  kr_setglohshefr(b.izor(), &b.nnode, &b.m.nface, b.m.bface.data(), b.m.fsufa.data(),
                  b.m.lfasu.data());
  const Diagnostic d = hshridge(b, 160);
  EXPECT_EQ(d.out, kept(0, 0) + kept(0, 0));
  EXPECT_EQ(d.nridg, 0);
}

}  // namespace
}  // namespace dravik::test
