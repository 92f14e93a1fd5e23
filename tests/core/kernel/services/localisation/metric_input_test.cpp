// The metric of cube.sol folded into the metric of cube.mesh: every vertex located, the
// interpolated metric equal to the file's at the same point, the working metric intersected
// with it and lpoin left alone; a background that does not overlap, one larger than medge and
// a missing file fail with ierro and leave both metrics as they were (an exit inside is in
// metric_input_limits_test.cpp).
#include "core/kernel/services/localisation/metric_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "host_jump.h"
#include "metric_input_call.h"
#include "topology_fixture.h"
#include "trellio/trellio.h"

namespace {

using dravik::test::data_path;
using dravik::test::KernelMesh;
using dravik::test::localisation::Input;

// The rows of a text metric file (11 21 22 31 32 33) as m11 m12 m13 m22 m23 m33.
std::vector<double> read_sol(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  while (in >> word && word != "SolAtVertices") {
  }
  int n = 0, nfield = 0, type = 0;
  in >> n >> nfield >> type;
  std::vector<double> met(6 * static_cast<std::size_t>(n));
  for (int p = 0; p < n; ++p) {
    double c[6];
    for (double& x : c) in >> x;
    const double row[6] = {c[0], c[1], c[3], c[2], c[4], c[5]};
    std::copy(row, row + 6, &met[6 * p]);
  }
  return met;
}

int count_of(const std::string& out, const std::string& label) {
  const auto at = out.find(label);
  if (at == std::string::npos) return -1;
  const auto start = out.rfind('\n', at);
  return std::stoi(out.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(ItpMet, CubeMetricFoldedIntoTheMesh) {
  Input in;
  const std::vector<double> before = in.met;
  std::string out;
  ASSERT_EQ(in.run(data_path("cube"), out), 0) << out;
  EXPECT_EQ(count_of(out, " points inside the domain "), 141) << out;
  EXPECT_EQ(count_of(out, " points outside the domain "), 0);
  EXPECT_NE(out.find("  back mesh vertices   "), std::string::npos);
  const std::vector<double> sol = read_sol(data_path("cube.sol"));
  for (int p = 1; p <= in.k.npoin; ++p) {
    SCOPED_TRACE("vertex " + std::to_string(p));
    EXPECT_EQ(in.lpoin[p - 1], p);
    const double* t = &in.mettmp[6 * (p - 1)];
    const double* s = &sol[6 * (p - 1)];
    double scale = 0;
    for (int c = 0; c < 6; ++c) scale = std::max(scale, std::fabs(s[c]));
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(t[c], s[c], 1e-10 * scale);
    double want[6];
    int iinc = 0;
    intermet3(&before[6 * (p - 1)], t, want, &iinc);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(in.met[6 * (p - 1) + c], want[c]);
  }
}

// cube.mesh and cube.sol copied to dir/name, the vertices moved by (dx, 0, 0).
std::string moved_copy(const std::string& dir, const std::string& name, double dx) {
  KernelMesh k;
  EXPECT_EQ(dravik::test::read_mesh(data_path("cube.mesh"), k), "");
  const std::string base = dir + "/" + name;
  const int64_t h = ZmfOpenMesh((base + ".meshb").c_str(), ZmfWrite, 2, 3);
  ZmfSetKwd(h, ZmfVertices, k.npoin);
  for (int p = 1; p <= k.npoin; ++p)
    ZmfSetLin(h, ZmfVertices, k.xyz(p)[0] + dx, k.xyz(p)[1], k.xyz(p)[2], 0);
  ZmfSetKwd(h, ZmfTetrahedra, k.nelem);
  for (int e = 1; e <= k.nelem; ++e)
    ZmfSetLin(h, ZmfTetrahedra, k.tet(1, e), k.tet(2, e), k.tet(3, e), k.tet(4, e), 1);
  ZmfSetKwd(h, ZmfTriangles, k.nface);
  for (int f = 1; f <= k.nface; ++f)
    ZmfSetLin(h, ZmfTriangles, k.face(1, f), k.face(2, f), k.face(3, f), k.lfasu[f - 1]);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  std::ifstream src(data_path("cube.sol"));
  std::ofstream dst(base + ".sol");
  dst << src.rdbuf();
  return base;
}

TEST(ItpMet, FailuresLeaveBothMetricsAlone) {
  const std::string dir = dravik::test::temp_dir();
  struct Case {
    std::string what, name, message;
    int medge;
  } cases[] = {
      {"no overlap", moved_copy(dir, "moved", 10), "  ==> findgerm fails ! ", 2000},
      {"a larger background than medge", data_path("cube"), ", needed: ", 140},
      {"no file", dir + "/none", "  ## ERROR: KR_IMAIN(1): CANNOT READ BACK.MESHB ", 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input in;
    in.medge = c.medge;
    const std::vector<double> met = in.met, mettmp = in.mettmp;
    std::string out;
    EXPECT_EQ(in.run(c.name, out), 1);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(in.met, met);
    EXPECT_EQ(in.mettmp, mettmp);
    for (int p = 1; p <= in.k.npoin; ++p) EXPECT_EQ(in.lpoin[p - 1], p);
  }
}

// The same copy under the moved mesh's name, not moved: the moved copy's reading path works.
TEST(ItpMet, BaseNameReadsTheMeshAndTheSolBesideIt) {
  const std::string dir = dravik::test::temp_dir();
  Input in;
  std::string out;
  EXPECT_EQ(in.run(moved_copy(dir, "same", 0), out), 0) << out;
  EXPECT_EQ(count_of(out, " points inside the domain "), 141) << out;
}

}  // namespace
