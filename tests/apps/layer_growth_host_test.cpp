// Boundary layers grown past the first few: on the wall beside symmetry planes and on every face
// of the cube, the written meshes judged by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace layer_growth_host {

using dravik::test::host::Host;
using dravik::test::host::Result;

using dravik::test::host::Soundness;
using dravik::test::host::soundness;

// The README's layers on the cube's floor (surface 5), its sides symmetry planes, with 5 and 10
// layers (the total height at layer 5 is 0.0744 of a unit cube): the points of a layer above
// the plane floor lie in one plane up to rounding, and no tetrahedron may join a face of that
// plane to another of its points. Both written meshes keep the cube's volume and hold no
// sliver; every floor vertex has its first layer vertex at 0.01 above it.
TEST_F(Host, LayersBesideSymmetryPlanesGrowPastTheFifth) {
  for (const char* layers : {"5", "10"}) {
    const Result r =
        run(std::string("-in cube -out o -imem 1 -hmax 0.1 -bl-surf-ids 5 -bl-sym-ids 1-4 "
                        "-bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer ") +
            layers);
    ASSERT_EQ(r.status, 0) << layers << "\n"
                           << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    size_t layer_lines = 0;
    for (size_t at = r.out.find("\n  -- boundary layer "); at != std::string::npos;
         at = r.out.find("\n  -- boundary layer ", at + 1))
      ++layer_lines;
    EXPECT_EQ(layer_lines, static_cast<size_t>(std::stoi(layers)));
    for (const char* name : {"o.bl.mesh", "o.mesh"}) {
      const auto mesh = dravik::test::read_mesh_file((dir_ / name).string());
      ASSERT_TRUE(mesh.ok) << layers << " " << name;
      const Soundness s = soundness(mesh);
      EXPECT_NEAR(s.volume, 1.0, 1e-12) << layers << " " << name;
      EXPECT_GT(s.thinnest, 1e-4) << layers << " " << name;
    }
    const auto bl = dravik::test::read_mesh_file((dir_ / "o.bl.mesh").string());
    ASSERT_TRUE(bl.ok);
    const double tol = 1e-9;
    size_t floor_vertices = 0;
    for (const auto& p : bl.ver) {
      if (std::fabs(p[2]) > tol) continue;
      ++floor_vertices;
      double first = 1e30;
      for (const auto& q : bl.ver)
        if (std::fabs(q[0] - p[0]) < tol && std::fabs(q[1] - p[1]) < tol && q[2] > tol)
          first = std::min(first, q[2]);
      EXPECT_NEAR(first, 0.01, tol) << layers << ": " << p[0] << " " << p[1];
    }
    EXPECT_GT(floor_vertices, 100u) << layers;
  }
}

// Ten layers on all six faces of the cube at size 0.1: the interface's splits, collapses and
// swaps of a layer could undo each other round after round, filling the interface storage for
// minutes, and the columns of walls at right angles squeeze each other at the cube's edges and
// corners. The run either ends with its ten layers, the volume kept and no sliver in either
// mesh, or ends 4 naming the first layer that does not fit where the walls meet.
TEST_F(Host, LayersOnEveryFaceSettleTheirInterface) {
  const Result r =
      run("-in cube -out o -imem 1 -hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 10");
  const std::string tail = r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  if (r.status != 0) {
    ASSERT_EQ(r.status, 4) << tail << r.err;
    const std::string why = "DOES NOT FIT WHERE WALLS MEET (THEIR CORNERS AND EDGES)";
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(why), r.err.rfind(why)) << r.err;
    EXPECT_EQ(r.out.find(why), std::string::npos) << tail;
    EXPECT_EQ((r.out + r.err).find("INVERTED TETRAHEDRA"), std::string::npos) << tail << r.err;
    return;
  }
  EXPECT_NE(r.out.find("\n  -- boundary layer           10  :"), std::string::npos);
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto mesh = dravik::test::read_mesh_file((dir_ / name).string());
    ASSERT_TRUE(mesh.ok) << name;
    const Soundness s = soundness(mesh);
    EXPECT_NEAR(s.volume, 1.0, 1e-12) << name;
    EXPECT_GT(s.thinnest, 1e-4) << name;
  }
}

// Five layers on all six faces at size 0.1 fit: the interface's collapses and swaps joined a
// point to a face of a column's side, leaving the four points of that side as one flat
// tetrahedron in the first layer (6V/Lmax^3 5.5e-5), in both written meshes.
TEST_F(Host, FiveLayersOnEveryFaceKeepTheirColumnsSidesOpen) {
  const Result r =
      run("-in cube -out o -imem 1 -hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 5");
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto mesh = dravik::test::read_mesh_file((dir_ / name).string());
    ASSERT_TRUE(mesh.ok) << name;
    const Soundness s = soundness(mesh);
    EXPECT_NEAR(s.volume, 1.0, 1e-12) << name;
    EXPECT_GT(s.thinnest, 1e-4) << name;
  }
}

}  // namespace layer_growth_host
