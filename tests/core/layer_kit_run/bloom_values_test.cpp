// The layer-kit entry called as a library caller calls it (the option parser, then the entry):
// the values the host refuses are refused here too, whoever calls, and a wall that is only part
// of a face leaves the boundary beside it and the element references as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/input/parser.h"
#include "core/layer_kit_run/kit_run.h"
#include "cube_walls.h"
#include "host_jump.h"
#include "hybrid_readback.h"
#include "mesh_readback.h"
#include "tests/core/run/run_folder.h"
#include "trellio/trellio.h"

namespace bloom_values {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::host_jump;

struct Outcome {
  int code = -1;
  std::string out, err;
};

// dravik_Parser on the words, then the entry, as bench/layer_kit_run does.
Outcome run_kit(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  Outcome o;
  o.out = capture_stdout([&] {
    o.err = capture_stderr([&] {
      o.code = host_jump([&] {
        DravikParser par{};
        dravik_Parser(static_cast<int>(argv.size()), argv.data(), &par, nullptr);
        dravik_runbloom(par);
      });
    });
  });
  return o;
}

// What the host's word check says of the words, on the error stream.
std::string host_refusal(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  int code = 0;
  const std::string err = capture_stderr(
      [&] { code = dravik_checkOptions(1, static_cast<int>(argv.size()), argv.data()); });
  EXPECT_EQ(code, 15) << err;
  return err;
}

using KitValues = dravik::test::RunFolder;

TEST_F(KitValues, ValuesTheHostRefusesAreRefusedAtTheEntry) {
  const std::string height =
      "  ## ERROR: DRAVIK: BOUNDARY LAYERS NEED THEIR FIRST HEIGHT: GIVE -bl-initial-spacing \n";
  const std::string unread = "  ## ERROR: DRAVIK: -bl-data FILE kit.data: THE VALUE OF ";
  const struct {
    std::vector<std::string> words;
    const char* file;  // the -bl-data file's text, or null for none
    std::string line;  // empty: the host's word check gives it
  } cases[] = {
      {{}, nullptr, height},
      {{}, "numberoflayers 2\n", height},
      {{}, "initialspacing 0\nnumberoflayers 2\n", height},
      {{"-bl-initial-spacing", "0.01", "-bl-grow-factor", "0"}, nullptr, ""},
      {{"-bl-initial-spacing", "0.01", "-bl-grow-factor", "-1"}, nullptr, ""},
      {{"-bl-initial-spacing", "0.01", "-bl-grow-factor", "nan"}, nullptr, ""},
      {{"-bl-initial-spacing", "0.01", "-bl-max-layer", "0"}, nullptr, ""},
      {{"-bl-initial-spacing", "0.01"},
       "numberoflayers nan\n",
       unread + "numberoflayers CANNOT BE READ (nan) \n"},
      {{"-bl-initial-spacing", "0.01"},
       "numberoflayers 1e9\n",
       unread + "numberoflayers CANNOT BE READ (1e9) \n"},
      {{"-bl-initial-spacing", "0.01"},
       "growthrate 1.2abc\n",
       unread + "growthrate CANNOT BE READ (1.2abc) \n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"dravik",      "-in",          "cube", "-out",
                                      "layers.mesh", "-imem",        "1",    "-hmax",
                                      "0.2",         "-bl-surf-ids", "1"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    if (c.file) {
      std::ofstream("kit.data") << c.file;
      words.insert(words.end(), {"-bl-data", "kit.data"});
    }
    const std::string trace = words.back() + (c.file ? std::string(" ") + c.file : "");
    const std::string line = c.line.empty() ? host_refusal(words) : c.line;
    ASSERT_FALSE(line.empty()) << trace;
    const Outcome o = run_kit(words);
    EXPECT_EQ(o.code, 15) << trace << o.err;
    EXPECT_NE(o.err.find(line), std::string::npos) << trace << "\n" << line << o.err;
    EXPECT_EQ(o.out.find("Boundary layer mesh generation"), std::string::npos) << trace;
    EXPECT_EQ(files().count("layers.mesh"), 0u) << trace;
    std::filesystem::remove("kit.data");
  }
}

using layer_kit_readback::Hybrid;
using layer_kit_readback::read_hybrid;
using layer_kit_readback::volume6;

// The distance of a point to the unit cube's surface.
double off_the_cube(const std::array<double, 3>& p) {
  double d = 1e30;
  for (double c : p) d = std::min({d, std::fabs(c), std::fabs(1.0 - c)});
  return d;
}

// A wall of the whole face x = 0, of its half y < 1/2, or of one triangle inside it, three layers:
// the vertices where the wall meets the rest of that face stay in the face, so the boundary
// keeps its place (every boundary vertex on the cube, the cube's volume), and every element
// keeps the input's reference 1. No vertex of a single triangle can grow without leaving the
// face: that run is refused with 4 and says why.
TEST_F(KitValues, AWallThatIsPartOfAFaceKeepsTheBoundaryAndTheReferences) {
  using Tri = dravik::test::CubeTriangle;
  auto inside = [](double c) { return c > 1e-9 && c < 1.0 - 1e-9; };
  const struct {
    const char* name;
    bool (*pick)(const Tri&, int);
    const char* hybrid;
    int code;
  } cases[] = {
      {"whole", [](const Tri&, int) { return true; }, "-bl-hybrid", 0},
      // Tetrahedra only: a prism whose quadrilaterals bend has no one volume to check.
      {"half", [](const Tri& x, int) { return x[0][1] + x[1][1] + x[2][1] < 1.5; }, nullptr, 0},
      {"one", nullptr, nullptr, 4},
  };
  for (const auto& c : cases) {
    const std::string mesh = std::string(c.name) + ".mesh";
    if (c.pick != nullptr) {
      ASSERT_TRUE(dravik::test::write_cube_with_wall("cube.mesh", mesh, c.pick));
    } else {
      ASSERT_TRUE(
          dravik::test::write_cube_with_wall("cube.mesh", mesh, [&](const Tri& x, int walls) {
            bool away = walls == 0;
            for (const auto& p : x) away = away && inside(p[1]) && inside(p[2]);
            return away;
          }));
    }
    std::vector<std::string> words = {"dravik",
                                      "-in",
                                      mesh,
                                      "-out",
                                      "layers.mesh",
                                      "-imem",
                                      "1",
                                      "-hmax",
                                      "0.2",
                                      "-bl-surf-ids",
                                      "7",
                                      "-bl-initial-spacing",
                                      "0.01",
                                      "-bl-grow-factor",
                                      "1.2",
                                      "-bl-max-layer",
                                      "3"};
    if (c.hybrid != nullptr) words.push_back(c.hybrid);
    const Outcome o = run_kit(words);
    ASSERT_EQ(o.code, c.code) << c.name << o.err;
    if (c.code != 0) {
      EXPECT_NE(o.err.find("NO WALL VERTEX CAN GROW WITHOUT MOVING THE BOUNDARY"),
                std::string::npos)
          << o.err;
      EXPECT_EQ(files().count("layers.mesh"), 0u);
      continue;
    }
    const Hybrid h = read_hybrid("layers.mesh");
    ASSERT_TRUE(h.ok) << c.name;
    EXPECT_EQ(h.pri.empty(), c.hybrid == nullptr) << c.name;
    double total = 0.0, smallest = 1e30;
    for (const auto& t : h.tet) {
      const double v = volume6(h.ver[t[0] - 1], h.ver[t[1] - 1], h.ver[t[2] - 1], h.ver[t[3] - 1]);
      smallest = std::min(smallest, v);
      total += v / 6;
      EXPECT_EQ(t[4], 1) << c.name;
    }
    for (const auto& p : h.pri) {
      const auto& x = h.ver;
      for (const auto& q : {std::array<int, 4>{0, 1, 2, 3}, {1, 2, 3, 4}, {2, 3, 4, 5}}) {
        const double v = volume6(x[p[q[0]] - 1], x[p[q[1]] - 1], x[p[q[2]] - 1], x[p[q[3]] - 1]);
        smallest = std::min(smallest, v);
        total += v / 6;
      }
      EXPECT_EQ(p[6], 1) << c.name;
    }
    EXPECT_GT(smallest, 0.0) << c.name;
    EXPECT_NEAR(total, 1.0, 1e-12) << c.name;
    double worst = 0.0;
    for (const auto& t : h.tri)
      for (int j = 0; j < 3; ++j) worst = std::max(worst, off_the_cube(h.ver[t[j] - 1]));
    EXPECT_LT(worst, 1e-12) << c.name;
    std::filesystem::remove("layers.mesh");
  }
}

}  // namespace bloom_values
