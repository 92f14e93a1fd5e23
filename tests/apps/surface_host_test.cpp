// The surface roads run by the host: the rims of a cylinder, and the warning of a solution run
// whose surface left the given one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace surface_host {

using dravik::test::MeshFile;
using dravik::test::host::Host;
using dravik::test::host::Result;
namespace fs = std::filesystem;

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The boundary edges of a mesh read back, with the references of the faces on either side.
std::map<std::pair<int, int>, std::pair<int, int>> boundary_edges(const MeshFile& m) {
  std::map<std::pair<int, int>, std::pair<int, int>> edges;
  for (size_t t = 0; t < m.tri.size(); ++t)
    for (int j = 0; j < 3; ++j) {
      const auto key = std::minmax(m.tri[t][j], m.tri[t][(j + 1) % 3]);
      auto [it, fresh] = edges.emplace(key, std::make_pair(m.triref[t], m.triref[t]));
      if (!fresh) it->second.second = m.triref[t];
    }
  return edges;
}

MeshFile adapted(const fs::path& dir, const std::string& name) {
  return dravik::test::read_mesh_file((dir / name).string());
}

// A cylinder of radius 0.5 (Gmsh, size 0.1) at size 0.3: the collapses along its rims may join
// short line edges, but not lengthen one that already has the size, so no rim edge passes the
// unit bound and cuts across the circle.
TEST_F(Host, RimCollapsesLeaveNoLineEdgeAboveTheSize) {
  fs::copy_file(dravik::test::data_path("cylinder-rim.mesh"), dir_ / "cylinder-rim.mesh");
  const double h = 0.3;
  const Result r = run("-in cylinder-rim -hmax 0.3 -imem 1 -out o");
  ASSERT_EQ(r.status, 0) << r.err;
  const MeshFile m = adapted(dir_, "o.mesh");
  ASSERT_TRUE(m.ok);
  double longest = 0;
  int rims = 0;
  for (const auto& [e, refs] : boundary_edges(m)) {
    const auto &a = m.ver[e.first - 1], &b = m.ver[e.second - 1];
    const bool on_rim = std::abs(a[2] - b[2]) < 1e-12 &&
                        (std::abs(a[2]) < 1e-12 || std::abs(a[2] - 1) < 1e-12) &&
                        std::abs(std::hypot(a[0], a[1]) - 0.5) < 1e-3 &&
                        std::abs(std::hypot(b[0], b[1]) - 0.5) < 1e-3;
    if (!on_rim) continue;
    ++rims;
    longest = std::max(longest, distance(a, b));
  }
  ASSERT_GE(rims, 2 * 8);
  EXPECT_LE(longest, 1.41 * h);
  EXPECT_GT(dravik::test::mesh_figures(m, {}, 0.71, 1.41).min_volume, 0.0);
}

// A solution run with -no-geoapp-surf sizes the walls by the fields alone. A shock across the
// unit sphere leaves its surface cutting across the curve: the run warns with the figures and
// the options that bound it. The flat walls of the cube under the same field give no warning.
TEST_F(Host, SolutionRunWarnsWhenItsSurfaceLeftTheGivenOne) {
  struct Case {
    const char* mesh;
    bool warns;
  };
  const auto shock = [](const std::array<double, 3>& p) {
    return std::tanh(10 * (p[0] + p[1] + p[2] - 0.5));
  };
  for (const Case c : {Case{"sphere", true}, Case{"cube", false}}) {
    ASSERT_TRUE(dravik::test::host::write_field(dir_, std::string(c.mesh) + ".mesh",
                                                std::string(c.mesh) + "-f", shock));
    const Result r =
        run(std::string("-in ") + c.mesh + " -sol " + c.mesh +
            "-f -p 2 -c 2000 -imem 1 -out o -no-geoapp-surf");
    ASSERT_EQ(r.status, 0) << c.mesh << r.err;
    const size_t at = r.err.find("## WARNING: THE ADAPTED SURFACE LEFT THE GIVEN ONE");
    EXPECT_EQ(at != std::string::npos, c.warns) << c.mesh << r.err;
    // A missing warning has failed above with the run's stderr: nothing to read further.
    if (!c.warns || at == std::string::npos) continue;
    const std::string w = r.err.substr(at);
    EXPECT_NE(w.find("LOCAL SIZES"), std::string::npos) << w;
    EXPECT_NE(w.find("VOLUME CHANGED BY"), std::string::npos) << w;
    EXPECT_NE(w.find("-hmax"), std::string::npos) << w;
    EXPECT_NE(w.find("-geotol"), std::string::npos) << w;
  }
}

}  // namespace surface_host
