// The dravik program run as a user runs it, in a folder of its own: exit status, messages,
// the files it writes and what they hold.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "capture.h"
#include "mesh_readback.h"
#include "run_sizing.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Result {
  int status = -1;
  std::string out, err;
};

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = dravik::test::temp_dir();
    logs_ = dravik::test::temp_dir();
    for (const char* f : {"cube.mesh", "cube.sol", "sphere.mesh"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(logs_);
  }
  Result run(const std::string& args) const {
    const std::string cmd = "cd '" + dir_.string() + "' && '" DRAVIK_HOST "' " + args + " > '" +
                            (logs_ / "out").string() + "' 2> '" + (logs_ / "err").string() + "'";
    Result r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = slurp(logs_ / "out");
    r.err = slurp(logs_ / "err");
    return r;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }
  fs::path dir_, logs_;
};

const std::set<std::string> kInputs = {"cube.mesh", "cube.sol", "sphere.mesh"};

TEST_F(Host, RunsThatEndEarly) {
  struct Case {
    const char* args;
    int status;
    const char* says;  // on standard output
  } cases[] = {
      {"", 0, "\nusage : dravik -in file [options..]\n"},
      {"-in nofile", 14,
       "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
       "                            OR CONTAINS INVALID DATA \n"},
      {"-in sphere -met cube", 11, "\n  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE \n"},
      {"-in cube -met nofile", 11, "\n  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE \n"},
      {"-in cube -met cube -out nodir/x", 14,
       "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"},
      {"-in cube -met cube -out cube", 15,
       "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP \n"},
      {"-in 'a b'", 15, ""},
  };
  for (const Case& c : cases) {
    // The bare command stays bare: it must print the usage text.
    const Result r = run(c.args + std::string(*c.args ? dravik::test::kSanitizedSizing : ""));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(files(), kInputs) << c.args;
  }
  EXPECT_EQ(slurp(dir_ / "cube.mesh"), slurp(dravik::test::data_path("cube.mesh")));
}

bool on_cube_face(const std::array<double, 3>& p, int axis, double side) {
  return std::fabs(p[axis] - side) <= 1e-9;
}

TEST_F(Host, AdaptsTheCubeToItsMetric) {
  const Result r = run("-in cube -met cube -out cube.o -imem 1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("**************************************************\n", 0), 0u);
  EXPECT_NE(r.out.find("\n dravik_parallel version  15th July 2013 \n"), std::string::npos);
  const std::string closing = "\n  Thank you for using dravik \n\n";
  ASSERT_GE(r.out.size(), closing.size());
  EXPECT_EQ(r.out.substr(r.out.size() - closing.size()), closing);
  std::set<std::string> expected = kInputs;
  expected.insert({"cube.o.mesh", "cube.o.sol"});
  EXPECT_EQ(files(), expected);

  const auto mesh = dravik::test::read_mesh_file((dir_ / "cube.o.mesh").string());
  ASSERT_TRUE(mesh.ok);
  const auto met = dravik::test::read_metric_file((dir_ / "cube.o.sol").string());
  ASSERT_EQ(met.size(), mesh.ver.size());
  const auto fig = dravik::test::mesh_figures(mesh, met, 0.7, 1.4);
  EXPECT_GT(fig.min_volume, 0.0);
  EXPECT_NEAR(fig.volume, 1.0, 1e-9);
  // cube.sol changes by three orders of magnitude between neighbouring vertices (m11 from 11 to
  // 62500). Split candidates closer than 0.71 to a ridge or to an existing vertex are refused,
  // so long edges stay beside the ridges and in the fine band: 88 % (constant anisotropic
  // metrics give 97 %). Guard what is reached.
  EXPECT_GE(fig.unit_share, 0.87) << "mean length " << fig.mean_length;
  // Each boundary triangle lies in one face of the cube.
  for (const auto& t : mesh.tri) {
    bool in_a_face = false;
    for (int axis = 0; axis < 3; ++axis)
      for (double side : {0.0, 1.0}) {
        bool all = true;
        for (int v : t) all = all && on_cube_face(mesh.ver[v - 1], axis, side);
        in_a_face = in_a_face || all;
      }
    EXPECT_TRUE(in_a_face) << t[0] << " " << t[1] << " " << t[2];
  }
}

// part.mesh given as its own background: it lists only some of its ridges and none of its
// corners, and the background must find the rest as mesh input does, or its vertices are tied
// to far entities. The run is then the run without a background.
TEST_F(Host, InputAsItsOwnBackgroundAdaptsAsWithout) {
  fs::copy_file(dravik::test::data_path("part.mesh"), dir_ / "part.mesh");
  const std::string common = " -hmax 0.08 -hmin 0.08" + std::string(dravik::test::kSanitizedSizing);
  const Result with = run("-in part -back part.mesh -out with" + common);
  const Result without = run("-in part -out without" + common);
  ASSERT_EQ(with.status, 0) << with.out << with.err;
  ASSERT_EQ(without.status, 0) << without.out << without.err;
  for (const char* zero : {"  Maximal distance corners to corners    0.000000e+00 \n",
                           "  Maximal distance lines   to lines      0.000000e+00 \n"})
    EXPECT_NE(with.out.find(zero), std::string::npos) << with.out;
  for (const char* failure : {"cannot find a valid cavity", "projection failed", "kr_prj"})
    EXPECT_EQ(with.out.find(failure), std::string::npos) << failure;
  std::array<dravik::test::MeshFigures, 2> fig;
  std::array<size_t, 2> nver{}, ntet{};
  for (int k = 0; k < 2; ++k) {
    const std::string name = k == 0 ? "with" : "without";
    const auto mesh = dravik::test::read_mesh_file((dir_ / (name + ".mesh")).string());
    ASSERT_TRUE(mesh.ok) << name;
    const auto met = dravik::test::read_metric_file((dir_ / (name + ".sol")).string());
    fig[k] = dravik::test::mesh_figures(mesh, met, 0.71, 1.41);
    nver[k] = mesh.ver.size();
    ntet[k] = mesh.tet.size();
  }
  EXPECT_EQ(nver[0], nver[1]);
  EXPECT_EQ(ntet[0], ntet[1]);
  EXPECT_EQ(fig[0].edges, fig[1].edges);
  EXPECT_NEAR(fig[0].unit_share, fig[1].unit_share, 1e-9);
  EXPECT_NEAR(fig[0].worst_quality, fig[1].worst_quality, 1e-6);
  EXPECT_NEAR(fig[0].volume, fig[1].volume, 1e-9);
}

}  // namespace
