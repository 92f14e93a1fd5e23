#include "core/kernel/layers/layer_columns/background_links.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "capture.h"
#include "cube_walls.h"
#include "host_jump.h"

namespace {

using dravik::test::BuiltCube;
using dravik::test::chkvoi2_of;
using dravik::test::count_of;
using dravik::test::LayerWalls;
using dravik::test::numbers_on;

TEST(CubeLayer, WallTetrahedraHoldTwoDiagonalsEach) {
  BuiltCube c;
  const std::string out = dravik::test::capture_stdout([&] {
    kr_testbldecomp(&c.ndimn, &c.nnode, &c.npoin, &c.npoi0, &c.nelem, &c.nele0, &c.nface, &c.nfac0,
                    c.coord.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(),
                    c.bface.data(), c.fsufa.data(), c.lfasu.data(), &c.irefnew, &c.mark,
                    c.fmark.data(), c.tmark.data(), c.colpoi.data(), c.blprv.data(), &c.nsurf,
                    c.blref.data());
  });
  EXPECT_EQ(count_of(out, " is diagonal "), 2 * 254);
  std::istringstream lines(out);
  int shells = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(" shell ", 0) != 0) continue;
    ++shells;
    EXPECT_EQ(numbers_on(line, " shell ").at(0), 0) << line;  // gathered without error
  }
  EXPECT_EQ(shells, 2 * 254);
}

struct Restore {
  LayerWalls& c;
  int operator()() {
    int code = 0;
    dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        kr_restorvoi(&c.ndimn, &c.nnode, &c.npoin, &c.npoi0, &c.nelem, &c.nele0, &c.nface, &c.nfac0,
                     c.coord.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(),
                     c.bface.data(), c.fsufa.data(), c.lfasu.data(), &c.irefnew, &c.nsurf,
                     c.blref.data());
      });
    });
    return code;
  }
};

TEST(CubeLayer, RestoredWallFacesBelongToTheBackgroundAgain) {
  BuiltCube c;
  ASSERT_EQ(Restore{c}(), 0);
  for (int f = 1; f <= c.nfac0; ++f) {
    EXPECT_EQ(c.face(4, f), c.owner_among(f, 1, c.nele0)) << f;
    EXPECT_EQ(c.link(4, f), c.owner_among(f, c.nele0 + 1, c.nelem)) << f;
  }
  EXPECT_EQ(chkvoi2_of(c, 1, c.nele0), "");
}

TEST(CubeLayer, RestoringRefusesABackgroundTetrahedronOnALayerFace) {
  struct Case {
    const char* what;
    int entry;  // what the background tetrahedron's wall entry becomes
    const char* message;
  };
  for (const Case& k : {Case{"sees a cap", -1, "INVALID FACE FOR TET"},
                        Case{"link not made", 0, "INVALID DATA BASE"}}) {
    BuiltCube c;
    const int f = 1, t = c.owner_among(f, 1, c.nele0);
    int j = 1;
    while (c.nb(j, t) != -f) ++j;
    c.esuel[4 * (t - 1) + j - 1] = k.entry < 0 ? -(c.nfac0 + 1) : 0;
    int code = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        kr_restorvoi(&c.ndimn, &c.nnode, &c.npoin, &c.npoi0, &c.nelem, &c.nele0, &c.nface, &c.nfac0,
                     c.coord.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(),
                     c.bface.data(), c.fsufa.data(), c.lfasu.data(), &c.irefnew, &c.nsurf,
                     c.blref.data());
      });
    });
    EXPECT_EQ(code, 8) << k.what;
    EXPECT_NE(out.find(k.message), std::string::npos) << k.what << out;
  }
}

}  // namespace
