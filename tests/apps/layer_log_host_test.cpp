// What a layer run prints: beside symmetry planes, a line or so a layer at the default
// verbosity, and no internal check that fires on every pass of the normal smoothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace layer_log_host {

namespace fs = std::filesystem;
using dravik::test::host::Host;
using dravik::test::host::Result;

size_t lines_of(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A gmsh box whose floor is the wall and whose sides are symmetry planes, 5 then 10 layers: the
// five more layers add a few lines each, the smoothing prints no internal check, and the mesh
// keeps the box's volume. The normal record of a symmetry point names its plane by reference;
// read as a boundary face it named a slot the layer insertions had emptied, and the smoothing
// said so twice for such a point at every pass (9,160 more lines for the five more layers).
TEST_F(Host, LayersBesideSymmetryPlanesKeepTheLogShort) {
  fs::copy_file(dravik::test::data_path("gmsh-box.mesh"), dir_ / "box.mesh");
  size_t lines[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const std::string layers = i == 0 ? "5" : "10";
    const Result r =
        run("-in box -out o -imem 1 -hmax 0.1 -bl-surf-ids 5 -bl-sym-ids 1-4 "
            "-bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer " +
            layers);
    ASSERT_EQ(r.status, 0) << layers << r.err;
    EXPECT_EQ(r.out.find("internal"), std::string::npos) << layers;
    lines[i] = lines_of(r.out);
    const auto mesh = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(mesh.ok) << layers;
    EXPECT_NEAR(dravik::test::host::soundness(mesh).volume, 1.0, 1e-12) << layers;
  }
  EXPECT_LT(lines[1], lines[0] + 5 * 5) << lines[0] << " then " << lines[1];
}

}  // namespace layer_log_host
