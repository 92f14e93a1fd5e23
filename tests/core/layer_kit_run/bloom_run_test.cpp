#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/input/parser.h"
#include "core/kit_layer/layer_kit_hooks.h"
#include "core/layer_kit_run/kit_run.h"
#include "host_jump.h"
#include "hybrid_readback.h"
#include "run_sizing.h"
#include "tests/core/run/run_folder.h"
#include "trellio/trellio.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::RunFolder;

DravikParser parsed(std::vector<std::string> words) {
  // No run here depends on the capacities: take the sanitizer build's small sizing.
  std::istringstream sizing(dravik::test::kSanitizedSizing);
  for (std::string w; sizing >> w;) words.push_back(w);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  DravikParser par{};
  dravik_Parser(static_cast<int>(argv.size()), argv.data(), &par, nullptr);
  return par;
}

using layer_kit_readback::Hybrid;
using layer_kit_readback::read_hybrid;
using layer_kit_readback::volume6;

using BloomRun = RunFolder;

TEST_F(BloomRun, CubeWallGrowsThreePrismLayers) {
  DravikParser par = parsed({"dravik", "-in", "cube", "-out", "layers.meshb", "-bl-surf-ids", "5",
                             "-bl-initial-spacing", "0.01", "-bl-grow-factor", "1.2",
                             "-bl-max-layer", "3", "-bl-hybrid"});
  int code = -1;
  std::string err;
  const std::string out = capture_stdout(
      [&] { err = capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
  ASSERT_EQ(code, 0) << err << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  const Hybrid h = read_hybrid("layers.meshb");
  ASSERT_TRUE(h.ok);
  double total = 0.0, smallest = 1e30;
  for (const auto& t : h.tet) {
    const double v = volume6(h.ver[t[0] - 1], h.ver[t[1] - 1], h.ver[t[2] - 1], h.ver[t[3] - 1]);
    smallest = std::min(smallest, v);
    total += v / 6;
  }
  for (const auto& p : h.pri) {
    const auto& x = h.ver;
    const double parts[3] = {volume6(x[p[0] - 1], x[p[1] - 1], x[p[2] - 1], x[p[3] - 1]),
                             volume6(x[p[1] - 1], x[p[2] - 1], x[p[3] - 1], x[p[4] - 1]),
                             volume6(x[p[2] - 1], x[p[3] - 1], x[p[4] - 1], x[p[5] - 1])};
    for (double v : parts) {
      smallest = std::min(smallest, v);
      total += v / 6;
    }
  }
  EXPECT_GT(smallest, 0.0);
  EXPECT_NEAR(total, 1.0, 1e-9);
  EXPECT_EQ(h.pri.size(), 126u);
  int walls = 0;
  for (const auto& t : h.tri) {
    if (t[3] != 5) continue;
    ++walls;
    for (int j = 0; j < 3; ++j) EXPECT_EQ(h.ver[t[j] - 1][2], 0.0);
  }
  EXPECT_EQ(walls, 42);
  // Layer heights 0.01, 0.012, 0.0144: the prisms stand on the kept levels, the moved wall
  // vertices on top at 0.0364.
  const double level[4] = {0.0, 0.01, 0.022, 0.0364};
  int top = 0;
  for (const auto& p : h.pri)
    for (int j = 0; j < 6; ++j) {
      const double z = h.ver[p[j] - 1][2];
      const bool on_level = std::any_of(level, level + 4, [&](double l) { return std::fabs(z - l) < 1e-9; });
      EXPECT_TRUE(on_level) << z;
      top += std::fabs(z - 0.0364) < 1e-9;
    }
  EXPECT_GT(top, 0);
  // Three layer lines whose counts sum to the 30 wall vertices.
  int lines = 0;
  long sum = 0;
  for (size_t at = out.find("     Layer "); at != std::string::npos; at = out.find("     Layer ", at + 1)) {
    int layer = 0;
    long n = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "     Layer %d : %ld", &layer, &n), 2);
    ++lines;
    sum += n;
  }
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(sum, 30);
  EXPECT_NE(out.find("Total number of BL vertices 30 (0 are imprinting)"), std::string::npos);
  // No diagnostic mesh on a default run.
  for (const char* dump : {"input_debug.meshb", "final_debug.meshb", "final_debug_zor.meshb",
                           "imet.meshb", "imet.solb"})
    EXPECT_EQ(files().count(dump), 0u) << dump;
}

// A kit that fails inside the layer loop ends the run with code 4 and no output.
TEST_F(BloomRun, KitErrorsEndTheRunWithCodeFour) {
  struct Case {
    dravik::detail::KitCall call;
    const char* line;
  } cases[] = {{dravik::detail::KitCall::grow_bl, "  ## ERROR: bloom3_grow_bl : ierr = 7\n"},
               {dravik::detail::KitCall::set_bl, "  ## ERROR: bloom3_set_bl : ierr = 7\n"}};
  for (const Case& c : cases) {
    dravik::detail::kit_fail_at(c.call, 2, 7);
    DravikParser par = parsed({"dravik", "-in", "cube", "-out", "layers.meshb", "-bl-surf-ids",
                               "5", "-bl-initial-spacing", "0.01", "-bl-max-layer", "3"});
    int code = -1;
    std::string err;
    const std::string out = capture_stdout(
        [&] { err = capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
    dravik::detail::kit_fail_at(c.call, 0, 0);
    EXPECT_EQ(code, 4);
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_NE(out.find("##### LAYER 2 #####"), std::string::npos);
    EXPECT_EQ(out.find("##### LAYER 3 #####"), std::string::npos);
    EXPECT_EQ(files().count("layers.meshb"), 0u);
  }
}

TEST_F(BloomRun, ARefusedMeshIsReportedAndTheRunGoesOn) {
  dravik::detail::kit_fail_at(dravik::detail::KitCall::set_mesh_data, 1, 3);
  DravikParser par = parsed({"dravik", "-in", "cube", "-out", "layers.meshb", "-bl-surf-ids", "5",
                             "-bl-initial-spacing", "0.01", "-bl-max-layer", "2"});
  int code = -1;
  std::string err;
  const std::string out = capture_stdout(
      [&] { err = capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
  dravik::detail::kit_fail_at(dravik::detail::KitCall::set_mesh_data, 0, 0);
  EXPECT_NE(err.find("\n  ## ERROR: The mesh is not correctly set by Bloom3\n"), std::string::npos);
  EXPECT_NE(out.find("\n --- Bloom3 checking the input mesh\n"), std::string::npos);
  EXPECT_NE(out.find("\n --- Boundary layer mesh generation\n"), std::string::npos);
  // The kit then has no mesh to grow from: its first layer fails.
  EXPECT_EQ(code, 4);
}

TEST_F(BloomRun, AnUnwritableOutputEndsWithCodeFourteen) {
  DravikParser par = parsed({"dravik", "-in", "cube", "-out", "no-such-folder/layers.meshb",
                             "-bl-surf-ids", "5", "-bl-initial-spacing", "0.01", "-bl-max-layer",
                             "1"});
  int code = -1;
  capture_stdout([&] { capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
  EXPECT_EQ(code, 14);
}

// A wall or symmetry id no triangle carries, or no wall at all, is a usage error named before
// the kit starts: a kit given no wall vertex has no layer to grow. So is a record filled by hand
// that counts wall ids without their list (read through a null list before), or that names an
// empty output (the whole run written to a hidden ".mesh" before), as every entry refuses them.
// Domains to keep as they are are too: the kit wrote the adapted domains alone, the kept ones
// dropped, and ended 0.
TEST_F(BloomRun, UnknownOrMissingWallsAreRefusedBeforeTheKit) {
  struct Case {
    std::vector<std::string> words;
    const char* line;
    void (*spoil)(DravikParser&) = nullptr;
  } cases[] = {
      {{"-bl-surf-ids", "99"},
       "  ## ERROR: DRAVIK: -bl-surf-ids NAMES SURFACE 99, WHICH NO BOUNDARY TRIANGLE OF THE MESH "
       "CARRIES \n"},
      {{"-bl-surf-ids", "5", "-bl-sym-ids", "99"},
       "  ## ERROR: DRAVIK: -bl-sym-ids NAMES SURFACE 99, WHICH NO BOUNDARY TRIANGLE OF THE MESH "
       "CARRIES \n"},
      {{}, "  ## ERROR: DRAVIK: BOUNDARY LAYER OPTIONS GIVEN WITHOUT ANY WALL SURFACE"},
      {{"-bl-surf-ids", "5"},
       "  ## ERROR: DRAVIK: THE OPTION RECORD COUNTS VALUES OF -bl-surf-ids AND HOLDS NO LIST OF "
       "THEM \n",
       [](DravikParser& p) { free(p.BlSurfId), p.BlSurfId = nullptr; }},
      {{"-bl-surf-ids", "5"},
       "  ## ERROR: DRAVIK: THE OUTPUT NAME IS EMPTY: -out TAKES A FILE NAME \n",
       [](DravikParser& p) { p.OutNam[0] = '\0'; }},
      {{"-bl-surf-ids", "5", "-hybrid-domn-ids", "1"},
       "  ## ERROR: DRAVIK: -hybrid-domn-ids KEEPS DOMAINS AS THEY ARE ONLY WHERE A MESH FILE IS "
       "READ AND THE OUTPUT FILE MERGES THEM BACK: NOT IN THE LAYER-KIT RUN (dravik_runbloom) \n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"dravik", "-in",           "cube",
                                      "-out",   "layers.meshb",  "-bl-initial-spacing",
                                      "0.01",   "-bl-max-layer", "1"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    DravikParser par = parsed(words);
    if (c.spoil != nullptr) c.spoil(par);
    int code = -1;
    std::string err;
    const std::string out = capture_stdout(
        [&] { err = capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
    EXPECT_EQ(code, 15) << c.line;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_EQ(out.find("Boundary layer mesh generation"), std::string::npos);
    EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
  }
}

// A record filled by hand skips the parser: a first spacing of 0, 1e-300 or NaN is refused at
// the run's door as the command line refuses it, before the kit grows flat layers.
TEST_F(BloomRun, AFirstSpacingOutOfRangeIsRefusedBeforeTheKit) {
  const struct {
    double spacing;
    const char* line;
  } cases[] = {
      {0.0, "  ## ERROR: DRAVIK: -bl-initial-spacing TAKES A FINITE SIZE >= 1e-30, NOT 0 \n"},
      {1e-300,
       "  ## ERROR: DRAVIK: -bl-initial-spacing TAKES A FINITE SIZE >= 1e-30, NOT 1e-300 \n"},
      {std::nan(""),
       "  ## ERROR: DRAVIK: -bl-initial-spacing TAKES A FINITE SIZE >= 1e-30, NOT nan \n"},
  };
  for (const auto& c : cases) {
    DravikParser par = parsed({"dravik", "-in", "cube", "-out", "layers.meshb", "-bl-surf-ids", "5",
                               "-bl-grow-factor", "1.2", "-bl-max-layer", "2"});
    par.blSiz = c.spacing;
    int code = -1;
    std::string err;
    const std::string out = capture_stdout(
        [&] { err = capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
    EXPECT_EQ(code, 15) << c.spacing;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_EQ(out.find("Boundary layer mesh generation"), std::string::npos);
    EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
  }
}

// The kit's growth and layer count may come from the record or from the -bl-data file: a given
// 0, -1 or NaN is refused by name at the door, as the command line refuses it, not read as "not
// given" with a default grown in its place.
TEST_F(BloomRun, AGrowthOrLayerCountOutOfRangeIsRefusedBeforeTheKit) {
  const std::string growth =
      "  ## ERROR: DRAVIK: -bl-grow-factor TAKES A GROWTH FACTOR IN [1, 10], ";
  const std::string count = "  ## ERROR: DRAVIK: -bl-max-layer TAKES A LAYER COUNT >= 1, ";
  const struct {
    const char* file;  // the -bl-data file's text, or null for none
    double factor;     // the record's growth factor
    int layers;        // the record's layer count
    std::string line;
  } cases[] = {
      {"growthrate 0\n", -1.0, 2, growth + "NOT 0 \n"},
      {"growthrate -1\n", -1.0, 2, growth + "NOT -1 \n"},
      {"growthrate nan\n", -1.0, 2, growth + "NOT nan \n"},
      {"numberoflayers 0\n", 1.2, 0, count + "NOT 0 \n"},
      {"numberoflayers -3\n", 1.2, 0, count + "NOT -3 \n"},
      {nullptr, 0.0, 2, growth + "NOT 0 \n"},
      {nullptr, std::nan(""), 2, growth + "NOT nan \n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"dravik",       "-in",          "cube", "-out",
                                      "layers.meshb", "-bl-surf-ids", "5",    "-bl-initial-spacing",
                                      "0.01"};
    if (c.file) {
      std::ofstream("kit.data") << c.file;
      words.insert(words.end(), {"-bl-data", "kit.data"});
    }
    DravikParser par = parsed(words);
    par.blFac = c.factor;
    par.blNbrLay = c.layers;
    int code = -1;
    std::string err;
    const std::string out = capture_stdout(
        [&] { err = capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
    EXPECT_EQ(code, 15) << c.line;
    EXPECT_NE(err.find(c.line), std::string::npos) << c.line << err;
    EXPECT_EQ(out.find("Boundary layer mesh generation"), std::string::npos) << c.line;
    EXPECT_EQ(files().count("layers.meshb"), 0u) << c.line;
    std::filesystem::remove("kit.data");
  }
}

// A layer count past the layer road's bound is bounded as there, with a line saying so: the
// kit's layer history is not sized by the count asked for.
TEST_F(BloomRun, ALayerCountPastTheBoundIsBounded) {
  dravik::detail::kit_fail_at(dravik::detail::KitCall::grow_bl, 2, 7);
  DravikParser par = parsed({"dravik", "-in", "cube", "-out", "layers.meshb", "-bl-surf-ids", "5",
                             "-bl-initial-spacing", "0.01", "-bl-max-layer", "2147483647"});
  int code = -1;
  std::string err;
  const std::string out = capture_stdout(
      [&] { err = capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
  dravik::detail::kit_fail_at(dravik::detail::KitCall::grow_bl, 0, 0);
  EXPECT_EQ(code, 4);
  // A warning: on the error stream.
  EXPECT_NE(
      err.find("  ## WARNING: DRAVIK: 2147483647 BOUNDARY LAYERS ASKED, 100 GROWN AT MOST \n"),
      std::string::npos)
      << err;
  EXPECT_NE(out.find("##### LAYER 2 #####"), std::string::npos);
}

// A first layer that no wall vertex can reach leaves no layer: the run ends with code 4 and says
// what would help, where it wrote the adapted input as if layered. A height that fits runs.
TEST_F(BloomRun, AFirstLayerThatFitsNowhereEndsWithCodeFour) {
  for (const char* height : {"1", "0.02"}) {
    DravikParser par =
        parsed({"dravik", "-in", "cube", "-out", "layers.meshb", "-imem", "1", "-hmax", "0.3",
                "-bl-surf-ids", "5", "-bl-initial-spacing", height, "-bl-max-layer", "1"});
    int code = -1;
    std::string err;
    capture_stdout(
        [&] { err = capture_stderr([&] { code = host_jump([&] { dravik_runbloom(par); }); }); });
    const bool fits = std::string(height) != "1";
    EXPECT_EQ(code, fits ? 0 : 4) << height << err;
    EXPECT_EQ(err.find("  ## ERROR: LAYER KIT: BOUNDARY LAYER 1 DOES NOT FIT: 30 OF 30 WALL "
                       "VERTICES CANNOT MOVE UP TO ITS HEIGHT 1 AND NONE CAN; GIVE A SMALLER "
                       "-bl-initial-spacing \n") != std::string::npos,
              !fits)
        << err;
    EXPECT_EQ(files().count("layers.meshb"), fits ? 1u : 0u) << height;
    std::filesystem::remove("layers.meshb");
  }
}

TEST_F(BloomRun, WithoutAnInputNothingHappens) {
  DravikParser par{};
  dravik_IniParser(&par);
  int code = -1;
  const std::string out = capture_stdout([&] { code = host_jump([&] { dravik_runbloom(par); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
}

}  // namespace
