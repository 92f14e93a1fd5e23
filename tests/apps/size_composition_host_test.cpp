// The sizes of a run composed in one place and graded once: the walls' curvature sizes reach the
// plane of a plane mesh, -hgrad is taken as given, a field with nothing to follow gives the mesh
// its warning names, and -c is met with the walls' sizes counted in.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace size_composition_host {

using dravik::test::MeshFile;
using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
namespace fs = std::filesystem;
using P = std::array<double, 3>;

class Sizes : public Host {
 protected:
  void copy(const char* name) const { fs::copy_file(dravik::test::data_path(name), dir_ / name); }
  MeshFile mesh(const std::string& stem) const {
    return dravik::test::read_mesh_file((dir_ / (stem + ".mesh")).string());
  }
  std::vector<std::array<double, 6>> metric(const std::string& stem) const {
    return dravik::test::read_metric_file((dir_ / (stem + ".sol")).string());
  }
};

// A border's curvature sizes are graded into the plane: a hole's small sizes beside the largest
// one in a single edge left a fifth of the edges off unit length and triangles of quality 9.
TEST_F(Sizes, ACurvedBordersSizesReachThePlane) {
  const struct {
    const char* mesh;
    const char* words;
  } cases[] = {
      {"plate-wake.mesh", "-hmax 0.5"},
      {"plate-hole.mesh", "-hmax 0.2 -geotol 0.0001"},
  };
  for (const auto& c : cases) {
    copy(c.mesh);
    const Result r = run(std::string("-in ") + c.mesh + " -out o -imem 1 " + c.words);
    ASSERT_EQ(r.status, 0) << c.mesh << r.err;
    const MeshFile m = mesh("o");
    ASSERT_TRUE(m.ok && m.tet.empty()) << c.mesh;
    const auto f = dravik::test::triangle_figures(m, metric("o"), 0.71, 1.41);
    EXPECT_GT(f.unit_share, 0.88) << c.mesh;
    EXPECT_GT(f.worst_quality, 0.2) << c.mesh;
  }
}

// A linear field has no curvature to follow: its metric is the uniform one of -hmax, as the
// warning says, and no -hgrad and no -c makes another mesh of it.
TEST_F(Sizes, AFieldWithNothingToFollowGivesTheUniformMeshOfTheLargestSize) {
  ASSERT_TRUE(dravik::test::host::write_field(dir_, "cube.mesh", "f",
                                              [](const P& p) { return p[0] + 2 * p[1] - p[2]; }));
  const double largest = 1 / (0.25 * 0.25);
  size_t nv = 0;
  for (const char* words : {"", "-hgrad 1.5", "-hgrad 3"}) {
    const Result r =
        run(std::string("-in cube -sol f -p 2 -c 1500 -hmax 0.25 -imem 1 -out o ") + words);
    ASSERT_EQ(r.status, 0) << words << r.err;
    EXPECT_NE(r.err.find("THE METRIC IS THE UNIFORM ONE OF THE LARGEST SIZE 0.25"),
              std::string::npos)
        << words << r.err;
    const auto met = metric("o");
    ASSERT_FALSE(met.empty()) << words;
    for (const auto& m : met)
      for (int k = 0; k < 6; ++k)
        ASSERT_NEAR(m[k], k == 0 || k == 2 || k == 5 ? largest : 0.0, 1e-9 * largest) << words;
    if (nv == 0) nv = met.size();
    EXPECT_EQ(met.size(), nv) << words;
  }
}

// -hgrad on a solution run grades at the value given: 1.8, the fields' default, gives the
// default's mesh byte for byte, and a looser value another mesh.
TEST_F(Sizes, AGivenGradationIsAppliedAsGiven) {
  copy("cube-steep.sol");
  const std::string run_words = "-in cube -sol cube-steep -p 2 -c 800 -imem 1 -out ";
  ASSERT_EQ(run(run_words + "d").status, 0);
  const std::string mesh_d = slurp(dir_ / "d.mesh");
  ASSERT_FALSE(mesh_d.empty());
  const struct {
    const char* words;
    bool same;
  } cases[] = {{"-hgrad 1.8", true}, {"-hgrad 3", false}};
  for (const auto& c : cases) {
    const Result r = run(run_words + "o " + c.words);
    ASSERT_EQ(r.status, 0) << c.words << r.err;
    EXPECT_EQ(slurp(dir_ / "o.mesh") == mesh_d, c.same) << c.words;
    EXPECT_EQ(slurp(dir_ / "o.sol") == slurp(dir_ / "d.sol"), c.same) << c.words;
  }
}

// -c is the complexity of the sizes the run composes: the field's metric takes what the walls'
// curvature sizes leave of it (holes in a plate), and a tighter -hgrad does not add to it. The
// adapted mesh's own metric measures it.
TEST_F(Sizes, TheComplexityIsMetWhateverJoinsTheFieldsMetric) {
  const struct {
    const char* mesh;
    const char* sol;
    const char* words;
    int c;
  } cases[] = {
      {"plate-wake.mesh", "plate-wake-front", "", 2000},
      {"cube.mesh", "cube-steep", "-hgrad 1.3", 2000},
  };
  for (const auto& c : cases) {
    if (!fs::exists(dir_ / c.mesh)) copy(c.mesh);
    copy((std::string(c.sol) + ".sol").c_str());
    const Result r = run(std::string("-in ") + c.mesh + " -sol " + c.sol + " -p 2 -c " +
                         std::to_string(c.c) + " -imem 1 -out o " + c.words);
    ASSERT_EQ(r.status, 0) << c.mesh << r.err;
    const double got = dravik::test::metric_complexity(mesh("o"), metric("o"));
    EXPECT_NEAR(got / c.c, 1.0, 0.05) << c.mesh << " " << c.words << " " << got;
  }
}

// Where the walls' sizes leave the field less than half of -c, the field keeps half of it and
// the run says what the sizes came to.
TEST_F(Sizes, WallsThatAskForMostOfTheComplexityAreSaid) {
  copy("box-ball.mesh");
  copy("box-ball-front.sol");
  const Result r = run("-in box-ball -sol box-ball-front -p 2 -c 1000 -imem 1 -out o");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string said =
      "LEAVE THE METRIC OF THE SOLUTION FIELDS LESS THAN HALF OF THE COMPLEXITY 1000 (-c): IT "
      "KEEPS HALF OF IT, AND THE SIZES HAVE COMPLEXITY ";
  const size_t at = r.err.find(said);
  ASSERT_NE(at, std::string::npos) << r.err;
  const double told = std::stod(r.err.substr(at + said.size()));
  const double got = dravik::test::metric_complexity(mesh("o"), metric("o"));
  EXPECT_GT(told, 1000);
  EXPECT_NEAR(got / told, 1.0, 0.1);
}

}  // namespace size_composition_host
