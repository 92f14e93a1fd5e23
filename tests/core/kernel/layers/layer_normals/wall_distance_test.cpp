// Wall-distance corrections of layer normals on cube.mesh with the mesh as its own background:
// stretch factors against hand values of linear distance fields, the ring pass and layer-column
// links (the ring pass's exit is in wall_distance_limits_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "floor_wall.h"
#include "tests/support/capture.h"
#include "tests/support/host_jump.h"
#include "tests/support/in_folder.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using dravik::test::wall::Floor;

int count_lines(const std::string& s, const std::string& what) {
  int c = 0;
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++c;
  return c;
}

struct StretchCase {
  const char* name;
  double slope, height;  // disbk = slope * z
  std::array<double, 3> normal;
  double blfac;
  const char* warning;  // "" for none
};

class WallStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(WallStretch, FactorPutsTheNextPointAtTheTargetDistance) {
  const StretchCase c = GetParam();
  Floor w([&](const double* x) { return c.slope * x[2]; }, c.height, c.normal);
  if (std::string(c.name) == "no_walk_start") std::fill(w.gerbk.begin(), w.gerbk.end(), 0);
  const std::string out = w.run();
  EXPECT_EQ(w.imem, 0);
  for (int n = 1; n <= w.nlnor; ++n) {
    EXPECT_EQ(w.blsiz[n - 1], c.height) << n;
    EXPECT_NEAR(w.blfac[n - 1], c.blfac, 1e-12) << n;
  }
  if (*c.warning == 0) {
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  } else {
    EXPECT_EQ(count_lines(out, c.warning), w.nplay) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WallStretch,
    ::testing::Values(
        StretchCase{"twice_z", 2, 0.1, {0, 0, 1}, 0.5, ""},
        // Short at 1, bracketed at 1.5, met by the first bisection.
        StretchCase{"four_fifths_z", 0.8, 0.1, {0, 0, 1}, 1.25, ""},
        StretchCase{"flat_field",
                    0,
                    0.001,
                    {0, 0, 1},
                    std::pow(1.5, 10),
                    "## WARNING kr_blsmonordis : Cannot achieve desired wall distance for point "},
        StretchCase{"no_walk_start",
                    2,
                    0.1,
                    {0, 0, 1},
                    1.0,
                    "## WARNING kr_blsmonordis : Cannot project point."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RingPass, CountsTheBodyPointsWithoutPauseOrFiles) {
  Floor w([](const double* x) { return x[2]; }, 0.1, {0, 0, 1});
  const auto normals = w.blnor;
  char dir[] = "/tmp/ringpassXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out;
  {
    dravik::test::InFolder in(dir);
    out = w.run(true);
  }
  EXPECT_NE(out.find("Normals updated : "), std::string::npos) << out;
  const auto at = out.find("Normals updated : ");
  EXPECT_EQ(std::stoi(out.substr(at + 18)), w.nplay) << out;
  EXPECT_EQ(w.blnor, normals);
  EXPECT_EQ(w.imem, 0);
  EXPECT_EQ(w.ierro, 0);
  // Nothing written on a default run.
  EXPECT_EQ(rmdir(dir), 0) << "files left in " << dir;
}

// Columns by hand: 1 on the wall (record 2), 2 above it, 3 above that; 4 outside; 5 and 6
// broken (a column that loses its link, a wall point whose record is out of range).
struct ColumnCase {
  int ip, ibase, inor, code;
};

TEST(ColumnBase, FollowsTheLinksDownToTheWall) {
  const int mldat = 9, npoin = 6, nplay = 2;
  const std::vector<int> colpoi = {1, 2, 3, 0, 2, 1};
  const std::vector<int> blprv = {-2, 1, 2, 0, 0, 5};
  std::vector<int> bldat(mldat * nplay, 0);
  bldat[mldat + 3] = 17;  // first normal of record 2
  for (const ColumnCase c :
       {ColumnCase{1, 1, 17, 0}, ColumnCase{2, 1, 17, 0}, ColumnCase{3, 1, 17, 0},
        ColumnCase{4, 0, 0, 0}, ColumnCase{5, 0, 0, DRAVIK_EXIT_TOPOLOGY},
        ColumnCase{6, 0, 0, DRAVIK_EXIT_TOPOLOGY}}) {
    int ibase = -1, inor = -1, code = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        gbnorlink(&mldat, &npoin, &nplay, colpoi.data(), bldat.data(), blprv.data(), &c.ip, &ibase,
                  &inor);
      });
    });
    EXPECT_EQ(code, c.code) << c.ip;
    if (c.code != 0) continue;
    EXPECT_EQ(ibase, c.ibase) << c.ip;
    EXPECT_EQ(inor, c.inor) << c.ip;
    EXPECT_EQ(out, "") << c.ip;
  }
}

}  // namespace
