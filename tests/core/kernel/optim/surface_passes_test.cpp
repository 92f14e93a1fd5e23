// The surface optimisation pass on cube.mesh with its surface points jittered within their
// faces, set up as a default run: what moves and where to, the options it sets, no selected
// surface; the face selection of kr_rsttagsrf.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/optim/surface_optimisation.h"
#include "optim_calls.h"

namespace dravik::test {
namespace {

// The coordinate (0, 1, 2) that is 0 or 1 for a point on a face of the unit cube, -1 for none.
int face_axis(const double* x) {
  for (int c = 0; c < 3; ++c)
    if (x[c] == 0.0 || x[c] == 1.0) return c;
  return -1;
}

// The stored face normals are those of the coordinates; "" or the first face that differs.
std::string stale_normal(OptimMesh& o) {
  KernelMesh& k = o.m();
  for (int f = 1; f <= k.nface; ++f) {
    double n[3];
    gnorfa(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], n);
    for (int c = 0; c < 3; ++c)
      if (std::fabs(o.rface[3 * (f - 1) + c] - n[c]) > 1e-12) return "face " + std::to_string(f);
  }
  return "";
}

TEST(KrOptimsrf, SmoothsSurfacePointsWithinTheirFacesAndKeepsLinesAndCorners) {
  OptimMesh o("cube.mesh", 0.25, 400);
  o.jitter_surface(0.4, 11);
  o.io(230) = o.io(220) = 1;
  ASSERT_EQ(o.dp(220), -2.0);
  ASSERT_EQ(o.dp(230), -2.0);
  KernelMesh& k = o.m();
  const int npoin = k.npoin;
  const std::vector<double> before(k.coord.begin(), k.coord.begin() + 3 * npoin);
  std::vector<int> kind(npoin + 1);
  for (int ip = 1; ip <= npoin; ++ip) kind[ip] = o.s.kind(ip);
  const double v0 = o.c().volume();

  const std::string out = o.optimsrf();
  EXPECT_NE(out.find(" |         SURFACE OPTIMIZATION          |"), std::string::npos);
  EXPECT_NE(out.find(" |        END SURFACE OPTIMIZATION       |"), std::string::npos);
  EXPECT_NE(out.find("    Iteration    1      "), std::string::npos);
  EXPECT_EQ(o.dp(220), 2.0);
  EXPECT_EQ(o.dp(230), 1.0);

  ASSERT_EQ(k.npoin, npoin);
  int moved = 0;
  for (int ip = 1; ip <= npoin; ++ip) {
    const double* x0 = &before[3 * (ip - 1)];
    const double* x1 = k.xyz(ip);
    const bool same = x0[0] == x1[0] && x0[1] == x1[1] && x0[2] == x1[2];
    if (kind[ip] == 0 || kind[ip] == 1) {
      EXPECT_TRUE(same) << "line or corner point " << ip << " moved";
    } else if (kind[ip] == 2 && !same) {
      ++moved;
      const int axis = face_axis(x0);
      ASSERT_GE(axis, 0);
      EXPECT_NEAR(x1[axis], x0[axis], 1e-12) << "point " << ip << " left its face";
    }
  }
  EXPECT_GT(moved, 0);
  EXPECT_GT(o.smallest_volume(), 0);
  EXPECT_NEAR(o.c().volume(), v0, 1e-12);
  EXPECT_EQ(o.c().check(), "");
  EXPECT_EQ(stale_normal(o), "");
}

TEST(KrOptimsrf, SwapsBadFacesWithoutMovingAPoint) {
  OptimMesh o("cube.mesh", 0.25, 400);
  o.jitter_surface(0.45, 5);
  o.io(230) = 0;
  o.io(220) = 1;
  KernelMesh& k = o.m();
  const std::vector<double> coord(k.coord.begin(), k.coord.begin() + 3 * k.npoin);
  const auto faces = o.boundary_triangles();
  const double v0 = o.c().volume();
  const std::string out = o.optimsrf();
  const std::regex first(
      "    Iteration    1      ([ 0-9]{10}) swap performed ([ 0-9]{10}) swap "
      "rejected ([ 0-9]{10}) smoothed ");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, first));
  EXPECT_GT(std::stoi(m[1]), 0);
  EXPECT_EQ(std::stoi(m[3]), 0);
  EXPECT_TRUE(std::equal(coord.begin(), coord.end(), k.coord.begin()));
  EXPECT_NE(o.boundary_triangles(), faces);
  EXPECT_NEAR(o.c().volume(), v0, 1e-12);
  EXPECT_GT(o.smallest_volume(), 0);
  EXPECT_EQ(o.c().check(), "");
  EXPECT_EQ(stale_normal(o), "");
}

TEST(KrOptimsrf, NoSelectedSurfaceWarnsAndStillReports) {
  OptimMesh o("cube.mesh", 0.25, 40);
  std::fill(o.s.tagsrf.begin(), o.s.tagsrf.end(), 0);
  o.io(230) = o.io(220) = 1;
  const std::vector<double> coord = o.m().coord;
  const std::string out = o.optimsrf();
  EXPECT_NE(out.find(" surfaces selected for optimization "), std::string::npos);
  EXPECT_NE(out.find("  ## WARNING: NO DOMAIN SET FOR OPTIMIZATION \n"
                     "  ... OPTIMIZATION SKIPPED \n"),
            std::string::npos);
  EXPECT_EQ(occurrences(out, "    Iteration "), 0);
  EXPECT_EQ(occurrences(out, "           FINAL QUALITY              "), 1);
  EXPECT_EQ(o.m().coord, coord);
}

TEST(KrRsttagsrf, SelectsLiveFacesOfTaggedSurfacesAndDropsThoseOfColouredTets) {
  OptimMesh o("cube.mesh", 0.25, 10);
  KernelMesh& k = o.m();
  std::vector<int> tagsrf(o.s.nsurf, 0);
  tagsrf[0] = 1;
  k.face(1, 2) = -k.face(1, 2);  // a deleted face
  std::vector<int> coltet(k.nelem, 0), lface(k.nface, -1);
  // The owner of the first face of surface 1 carries a positive colour.
  int f1 = 0;
  for (int f = 1; f <= k.nface && f1 == 0; ++f)
    if (k.face(1, f) > 0 && k.lfasu[f - 1] == 1) f1 = f;
  coltet[k.face(4, f1) - 1] = 3;
  for (int iblmet : {0, 1}) {
    SCOPED_TRACE(iblmet);
    kr_rsttagsrf(&iblmet, &o.s.nsurf, &k.nface, &k.nelem, k.intmat.data(), k.esuel.data(),
                 coltet.data(), k.bface.data(), k.lfasu.data(), tagsrf.data(), lface.data());
    for (int f = 1; f <= k.nface; ++f) {
      int want = k.face(1, f) > 0 && k.lfasu[f - 1] == 1 ? 1 : 0;
      if (iblmet > 0 && k.face(4, f) == k.face(4, f1)) want = 0;
      EXPECT_EQ(lface[f - 1], want) << f;
    }
  }
}

}  // namespace
}  // namespace dravik::test
