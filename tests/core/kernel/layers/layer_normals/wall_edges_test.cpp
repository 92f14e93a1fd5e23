// Wall edge tags and normal conditions on the unit cube meshed inside (cube.mesh): face normals,
// angles and point kinds come from the coordinates, not from the routines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "cube_wall.h"
#include "tests/support/capture.h"
#include "tests/support/host_jump.h"
#include "tests/support/in_folder.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;
using namespace dravik::test::wall;

// The expected tag of the edge (a, b) of a layer face: from the sides both ends share.
int expected_tag(const Wall& w, int a, int b) {
  std::set<int> common;
  const auto sa = w.sides_at(a), sb = w.sides_at(b);
  std::set_intersection(sa.begin(), sa.end(), sb.begin(), sb.end(),
                        std::inserter(common, common.begin()));
  if (common.size() < 2) return 0;  // inside one side: flat
  int worst = 4;                    // two layer sides at a re-entrant (270 degree) edge
  for (int r : common) {
    const int kind = w.blref[r - 1];
    if (kind == -1)
      worst = 3;
    else if (kind != 1)
      worst = 2;
  }
  return worst;
}

struct Case {
  const char* name;
  std::array<int, 6> kinds;  // by plane code: x0, x1, y0, y1, z0, z1
};

class BlcadCube : public ::testing::TestWithParam<Case> {};

TEST_P(BlcadCube, TagsEdgesAndTypesPointsFromTheSidesAround) {
  const Case c = GetParam();
  Wall probe({1, 1, 1, 1, 1, 1});
  std::array<int, 6> by_ref{};
  for (int code = 0; code < 6; ++code) by_ref[probe.ref_of_plane(code) - 1] = c.kinds[code];
  Wall w(by_ref);
  const std::string out = w.run_blcad();
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_EQ(w.blref, std::vector<int>(by_ref.begin(), by_ref.end()));

  // Every side of a live layer face is numbered, once per edge, and both faces agree.
  const auto edges = dravik::test::brute_surface_edges(w.m);
  int expected_edges = 0;
  for (const auto& [ends, around] : edges) {
    bool layer = false;
    for (auto [f, k] : around) layer |= w.blref[w.m.lfasu[f - 1] - 1] == 1;
    if (!layer) continue;
    ++expected_edges;
    int number = 0;
    for (auto [f, k] : around) {
      const int e = w.esufa[4 * (f - 1) + k - 1];
      if (number == 0) number = e;
      EXPECT_EQ(e, number);
    }
    ASSERT_GE(number, 1);
    const int a = w.inpoed[2 * (number - 1)], b = w.inpoed[2 * (number - 1) + 1];
    EXPECT_EQ(std::minmax(a, b), std::minmax(ends.first, ends.second));
    const int tag = expected_tag(w, a, b);
    EXPECT_EQ(w.ledge[number - 1], tag) << a << " " << b;
    const double angle = w.vedge[number - 1];
    if (tag == 0) {
      EXPECT_NEAR(angle, 180.0, 1e-9);
    } else if (tag == 4) {
      EXPECT_NEAR(angle, 270.0, 1e-9);
    }
  }
  EXPECT_EQ(w.nedge, expected_edges);

  // A point takes the largest tag of its edges.
  std::vector<int> want(w.nplay + 1, 0);
  for (const auto& [ends, around] : edges) {
    bool layer = false;
    for (auto [f, k] : around) layer |= w.blref[w.m.lfasu[f - 1] - 1] == 1;
    if (!layer) continue;
    const int t = expected_tag(w, ends.first, ends.second);
    for (int p : {ends.first, ends.second}) {
      int& slot = want[-w.blprv[p - 1]];
      slot = std::max(slot, t);
    }
  }
  for (int iv = 1; iv <= w.nplay; ++iv) EXPECT_EQ(w.type(iv), want[iv]) << iv;
  int typed4 = 0;
  for (int iv = 1; iv <= w.nplay; ++iv) typed4 += w.type(iv) == 4;
  EXPECT_GT(typed4, 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, BlcadCube,
                         ::testing::Values(Case{"all_layer", {1, 1, 1, 1, 1, 1}},
                                           Case{"floor_without_layer", {1, 1, 1, 1, 0, 1}},
                                           Case{"floor_symmetry", {1, 1, 1, 1, -1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blcad, WarnsOnceForASurfaceThatContinuesTheWallFlat) {
  Wall probe({1, 1, 1, 1, 1, 1});
  const int z0 = probe.ref_of_plane(4);
  // Split the floor: the faces with x < 0.5 keep the layer, the rest become a new surface 7
  // without layer that continues them flat.
  std::array<int, 6> kinds{1, 1, 1, 1, 1, 1};
  Wall w(kinds);
  w.blref.push_back(0);
  w.nsurf = 7;
  for (int f = 1; f <= w.m.nface; ++f) {
    if (w.m.lfasu[f - 1] != z0) continue;
    double cx = 0;
    for (int j = 1; j <= 3; ++j) cx += w.m.xyz(w.m.face(j, f))[0] / 3;
    if (cx > 0.5) w.m.lfasu[f - 1] = 7;
  }
  const std::string out = w.run_blcad();
  const std::string line = "   ## WARNING: BLCAD: OPEN BOUNDARY LAYER    BETWEEN SURFS " +
                           std::string(10 - std::to_string(z0).size(), ' ') + std::to_string(z0) +
                           "         7\n";
  EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_EQ(out.find(line), out.rfind(line)) << "warned twice";
  EXPECT_NE(
      out.find("  ## WARNING: BLCAD: CHECK BODY NUMBERS dravik.inp.ggen OR body.surf FILES  "),
      std::string::npos);
  EXPECT_EQ(w.blref[6], 0);
}

TEST(Bcnorm, ProjectsNormalsIntoTheSymmetryFloorOnly) {
  Wall probe({1, 1, 1, 1, 1, 1});
  const int z0 = probe.ref_of_plane(4);
  std::array<int, 6> kinds{1, 1, 1, 1, 1, 1};
  kinds[z0 - 1] = -1;
  Wall w(kinds);
  w.run_blcad();
  const std::vector<double> before = w.blnor;
  // A point is constrained when one of its faces has a side on the floor's border.
  std::set<int> constrained;
  for (int f = 1; f <= w.m.nface; ++f) {
    if (w.m.lfasu[f - 1] == z0) continue;
    int on_floor = 0;
    for (int j = 1; j <= 3; ++j) on_floor += w.m.xyz(w.m.face(j, f))[2] == 0;
    if (on_floor < 2) continue;
    for (int j = 1; j <= 3; ++j) constrained.insert(w.m.face(j, f));
  }
  const std::string out = w.run_bcnorm();
  int projected = 0;
  for (int iv = 1; iv <= w.nplay; ++iv) {
    const int p = w.bldat[kRows * (iv - 1)];
    const double* n = &w.blnor[3 * (iv - 1)];
    const double* old = &before[3 * (iv - 1)];
    if (w.m.xyz(p)[2] == 0) {
      // Into the floor: the old normal without its z part, renormalised.
      const double l = std::hypot(old[0], old[1]);
      EXPECT_LT(std::fabs(n[2]), 1e-12) << p;
      EXPECT_NEAR(n[0], old[0] / l, 1e-12);
      EXPECT_NEAR(n[1], old[1] / l, 1e-12);
      EXPECT_EQ(w.blcob[kCob * (iv - 1)], 2);
      const int f = w.blcob[kCob * (iv - 1) + 2];
      EXPECT_EQ(w.m.lfasu[f - 1], z0);
      ++projected;
    } else {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(n[k], old[k]) << p;
      // A constrained point away from the floor sees no side surface: its condition is free.
      EXPECT_EQ(w.blcob[kCob * (iv - 1)], constrained.count(p) ? 0 : 7) << p;
    }
  }
  EXPECT_EQ(projected, 16);  // the floor's border: 4 x 4 points
  EXPECT_NE(out.find("          16  Normals projected on surfaces "), std::string::npos) << out;
}

TEST(Wall, CapacityAndLinkFaultsEndTheRun) {
  {
    Wall w({1, 1, 1, 1, 1, 1});
    w.medge = 3 * w.m.nface - 1;
    int code = 0;
    const std::string out = dravik::test::capture_stdout(
        [&] { code = dravik::test::host_jump([&] { w.call_blcad(); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
    EXPECT_NE(out.find("  MUST BE 3*nface "), std::string::npos) << out;
  }
  {
    Wall w({1, 1, 1, 1, 1, 1});
    w.m.link(1, 5) = 0;  // face 5 loses a neighbour, its neighbour keeps the link back
    int code = 0;
    dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { w.call_blcad(); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  }
  {
    Wall w({1, 1, 1, 1, 1, 1});
    w.blprv[w.m.face(1, 1) - 1] = w.nplay + 1;
    int code = 0;
    dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { w.call_blcad(); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  }
}

}  // namespace

namespace {

// The second tagging pass on the volume: angles through the domain.
struct Volume : Wall {
  std::vector<int> lpoin, base, tmark;
  explicit Volume(const std::array<int, 6>& kinds) : Wall(kinds) {
    dravik::test::build_with_hash(m);
    dravik::test::brute_face_links(m);
    lpoin.resize(m.npoin);
    for (int p = 1; p <= m.npoin; ++p) lpoin[p - 1] = p;
    base.assign(m.npoin, 0);
    for (int e = 1; e <= m.nelem; ++e)
      for (int j = 1; j <= 4; ++j) base[m.tet(j, e) - 1] = e;
    tmark.assign(m.nelem, 0);
    medge = 3 * m.nface;
  }
  void call_bltagp() {
    bltagp(&ndimn, &nnode, &m.npoin, &m.nelem, &m.nface, m.coord.data(), lpoib.data(), lpoin.data(),
           m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), &nsurf,
           blref.data(), base.data(), &mark, pmark.data(), fmark.data(), tmark.data(), &mldat,
           &nplay, &nlnor, bldat.data(), blcob.data(), blprv.data(), rface.data(), &medge, &nedge,
           inpoed.data(), ledge.data(), vedge.data());
  }
};

TEST(Bltagp, CubeEdgesAreNinetyDegreesThroughTheDomain) {
  Volume w({1, 1, 1, 1, 1, 1});
  const std::string out = dravik::test::capture_stdout([&] { w.call_bltagp(); });
  EXPECT_EQ(w.nedge, static_cast<int>(dravik::test::brute_surface_edges(w.m).size())) << out;
  for (int e = 1; e <= w.nedge; ++e) {
    const int a = w.inpoed[2 * (e - 1)], b = w.inpoed[2 * (e - 1) + 1];
    const bool ridge = expected_tag(w, a, b) != 0;
    EXPECT_NEAR(w.vedge[e - 1], ridge ? 90.0 : 180.0, 1e-9) << a << " " << b;
  }
  for (int iv = 1; iv <= w.nplay; ++iv) {
    const int p = w.bldat[kRows * (iv - 1)];
    EXPECT_EQ(w.type(iv), w.sides_at(p).size() >= 2 ? 2 : 0) << p;
  }
}

TEST(Bltagp, ACutEdgeListEndsTheRun) {
  Volume w({1, 1, 1, 1, 1, 1});
  w.medge = 20;
  int code = 0;
  dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { w.call_bltagp(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
}

}  // namespace

namespace {

TEST(Bcnorm, CornersOnARidgeOfTwoSideSurfacesFollowTheRidge) {
  Wall probe({1, 1, 1, 1, 1, 1});
  std::array<int, 6> kinds{1, 1, 1, 1, 1, 1};
  kinds[probe.ref_of_plane(0) - 1] = 0;  // x = 0
  kinds[probe.ref_of_plane(4) - 1] = 0;  // z = 0
  Wall w(kinds);
  w.run_blcad();
  const std::string out = w.run_bcnorm();
  int ridges = 0;
  for (int iv = 1; iv <= w.nplay; ++iv) {
    const int p = w.bldat[kRows * (iv - 1)];
    const double* x = w.m.xyz(p);
    if (!(x[0] == 0 && x[2] == 0)) continue;
    // Towards the centre, the ridge edge that leaves the corner along y is the one it follows.
    const double* n = &w.blnor[3 * (iv - 1)];
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], x[1] == 0 ? 1.0 : -1.0);
    EXPECT_EQ(n[2], 0.0);
    EXPECT_EQ(w.blcob[kCob * (iv - 1)], 1);
    ++ridges;
  }
  EXPECT_EQ(ridges, 2);
  EXPECT_NE(out.find("           2  Normals projected on ridges   "), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(Blcad, WritesItsPointMeshOnlyUnderTheDebugFlag) {
  char dir[] = "/tmp/blcadXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/bcpoint2.meshb";
  {
    dravik::test::InFolder in(dir);
    Wall w({1, 1, 1, 1, 1, 1});
    w.run_blcad();
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "written on a default run";
    dbugf = 1;
    w.run_blcad();
    dbugf = 0;
    EXPECT_EQ(access(file.c_str(), F_OK), 0);
  }
  std::remove(file.c_str());
  EXPECT_EQ(rmdir(dir), 0);
}

}  // namespace
