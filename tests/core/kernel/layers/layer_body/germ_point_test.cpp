// The earlier point creation beyond a base point: it places the point, copies the boundary
// record, builds the germ and always ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_body/germ_cavities.h"
#include "host_jump.h"
#include "prism_column.h"

namespace dravik::test {
namespace {

struct Creation : PrismColumn {
  int ndimn = 3, nconi = 6, nconr = 5, mpoin = 8, mboun = 7, nboun = 6, nface = 0, nsurf = 1;
  int melem = 3, mface = 0, mark = 1, icol = 0, iface = 0, iblsf = 0, npoi1 = -1, nbou1 = -1;
  int mesup = 20, nesup = -1, mfsup = 20, nfsup = -1, ierro = -1;
  std::vector<int> lpoib = {1, 2, 3, 4, 5, 6, 0, 0}, lpoin = std::vector<int>(8, 0);
  std::vector<int> bconi, bface = {0}, fsufa = {0}, lfasu = {0}, blref = {0}, colfac = {0};
  std::vector<int> base = std::vector<int>(8, 1), fbase = std::vector<int>(7, 0);
  std::vector<int> pmark = std::vector<int>(8, 0), fmark = {0}, tmark = std::vector<int>(3, 0);
  std::vector<int> elsup = std::vector<int>(20, 0), ilsup = elsup, fasup = elsup, ifsup = elsup;
  std::vector<double> bconr, velem = std::vector<double>(3, 0.0), aface = {0.0};
  Creation() {
    coord.resize(3 * 8, 0.0);
    colpoi.resize(8, 0);
    for (int b = 1; b <= mboun; ++b) {
      for (int r = 1; r <= nconi; ++r) bconi.push_back(10 * b + r);
      for (int r = 1; r <= nconr; ++r) bconr.push_back(0.5 * b + r);
    }
  }
  int run(int ip, int ielem, int ipoi1) {
    return host_jump([&] {
      insblpoint(&icol, &ndimn, &nnode, &mpoin, &mboun, &melem, &mface, &npoin, &nboun, &nface,
                 &nelem, &nconi, &nconr, coord.data(), lpoib.data(), lpoin.data(), bconi.data(),
                 bconr.data(), bface.data(), fsufa.data(), lfasu.data(), intmat.data(),
                 esuel.data(), velem.data(), aface.data(), coltet.data(), colfac.data(),
                 colpoi.data(), base.data(), fbase.data(), &mark, pmark.data(), fmark.data(),
                 tmark.data(), &ip, &iface, &ielem, &ipoi1, &iblsf, &nsurf, blref.data(), &npoi1,
                 &nbou1, &mesup, &nesup, elsup.data(), ilsup.data(), &mfsup, &nfsup, fasup.data(),
                 ifsup.data(), &ierro);
    });
  }
};

TEST(EarlierPointCreation, PlacesThePointBuildsTheGermAndEndsTheRun) {
  Creation c;
  int code = 0;
  const std::string out = capture_stdout([&] { code = c.run(6, 1, 3); });
  EXPECT_EQ(code, 15);
  EXPECT_EQ(out, " stop replace insgeogen by insmetgen \n");
  EXPECT_EQ(c.npoin, 8);
  EXPECT_EQ(c.npoi1, 8);
  EXPECT_EQ(c.nboun, 7);
  EXPECT_EQ(c.nbou1, 7);
  EXPECT_EQ(c.lpoib[7], 7);
  EXPECT_EQ(c.lpoin[7], 8);
  // The record of point 3 (boundary number 3), point 8 in row 1, one kind less in row 4.
  for (int r = 1; r <= c.nconi; ++r)
    EXPECT_EQ(c.bconi[6 * 6 + r - 1], r == 1 ? 8 : r == 4 ? 30 + r - 1 : 30 + r) << r;
  for (int r = 1; r <= c.nconr; ++r) EXPECT_EQ(c.bconr[5 * 6 + r - 1], 1.5 + r) << r;
  // Point 6 at (0, 1, 1), point 3 at (0, 1, 0): 1.2 of the way beyond.
  EXPECT_DOUBLE_EQ(c.coord[21], 0.0);
  EXPECT_DOUBLE_EQ(c.coord[22], 1.0);
  EXPECT_NEAR(c.coord[23], 1.0 - 1.2, 1e-15);
  // The whole ball of point 6 with icol = 0, and no surface germ.
  std::vector<int> ball(c.elsup.begin(), c.elsup.begin() + c.nesup);
  std::sort(ball.begin(), ball.end());
  EXPECT_EQ(ball, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c.nfsup, 0);
  EXPECT_EQ(c.ierro, 0);
}

TEST(EarlierPointCreation, InteriorSourceMakesNoBoundaryRecord) {
  Creation c;
  c.lpoib[3 - 1] = 0;
  int code = 0;
  capture_stdout([&] { code = c.run(6, 1, 3); });
  EXPECT_EQ(code, 15);
  EXPECT_EQ(c.nboun, 6);
  EXPECT_EQ(c.nbou1, 0);
  EXPECT_EQ(c.lpoib[7], 0);
}

TEST(EarlierPointCreation, CapacitiesEndTheRunBeforeAnything) {
  struct Case {
    int mpoin, mboun;
    const char* lines;
  };
  const Case cases[] = {
      {7, 7,
       "  ## ERROR: INSBLPOINT: MEMORY NEEDED \n  INCREASE MPOIN            7\n"
       "  RE-COMPILATION NEEDED \n"},
      {8, 6, "  ## ERROR: INSBLPOINT \n  INCREASE MBOUN            6\n  RE-COMPILATION NEEDED \n"},
  };
  for (const Case& k : cases) {
    Creation c;
    c.mpoin = k.mpoin;
    c.mboun = k.mboun;
    int code = 0;
    const std::string out = capture_stdout([&] { code = c.run(6, 1, 3); });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(out, k.lines);
    EXPECT_EQ(c.npoin, 7);
    EXPECT_EQ(c.nboun, 6);
  }
}

}  // namespace
}  // namespace dravik::test
