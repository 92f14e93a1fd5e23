// Crossing tests of segments and triangles and their repair, checked against hand-placed
// geometry: closest points by orthogonality, areas by the cross product, the surface left as
// it was when a repair cannot be made.
#include "core/kernel/generation/meshers/surface_crossings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "in_folder.h"

namespace dravik::test {
namespace {

using P = std::array<double, 3>;

struct Cross {
  int icros = -1, ierro = -1;
  double x12 = -7, x34 = -7;
  std::string out;
};

Cross sidcros(const P& a, const P& b, const P& c, const P& d) {
  Cross r;
  r.out = capture_stdout([&] {
    kr_sidcros(a.data(), b.data(), c.data(), d.data(), &r.icros, &r.x12, &r.x34, &r.ierro);
  });
  return r;
}

TEST(SegmentCrossing, CasesAtTheTolerances) {
  struct Case {
    const char* name;
    P a, b, c, d;
    int icros, ierro;
    const char* says;  // the first message line, "" for none
  };
  const Case cases[] = {
      {"end point of one", {0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1, 0, ""},
      {"1e-6 apart", {0, 0, 0}, {1, 0, 0}, {0.5, -1, 1e-6}, {0.5, 1, 1e-6}, 1, 0, ""},
      {"1e-4 apart", {0, 0, 0}, {1, 0, 0}, {0.5, -1, 1e-4}, {0.5, 1, 1e-4}, 0, 0, ""},
      {"skew, closest points outside", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 0, 0, ""},
      {"collinear overlap",
       {0, 0, 0},
       {1, 0, 0},
       {0.5, 0, 0},
       {2, 0, 0},
       0,
       1,
       " todo : kr_sidcros: degenrated case ! "},
      {"short first",
       {0, 0, 0},
       {1e-8, 0, 0},
       {0.5, -1, 0},
       {0.5, 1, 0},
       0,
       1,
       " degenerated edge on input "},
      {"short second",
       {0, 0, 0},
       {1, 0, 0},
       {0.5, 0, 0},
       {0.5, 1e-8, 0},
       0,
       1,
       " degenerated edge on input "},
  };
  for (const Case& c : cases) {
    const Cross r = sidcros(c.a, c.b, c.c, c.d);
    EXPECT_EQ(r.icros, c.icros) << c.name;
    EXPECT_EQ(r.ierro, c.ierro) << c.name;
    if (*c.says == '\0') {
      EXPECT_TRUE(r.out.empty()) << c.name << ": " << r.out;
    } else {
      EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << c.name << ": " << r.out;
    }
  }
  // The collinear case says why, then four projections.
  const Cross col = sidcros({0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {2, 0, 0});
  int dots = 0;
  for (size_t at = col.out.find(" dot123 "); at != std::string::npos;
       at = col.out.find(" dot123 ", at + 1))
    ++dots;
  EXPECT_EQ(dots, 4) << col.out;
  // The end-point crossing: parameters 1 along the first, 1/2 along the second.
  const Cross end = sidcros({0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {1, 1, 0});
  EXPECT_DOUBLE_EQ(end.x12, 1.0);
  EXPECT_DOUBLE_EQ(end.x34, 0.5);
}

TEST(SegmentCrossing, ParametersNameTheClosestPoints) {
  // Closest points: the segment between them is orthogonal to both directions.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int k = 0; k < 50; ++k) {
    P p[4];
    for (P& q : p)
      for (double& v : q) v = u(rng);
    const Cross r = sidcros(p[0], p[1], p[2], p[3]);
    ASSERT_EQ(r.ierro, 0);
    double w[3], d1[3], d2[3];
    for (int i = 0; i < 3; ++i) {
      d1[i] = p[1][i] - p[0][i];
      d2[i] = p[3][i] - p[2][i];
      w[i] = (p[0][i] + r.x12 * d1[i]) - (p[2][i] + r.x34 * d2[i]);
    }
    EXPECT_NEAR(w[0] * d1[0] + w[1] * d1[1] + w[2] * d1[2], 0.0, 1e-12);
    EXPECT_NEAR(w[0] * d2[0] + w[1] * d2[1] + w[2] * d2[2], 0.0, 1e-12);
  }
}

TEST(SegmentCrossing, ValidEdge) {
  const std::vector<double> coord = {0, 0, 0, 1, 2, 2};
  const int ndimn = 3, npoin = 2, one = 1, two = 2;
  double len2 = -1;
  int ierro = -1;
  kr_validedge(&ndimn, &npoin, coord.data(), &one, &two, &len2, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_DOUBLE_EQ(len2, 9.0);
  kr_validedge(&ndimn, &npoin, coord.data(), &two, &two, &len2, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(len2, 0.0);
}

// The unit square of z = 0 cut along (1, 3) into faces 1 and 2, and a third triangle apart.
struct Surf {
  std::vector<double> coord;
  std::vector<int> bface, fsufa, lfasu;
  int npoin = 0, nface = 0, mpoin = 0, mface = 0;
  int nnode = 4, ndimn = 3;
  int mark = 0;
  std::vector<int> pmark, fmark;

  Surf(const std::array<P, 3>& third, int room_points, int room_faces) {
    const P pts[7] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, third[0], third[1], third[2]};
    npoin = 7;
    mpoin = npoin + room_points;
    coord.assign(3 * mpoin, 0.0);
    for (int i = 0; i < npoin; ++i)
      for (int d = 0; d < 3; ++d) coord[3 * i + d] = pts[i][d];
    nface = 3;
    mface = nface + room_faces;
    bface.assign(4 * mface, 0);
    fsufa.assign(4 * mface, 0);
    lfasu.assign(mface, 0);
    const int tri[3][3] = {{1, 2, 3}, {1, 3, 4}, {5, 6, 7}};
    for (int f = 0; f < 3; ++f) {
      for (int j = 0; j < 3; ++j) bface[4 * f + j] = tri[f][j];
      lfasu[f] = f < 2 ? 1 : 2;
    }
    fsufa[4 * 0 + 1] = 2;  // face 1, edge (3, 1)
    fsufa[4 * 1 + 2] = 1;  // face 2, edge (1, 3)
    pmark.assign(mpoin, 0);
    fmark.assign(mface, 0);
  }
  const double* x(int ip) const { return &coord[3 * (ip - 1)]; }
  // Signed area of face f seen from +z.
  double area_z(int f) const {
    const double* a = x(bface[4 * (f - 1)]);
    const double* b = x(bface[4 * (f - 1) + 1]);
    const double* c = x(bface[4 * (f - 1) + 2]);
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
  }
};

struct Repair {
  int icros = -1, imem = -1, ierro = -1;
  std::string out;
};

Repair facecross(Surf& s, int iface, int jface) {
  Repair r;
  r.out = capture_stdout([&] {
    kr_facecross(&s.ndimn, &s.nnode, &s.mpoin, &s.mface, &s.npoin, &s.nface, &iface, &jface,
                 s.coord.data(), s.bface.data(), s.fsufa.data(), s.lfasu.data(), &s.mark,
                 s.pmark.data(), s.fmark.data(), &r.icros, &r.imem, &r.ierro);
  });
  return r;
}

// A vertical triangle whose side (5, 6) pierces face 1 at (0.6, 0.2, 0).
const std::array<P, 3> kPiercing = {P{0.6, 0.2, -0.5}, P{0.6, 0.2, 0.5}, P{2, 2, 0.3}};

TEST(FaceCrossing, PiercedFaceIsRetriangulatedAroundTheCrossingPoint) {
  Surf s(kPiercing, 3, 6);
  const Repair r = facecross(s, 1, 3);
  EXPECT_EQ(r.icros, 1);
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(r.imem, 0);
  ASSERT_EQ(s.npoin, 8);
  EXPECT_DOUBLE_EQ(s.x(8)[0], 0.6);
  EXPECT_DOUBLE_EQ(s.x(8)[1], 0.2);
  EXPECT_DOUBLE_EQ(s.x(8)[2], 0.0);
  // The live triangles on the new point tile face 1, positively seen from +z.
  double area = 0;
  int around = 0;
  for (int f = 1; f <= s.nface; ++f) {
    if (s.bface[4 * (f - 1)] <= 0) continue;
    bool holds = false;
    for (int j = 0; j < 3; ++j) holds = holds || s.bface[4 * (f - 1) + j] == 8;
    if (!holds) continue;
    ++around;
    EXPECT_GT(s.area_z(f), 0.0);
    area += s.area_z(f);
  }
  EXPECT_EQ(around, 3);
  EXPECT_NEAR(area, 0.5, 1e-14);
}

TEST(FaceCrossing, NoRoomForTheCrossingPoint) {
  Surf s(kPiercing, 0, 6);
  const auto bface = s.bface;
  const Repair r = facecross(s, 1, 3);
  EXPECT_EQ(r.imem, 1);
  EXPECT_EQ(r.ierro, 100);
  EXPECT_EQ(s.npoin, 7);
  EXPECT_EQ(s.bface, bface);
}

TEST(FaceCrossing, APointThatCannotBeInsertedIsTakenBack) {
  // Room for the point but not for the new triangles: the re-triangulation is refused.
  Surf s(kPiercing, 3, 0);
  const auto bface = s.bface;
  const Repair r = facecross(s, 1, 3);
  EXPECT_NE(r.ierro, 0);
  EXPECT_EQ(r.imem, 1);  // the triangles had no room
  EXPECT_EQ(s.npoin, 7) << "a point in no triangle stays counted";
  EXPECT_EQ(s.bface, bface);
}

TEST(EdgeCrossing, CrossingEdgesAreSplitOnceAtTheirCrossing) {
  // Side (5, 6) of a vertical triangle crosses the square's diagonal (1, 3) at (0.4, 0.4, 0).
  const std::array<P, 3> tri = {P{0.1, 0.7, 0}, P{0.7, 0.1, 0}, P{0.4, 0.4, 1}};
  struct Case {
    const char* name;
    double eps;
    int room, npoin, nedge, imem, ierro;
  };
  const Case cases[] = {
      {"split", 1e-3, 2, 8, 12, 0, 0},
      {"within eps of an end", 0.6, 2, 7, 8, 0, 0},
      {"no room", 1e-3, 0, 7, 8, 1, 100},
  };
  for (const Case& c : cases) {
    Surf s(tri, c.room, 0);
    const int medge = 20;
    std::vector<int> inpoed(2 * medge, 0), ledge(medge, 0), ledg1(s.mpoin, 0);
    int nedge = 0, imem = -1, ierro = -1;
    const std::string dir = temp_dir();
    InFolder here(dir);
    const std::string out = capture_stdout([&] {
      kr_crossedge(&c.eps, &s.ndimn, &s.nnode, &s.mpoin, &s.mface, &s.npoin, &s.nface,
                   s.coord.data(), s.bface.data(), s.fsufa.data(), s.lfasu.data(), &s.mark,
                   s.pmark.data(), s.fmark.data(), &medge, &nedge, inpoed.data(), ledge.data(),
                   ledg1.data(), &imem, &ierro);
    });
    EXPECT_EQ(s.npoin, c.npoin) << c.name;
    EXPECT_EQ(nedge, c.nedge) << c.name;
    EXPECT_EQ(imem, c.imem) << c.name;
    EXPECT_EQ(ierro, c.ierro) << c.name;
    if (c.npoin == 8) {
      EXPECT_NEAR(s.x(8)[0], 0.4, 1e-15);
      EXPECT_NEAR(s.x(8)[1], 0.4, 1e-15);
      EXPECT_NEAR(s.x(8)[2], 0.0, 1e-15);
      // The two crossing edges are gone; the new point ends four live edges.
      int live = 0, at_new = 0;
      for (int e = 0; e < nedge; ++e) {
        if (inpoed[2 * e] == 0) continue;
        ++live;
        at_new += inpoed[2 * e] == 8 || inpoed[2 * e + 1] == 8;
      }
      EXPECT_EQ(live, 10);
      EXPECT_EQ(at_new, 4);
      EXPECT_NE(out.find(" npoin "), std::string::npos);
      // A split pass writes its picture only when asked.
      EXPECT_NE(access("debug.meshb", F_OK), 0);
    }
  }
}

}  // namespace
}  // namespace dravik::test
