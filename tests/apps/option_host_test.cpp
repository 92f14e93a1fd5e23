// Options as the host takes them: each word either does what the help says or is refused, and a
// run that fails says why where errors go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"

namespace option_host {

using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
namespace fs = std::filesystem;

class OptionHost : public Host {};

// Every swap a run's log reports: the counts before "swapped" and "swap performed".
long swaps_logged(const std::string& log) {
  static const std::regex kSwaps(R"((\d+) +swap(ped| performed))");
  long total = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), kSwaps), end; it != end; ++it)
    total += std::stol((*it)[1]);
  return total;
}

// The vertices of a mesh that no boundary triangle holds.
std::set<std::array<double, 3>> inner_vertices(const dravik::test::MeshFile& m) {
  std::vector<bool> on_surface(m.ver.size(), false);
  for (const auto& t : m.tri)
    for (int v : t) on_surface[v - 1] = true;
  std::set<std::array<double, 3>> inner;
  for (size_t v = 0; v < m.ver.size(); ++v)
    if (!on_surface[v]) inner.insert(m.ver[v]);
  return inner;
}

// Words the parser takes that would leave the run unchanged are refused before any work, naming
// what is missing: a line id no edge carries, layer words without a wall.
TEST_F(OptionHost, WordsThatWouldChangeNothingAreRefused) {
  const char* const kNoWall =
      "  ## ERROR: DRAVIK: BOUNDARY LAYER OPTIONS GIVEN WITHOUT ANY WALL SURFACE: NAME THE WALLS "
      "WITH -bl-surf-ids \n";
  const struct {
    const char* args;
    const char* err;  // found in standard error
  } cases[] = {
      {"-adap-line-ids 99", "-adap-line-ids NAMES LINE 99,"},
      {"-adap-line-ids 1,99", "-adap-line-ids NAMES LINE 99,"},
      {"-bl-hybrid", kNoWall},
      {"-blcut 0.1", kNoWall},
      {"-blgrad 1.3", kNoWall},
      {"-bl-report", kNoWall},
      {"-bl-freeze 2", kNoWall},
      {"-bl-met-freeze", kNoWall},
      {"-bl-no-swap", kNoWall},
      {"-bl-no-optim", kNoWall},
      {"-bl-angle-freeze", kNoWall},
      {"-bl-no-normal-smoothing", kNoWall},
      {"-bl-line-ids 1", kNoWall},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -met cube -out o -imem 1 ") + c.args);
    EXPECT_EQ(r.status, 15) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << c.args;
    // A row that wrote its mesh fails alone, not every row after it.
    fs::remove(dir_ / "o.mesh");
  }
  // A line the cube carries is taken.
  const Result kept = run("-in cube -met cube -out o -imem 1 -adap-line-ids 1");
  EXPECT_EQ(kept.status, 0) << kept.out << kept.err;
}

// -noswap: no swap anywhere, neither the surface front nor the volume or optimisation passes,
// on the default surface road and on the global one.
TEST_F(OptionHost, NoSwapRunsNoSwap) {
  for (const char* road : {"-hmax 0.2", "-snew"}) {
    const std::string args = std::string("-in cube -met cube -imem 1 ") + road;
    const Result swaps = run(args + " -out a");
    const Result none = run(args + " -out b -noswap");
    ASSERT_EQ(swaps.status, 0) << road << "\n" << swaps.out << swaps.err;
    ASSERT_EQ(none.status, 0) << road << "\n" << none.out << none.err;
    EXPECT_GT(swaps_logged(swaps.out) + (swaps.out.find("nswap") != std::string::npos), 0)
        << road << "\n"
        << swaps.out;
    EXPECT_EQ(swaps_logged(none.out), 0) << road << "\n" << none.out;
    EXPECT_EQ(none.out.find("nswap"), std::string::npos) << road << "\n" << none.out;
  }
}

// -q-surf-optim optimises the surface only: the mesh is not remeshed (the vertices stay), the
// vertices inside stay where they were, and the surface is worked on.
TEST_F(OptionHost, SurfaceOptimisationOnlyOptimisesTheSurface) {
  const Result r = run("-in cube -met cube -out s -imem 1 -q-surf-optim");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto in = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
  const auto out = dravik::test::read_mesh_file((dir_ / "s.mesh").string());
  ASSERT_TRUE(in.ok && out.ok);
  EXPECT_EQ(out.ver.size(), in.ver.size());
  EXPECT_EQ(inner_vertices(out), inner_vertices(in));
  EXPECT_NE(r.out.find("SURFACE OPTIMIZATION"), std::string::npos) << r.out;
  EXPECT_GT(swaps_logged(r.out), 0) << r.out;
}

// Requests a volume mesh cannot serve are refused before any work, saying what is needed.
TEST_F(OptionHost, VolumesAndFrontsAreRefusedWhereTheyCannotServe) {
  {
    std::string cube = slurp(dir_ / "cube.mesh");
    std::ofstream(dir_ / "surf.mesh") << cube.substr(0, cube.find(" Tetrahedra")) << " End\n";
  }
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"-in cube -gen2d -out g",
       "-gen2d MESHES THE PLANE INSIDE A FRONT OF LINE EDGES; THE INPUT "
       "IS A VOLUME MESH (390 TETRAHEDRA)"},
      {"-in surf -out l -hmax 0.2 -bl-surf-ids 5 -bl-sym-ids 1-4 -bl-initial-spacing 0.01 "
       "-bl-grow-factor 1.2 -bl-max-layer 3",
       "BOUNDARY LAYERS GROW INTO A VOLUME MESH: surf.mesh HAS NO TETRAHEDRA"},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string(c.args) + " -imem 1");
    EXPECT_EQ(r.status, 15) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ((r.out + r.err).find("FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP"),
              std::string::npos)
        << c.args;
  }
}

// A run that ends on a failure says so where errors go, whatever stage refused it: the line in
// which it said why, once and before the banner; the usage banner sends the reader to the help
// only when the help was printed.
TEST_F(OptionHost, FailedRunsSayWhyOnStandardError) {
  const std::string usage = "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK \n";
  const struct {
    const char* args;
    int status;
    std::string err;     // found in standard error
    const char* reason;  // the run's own line, once in standard error; null when it has none
    bool progress;       // the reason is also among the progress on standard output
  } cases[] = {
      {"-in cube -met cube -pk 2 -out p -imem 1", 15, usage,
       "  ## ERROR: KR_LPADAP: THE CURVED ROAD (-pk) ADAPTS PLANE TRIANGLES; THE INPUT HAS "
       "TETRAHEDRA: NO ROAD CURVES A VOLUME MESH, WITH OR WITHOUT ITS CAD MODEL (-cad) \n",
       true},
      // Said where errors go by the run itself, with what to give: not repeated.
      {"-in cube -sol cube -out q -imem 1", 15,
       "  ## ERROR:  A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE \n", nullptr, false},
      // Said there already: not repeated.
      {"-in cube -met cube -out cube -imem 1", 15,
       "  ## ERROR: DRAVIK: OUTPUT FILE cube.mesh WOULD OVERWRITE THE INPUT FILE cube.mesh \n",
       nullptr, false},
      // The first line of the failure, not the ones that follow it; said where errors go only.
      {"-in cube -hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.4 -bl-grow-factor 2 "
       "-bl-max-layer 5 -out t -imem 1",
       4, "\n  ## FATAL ERROR: DRAVIK: EXIT CODE 4 (a kernel operator failed) \n",
       "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            1  DOES NOT FIT: ", false},
      {"-v 3", 15, "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP \n", nullptr,
       false},
  };
  for (const auto& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find("FATAL ERROR"), r.err.rfind("FATAL ERROR")) << c.args << "\n" << r.err;
    if (c.reason != nullptr) {
      const size_t at = r.err.find(c.reason);
      EXPECT_NE(at, std::string::npos) << c.args << "\n" << r.err;
      EXPECT_EQ(at, r.err.rfind(c.reason)) << c.args << "\n" << r.err;
      EXPECT_LT(at, r.err.find("FATAL ERROR")) << c.args << "\n" << r.err;
      EXPECT_EQ(r.err.find("THE INSERTION OF BOUNDARY LAYER"), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find(c.reason) != std::string::npos, c.progress) << c.args << "\n" << r.out;
    } else {
      EXPECT_EQ(r.err.find("## ERROR"), r.err.rfind("## ERROR")) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(r.out.find("FATAL ERROR"), std::string::npos) << r.out;
  }
}

// An output named through a link: the mesh is written through it into the file it leads to, the
// link stays a link, and the metric goes beside the name given, leaving the file beside the
// link's target alone; a link that leads nowhere is not written through.
TEST_F(OptionHost, OutputThroughALinkWritesItsMetricBesideTheNameGiven) {
  fs::create_directory(dir_ / "away");
  std::ofstream(dir_ / "away" / "target.mesh") << "old\n";
  std::ofstream(dir_ / "away" / "target.sol") << "a user's file\n";
  fs::create_symlink("away/target.mesh", dir_ / "link.mesh");
  const Result r = run("-in cube -met cube -out link.mesh -imem 1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.mesh"));
  const auto mesh = dravik::test::read_mesh_file((dir_ / "away" / "target.mesh").string());
  ASSERT_TRUE(mesh.ok);
  EXPECT_EQ(dravik::test::read_metric_file((dir_ / "link.sol").string()).size(), mesh.ver.size());
  EXPECT_EQ(slurp(dir_ / "away" / "target.sol"), "a user's file\n");
  // The summary counts the mesh written through the link.
  EXPECT_NE(r.out.find(std::to_string(mesh.ver.size()) + " vertices"), std::string::npos) << r.out;

  fs::create_symlink("away/none.mesh", dir_ / "dangling.mesh");
  const Result d = run("-in cube -met cube -out dangling.mesh -imem 1");
  EXPECT_EQ(d.status, 14) << d.out << d.err;
  EXPECT_NE(d.err.find("CANNOT WRITE dangling.mesh: IT IS A LINK THAT LEADS TO NO FILE"),
            std::string::npos)
      << d.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.mesh"));
  EXPECT_FALSE(fs::exists(dir_ / "dangling.sol"));
  EXPECT_FALSE(fs::exists(dir_ / "away" / "none.mesh"));
}

}  // namespace option_host
