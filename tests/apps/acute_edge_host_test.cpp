// The tetrahedra along an acute edge under a solution's field, judged in each run's own metric
// against the default road's on the same mesh.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace acute_edge_host {

using dravik::test::MeshFile;
using dravik::test::host::Host;
using dravik::test::host::Result;
namespace fs = std::filesystem;
using P = std::array<double, 3>;

// The tetrahedra with a vertex on the z axis: how many, the worst quality in the metric and
// how many pass 10. The quality is the run's own: 1 for a regular tetrahedron, growing as it
// flattens, the mean ratio q to the power -3/2.
struct EdgeQuality {
  int count = 0, above = 0;
  double worst = 0;
};

EdgeQuality along_the_axis(const MeshFile& m, const std::vector<std::array<double, 6>>& met) {
  EdgeQuality e;
  MeshFile one = m;
  for (const auto& t : m.tet) {
    bool on = false;
    for (int v : t) on = on || std::hypot(m.ver[v - 1][0], m.ver[v - 1][1]) < 1e-6;
    if (!on) continue;
    one.tet.assign(1, t);
    const double q = std::pow(dravik::test::mesh_figures(one, met, 0.5, 2).worst_quality, -1.5);
    ++e.count;
    e.above += q > 10;
    e.worst = std::max(e.worst, q);
  }
  return e;
}

// A 10 degree wedge (Gmsh, size 0.08) has no vertex inside near its acute edge: the Hessians
// there are the recovery's own, not the interior's carried along the edge from where the fields
// change. Wherever the front lies (across the wedge, near its edge or across the edge), no
// tetrahedron on the edge passes 10 and the worst stays near the default road's at a
// complexity of 2000.
TEST_F(Host, AnAcuteEdgeUnderAFieldIsNoWorseThanUnderTheDefaultRoad) {
  fs::copy_file(dravik::test::data_path("wedge.mesh"), dir_ / "wedge.mesh");
  const Result d = run("-in wedge -c 2000 -imem 1 -out d");
  ASSERT_EQ(d.status, 0) << d.err;
  const EdgeQuality plain =
      along_the_axis(dravik::test::read_mesh_file((dir_ / "d.mesh").string()),
                     dravik::test::read_metric_file((dir_ / "d.sol").string()));
  ASSERT_GT(plain.count, 0);
  ASSERT_EQ(plain.above, 0);
  const std::vector<std::function<double(const P&)>> fields = {
      [](const P& p) { return std::tanh(20 * (p[0] - 0.5)); },
      [](const P& p) { return std::tanh(20 * (p[0] - 0.2)); },
      [](const P& p) { return std::tanh(20 * (p[2] - 0.25)); },
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    ASSERT_TRUE(dravik::test::host::write_field(dir_, "wedge.mesh", "f", fields[i]));
    const Result r = run("-in wedge -sol f -p 2 -c 2000 -imem 1 -out o");
    ASSERT_EQ(r.status, 0) << i << r.err;
    const MeshFile m = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    const auto met = dravik::test::read_metric_file((dir_ / "o.sol").string());
    ASSERT_TRUE(m.ok && met.size() == m.ver.size()) << i;
    const EdgeQuality e = along_the_axis(m, met);
    EXPECT_GT(e.count, 0) << i;
    EXPECT_EQ(e.above, 0) << i << " worst " << e.worst;
    EXPECT_LT(e.worst, 1.5 * plain.worst) << i << " against " << plain.worst;
  }
}

}  // namespace acute_edge_host
