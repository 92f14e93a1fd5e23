// One layer of growth apart from its insertion: the bend rule of the angle freeze on a hinge
// of two wall faces, the interface angles, counts and file of the layer statistics, and the
// wall-distance direction read from a background tetrahedron.
#include "core/kernel/boundary_layer/layer_growth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/boundary_layer/layer_rules.h"
#include "core/kernel/options/option_slots.h"
#include "host_jump.h"
#include "in_folder.h"

namespace dravik::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMldat = 9;

// ---- the bend rule --------------------------------------------------------------------------

TEST(BendRule, SharpNextLayerAngleBendingMoreThanTheWallFreezes) {
  struct Case {
    double angle0, angle1;
    bool freezes;
  } cases[] =
      {
          {180, 150, true},  {180, 151, false}, {180, 250, true},  {180, 249, false},
          {180, 180, false}, {120, 115, true},  {120, 118, false}, {120, 250, true},
          {100, 150, false},  // sharp, but bends less than the wall
      };
  for (const Case& c : cases)
    EXPECT_EQ(detail::bend_freezes(c.angle0, c.angle1), c.freezes) << c.angle0 << " " << c.angle1;
}

// Two wall faces (a, b, c) and (b, a, d) hinged on a-b, c on +y, d on -y turned down by `wall`
// degrees; their tops 5..8 at height 0.1, d's top turned about the top edge by `next` degrees
// (down for angles below 180, up above). Vertex i + 4 is the top of vertex i.
struct Hinge {
  std::vector<double> coord;
  std::vector<int> bfabo{1, 2, 3, 0, 2, 1, 4, 0};
  std::vector<int> fsubo{0, 0, 2, 0, 0, 0, 1, 0};
  std::vector<double> rfabo;
  std::vector<int> bldat, bllnk, blnxt;
  Hinge(double wall, double next) {
    const double h = 0.1, w = (180 - wall) * kPi / 180, n = (180 - next) * kPi / 180;
    coord = {0, 0, 0, 1, 0, 0, 0.5, 1, 0, 0.5, -std::cos(w), -std::sin(w),
             0, 0, h, 1, 0, h, 0.5, 1, h, 0.5, -std::cos(n), h - std::sin(n)};
    // Outward unit normals (P3 - P1) x (P2 - P1) of the two wall faces.
    rfabo = {0, 0, -1, 0, -std::sin(w), -std::cos(w)};
    bllnk = {1, 2, 3, 4, 0, 0, 0, 0};
    blnxt = {5, 6, 7, 8, 0, 0, 0, 0};
    bldat.assign(kMldat * 4, 0);
    for (int i = 0; i < 4; ++i) bldat[kMldat * i] = i + 1, bldat[kMldat * i + 2] = 1;
  }
  std::string run() {
    const int ndimn = 3, nnode = 4, nfabo = 2, mldat = kMldat;
    int npoin = 8;
    return capture_stdout([&] {
      kr_blfreezeangle(
          nullptr, nullptr, nullptr, nullptr, &ndimn, &nnode, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, &npoin, nullptr, nullptr, nullptr, nullptr, coord.data(),
          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, &nfabo, bfabo.data(), fsubo.data(), nullptr, rfabo.data(), nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr, &mldat, nullptr, nullptr, nullptr, nullptr, nullptr,
          bldat.data(), nullptr, nullptr, bllnk.data(), nullptr, blnxt.data(), nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }
};

TEST(EdgeAngle, HingeAnglesMatchTheConstruction) {
  // Turning d down gives the angle below 180, up above it.
  for (double want : {120.0, 150.0, 180.0, 215.0, 260.0}) {
    Hinge g(180, want);
    const int ndimn = 3, npoin = 8;
    const int tet[4] = {5, 7, 6, 8};
    // The unit normals of the top faces as the freeze takes them, (P3 - P1) x (P2 - P1).
    const double t = (180 - want) * kPi / 180;
    const double n1[3] = {0, 0, -1}, n2[3] = {0, -std::sin(t), -std::cos(t)};
    double dot = 0, angle = 0;
    kr_edgeangle(&ndimn, &npoin, g.coord.data(), tet, n1, n2, &dot, &angle);
    EXPECT_NEAR(angle, want, 1e-9);
    EXPECT_NEAR(dot, std::cos(t), 1e-12);
  }
}

TEST(AngleFreeze, FreezesTheFourVerticesOfASharpEdgeOnly) {
  struct Case {
    double wall, next;
    bool freezes;
  } cases[] = {{180, 140, true}, {180, 155, false}, {180, 255, true}, {180, 245, false},
               {120, 115, true}, {120, 118, false}, {180, 180, false}};
  for (const Case& c : cases) {
    Hinge g(c.wall, c.next);
    const std::string out = g.run();
    for (int v = 1; v <= 4; ++v) {
      const int n = g.bldat[kMldat * (v - 1) + 2];
      EXPECT_EQ(n, c.freezes ? -1 : 1) << c.wall << " " << c.next << " vertex " << v;
      EXPECT_EQ(g.blnxt[v - 1], c.freezes ? 0 : v + 4);
      EXPECT_EQ(g.bldat[kMldat * (v - 1) + kMldat - 1], c.freezes ? 1 : 0);
    }
    // A sweep that froze is followed by one that freezes nothing.
    const std::string want =
        c.freezes ? " nfreeze            4\n nfreeze            0\n" : " nfreeze            0\n";
    EXPECT_EQ(out, want) << c.wall << " " << c.next;
  }
}

// ---- layer statistics -----------------------------------------------------------------------

// Two interface faces (1, 2, 3) and (2, 1, 4) of layer 1 (reflay 2) on edge 1-2, d placed by
// the case, and `front` more front vertices (colour 1) that kept their normal.
struct Interface2 {
  std::vector<double> coord;
  std::vector<int> bfabo{1, 2, 3, 1, 2, 1, 4, 2}, fsubo{0, 0, 2, 0, 0, 0, 1, 0};
  std::vector<int> intmat{1, 2, 3, 4, 1, 2, 4, 3}, coltet{2, 2};
  std::vector<double> helem{0.25, 0.0625};
  std::vector<int> fmark{0, 0}, colpoi, bllnk, bldat;
  std::vector<int> iopt = std::vector<int>(500, 0);
  int mark = 4, reflay = 2, ilayer = 1;
  Interface2(const double d[3], int front) {
    coord = {0, 0, 0, 1, 0, 0, 0.5, 1, 0, d[0], d[1], d[2]};
    const int npoin = 4 + front;
    coord.resize(3 * npoin, 0.0);
    colpoi.assign(npoin, 0);
    bllnk.assign(npoin, 0);
    bldat.assign(kMldat * (front + 1), 0);
    for (int i = 1; i <= front; ++i) {
      colpoi[4 + i - 1] = 1;
      bllnk[4 + i - 1] = i;
      bldat[kMldat * (i - 1) + 3] = i;  // its first normal
    }
  }
  int npoin() const { return static_cast<int>(colpoi.size()); }
  int run(std::string* out) {
    const int nnode = 4, nelem = 2, nfabo = 2, mldat = kMldat, np = npoin();
    int code = 0;
    *out = capture_stdout([&] {
      code = host_jump([&] {
        kr_bllaystats(
            nullptr, nullptr, iopt.data(), nullptr, nullptr, &nnode, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &np, &nelem, nullptr,
            nullptr, coord.data(), intmat.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, fmark.data(), &mark, nullptr, nullptr,
            helem.data(), nullptr, nullptr, nullptr, nullptr, &nfabo, bfabo.data(), fsubo.data(),
            nullptr, nullptr, nullptr, nullptr, &reflay, &ilayer, nullptr, &mldat, nullptr, nullptr,
            nullptr, nullptr, nullptr, bldat.data(), bllnk.data(), nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, colpoi.data(), coltet.data(), nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      });
    });
    return code;
  }
};

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(LayerStats, InterfaceAngleFallsInTheBinOfTheFold) {
  // Faces (0,0,0) (1,0,0) (0.5,1,0) with normal +z and a second face through the far vertex d.
  struct Case {
    double d[3];
    const char* bin_line;
    double angle;
  } cases[] = {
      {{0.5, -1, 0}, "      180. < A <   200.               1       100.00 %", 180},
      {{0.5, 0, 1}, "      240. < A <   360.               1       100.00 %", 270},
      {{0.5, 0, -1}, "       80. < A <   100.               1       100.00 %", 90},
  };
  for (const Case& c : cases) {
    Interface2 s(c.d, 0);
    std::string out;
    ASSERT_EQ(s.run(&out), 0);
    EXPECT_NE(out.find(std::string(c.bin_line) + "\n"), std::string::npos) << out;
    char minmax[64];
    std::snprintf(minmax, sizeof minmax, "      Min:%6.1f  Max:%6.1f", c.angle, c.angle);
    EXPECT_NE(out.find(minmax), std::string::npos) << out;
    EXPECT_EQ(s.mark, 6);  // two stamps per call
  }
}

TEST(LayerStats, ProductOfOppositeNormalsRoundingPastMinusOneIsAFold) {
  const double nf[3] = {1, 0, 0};
  const double nb[3] = {-1 - 4e-16, 0, 0};
  // Folded flat: the two ends of the range, not a NaN.
  EXPECT_NEAR(detail::fold_angle(nf, nb, 1.0), 360.0, 1e-9);
  EXPECT_NEAR(detail::fold_angle(nf, nb, -1.0), 0.0, 1e-9);
  const double same[3] = {1 + 4e-16, 0, 0};
  EXPECT_DOUBLE_EQ(detail::fold_angle(nf, same, -1.0), 180.0);
}

TEST(LayerStats, FileHasOneLinePerLayerAndStarsForLargeCounts) {
  const std::string dir = temp_dir();
  InFolder here(dir);
  const double flat[3] = {0.5, -1, 0};
  Interface2 s(flat, 1200);
  std::string out;
  ASSERT_EQ(s.run(&out), 0);
  EXPECT_FALSE(std::ifstream("blstats.dat").good()) << "written on a quiet run";
  s.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 3;
  ASSERT_EQ(s.run(&out), 0);
  EXPECT_NE(out.find("      Inserted : 1200  Rejected:    0\n"), std::string::npos) << out;
  s.ilayer = 2;
  s.reflay = 2;
  ASSERT_EQ(s.run(&out), 0);
  const auto lines = lines_of("blstats.dat");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "# ilayer n_inserted n_rejected helem_min helem_max n_angles histo_angles(x12)");
  EXPECT_EQ(lines[1].size(), 77u);
  EXPECT_EQ(lines[1].substr(0, 36), "  1 ***   0  0.062  0.250   1   0   ");
  EXPECT_EQ(lines[2].substr(0, 4), "  2 ");
  // Bin 9 holds the flat edge.
  EXPECT_EQ(lines[1].substr(29 + 8 * 4, 4), "   1");
}

TEST(LayerStats, InterfaceFaceWithoutAThirdVertexEndsTheRun) {
  const double flat[3] = {0.5, -1, 0};
  Interface2 s(flat, 0);
  s.bfabo = {1, 2, 3, 1, 2, 1, 1, 2};  // the second face repeats vertex 1
  std::string out;
  EXPECT_EQ(s.run(&out), DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("## ERROR kr_bllaystats : invalid bfabo."), std::string::npos);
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
