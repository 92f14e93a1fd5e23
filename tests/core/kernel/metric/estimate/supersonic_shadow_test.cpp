// The supersonic shadow marking: the flow frame, the exits before any marking, and the marked
// set of sphere.mesh checked point by point against the cones of the columns the marking
// kept (read back from its inspection file).
#include "core/kernel/metric/estimate/supersonic_shadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/metric/estimate/height_bins.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_fixtures.h"

namespace dravik::test {
namespace {

struct Shadow {
  KernelMesh m;
  int nsurf = 0;
  std::vector<int> bsurf, lpoin, lpbod, lremp, lrem1, lface;
  std::vector<double> rplen, coor1, h2noe;
  std::string out;
  int code = 0;

  Shadow() {
    EXPECT_EQ(read_mesh(data_path("sphere.mesh"), m), "");
    for (int r : m.lfasu) nsurf = std::max(nsurf, r);
    bsurf.assign(4 * nsurf, 0);
    for (int s = 1; s <= nsurf; ++s) bsurf[4 * (s - 1) + 2] = 1;
    lpoin.assign(m.npoin, 7);
    lpbod = lremp = lrem1 = std::vector<int>(m.npoin, 0);
    lface.assign(m.nface, 0);
    rplen.assign(m.npoin, 0.15);
    coor1.assign(3 * m.npoin, 0);
    h2noe.assign(m.nelem, 1.0);
  }
  void run(double vx, double vy, double vz) {
    int ndimn = 3, nnode = 4, nbfai = 4, neqns = 5;
    const double uchar[5] = {1.4, vx, vy, vz, 1.0};
    out = capture_stdout([&] {
      code = host_jump([&] {
        hrefbxssflow(&ndimn, &nnode, &nbfai, &neqns, &m.npoin, &m.nface, &m.nelem, m.bface.data(),
                     m.lfasu.data(), m.intmat.data(), lpoin.data(), lpbod.data(), lremp.data(),
                     lrem1.data(), lface.data(), uchar, m.coord.data(), rplen.data(), coor1.data(),
                     h2noe.data(), &nsurf, bsurf.data());
      });
    });
  }
};

struct DebugFlag {
  int was = dbugf;
  explicit DebugFlag(int v) { dbugf = v; }
  ~DebugFlag() { dbugf = was; }
};

TEST(SupersonicShadow, SubsonicStateMarksNothing) {
  Shadow s;
  s.run(0.5, 0, 0);  // sound speed 1
  ASSERT_EQ(s.code, 0);
  EXPECT_NE(s.out.find(" ==> no Mach-cone ==> exited"), std::string::npos) << s.out;
  EXPECT_TRUE(std::all_of(s.lpoin.begin(), s.lpoin.end(), [](int v) { return v == 7; }));
  EXPECT_TRUE(std::all_of(s.h2noe.begin(), s.h2noe.end(), [](double v) { return v == 1.0; }));
}

TEST(SupersonicShadow, FlowFrameFollowsTheVelocity) {
  const int neqns = 5;
  const double uchar[5] = {1.4, 2, 0, 0, 1};
  double rmbef[3], elocb[9], rmaft[3];
  const std::string out = capture_stdout([&] { trrotinfi(&neqns, uchar, rmbef, elocb, rmaft); });
  const double want[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(elocb[k], want[k]) << k;
  for (const char* line :
       {" elocb=    0.0000   1.0000   0.0000\n", " elocb=    0.0000   0.0000   1.0000\n",
        " elocb=    1.0000   0.0000   0.0000\n"})
    EXPECT_NE(out.find(line), std::string::npos) << out;
  // No velocity: the run ends with code 4.
  const double still[5] = {1.4, 0, 0, 0, 1};
  int code = 0;
  const std::string stop = capture_stdout(
      [&] { code = host_jump([&] { trrotinfi(&neqns, still, rmbef, elocb, rmaft); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(stop.find(" ==> no proper velocity defined in char. state"), std::string::npos);
}

// One bin per grid that cannot shrink below its capacity: the sizing gives up with code 4.
TEST(SupersonicShadow, BinGridThatCannotFitEndsTheRun) {
  int mbins = 1, nbinx = 0, nbiny = 0, nbins = 0;
  double dxbin = 0, xminv[3] = {0, 0, 0}, xmaxv[3] = {1, 1, 1}, xscal[2];
  int code = 0;
  const std::string out = capture_stdout([&] {
    code =
        host_jump([&] { makebin2dp(&mbins, &dxbin, &nbinx, &nbiny, &nbins, xminv, xmaxv, xscal); });
  });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find(" error in makebin2dp: could not converge"), std::string::npos) << out;
  // A flat box still gets a column, and the grid stays under its capacity.
  mbins = 1600;
  double flat_min[3] = {2, 0, 0}, flat_max[3] = {2, 1, 0};
  capture_stdout(
      [&] { makebin2dp(&mbins, &dxbin, &nbinx, &nbiny, &nbins, flat_min, flat_max, xscal); });
  EXPECT_GE(nbinx, 1);
  EXPECT_LT(nbins, 1600);
  EXPECT_EQ(nbins, nbinx * nbiny);
}

// Brute force over the columns the marking kept: a point is marked when it is not above the
// highest column and lies strictly inside the cone of one of them.
TEST(SupersonicShadow, SphereMarkedSetIsTheUnionOfTheKeptCones) {
  Shadow s;
  DebugFlag debug(1);
  const std::string dir = temp_dir();
  InFolder in(dir);
  s.run(0, 0, 5);  // Mach 5: cone slope alpha = 1 / 4
  ASSERT_EQ(s.code, 0) << s.out;
  // The kept columns: centre x, y and top height.
  std::ifstream bins("remaining.bins.0003");
  ASSERT_TRUE(bins.good()) << s.out;
  std::string line;
  for (int k = 0; k < 6; ++k) std::getline(bins, line);
  std::vector<std::array<double, 3>> cols;
  for (int i; bins >> i;) {
    std::array<double, 3> c;
    bins >> c[0] >> c[1] >> c[2];
    cols.push_back(c);
  }
  ASSERT_FALSE(cols.empty());
  const size_t at = s.out.find(" dx,dy      = ");
  ASSERT_NE(at, std::string::npos);
  const double dx = std::strtod(s.out.c_str() + at + 14, nullptr);
  const double zmax = cols[0][2];
  int marked = 0;
  for (int ip = 1; ip <= s.m.npoin; ++ip) {
    const double* p = s.m.xyz(ip);  // the flow frame of (0, 0, 2) is the mesh's own
    bool inside = false;
    for (const auto& c : cols) {
      const double r = 0.25 * std::max(0.0, dx + c[2] - p[2]),
                   d2 = (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]);
      inside = inside || r * r > d2;
    }
    const bool want = p[2] <= zmax && inside;
    EXPECT_EQ(s.lpoin[ip - 1], want ? 1 : 0) << "point " << ip;
    marked += want;
  }
  EXPECT_GT(marked, 0);
  EXPECT_LT(marked, s.m.npoin);
  for (int ie = 1; ie <= s.m.nelem; ++ie) {
    bool all = true;
    for (int k = 1; k <= 4; ++k) all = all && s.lpoin[s.m.tet(k, ie) - 1] == 1;
    EXPECT_EQ(s.h2noe[ie - 1], all ? 1.0 : 0.0) << "element " << ie;
  }
  for (const char* f :
       {"body.faces", "remaining.bins.0001", "remaining.bins.0002", "marked.points"})
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

TEST(SupersonicShadow, InspectionFilesOnlyWhenAsked) {
  Shadow s;
  DebugFlag quiet(0);
  const std::string dir = temp_dir();
  InFolder in(dir);
  s.run(0, 0, 2);
  ASSERT_EQ(s.code, 0);
  EXPECT_TRUE(std::filesystem::is_empty(".")) << s.out;
}

}  // namespace
}  // namespace dravik::test
