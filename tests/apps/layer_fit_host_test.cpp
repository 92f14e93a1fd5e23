// Boundary layers on meshes made by another mesher: the thin tetrahedra a layer leaves in the
// free volume, the columns beside side walls that carry no layer, the layers whose step the local
// size caps, and the advice of a layer that does not fit. Written meshes judged by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace layer_fit_host {

using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::Soundness;
using dravik::test::host::soundness;
namespace fs = std::filesystem;

class LayerFit : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    // Gmsh meshes (tests/data, with their .geo): the unit box with its faces as references 1 to
    // 6, and the box [-1,1]^3 minus the sphere of radius 0.4, the sphere being reference 7.
    for (const char* f : {"gmsh-box.mesh", "box-sphere.mesh"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
  }
  std::string tail(const Result& r) const {
    return r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  }
  size_t count(const std::string& text, const std::string& what) const {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Ten layers on a sphere inside a box: at the ninth layer the interface reached a vertex of the
// free volume, leaving one tetrahedron there with 6V/Lmax^3 of 4e-5 that a swap removes, and the
// run ended 4. It ends 0: both written meshes keep the input's volume within 0.2 % (the surface
// is remeshed), hold no thin tetrahedron, and every wall vertex has its first layer vertex 0.005
// away.
TEST_F(LayerFit, ThinTetrahedraOfTheFreeVolumeAreSwappedAway) {
  const Result r =
      run("-in box-sphere -out o -hmsh -imem 1 -bl-surf-ids 7 -bl-initial-spacing 0.005 "
          "-bl-grow-factor 1.2 -bl-max-layer 10");
  ASSERT_EQ(r.status, 0) << tail(r);
  EXPECT_EQ(count(r.out, "\n  -- boundary layer "), 10u);
  const auto in = dravik::test::read_mesh_file((dir_ / "box-sphere.mesh").string());
  ASSERT_TRUE(in.ok);
  const double volume = soundness(in).volume;
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto mesh = dravik::test::read_mesh_file((dir_ / name).string());
    ASSERT_TRUE(mesh.ok) << name;
    const Soundness s = soundness(mesh);
    EXPECT_NEAR(s.volume, volume, 2e-3 * volume) << name;
    EXPECT_GT(s.thinnest, 1e-4) << name;
  }
  const auto bl = dravik::test::read_mesh_file((dir_ / "o.bl.mesh").string());
  ASSERT_TRUE(bl.ok);
  std::vector<bool> wall(bl.ver.size(), false);
  for (size_t t = 0; t < bl.tri.size(); ++t)
    if (bl.triref[t] == 7)
      for (int v : bl.tri[t]) wall[v - 1] = true;
  size_t walls = 0;
  for (size_t v = 0; v < bl.ver.size(); ++v) {
    if (!wall[v]) continue;
    ++walls;
    double nearest = 1e30;
    for (size_t w = 0; w < bl.ver.size(); ++w)
      if (w != v) nearest = std::min(nearest, distance(bl.ver[v], bl.ver[w]));
    EXPECT_NEAR(nearest, 0.005, 1e-9) << "wall vertex " << v + 1;
  }
  EXPECT_GT(walls, 100u);
}

// The floor of a box (reference 5) with its four sides neither walls nor symmetry planes: the
// columns at the floor's border stood as volume points on the side walls, no cavity took them,
// and on the Gmsh box more than half the columns of the first layer could not grow (ending 4);
// on cube.mesh the run ended 0 with the border columns flat. Every floor vertex, border ones
// included, now has its first layer vertex 0.01 straight above it.
TEST_F(LayerFit, ColumnsBesidePlainSideWallsGrowAlongThem) {
  const struct {
    const char* mesh;
    const char* hmax;
  } cases[] = {{"gmsh-box", "0.3"}, {"gmsh-box", "0.2"}, {"cube", "0.2"}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.mesh) + " at " + c.hmax;
    const Result r = run(std::string("-in ") + c.mesh + " -out o -imem 1 -hmax " + c.hmax +
                         " -bl-surf-ids 5 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 "
                         "-bl-max-layer 3");
    ASSERT_EQ(r.status, 0) << what << "\n" << tail(r);
    for (const char* name : {"o.bl.mesh", "o.mesh"}) {
      const auto mesh = dravik::test::read_mesh_file((dir_ / name).string());
      ASSERT_TRUE(mesh.ok) << what << " " << name;
      const Soundness s = soundness(mesh);
      EXPECT_NEAR(s.volume, 1.0, 1e-12) << what << " " << name;
      EXPECT_GT(s.thinnest, 1e-4) << what << " " << name;
    }
    const auto bl = dravik::test::read_mesh_file((dir_ / "o.bl.mesh").string());
    ASSERT_TRUE(bl.ok);
    const double tol = 1e-9;
    size_t border = 0;
    for (const auto& p : bl.ver) {
      if (std::fabs(p[2]) > tol) continue;
      const bool on_side = std::min({p[0], p[1], 1 - p[0], 1 - p[1]}) < tol;
      border += on_side;
      bool above = false;
      for (const auto& q : bl.ver)
        above = above || (std::fabs(q[0] - p[0]) < tol && std::fabs(q[1] - p[1]) < tol &&
                          std::fabs(q[2] - 0.01) < tol);
      EXPECT_TRUE(above) << what << ": floor vertex " << p[0] << " " << p[1]
                         << (on_side ? " (border)" : "");
    }
    EXPECT_GE(border, 8u) << what;
  }
}

// Layer k of height 0.01 x 1.2^(k-1) beside symmetry planes at size 0.1: from layer 14 (0.107)
// the step passes the size, and the columns keep the thickness of the layer below them (layer 13,
// 0.01 x 1.2^12), a stack of 0.663 in place of 0.720. The run says so once at the default
// verbosity, naming the layers and the thickness; with 10 layers nothing is capped or said.
TEST_F(LayerFit, LayersTheLocalSizeCapsAreSaidOnce) {
  const std::string words =
      "-in gmsh-box -out o -imem 1 -hmax 0.1 -bl-surf-ids 5 -bl-sym-ids 1-4 "
      "-bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer ";
  const std::string capped = "  ## WARNING: KR_BLPRISM: THE LOCAL MESH SIZE CAPS BOUNDARY ";
  const Result ten = run(words + "10");
  ASSERT_EQ(ten.status, 0) << tail(ten);
  EXPECT_EQ((ten.out + ten.err).find(capped), std::string::npos) << tail(ten);

  // A warning: on standard error, where the run's warnings go.
  const Result r = run(words + "15");
  ASSERT_EQ(r.status, 0) << tail(r);
  ASSERT_EQ(count(r.err, capped), 1u) << tail(r);
  EXPECT_EQ(count(r.out, capped), 0u) << tail(r);
  const std::string line =
      r.err.substr(r.err.find(capped), r.err.find('\n', r.err.find(capped)) - r.err.find(capped));
  EXPECT_NE(line.find(" LAYERS 14-15: "), std::string::npos) << line;
  char kept[32];
  std::snprintf(kept, sizeof kept, "(%.4g)", 0.01 * std::pow(1.2, 12));
  EXPECT_NE(line.find(kept), std::string::npos) << line << " against " << kept;
  // The stack above a floor vertex away from the sides: 13 layers, then twice the 13th.
  double stack = 2 * 0.01 * std::pow(1.2, 12);
  for (int k = 0; k < 13; ++k) stack += 0.01 * std::pow(1.2, k);
  const auto bl = dravik::test::read_mesh_file((dir_ / "o.bl.mesh").string());
  ASSERT_TRUE(bl.ok);
  size_t inner = 0;
  for (const auto& p : bl.ver) {
    if (std::fabs(p[2]) > 1e-12 || std::min({p[0], p[1], 1 - p[0], 1 - p[1]}) < 0.3) continue;
    ++inner;
    double top = 0;
    for (const auto& q : bl.ver)
      if (std::fabs(q[0] - p[0]) < 1e-9 && std::fabs(q[1] - p[1]) < 1e-9) top = std::max(top, q[2]);
    EXPECT_NEAR(top, stack, 1e-9) << p[0] << " " << p[1];
  }
  EXPECT_GT(inner, 5u);
}

// A layer that does not fit says what would let it: at the first layer a smaller first height
// (the growth and the count of layers play no part there); above it, fewer layers (the count that
// fitted), and taking that advice ends 0.
TEST_F(LayerFit, ALayerThatDoesNotFitNamesWhatWouldHelp) {
  const struct {
    const char* args;
    const char* line;
  } cases[] = {
      {"-bl-surf-ids 1-6 -bl-initial-spacing 0.4 -bl-grow-factor 2 -bl-max-layer 5",
       "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            1  DOES NOT FIT: "},
      {"-bl-surf-ids 5 -bl-initial-spacing 0.4 -bl-grow-factor 2 -bl-max-layer 5",
       "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            3  DOES NOT FIT: "},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -out o -imem 1 -hmax 0.1 ") + c.args);
    ASSERT_EQ(r.status, 4) << c.args << "\n" << tail(r);
    // Once, where errors go.
    EXPECT_EQ(r.out.find(c.line), std::string::npos) << c.args << "\n" << tail(r);
    const size_t at = r.err.find(c.line);
    ASSERT_NE(at, std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(at, r.err.rfind(c.line)) << c.args << "\n" << r.err;
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    if (line.find("BOUNDARY LAYER            1 ") != std::string::npos) {
      ASSERT_NE(line.find("; "), std::string::npos) << line;
      EXPECT_EQ(line.substr(line.find("; ")), "; GIVE A SMALLER -bl-initial-spacing ") << line;
      // Advice that works: a tenth of the first height fits (with the layers above it that
      // fit too).
      const Result smaller =
          run("-in cube -out f -imem 1 -hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.04 "
              "-bl-grow-factor 2 -bl-max-layer 2");
      EXPECT_EQ(smaller.status, 0) << tail(smaller) << smaller.err;
      continue;
    }
    EXPECT_EQ(line.substr(line.find("; ")),
              "; GIVE FEWER LAYERS (-bl-max-layer 2), A SMALLER -bl-initial-spacing OR "
              "-bl-grow-factor ")
        << line;
    EXPECT_EQ((r.out + r.err).find("-bl-sym-ids"), std::string::npos) << line;
    const Result fewer =
        run(std::string("-in cube -out f -imem 1 -hmax 0.1 ") + c.args + " -bl-max-layer 2");
    EXPECT_EQ(fewer.status, 0) << tail(fewer);
  }
}

// Two boxes side by side with every face a wall, the square between them too: where that square
// meets the walls around it, three walls meet at an edge, and the first layer failed its check
// saying "GIVE A SMALLER -bl-initial-spacing" at 0.002, 0.0002 and 0.00002 alike. Such walls are
// refused before any work, naming the surfaces and the place, with no advice on the spacing;
// either side's walls alone grow their layers.
TEST_F(LayerFit, WallsThatMeetThreeAtAnEdgeAreRefusedWithoutSpacingAdvice) {
  fs::copy_file(dravik::test::data_path("two-boxes.mesh"), dir_ / "two-boxes.mesh");
  for (const char* spacing : {"0.002", "0.0002"}) {
    const Result r = run(std::string("-in two-boxes -out o -imem 1 -hmax 0.06 -bl-surf-ids 1,2 "
                                     "-bl-max-layer 10 -bl-initial-spacing ") +
                         spacing);
    EXPECT_EQ(r.status, 15) << spacing << "\n" << tail(r) << r.err;
    EXPECT_NE(r.err.find("  ## ERROR: DRAVIK: -bl-surf-ids NAMES WALLS THAT MEET THREE OR MORE AT "
                         "AN EDGE (SURFACES 1 AND 2, AT "),
              std::string::npos)
        << r.err;
    EXPECT_EQ((r.out + r.err).find("GIVE A SMALLER -bl-initial-spacing"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh"));
  }
  const Result outer =
      run("-in two-boxes -out o -imem 1 -hmax 0.3 -bl-surf-ids 1 -bl-max-layer 2 "
          "-bl-initial-spacing 0.01");
  EXPECT_EQ(outer.status, 0) << tail(outer) << outer.err;
}

}  // namespace layer_fit_host
