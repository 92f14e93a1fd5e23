// Corners and cuts of ridge lines.
#include "core/kernel/services/ridge/line_corners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/line_topology.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

// Line edges over points of their own; every point is boundary point ip with kind 1.
struct Lines {
  int npoin = 0, nedge = 0, nconi = 6, ndimn = 3;
  std::vector<double> coord;
  std::vector<int> inpoed, lpoib, bconi, lhelp;

  int point(double x, double y, double z) {
    coord.insert(coord.end(), {x, y, z});
    lpoib.push_back(++npoin);
    bconi.insert(bconi.end(), {npoin, 0, 0, 1, 0, 0});
    return npoin;
  }
  void edge(int a, int b) {
    inpoed.insert(inpoed.end(), {a, b, 0, 0});
    ++nedge;
  }
  void link() { kr_topoline(&npoin, &nedge, inpoed.data()); }
  int& kind(int ip) { return bconi[nconi * (ip - 1) + 3]; }
  int& ed(int j, int e) { return inpoed[4 * (e - 1) + j - 1]; }
  int addcorner() {
    int ncorn = -1;
    lhelp.assign(npoin, -1);
    kr_addcorner(&ndimn, &nconi, &npoin, &npoin, &nedge, coord.data(), lpoib.data(), bconi.data(),
                 inpoed.data(), nullptr, nullptr, lhelp.data(), &ncorn);
    return ncorn;
  }
  void splitlin() {
    kr_splitlin(&nconi, &npoin, &npoin, &nedge, lpoib.data(), bconi.data(), inpoed.data());
  }
  int splitlinsmoo() {
    int n = -1;
    kr_splitlinsmoo(&nconi, &npoin, &npoin, &nedge, coord.data(), lpoib.data(), bconi.data(),
                    inpoed.data(), &n);
    return n;
  }
};

Lines polyline(const std::vector<std::array<double, 3>>& pts, bool closed = false) {
  Lines l;
  for (const auto& p : pts) l.point(p[0], p[1], p[2]);
  for (int i = 1; i < l.npoin; ++i) l.edge(i, i + 1);
  if (closed) l.edge(1, l.npoin);
  l.link();
  return l;
}

TEST(LineCorners, StraightLineHasNoCornerButItsEnds) {
  Lines l = polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
  EXPECT_EQ(l.addcorner(), 0);
  for (int ip = 1; ip <= 6; ++ip) {
    const bool end = ip == 1 || ip == 6;
    EXPECT_EQ(l.kind(ip), end ? 0 : 1) << ip;
    EXPECT_EQ(l.lhelp[ip - 1], end ? 0 : 1) << ip;
  }
  const auto before = l.inpoed;
  l.splitlin();
  EXPECT_EQ(l.inpoed, before);  // ends are open (0): nothing to cut
}

TEST(LineCorners, TurnAngleDecidesACorner) {
  struct Turn {
    const char* what;
    double qx, qy;
    bool corner;
  };
  // Vertex 2 at the origin, its neighbours at (5,0,0) and at q: the turn cosine is the cosine
  // of the angle between the two edges.
  const Turn turns[] = {{"right angle", 0, 1, true},
                        {"150 degrees", std::cos(5 * M_PI / 6), std::sin(5 * M_PI / 6), false},
                        {"cosine exactly -0.8", -4, 3, false},
                        {"just sharper than -0.8", -4, 3.01, true},
                        {"straight", -1, 0, false}};
  for (const Turn& t : turns) {
    Lines l = polyline({{5, 0, 0}, {0, 0, 0}, {t.qx, t.qy, 0}});
    EXPECT_EQ(l.addcorner(), t.corner ? 1 : 0) << t.what;
    EXPECT_EQ(l.kind(2), t.corner ? 0 : 1) << t.what;
    l.splitlin();
    // A corner cuts the line in two: both links at the vertex negative, naming each other.
    EXPECT_EQ(l.ed(4, 1), t.corner ? -2 : 2) << t.what;
    EXPECT_EQ(l.ed(3, 2), t.corner ? -1 : 1) << t.what;
  }
}

TEST(LineCorners, SmoothClosedLoopStaysWhole) {
  std::vector<std::array<double, 3>> pts;
  for (int i = 0; i < 12; ++i) pts.push_back({std::cos(i * M_PI / 6), std::sin(i * M_PI / 6), 0});
  Lines l = polyline(pts, true);
  EXPECT_EQ(l.addcorner(), 0);
  for (int ip = 1; ip <= 12; ++ip) EXPECT_EQ(l.kind(ip), 1);
  l.splitlin();
  EXPECT_EQ(l.splitlinsmoo(), 0);
  for (int e = 1; e <= l.nedge; ++e) {
    EXPECT_GT(l.ed(3, e), 0);
    EXPECT_GT(l.ed(4, e), 0);
  }
}

TEST(LineCorners, JunctionIsACornerNotCountedAndItsRingIsKept) {
  Lines l;
  const int o = l.point(0, 0, 0);
  for (const auto& p : {std::array<double, 3>{1, 0, 0}, {0, 1, 0}, {-1, -1, 0}}) {
    const int q = l.point(p[0], p[1], p[2]);
    const int q2 = l.point(2 * p[0], 2 * p[1], 2 * p[2]);
    l.edge(o, q);
    l.edge(q, q2);
  }
  l.link();
  EXPECT_EQ(l.ed(3, 1), -3);  // the ring over the three edges at the junction
  EXPECT_EQ(l.addcorner(), 0);
  EXPECT_EQ(l.kind(o), 0);
  const auto before = l.inpoed;
  l.splitlin();
  EXPECT_EQ(l.inpoed, before);
}

TEST(LineCorners, CubeRidgesCutAtTheirEightCorners) {
  LinkedMesh d(make_cube(3));
  int medge = 100, nedge = 0, ierro = 0;
  std::vector<int> inpoed(4 * medge), ledge(medge), letyp(medge), lhelp(d.nboun);
  glogetdlines(d.izor(), &d.m.npoin, &medge, &nedge, inpoed.data(), ledge.data(), letyp.data(),
               &ierro);
  ASSERT_EQ(nedge, 36);
  int ncorn = -1;
  kr_addcorner(&d.ndimn, &d.nconi, &d.nboun, &d.m.npoin, &nedge, d.m.coord.data(), d.lpoib.data(),
               d.bconi.data(), inpoed.data(), nullptr, nullptr, lhelp.data(), &ncorn);
  EXPECT_EQ(ncorn, 0);  // the corners are junctions, not turns
  int corners = 0;
  for (int ip = 1; ip <= d.m.npoin; ++ip)
    if (d.lpoib[ip - 1] && d.kind(ip) == 0) ++corners;
  EXPECT_EQ(corners, 8);
  kr_splitlin(&d.nconi, &d.m.npoin, &d.nboun, &nedge, d.lpoib.data(), d.bconi.data(),
              inpoed.data());
  // Every positive link joins two edges at a vertex that is a line point.
  for (int e = 1; e <= nedge; ++e)
    for (int i = 1; i <= 2; ++i) {
      const int f = inpoed[4 * (e - 1) + i + 1];
      if (f <= 0) continue;
      const int v = inpoed[4 * (e - 1) + i - 1];
      EXPECT_GT(d.kind(v), 0);
      EXPECT_TRUE(inpoed[4 * (f - 1)] == v || inpoed[4 * (f - 1) + 1] == v);
    }
}

TEST(LineCorners, SmoothingCutsKeepTheKind) {
  Lines l = polyline({{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
  EXPECT_EQ(l.splitlinsmoo(), 1);
  EXPECT_EQ(l.kind(2), 1);
  EXPECT_EQ(l.ed(4, 1), -2);
  EXPECT_EQ(l.ed(3, 2), -1);
  EXPECT_EQ(l.ed(4, 2), 3);  // the straight vertex 3 is not cut
  EXPECT_EQ(l.splitlinsmoo(), 0);
}

TEST(LineCorners, ZeroLengthEdgesAreReportedTenTimes) {
  Lines l;
  for (int i = 0; i < 12; ++i) {
    const int a = l.point(i, 0, 0), v = l.point(i, 1, 0), b = l.point(i, 1, 0);
    l.edge(a, v);
    l.edge(v, b);
  }
  l.link();
  int ncorn = -1;
  const std::string out = capture_stdout([&] { ncorn = l.addcorner(); });
  EXPECT_EQ(occurrences(out, "  ## ERROR: KR_ADDCORNER: INVALID EDGE \n"), 10);
  EXPECT_EQ(occurrences(out, "  ## ERROR: KR_ADDCORNER: NO MORE ERROR PRINTED\n"), 1);
  // No cosine before the first pair: 0, a corner; the others take it over.
  EXPECT_EQ(ncorn, 12);
}

TEST(LineCorners, VertexWithoutRecordEndsTheRun) {
  Lines l = polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  l.lpoib[1] = 0;
  std::string out;
  int code = 0;
  out = capture_stdout([&] { code = catch_exit([&] { l.addcorner(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: KR_ADDCORNER: POINT "), std::string::npos);
  Lines z = polyline({{0, 0, 0}, {1, 0, 0}});
  z.ed(2, 1) = 0;
  out = capture_stdout([&] { code = catch_exit([&] { z.addcorner(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: INTERNAL INVALID POint IN EDGE "), std::string::npos);
}

TEST(LineCorners, OneSidedLinkIsReported) {
  Lines l = polyline({{1, 0, 0}, {0, 0, 0}, {0, 1, 0}});
  l.kind(2) = 0;
  l.ed(3, 2) = 0;  // edge 2 does not name edge 1 back
  const std::string out = capture_stdout([&] { l.splitlin(); });
  EXPECT_EQ(out, "  ** internal : kr_splitlin :  invalid line topology \n");
  EXPECT_EQ(l.ed(4, 1), -2);
}

TEST(LineCorners, ModuleEntryOnlyPrints) {
  const std::string out = capture_stdout([] {
    kr_linem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr);
  });
  EXPECT_EQ(out, "  module kr_line skipped \n  kr_line: end of module \n \n");
}

}  // namespace
}  // namespace dravik::test
