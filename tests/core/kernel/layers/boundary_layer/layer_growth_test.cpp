// One layer of growth apart from its insertion: the bend rule of the angle freeze on a hinge
// of two wall faces, the interface angles, counts and file of the layer statistics, and the
// wall-distance direction read from a background tetrahedron.
#include "core/kernel/layers/boundary_layer/layer_growth.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/boundary_layer/layer_generator.h"
#include "core/kernel/layers/boundary_layer/layer_rules.h"
#include "host_jump.h"
#include "in_folder.h"
#include "topology_fixture.h"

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
    s.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 2;  // the histogram is the layer road's progress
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

// ---- layer domains --------------------------------------------------------------------------

TEST(LayerDomains, OneReservedDomainPerLayerOrTheRunEnds) {
  struct Case {
    int nlayer, ndomn, mdomn, code;
  } cases[] = {{3, 2, 10, 0},
               {3, 7, 10, 0},
               {3, 8, 10, DRAVIK_EXIT_MEMORY},
               {0, 2, 10, DRAVIK_EXIT_IO},
               {-1, 2, 10, DRAVIK_EXIT_IO}};
  for (const Case& c : cases) {
    std::vector<int> tagvol(c.mdomn, 1), reflay(100, 0);
    int ndomn = c.ndomn, code = -1;
    const std::string out = capture_stdout([&] {
      code = host_jump([&] {
        detail::reserve_layer_domains(c.nlayer, &ndomn, c.mdomn, tagvol.data(), reflay.data());
      });
    });
    ASSERT_EQ(code, c.code) << out;
    if (c.code == DRAVIK_EXIT_IO) {
      EXPECT_EQ(out.rfind("  ## ERROR: BL_PRISM: INVALID NUMBER OF LAYERS ", 0), 0u);
      EXPECT_NE(out.find("\n  CORRECT YOUR DATA FILE OR CREATE .bl  FILE \n"), std::string::npos);
    }
    if (c.code == DRAVIK_EXIT_MEMORY) {
      EXPECT_EQ(out.rfind("  ## ERROR: KR_BLPRISM: INCREASE MDOMN ", 0), 0u) << out;
      EXPECT_NE(out.find("10  NEEDED "), std::string::npos) << out;
      EXPECT_EQ(out.substr(out.size() - 3), "11\n") << out;
    }
    if (c.code != 0) {
      EXPECT_EQ(ndomn, c.ndomn);
      continue;
    }
    EXPECT_EQ(ndomn, c.ndomn + c.nlayer);
    for (int k = 1; k <= c.nlayer; ++k) {
      EXPECT_EQ(reflay[k - 1], c.ndomn + k);
      EXPECT_EQ(tagvol[c.ndomn + k - 1], 2);
    }
    for (int d = 1; d <= c.ndomn; ++d) EXPECT_EQ(tagvol[d - 1], 1);
  }
}

// ---- what a layer leaves ----------------------------------------------------------------------

// Two tetrahedra on the unit right corner a = (0,0,0), b = (1,0,0), c = (0,1,0), the second apex
// given per case; six times the volume of (a, b, c, apex) is the apex's z. The first is sound.
TEST(LayerLeftovers, FlatOrInvertedTetrahedraFailTheLayerThatLeftThem) {
  struct Case {
    const char* name;
    double apex[3];
    bool dead;  // the second slot deleted
    int nflat, ninv;
  } cases[] = {
      {"sound", {0.2, 0.2, 1.0}, false, 0, 0},
      // A sliver 1e-9 thick is thin, not flat: the door would take it, a layer does not.
      {"thin", {0.5, 0.5, 1e-9}, false, 0, 0},
      // 6V = 5e-5 against a longest edge of sqrt 2: below 1e-4 of its cube.
      {"thinner than any column", {0.5, 0.5, 5e-5}, false, 0, 0},
      {"thick enough", {0.5, 0.5, 5e-4}, false, 0, 0},
      {"flat in its plane", {0.5, 0.5, 0.0}, false, 1, 0},
      // 6V = 1e-13 against a longest edge of sqrt 2: below 1e-12 of its cube.
      {"flat by a hair", {0.5, 0.5, 1e-13}, false, 1, 0},
      {"inverted", {0.2, 0.2, -0.5}, false, 0, 1},
      {"deleted", {0.5, 0.5, 0.0}, true, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, 0.5};
    coord.insert(coord.end(), c.apex, c.apex + 3);
    const std::vector<int> intmat = {1, 2, 3, 4, c.dead ? 0 : 1, 2, 3, 5};
    int code = -1;
    // The refusal is said where errors go, and not among the progress as well.
    std::string out;
    const std::string err = capture_stderr([&] {
      out = capture_stdout([&] {
        code =
            host_jump([&] { detail::refuse_flat_layer(3, 2, intmat.data(), coord.data(), false); });
      });
    });
    EXPECT_EQ(out, "") << c.name;
    if (!c.dead && c.nflat == 0 && c.ninv == 0 && c.apex[2] < 2.9e-4) {
      EXPECT_EQ(code, DRAVIK_EXIT_ERROR) << c.name;
      EXPECT_EQ(err.rfind("  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            3  LEFT           1"
                          "  TETRAHEDRA WITH SIX TIMES THE VOLUME BELOW 1.E-4 ",
                          0),
                0u)
          << c.name << "\n"
          << err;
      // Where walls meet, the layer is said not to fit there.
      std::string at_walls_out;
      const std::string at_walls = capture_stderr([&] {
        at_walls_out = capture_stdout([&] {
          code = host_jump(
              [&] { detail::refuse_flat_layer(3, 2, intmat.data(), coord.data(), true); });
        });
      });
      EXPECT_EQ(code, DRAVIK_EXIT_ERROR) << c.name;
      EXPECT_EQ(at_walls.rfind("  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            3  DOES NOT FIT "
                               "WHERE WALLS MEET (THEIR CORNERS AND EDGES):           1  ",
                               0),
                0u)
          << c.name << "\n"
          << at_walls;
      EXPECT_EQ(at_walls_out, "") << c.name;
      continue;
    }
    if (c.nflat == 0 && c.ninv == 0) {
      EXPECT_EQ(code, 0) << c.name << "\n" << err;
      EXPECT_EQ(err, "") << c.name;
      continue;
    }
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR) << c.name;
    EXPECT_EQ(err, "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            3  LEFT            " +
                       std::to_string(c.nflat) + "  FLAT AND            " + std::to_string(c.ninv) +
                       "  INVERTED TETRAHEDRA \n")
        << c.name;
  }
}

// The generator ends a run it cannot hold before reading any mesh array: no array is handed in.
TEST(LayerDomains, PrismGeneratorRefusesLayerCountsItCannotHold) {
  struct Case {
    int nlayer, ndomn, mdomn, code;
    const char* first;
  } cases[] = {{0, 2, 10, DRAVIK_EXIT_IO, "  ## ERROR: BL_PRISM: INVALID NUMBER OF LAYERS "},
               {-5, 2, 10, DRAVIK_EXIT_IO, "  ## ERROR: BL_PRISM: INVALID NUMBER OF LAYERS "},
               {9, 2, 10, DRAVIK_EXIT_MEMORY, "  ## ERROR: KR_BLPRISM: INCREASE MDOMN "},
               // reflay holds 100 layers, however many domains there is room for
               {101, 1, 1000, DRAVIK_EXIT_BUFFER, "  ## ERROR: KR_BLPRISM: INCREASE MLAYER "}};
  for (const Case& c : cases) {
    std::vector<int> iopt(500, 0), tagvol(c.mdomn, 1);
    iopt[DRAVIK_IOPT_BL_LAYERS - 1] = c.nlayer;
    int ndomn = c.ndomn, mdomn = c.mdomn, code = -1;
    int no_size = 0;  // the sizes the refusal comes before
    int* io = iopt.data();
    int* tv = tagvol.data();
    const std::string out = capture_stdout([&] {
      code = host_jump([&] {
        kr_blprism(nullptr, &no_size, io, nullptr, &no_size, &no_size, &no_size, &no_size, &no_size,
                   &no_size, &no_size, &no_size, &no_size, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &mdomn, &ndomn, nullptr, nullptr, nullptr,
                   nullptr, nullptr, tv, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &no_size, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      });
    });
    EXPECT_EQ(code, c.code) << out;
    EXPECT_EQ(out.rfind(c.first, 0), 0u) << out;
    EXPECT_EQ(ndomn, c.ndomn);
    for (int d = 1; d <= c.mdomn; ++d) EXPECT_EQ(tagvol[d - 1], 1) << d;
  }
}

// ---- vertex links ---------------------------------------------------------------------------

TEST(LayerLinks, BrokenVertexLinksAreReportedAndLeftAlone) {
  // Vertex 2 points past the two boundary points, vertex 3 at point 2 which names vertex 9;
  // vertices 1 and 4 are sound.
  const int npoin = 4, nboun = 2, nconi = 2;
  const int lpoib[4] = {1, 3, 2, 0};
  const int bconi[4] = {1, 0, 9, 0};
  const std::string out = capture_stdout(
      [&] { checklink("DOLAYER-X", &npoin, &nboun, &nconi, lpoib, bconi, nullptr, 7); });
  std::vector<std::string> lines;
  for (size_t a = 0, b; (b = out.find('\n', a)) != std::string::npos; a = b + 1)
    lines.push_back(out.substr(a, b - a));
  ASSERT_EQ(lines.size(), 3u) << out;
  // The name is cut at its given length.
  EXPECT_EQ(lines[0].rfind("  ## ERROR DOLAYER CHKLIN ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("  ## ERROR: DOLAYER CHKLIN: IP ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" LPOIB "), std::string::npos);
  EXPECT_EQ(lines[2].rfind("  BCONI(1,LPOIB(IP)) = ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[2].back(), '9');
}

// ---- extrusion ------------------------------------------------------------------------------

// cube.mesh, which also serves as the background with the distance to z = 0, and room for 20
// more vertices. Layer points and their normals are added by the tests.
struct Extrusion {
  KernelMesh k;
  int64_t izor = 0;
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, mpoin = 0, mboun = 0, mface = 0,
      melem = 0, medge = 10, npoin = 0, nboun = 0, nface = 0, nelem = 0, nedge = 0, nsurf = 6,
      ndomn = 1, nfabo = 0, mark = 1, nlayer = 2, ilayer = 1, mldat = kMldat, nlcob = 6, nplay = 0,
      nlnor = 0, irefnew = 0, npobk = 0, nelbk = 0, marbk = 1, ierro = 0, imem = 0;
  std::vector<int> iopt = std::vector<int>(500, 0);
  std::vector<double> dopt = std::vector<double>(500, 0.0);
  std::vector<double> coord, met, bconr, blnor, blsiz, blfac, bldno, dispw, sizlay{0.1, 0.2};
  std::vector<int> bconi, inpoed, ledge, blref = std::vector<int>(6, 0), tagvol{1}, bfabo, fsubo;
  std::vector<int> lpoib, lpoin, base, fbase, pmark, tmark, fmark, colpoi, coltet, bldat, bllnk,
      blprv, blnxt, blcob, ledg1, ledg2, ledg3;
  std::vector<double> coobk, metbk, disbk;
  std::vector<int> intbk, esubk, gerbk, tmrbk;

  explicit Extrusion(int room = 20) {
    EXPECT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), k));
    npoin = k.npoin, nelem = melem = k.nelem, nface = mface = k.nface, nboun = mboun = k.nboun;
    mpoin = npoin + room;
    coord = k.coord;
    coord.resize(3 * mpoin, 0.0);
    met.assign(6 * mpoin, 0.0);
    for (int ip = 1; ip <= mpoin; ++ip) set_metric(ip, 1.0);
    lpoib = k.lpoib;
    lpoib.resize(mpoin, 0);
    base = k.base;
    base.resize(mpoin, 0);
    for (auto* v : {&lpoin, &pmark, &colpoi, &bllnk, &blprv, &blnxt, &ledg1, &gerbk})
      v->assign(mpoin, 0);
    bldno.assign(3 * mpoin, 0.0);
    dispw.assign(mpoin, -1.0);
    fbase.assign(mboun + 1, 0);
    bconi.assign(6 * mboun, 0);
    bconr.assign(5 * mboun, 0.0);
    tmark.assign(nelem, 0);
    fmark.assign(nface, 0);
    coltet.assign(nelem, 1);
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge, 0);
    npobk = k.npoin, nelbk = k.nelem;
    coobk = k.coord;
    intbk = k.intmat;
    esubk = k.esuel;
    tmrbk.assign(nelbk, 0);
    metbk.assign(6 * npobk, 0.0);
    disbk.assign(npobk, 0.0);
    for (int ip = 1; ip <= npobk; ++ip) {
      metbk[6 * (ip - 1)] = metbk[6 * (ip - 1) + 3] = metbk[6 * (ip - 1) + 5] = 1.0;
      disbk[ip - 1] = coobk[3 * (ip - 1) + 2];
    }
    for (int ie = nelem; ie >= 1; --ie)
      for (int j = 1; j <= 4; ++j) gerbk[k.tet(j, ie) - 1] = ie;
  }
  void set_metric(int ip, double size) {
    double* m = &met[6 * (ip - 1)];
    m[0] = m[3] = m[5] = 1.0 / (size * size);
    m[1] = m[2] = m[4] = 0.0;
  }
  // The vertex nearest to p.
  int vertex_at(double x, double y, double z) const {
    int best = 0;
    double bd = 1e30;
    for (int ip = 1; ip <= k.npoin; ++ip) {
      const double* c = k.xyz(ip);
      const double d = (c[0] - x) * (c[0] - x) + (c[1] - y) * (c[1] - y) + (c[2] - z) * (c[2] - z);
      if (d < bd) bd = d, best = ip;
    }
    return best;
  }
  // A layer point on vertex ip with the given unit directions (volume normals).
  int add_point(int ip, std::vector<std::array<double, 3>> dirs, int colour = 1) {
    ++nplay;
    bldat.resize(kMldat * nplay, 0);
    int* rec = &bldat[kMldat * (nplay - 1)];
    rec[0] = ip;
    rec[2] = static_cast<int>(dirs.size());
    for (const auto& d : dirs) {
      ++nlnor;
      rec[3 + static_cast<int>(&d - dirs.data())] = nlnor;
      blnor.insert(blnor.end(), d.begin(), d.end());
      blcob.insert(blcob.end(), {0, 0, 0, 7, 7, ip});
      blsiz.push_back(0.0);
      blfac.push_back(1.0);
    }
    bllnk[ip - 1] = nplay;
    colpoi[ip - 1] = colour;
    ledg2.assign(nlnor, 0);
    ledg3.assign(nlnor, 0);
    return nplay;
  }
  int& normal(int row, int inor) { return blcob[6 * (inor - 1) + row - 1]; }
  int& point(int row, int ipl) { return bldat[kMldat * (ipl - 1) + row - 1]; }
  int run(std::string* out) {
    int code = 0;
    *out = capture_stdout([&] {
      code = host_jump([&] {
        extrudelay(&izor, &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr, &mpoin,
                   &mboun, &mface, &melem, &medge, &npoin, &nboun, &nface, &nelem, &nedge,
                   coord.data(), bconi.data(), bconr.data(), k.im(), k.ev(), k.bf(), k.fs(),
                   nullptr, k.lfasu.data(), inpoed.data(), ledge.data(), nullptr, &nsurf,
                   blref.data(), nullptr, &ndomn, tagvol.data(), &nfabo, bfabo.data(), fsubo.data(),
                   nullptr, nullptr, lpoib.data(), lpoin.data(), base.data(), fbase.data(), &mark,
                   pmark.data(), tmark.data(), fmark.data(), nullptr, met.data(), nullptr, nullptr,
                   nullptr, nullptr, nullptr, colpoi.data(), coltet.data(), nullptr, &nlayer,
                   sizlay.data(), &ilayer, nullptr, &mldat, &nlcob, &nplay, &nlnor, bldat.data(),
                   nullptr, bllnk.data(), blprv.data(), blnxt.data(), blnor.data(), blsiz.data(),
                   blfac.data(), blcob.data(), nullptr, bldno.data(), dispw.data(), nullptr,
                   nullptr, nullptr, ledg1.data(), &irefnew, ledg2.data(), ledg3.data(), nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &npobk, &nelbk,
                   nullptr, coobk.data(), metbk.data(), gerbk.data(), intbk.data(), esubk.data(),
                   nullptr, nullptr, nullptr, nullptr, disbk.data(), &marbk, tmrbk.data(), nullptr,
                   &ierro, &imem);
      });
    });
    return code;
  }
};

TEST(Extrusion, EveryNormalOfAPointMakesAVertexAtItsStep) {
  Extrusion e;
  const int ip = e.vertex_at(0.5, 0.5, 0.0);
  const double s = std::sqrt(0.5);
  e.add_point(ip, {{0, 0, 1}, {s, 0, s}, {0, s, s}});
  e.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 2;  // the extrusion's counts are the road's progress
  std::string out;
  ASSERT_EQ(e.run(&out), 0) << out;
  ASSERT_EQ(e.npoin, e.k.npoin + 3);
  EXPECT_EQ(e.nboun, e.k.nboun);
  const double* x0 = e.k.xyz(ip);
  for (int inor = 1; inor <= 3; ++inor) {
    const int q = e.k.npoin + inor;
    EXPECT_EQ(e.normal(3, inor), q);
    EXPECT_EQ(e.ledg1[q - 1], inor);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(e.coord[3 * (q - 1) + i], x0[i] + 0.1 * e.blnor[3 * (inor - 1) + i], 1e-15);
    // The distance to the wall z = 0 and its direction, from the background.
    EXPECT_NEAR(e.dispw[q - 1], e.coord[3 * (q - 1) + 2], 1e-12);
    EXPECT_NEAR(e.bldno[3 * (q - 1) + 2], 1.0, 1e-12);
    EXPECT_EQ(e.normal(4, inor), 0);
    EXPECT_EQ(e.normal(5, inor), 0);
  }
  EXPECT_EQ(e.blnxt[ip - 1], e.k.npoin + 3);
  EXPECT_EQ(e.irefnew, 10000);
  EXPECT_NE(out.find("         3 points created          0 on boundary         0 normal(s) "
                     "deactivated         0 on surface         0 on lines\n"),
            std::string::npos)
      << out;
}

TEST(Extrusion, StepAboveTheMetricSizeTakesTheLayerBelowExceptAtTheWall) {
  Extrusion e;
  const int wall = e.vertex_at(0.5, 0.5, 0.0);
  const int up = e.vertex_at(0.5, 0.5, 0.5), below = e.vertex_at(0.5, 0.5, 0.25);
  ASSERT_NE(up, below);
  e.add_point(wall, {{0, 0, 1}}, 1);
  e.add_point(up, {{0, 0, 1}}, 2);
  e.blprv[up - 1] = below;
  for (int ip : {wall, up}) e.set_metric(ip, 0.05);
  const double* a = e.k.xyz(up);
  const double* b = e.k.xyz(below);
  const double thickness = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                     (a[2] - b[2]) * (a[2] - b[2]));
  std::string out;
  ASSERT_EQ(e.run(&out), 0) << out;
  EXPECT_DOUBLE_EQ(e.blsiz[0], 0.1);  // the wall keeps sizlay(1)
  EXPECT_DOUBLE_EQ(e.blsiz[1], thickness);
  EXPECT_NEAR(e.coord[3 * e.k.npoin + 2], e.k.xyz(wall)[2] + 0.1, 1e-15);
  EXPECT_NEAR(e.coord[3 * (e.k.npoin + 1) + 2], a[2] + thickness, 1e-15);
  // Without the finer metric both take their layer heights.
  Extrusion f;
  f.add_point(wall, {{0, 0, 1}}, 1);
  f.add_point(up, {{0, 0, 1}}, 2);
  f.blprv[up - 1] = below;
  ASSERT_EQ(f.run(&out), 0) << out;
  EXPECT_DOUBLE_EQ(f.blsiz[1], 0.2);
}

TEST(Extrusion, MetricLengthFreezeFromItsFirstLayer) {
  EXPECT_TRUE(detail::length_freezes(0.4));
  EXPECT_TRUE(detail::length_freezes(1.6));
  EXPECT_FALSE(detail::length_freezes(0.41));
  EXPECT_FALSE(detail::length_freezes(1.59));
  // A body face of two wall points a, b and a vertex d without a layer record, its edges to d
  // between 1.1 and 3.5 times a-b: with the isotropic size |ab| / L at every vertex, a-b
  // measures L and the edges to d stay inside (0.4, 1.6).
  Extrusion probe;
  const int a = probe.vertex_at(0.5, 0.5, 0);
  int b = 0, d = 0;
  double ab = 1e30;
  auto dist = [&probe](int p, int q) {
    const double* x = probe.k.xyz(p);
    const double* y = probe.k.xyz(q);
    return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                     (x[2] - y[2]) * (x[2] - y[2]));
  };
  for (int q = 1; q <= probe.k.npoin; ++q)
    if (q != a && probe.k.xyz(q)[2] == 0 && dist(a, q) < ab) ab = dist(a, q), b = q;
  for (int q = 1; q <= probe.k.npoin && d == 0; ++q)
    if (probe.k.xyz(q)[2] == 0 && dist(a, q) > 1.1 * ab && dist(a, q) < 3.5 * ab &&
        dist(b, q) > 1.1 * ab && dist(b, q) < 3.5 * ab)
      d = q;
  ASSERT_NE(d, 0);
  struct Case {
    int first, ilayer;
    double length;
    bool freezes;
  } cases[] = {{3, 1, 0.39, false}, {3, 2, 0.39, false}, {3, 3, 0.39, true},
               {0, 3, 0.39, false}, {1, 1, 0.41, false}, {1, 1, 0.39, true}};
  for (const Case& c : cases) {
    Extrusion e;
    e.bfabo = {a, b, d, 1};
    e.fsubo = {0, 0, 0, 0};
    e.nfabo = 1;
    for (int ip : {a, b}) e.add_point(ip, {{0, 0, 1}});
    for (int ip : {a, b, d}) e.set_metric(ip, ab / c.length);
    e.iopt[DRAVIK_IOPT_BL_METRIC_FREEZE - 1] = c.first;
    e.ilayer = c.ilayer;
    e.nlayer = 3;
    e.sizlay = {0.01, 0.01, 0.01};
    std::string out;
    ASSERT_EQ(e.run(&out), 0) << out;
    const std::string why = std::to_string(c.first) + " " + std::to_string(c.ilayer);
    for (int ipl = 1; ipl <= 2; ++ipl) {
      EXPECT_EQ(e.point(3, ipl), c.freezes ? -1 : 1) << why;
      EXPECT_EQ(e.point(kMldat, ipl), c.freezes ? 1 : 0) << why;
    }
    EXPECT_EQ(e.blnxt[a - 1], c.freezes ? 0 : e.normal(3, 1)) << why;
    EXPECT_EQ(e.npoin - e.k.npoin, c.freezes ? 0 : 2) << why;
    EXPECT_EQ(out.find("frozen (metric length)") != std::string::npos, c.freezes) << why;
  }
}

TEST(Extrusion, WrongSizeOrKindEndsTheRunAndAFullMeshStopsIt) {
  {
    Extrusion e;
    e.add_point(e.vertex_at(0.5, 0.5, 0), {{0, 0, 1}});
    e.blfac[0] = 0.0;
    std::string out;
    EXPECT_EQ(e.run(&out), DRAVIK_EXIT_ERROR);
    EXPECT_NE(out.find("  ## ERROR: EXTRUDELAY: NORMAL WITH WRONG SIZE "), std::string::npos);
  }
  {
    Extrusion e;
    e.add_point(e.vertex_at(0.5, 0.5, 0), {{0, 0, 1}});
    e.normal(1, 1) = 7;
    std::string out;
    EXPECT_EQ(e.run(&out), DRAVIK_EXIT_ERROR);
    EXPECT_NE(out.find("  ## ERROR: EXTRUDELAY : UNKNOWN NORMAL BDRY CONDITION "),
              std::string::npos);
  }
  {
    Extrusion e(1);
    e.add_point(e.vertex_at(0.5, 0.5, 0), {{0, 0, 1}});
    e.add_point(e.vertex_at(0.25, 0.5, 0), {{0, 0, 1}});
    std::string out;
    EXPECT_EQ(e.run(&out), 0);
    EXPECT_EQ(e.imem, 1);
    EXPECT_EQ(e.npoin, e.k.npoin + 1);
    EXPECT_NE(out.find("  ## ERROR: EXTRUDELAY: INCREASE MPOIN "), std::string::npos);
    EXPECT_EQ(out.find("points created"), std::string::npos);
  }
}

TEST(Extrusion, StatisticsFileOnlyWhenAsked) {
  const std::string dir = temp_dir();
  InFolder here(dir);
  for (int verbosity : {0, 3}) {
    Extrusion e;
    e.iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
    e.add_point(e.vertex_at(0.5, 0.5, 0), {{0, 0, 1}});
    std::string out;
    ASSERT_EQ(e.run(&out), 0);
    EXPECT_EQ(std::ifstream("stats-extrudelay.dat").good(), verbosity == 3);
  }
  const auto lines = lines_of("stats-extrudelay.dat");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "#ilayer, created, onbdry, metsiz, laysiz, frzcol, frzmet");
  EXPECT_EQ(lines[1], "      1,       1,      0,      0,      1,      0,      0");
}

}  // namespace
}  // namespace dravik::test
