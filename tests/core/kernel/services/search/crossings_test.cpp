#include "core/kernel/services/search/crossings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/services/search/unit_box.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;
using P = std::array<double, 3>;

struct SegmentCase {
  const char* what;
  P p1, p2, p3, p4, p5;
  int icros;
  double xcros;
};

const P O{0, 0, 0}, X{1, 0, 0}, Y{0, 1, 0};

TEST(SegmentTriangle, Cases) {
  const SegmentCase cases[] = {
      {"through the middle", O, X, Y, {0.25, 0.25, -1}, {0.25, 0.25, 1}, 1, 0.5},
      {"beside the triangle", O, X, Y, {2, 2, -1}, {2, 2, 1}, 0, 0},
      {"both ends above", O, X, Y, {0.25, 0.25, 1}, {0.25, 0.25, 2}, 0, 0},
      {"near end almost on the plane",
       O,
       X,
       Y,
       {0.25, 0.25, 0.001},
       {0.25, 0.25, 1},
       1,
       0.001 / 1.001},
      {"in the plane across side 1-2", O, X, Y, {0.25, -0.5, 0}, {0.25, 0.5, 0}, 1, 0.5},
      {"in the plane inside", O, X, Y, {0.1, 0.1, 0}, {0.2, 0.2, 0}, 1, 0.5},
      {"in the plane outside", O, X, Y, {2, 2, 0}, {3, 2, 0}, 0, 0},
      {"collinear triangle", O, X, {2, 0, 0}, {0.5, 0, -1}, {0.5, 0, 1}, 0, 0},
      {"segment of no length", O, X, Y, {0.25, 0.25, 0}, {0.25, 0.25, 0}, 0, 0},
      {"end on the plane inside", O, X, Y, {0.25, 0.25, 0}, {0.25, 0.25, 1}, 1, 0},
  };
  for (const auto& c : cases) {
    int icros = -1, zero = 0;
    double xcros = -1;
    csd_volcros(c.p1.data(), c.p2.data(), c.p3.data(), c.p4.data(), c.p5.data(), &zero, &icros,
                &xcros, &zero);
    EXPECT_EQ(icros, c.icros) << c.what;
    EXPECT_DOUBLE_EQ(xcros, c.xcros) << c.what;
  }
}

TEST(SegmentTriangle, TheStrictTwinNeedsAnEndOnThePlane) {
  const P p4{0.25, 0.25, 0.001}, p5{0.25, 0.25, 1}, p6{0.25, 0.25, -1};
  int icros = -1, zero = 0;
  double xcros = -1;
  csd_volcrosstri(O.data(), X.data(), Y.data(), p4.data(), p5.data(), &zero, &icros, &xcros, &zero);
  EXPECT_EQ(icros, 0);
  EXPECT_EQ(xcros, 0);
  csd_volcrosstri(O.data(), X.data(), Y.data(), p4.data(), p6.data(), &zero, &icros, &xcros, &zero);
  EXPECT_EQ(icros, 1);
  EXPECT_DOUBLE_EQ(xcros, 0.001 / 1.001);
}

TEST(SegmentTriangle, AnswersDoNotDependOnUnits) {
  const P p4{0.3, 0.2, -0.7}, p5{0.1, 0.4, 0.9};
  for (double s : {1e-6, 1.0, 1e6}) {
    auto sc = [s](const P& p) { return P{p[0] * s, p[1] * s, p[2] * s}; };
    int icros = -1, zero = 0;
    double xcros = -1;
    csd_volcros(sc(O).data(), sc(X).data(), sc(Y).data(), sc(p4).data(), sc(p5).data(), &zero,
                &icros, &xcros, &zero);
    EXPECT_EQ(icros, 1) << s;
    EXPECT_NEAR(xcros, 0.7 / 1.6, 1e-14) << s;
  }
}

struct PlaneCase {
  const char* what;
  P a1, a2, b1, b2;
  int icros;
  double xcros;
};

TEST(SegmentsInPlane, Cases) {
  const PlaneCase cases[] = {
      {"an X", O, {1, 1, 0}, Y, X, 1, 0.5},
      {"apart", O, X, {0, 1, 0}, {1, 1, 0}, 0, 0},
      {"B stops short of A's line", O, X, {0.5, 0.2, 0}, {0.5, 1, 0}, 0, 0},
      {"B ends a hair from A", O, X, {0.5, 1e-6, 0}, {0.5, 1, 0}, 1, 0.5},
      {"A ends a hair from B", {0.5, 1e-6, 0}, {0.5, 1, 0}, O, X, 1, 0.5},
      {"A's end at B's start", O, X, {1 + 1e-5, 0, 0}, {2, 1, 0}, 1, 0},
      {"both lines meet past the ends", O, X, {1.001, 0.001, 0}, {1.001, 1, 0}, 1, 1},
      {"collinear overlap", O, X, {0.5, 0, 0}, {1.5, 0, 0}, 1, 0.5},
      {"collinear apart", O, X, {2, 0, 0}, {3, 0, 0}, 0, 0},
      {"A covers B", O, X, {0.2, 0, 0}, {0.4, 0, 0}, 1, 0},
      {"parallel lines apart", O, X, {0, 0.5, 0}, {1, 0.5, 0}, 0, 0},
      {"out of plane", O, X, {0.5, 0, 1}, {0.5, 1, 1}, 0, 0},
  };
  for (const auto& c : cases) {
    int icros = -1;
    double xcros = -1;
    csd_sidcros(c.a1.data(), c.a2.data(), c.b1.data(), c.b2.data(), &icros, &xcros);
    EXPECT_EQ(icros, c.icros) << c.what;
    EXPECT_NEAR(xcros, c.xcros, 1e-5) << c.what;
  }
}

TEST(SegmentEndOnTriangle, EdgesCountVerticesDoNot) {
  const P far{3, 3, 0};
  const struct {
    P end;
    int icros;
  } cases[] = {
      {{0.2, 0.2, 0.5}, 1}, {{0.5, 0, 0}, 1}, {{1, 0, 0}, 0}, {{0, 0, 0}, 0}, {{-0.1, 0.2, 0}, 0}};
  for (const auto& c : cases) {
    int icros = -1, zero = 0;
    double xcros = -1;
    csd_sidinfac(O.data(), X.data(), Y.data(), far.data(), c.end.data(), &icros, &xcros, &zero);
    EXPECT_EQ(icros, c.icros) << c.end[0] << " " << c.end[1];
    EXPECT_EQ(xcros, c.icros ? 0.5 : 0.0);
  }
}

TEST(TwoTriangles, PierceAndMiss) {
  // Face 1 in z = 0; face 2 stands through it; face 3 stands beside it.
  const std::vector<double> coord = {0,   0,   0,  2,   0,   0, 0,   2,   0,  //
                                     0.5, 0.5, -1, 0.6, 0.5, 1, 0.5, 0.7, 1,  //
                                     3,   3,   -1, 3.1, 3,   1, 3,   3.2, 1};
  const std::vector<int> bface = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  int nd = 3, nnofa = 3, nface = 3, npoin = 9;
  for (auto [i, j, want] : {std::array{1, 2, 1}, {2, 1, 1}, {1, 3, 0}, {3, 2, 0}}) {
    int icros = -1;
    facecross(&nd, &nnofa, &nface, &npoin, &i, &j, bface.data(), coord.data(), &icros);
    EXPECT_EQ(icros, want) << i << " " << j;
  }
}

// The surface triangles of a test mesh, with what the self-crossing check needs.
struct SelfCheck {
  KernelMesh m;
  int nfoci = 25, nfocr = 6, n2dim = 6, moctf = 20000, mcloo = 5000, mclof = 10000;
  int nfacr = -1, ierro = -1;
  std::vector<int> lfacr, loctf, lcloo, lclof, lclf1, lface;
  std::vector<double> roctf, rfabx;
  std::string out;

  explicit SelfCheck(const char* file) {
    EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path(file), m), "");
  }
  void run() {
    lfacr.assign(m.nface, -1);
    loctf.assign(static_cast<size_t>(nfoci) * moctf, 0);
    roctf.assign(static_cast<size_t>(nfocr) * moctf, 0);
    lcloo.assign(mcloo, 0);
    lclof.assign(mclof, 0);
    lclf1.assign(mclof, 0);
    lface.assign(m.nface, 0);
    rfabx.assign(static_cast<size_t>(n2dim) * m.nface, 0);
    int nd = 3, nnofa = 4;
    out = dravik::test::capture_stdout([&] {
      slfintrsctfa(&nd, &nnofa, &nfoci, &nfocr, &n2dim, &moctf, &mcloo, &mclof, &m.nface, &m.npoin,
                   m.bface.data(), m.coord.data(), &nfacr, lfacr.data(), loctf.data(), lcloo.data(),
                   lclof.data(), lclf1.data(), lface.data(), roctf.data(), rfabx.data(), &ierro);
    });
  }
  bool share_vertex(int f, int g) {
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b)
        if (m.face(a, f) == m.face(b, g)) return true;
    return false;
  }
  // Brute force over every pair on the same unit-box copy the check searches.
  std::vector<std::vector<int>> crossing_pairs() {
    std::vector<double> co = m.coord;
    int nd = 3, nnofa = 4;
    double xmin[3], delta;
    scacof(&nd, &m.npoin, co.data(), xmin, &delta);
    std::vector<std::vector<int>> partners(m.nface + 1);
    for (int f = 1; f <= m.nface; ++f)
      for (int g = 1; g <= m.nface; ++g) {
        if (g == f || share_vertex(f, g)) continue;
        int c1 = 0, c2 = 0;
        facecross(&nd, &nnofa, &m.nface, &m.npoin, &f, &g, m.bface.data(), co.data(), &c1);
        facecross(&nd, &nnofa, &m.nface, &m.npoin, &g, &f, m.bface.data(), co.data(), &c2);
        if (c1 || c2) partners[f].push_back(g);
      }
    return partners;
  }
};

TEST(SelfCrossing, ClosedSurfacesHaveNone) {
  for (const char* file : {"sphere.mesh", "part.mesh"}) {
    SelfCheck s(file);
    const std::vector<double> before = s.m.coord;
    s.run();
    EXPECT_EQ(s.ierro, 0) << file;
    EXPECT_EQ(s.nfacr, 0) << file;
    EXPECT_EQ(s.lfacr, std::vector<int>(s.m.nface, 0));
    EXPECT_EQ(std::memcmp(before.data(), s.m.coord.data(), before.size() * sizeof(double)), 0)
        << "the caller's coordinates are only read";
    EXPECT_EQ(s.out, " calling ocfapr\n  exiting  slfintrsctfa: nface,nfacr= " +
                         dravik::ffmt::I(s.m.nface, 10) + "         0\n");
  }
}

TEST(SelfCrossing, AVertexPushedThroughTheSphere) {
  SelfCheck s("sphere.mesh");
  // Vertex 1 is the pole (0,0,1): taking it past the other pole makes its fan of faces cross
  // the far side of the surface.
  s.m.coord[2] = -1.3;
  const std::vector<double> before = s.m.coord;
  s.run();
  EXPECT_EQ(s.ierro, 0);
  EXPECT_EQ(std::memcmp(before.data(), s.m.coord.data(), before.size() * sizeof(double)), 0);
  const auto partners = s.crossing_pairs();
  int want = 0;
  for (int f = 1; f <= s.m.nface; ++f) {
    want += !partners[f].empty();
    const int g = s.lfacr[f - 1];
    EXPECT_EQ(g != 0, !partners[f].empty()) << "face " << f;
    if (g == 0) continue;
    EXPECT_NE(s.lfacr[g - 1], 0) << "partner " << g << " of " << f << " is marked too";
    EXPECT_NE(std::find(partners[f].begin(), partners[f].end(), g), partners[f].end())
        << g << " crosses " << f;
  }
  EXPECT_GT(want, 10);
  EXPECT_EQ(s.nfacr, want);
}

TEST(SelfCrossing, AnOctreeThatCannotBeBuiltIsAFailure) {
  SelfCheck s("sphere.mesh");
  s.m.coord[2] = -1.3;
  s.moctf = 20;
  s.run();
  EXPECT_EQ(s.ierro, 1);
  EXPECT_EQ(s.nfacr, 0);
  EXPECT_NE(s.out.find(" ==> no face-crossing checks\n"), std::string::npos) << s.out;
}

TEST(SelfCrossing, FacesThatCouldNotBeSearchedMakeAFailure) {
  for (int which : {0, 1}) {
    SelfCheck s("sphere.mesh");
    s.m.coord[2] = -1.3;
    (which == 0 ? s.mcloo : s.mclof) = 2;
    s.run();
    EXPECT_EQ(s.ierro, 1) << which;
    EXPECT_NE(s.out.find(which == 0 ? " warning: jerro=1 in slfintrsctfa after closoc30\n"
                                    : " warning: jerro=1 in slfintrsctfa after transfaoc\n"),
              std::string::npos);
  }
}

}  // namespace
