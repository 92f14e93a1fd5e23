#include "core/run/run_entries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/mesh/mesh_sizing.h"
#include "host_jump.h"
#include "mesh_readback.h"
#include "run_folder.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

using dravik::test::RunFolder;

// An option record parsed from words (the first one stands for the program).
DravikParser parsed(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  DravikParser par{};
  dravik_Parser(static_cast<int>(argv.size()), argv.data(), &par, nullptr);
  return par;
}

TEST_F(RunFolder, FileRoadWritesTheAdaptedMeshAndItsMetric) {
  DravikParser par =
      parsed({"dravik", "-in", "cube", "-met", "cube", "-out", "road", "-imem", "1"});
  int code = -1;
  capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol", "road.mesh", "road.sol"}));
  const auto mesh = dravik::test::read_mesh_file("road.mesh");
  ASSERT_TRUE(mesh.ok);
  const auto fig =
      dravik::test::mesh_figures(mesh, dravik::test::read_metric_file("road.sol"), 0.7, 1.4);
  EXPECT_NEAR(fig.volume, 1.0, 1e-9);
  EXPECT_GT(fig.min_volume, 0.0);
  EXPECT_GT(mesh.tet.size(), 390u);
}

TEST_F(RunFolder, FileRoadWithoutInputRunsNothing) {
  DravikParser par{};
  dravik_IniParser(&par);
  int code = -1;
  const std::string out = capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
}

TEST_F(RunFolder, FileRoadRefusesAnOutputFolderThatDoesNotExist) {
  DravikParser par = parsed({"dravik", "-in", "cube", "-out", "nodir/x", "-imem", "1"});
  int code = -1;
  capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  EXPECT_EQ(code, 14);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
}

TEST_F(RunFolder, MemoryRoadAdaptsTheCallersRecordAndWritesNothing) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  DravikParser par{};
  dravik_IniParser(&par);
  par.hmax = 0.2;
  par.MemCoef = 1;  // the default takes most of the host's memory, and time with it
  DravikMesh msh{};
  std::vector<int> tri(4 * in.tri.size()), tet(4 * in.tet.size());
  for (size_t i = 0; i < in.tri.size(); ++i)
    for (int k = 0; k < 3; ++k) tri[4 * i + k] = in.tri[i][k];
  for (size_t i = 0; i < in.tet.size(); ++i)
    for (int k = 0; k < 4; ++k) tet[4 * i + k] = in.tet[i][k];
  int code = -1;
  capture_stdout([&] {
    code = host_jump([&] {
      dravik_IniMesh(&par, &msh);
      dravik_MeshFromArray(&par, &msh, 0, nullptr, 3, static_cast<int>(in.ver.size()),
                           static_cast<int>(in.tri.size()), static_cast<int>(in.tet.size()), 0, 0,
                           0, reinterpret_cast<const double3*>(in.ver.data()), in.verref.data(),
                           reinterpret_cast<const int4*>(tri.data()), in.triref.data(),
                           reinterpret_cast<const int4*>(tet.data()), in.tetref.data(), nullptr,
                           nullptr, nullptr);
      dravik_runarray(par, &msh);
    });
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(par.InpNam, nullptr);
  EXPECT_EQ(par.OutNam, nullptr);
  EXPECT_GT(msh.nelem, 390);
  EXPECT_GT(msh.npoin, 141);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
  // The metric used is left in the record: hmax 0.2 everywhere.
  EXPECT_NEAR(msh.usrmet1[msh.npoin - 1][0], 25.0, 1e-9);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&par);
}

}  // namespace
