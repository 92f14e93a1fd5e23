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
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/input/parser.h"
#include "core/layer_kit_run/kit_run.h"
#include "core/run/run_entries.h"
#include "cube_walls.h"
#include "host_jump.h"
#include "hybrid_readback.h"
#include "mesh_readback.h"
#include "tests/apps/mesh_soundness.h"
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

// dravik_Parser on the words, then the entry (the kit's, as bench/layer_kit_run does, or the
// host's): its code and its streams.
Outcome run_on(void (*entry)(DravikParser), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  Outcome o;
  o.out = capture_stdout([&] {
    o.err = capture_stderr([&] {
      o.code = host_jump([&] {
        DravikParser par{};
        dravik_Parser(static_cast<int>(argv.size()), argv.data(), &par, nullptr);
        entry(par);
      });
    });
  });
  return o;
}

Outcome run_kit(std::vector<std::string> words) { return run_on(dravik_runbloom, words); }
Outcome run_host(std::vector<std::string> words) { return run_on(dravik_run, words); }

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

// The first error line of a run's error stream, its line end included.
std::string first_error(const std::string& err) {
  const size_t at = err.find("  ## ERROR: ");
  if (at == std::string::npos) return "";
  return err.substr(at, err.find('\n', at) + 1 - at);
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
      // A count of layers with a fraction: not the integer part without a word.
      {{"-bl-initial-spacing", "0.01"},
       "numberoflayers 2.5\n",
       unread + "numberoflayers CANNOT BE READ (2.5) \n"},
      {{"-bl-initial-spacing", "0.01"},
       "blsymmetryreference 1 1\n",
       "  ## ERROR: DRAVIK: SURFACE 1 IS NAMED BOTH A WALL (-bl-surf-ids) AND A SYMMETRY PLANE "
       "(-bl-sym-ids): NAME IT IN ONE OF THEM \n"},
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

// ---- the layered mesh judged whole ------------------------------------------------------------

using Point = std::array<double, 3>;

double distance(const Point& a, const Point& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The faces of every element (a pyramid's base is its first four vertices, a prism's triangles
// its first and last three) and of the boundary, each keyed by its sorted vertices. Every
// element face must lie on two elements, or on one and on exactly one boundary face; and every
// boundary face on one element face. Returns the faces that break this.
int unmatched_faces(const Hybrid& h) {
  std::map<std::vector<int>, std::pair<int, int>> seen;  // elements, boundary faces
  auto face = [&](std::initializer_list<int> f, bool boundary) {
    std::vector<int> k(f);
    std::sort(k.begin(), k.end());
    auto& n = seen[k];
    (boundary ? n.second : n.first) += 1;
  };
  for (const auto& t : h.tet)
    face({t[1], t[2], t[3]}, false), face({t[0], t[2], t[3]}, false),
        face({t[0], t[1], t[3]}, false), face({t[0], t[1], t[2]}, false);
  for (const auto& p : h.pyr) {
    face({p[0], p[1], p[2], p[3]}, false);
    for (int j = 0; j < 4; ++j) face({p[j], p[(j + 1) % 4], p[4]}, false);
  }
  for (const auto& p : h.pri) {
    face({p[0], p[1], p[2]}, false), face({p[3], p[4], p[5]}, false);
    for (int j = 0; j < 3; ++j) face({p[j], p[(j + 1) % 3], p[(j + 1) % 3 + 3], p[j + 3]}, false);
  }
  for (const auto& t : h.tri) face({t[0], t[1], t[2]}, true);
  for (const auto& q : h.quad) face({q[0], q[1], q[2], q[3]}, true);
  int bad = 0;
  for (const auto& [k, n] : seen)
    bad += !((n.first == 2 && n.second == 0) || (n.first == 1 && n.second == 1));
  return bad;
}

// Every element cut into tetrahedra, each quadrilateral through its smallest vertex so that two
// elements on one quadrilateral cut it alike.
std::vector<std::array<int, 4>> split_tets(const Hybrid& h) {
  std::vector<std::array<int, 4>> t;
  for (const auto& e : h.tet) t.push_back({e[0], e[1], e[2], e[3]});
  for (const auto& p : h.pyr) {
    const int k = static_cast<int>(std::min_element(p.begin(), p.begin() + 4) - p.begin());
    const int a = p[k], b = p[(k + 1) % 4], c = p[(k + 2) % 4], d = p[(k + 3) % 4];
    t.push_back({a, b, c, p[4]}), t.push_back({a, c, d, p[4]});
  }
  // A prism turned to start at its smallest vertex, keeping its orientation.
  static const int kTurn[6][6] = {{0, 1, 2, 3, 4, 5}, {1, 2, 0, 4, 5, 3}, {2, 0, 1, 5, 3, 4},
                                  {3, 5, 4, 0, 2, 1}, {4, 3, 5, 1, 0, 2}, {5, 4, 3, 2, 1, 0}};
  for (const auto& p : h.pri) {
    const int* w = kTurn[std::min_element(p.begin(), p.begin() + 6) - p.begin()];
    int q[6];
    for (int j = 0; j < 6; ++j) q[j] = p[w[j]];
    if (std::min(q[1], q[5]) < std::min(q[2], q[4]))
      t.push_back({q[0], q[1], q[2], q[5]}), t.push_back({q[0], q[1], q[5], q[4]});
    else
      t.push_back({q[0], q[1], q[2], q[4]}), t.push_back({q[0], q[4], q[2], q[5]});
    t.push_back({q[0], q[4], q[5], q[3]});
  }
  return t;
}

// The volumes (sixfold) of the tetrahedra of split_tets.
std::vector<double> split_volumes(const Hybrid& h) {
  std::vector<double> v;
  for (const auto& t : split_tets(h))
    v.push_back(volume6(h.ver[t[0] - 1], h.ver[t[1] - 1], h.ver[t[2] - 1], h.ver[t[3] - 1]));
  return v;
}

// The volume the boundary triangles and quadrilaterals enclose, each quadrilateral cut as the
// elements cut it (positive for faces running outward).
double enclosed(const Hybrid& h) {
  const std::array<double, 3> o{0.0, 0.0, 0.0};
  double v = 0.0;
  auto add = [&](int a, int b, int c) {
    v += volume6(o, h.ver[a - 1], h.ver[b - 1], h.ver[c - 1]) / 6.0;
  };
  for (const auto& t : h.tri) add(t[0], t[1], t[2]);
  for (const auto& q : h.quad) {
    const int k = static_cast<int>(std::min_element(q.begin(), q.begin() + 4) - q.begin());
    add(q[k], q[(k + 1) % 4], q[(k + 2) % 4]), add(q[k], q[(k + 2) % 4], q[(k + 3) % 4]);
  }
  return v;
}

// A layered unit cube: every face matched, every element positive, the volume whole.
void expect_whole_cube(const Hybrid& h, const std::string& trace) {
  EXPECT_EQ(unmatched_faces(h), 0) << trace;
  const std::vector<double> parts = split_volumes(h);
  ASSERT_FALSE(parts.empty()) << trace;
  EXPECT_GT(*std::min_element(parts.begin(), parts.end()), 0.0) << trace;
  double total = 0.0;
  for (double v : parts) total += v / 6.0;
  EXPECT_NEAR(total, 1.0, 1e-12) << trace;
}

// A layered mesh that fills `volume` soundly: every face matched, every element positive, no
// face folded over, and the boundary enclosing what the elements fill.
void expect_sound_fill(const Hybrid& h, double volume, const std::string& trace) {
  EXPECT_EQ(unmatched_faces(h), 0) << trace;
  const std::vector<double> parts = split_volumes(h);
  ASSERT_FALSE(parts.empty()) << trace;
  EXPECT_GT(*std::min_element(parts.begin(), parts.end()), 0.0) << trace;
  EXPECT_EQ(dravik::test::host::folded_faces(h.ver, split_tets(h)), 0u) << trace;
  double total = 0.0;
  for (double v : parts) total += v / 6.0;
  EXPECT_NEAR(total, enclosed(h), 1e-12) << trace;
  EXPECT_NEAR(total, volume, 1e-12) << trace;
}

// The distance of a point to the unit cube's surface.
double off_the_cube(const std::array<double, 3>& p) {
  double d = 1e30;
  for (double c : p) d = std::min({d, std::fabs(c), std::fabs(1.0 - c)});
  return d;
}

// A wall of the whole face x = 0, of its half y < 1/2, or of one triangle inside it, three layers:
// the vertices where the wall meets the rest of that face stay in the face, so the boundary
// keeps its place (every boundary vertex on the cube, the cube's volume), the mesh conforms
// (with prisms, through pyramids beside the columns that stay) and every element keeps the
// input's reference 1. No vertex of a single triangle can grow without leaving the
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
      {"half", [](const Tri& x, int) { return x[0][1] + x[1][1] + x[2][1] < 1.5; }, nullptr, 0},
      // Prisms beside columns that do not grow: pyramids between them and the tetrahedra.
      {"half", [](const Tri& x, int) { return x[0][1] + x[1][1] + x[2][1] < 1.5; }, "-bl-hybrid",
       0},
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
    const std::string trace = std::string(c.name) + (c.hybrid ? " -bl-hybrid" : "");
    EXPECT_EQ(h.pri.empty(), c.hybrid == nullptr) << trace;
    expect_whole_cube(h, trace);
    for (const auto* kind : {&h.tet, &h.pyr, &h.pri})
      for (const auto& e : *kind) EXPECT_EQ(e.back(), 1) << trace;
    double worst = 0.0;
    for (const auto& t : h.tri)
      for (int j = 0; j < 3; ++j) worst = std::max(worst, off_the_cube(h.ver[t[j] - 1]));
    EXPECT_LT(worst, 1e-12) << c.name;
    std::filesystem::remove("layers.mesh");
  }
}

// gmsh-post: the unit box with a post on its floor against its symmetry plane x = 0, the floor
// and the post the walls, five layers. Where the floor meets the post the columns lean on both;
// the kit stepped them only the layer's height along their directions, the layer elements beside
// the edge sheared flat and over, and the run ended 0 with 14 faces of the tetrahedra folded
// over (2.4e-5 more volume than the boundary encloses), with -bl-hybrid prisms and a pyramid
// turned inside out where the merge cuts them. A column that leans on the walls steps 1.41 times
// further, as on the layer road, and one whose next step would fold or flatten a layer element
// stops before it: the elements, cut as the merge cuts them, are positive and fold nowhere, and
// fill the box less the post once, with every face matched.
TEST_F(KitValues, ColumnsAtAConcaveWallEdgeStopBeforeALayerFolds) {
  std::filesystem::copy_file(dravik::test::data_path("gmsh-post.mesh"), "gmsh-post.mesh");
  const double volume = 1.0 - 0.15 * 0.3 * 0.4;
  for (const bool hybrid : {false, true}) {
    std::istringstream line(
        std::string("dravik -in gmsh-post -out layers.mesh -imem 1 -hmax 0.2 -bl-surf-ids 1-2 "
                    "-bl-sym-ids 3 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 "
                    "-bl-max-layer 5") +
        (hybrid ? " -bl-hybrid" : ""));
    const std::vector<std::string> words{std::istream_iterator<std::string>(line), {}};
    const Outcome o = run_kit(words);
    ASSERT_EQ(o.code, 0) << hybrid << o.err;
    const Hybrid h = read_hybrid("layers.mesh");
    ASSERT_TRUE(h.ok) << hybrid;
    std::filesystem::remove("layers.mesh");
    EXPECT_EQ(h.pri.empty(), !hybrid);
    expect_sound_fill(h, volume, hybrid ? "-bl-hybrid" : "tetrahedra");
  }
}

// cap-box: a box 1 x 1 x 0.4 whose floor (5) carries a spherical cap (7), the walls; its four
// sides (1, 2, 4, 6) and its top (3) are plain planes. The floor's rim rises up the sides, and the
// kit moved each rim vertex within the side triangles it had: past their first row (0.1 high,
// reached at the fourth of five layers from 0.02 growing 1.2) no move could go, and 40 of 159
// columns stopped at layer 2 or 3 ("GIVE FEWER LAYERS (-bl-max-layer 3)"), every one on the rim
// but nine. A side beside a wall is remeshed during the layers as a symmetry plane is. In both
// modes every column reaches the five layers (the rim's at exactly the heights asked), the mesh
// conforms, every element is positive and nothing folds, it fills the input's volume, and the
// sides and the floor stay on their planes.
TEST_F(KitValues, ColumnsOnAWallsRimRiseAlongAPlainSide) {
  std::filesystem::copy_file(dravik::test::data_path("cap-box.mesh"), "cap-box.mesh");
  const auto in = dravik::test::read_mesh_file("cap-box.mesh");
  ASSERT_TRUE(in.ok);
  const double volume = dravik::test::host::soundness(in).volume;
  // The plane of each surface but the cap: the coordinate it fixes and its value.
  const std::map<int, std::pair<int, double>> planes = {
      {1, {0, 0.0}}, {2, {1, 0.0}}, {3, {2, 0.4}}, {4, {1, 1.0}}, {5, {2, 0.0}}, {6, {0, 1.0}}};
  const std::vector<double> heights = dravik::test::host::layer_heights(0.02, 1.2, 5);
  for (const bool hybrid : {false, true}) {
    std::istringstream line(
        std::string("dravik -in cap-box -out layers.mesh -imem 1 -hmsh -bl-surf-ids 5,7 "
                    "-bl-initial-spacing 0.02 -bl-grow-factor 1.2 -bl-max-layer 5") +
        (hybrid ? " -bl-hybrid" : ""));
    const std::vector<std::string> words{std::istream_iterator<std::string>(line), {}};
    const Outcome o = run_kit(words);
    ASSERT_EQ(o.code, 0) << hybrid << o.err;
    EXPECT_EQ(o.err.find("STOP SHORT"), std::string::npos) << hybrid << o.err;
    const Hybrid h = read_hybrid("layers.mesh");
    ASSERT_TRUE(h.ok) << hybrid;
    std::filesystem::remove("layers.mesh");
    EXPECT_EQ(h.pri.empty(), !hybrid);
    expect_sound_fill(h, volume, hybrid ? "-bl-hybrid" : "tetrahedra");

    // The final mesh as tetrahedra and triangles, for the column oracles.
    dravik::test::MeshFile m;
    m.ok = true;
    m.ver = h.ver;
    m.tet = split_tets(h);
    double off = 0.0;
    std::set<int> rim;
    for (const auto& t : h.tri) {
      m.tri.push_back({t[0], t[1], t[2]});
      m.triref.push_back(t[3]);
      const auto plane = planes.find(t[3]);
      if (plane == planes.end()) continue;
      for (int j = 0; j < 3; ++j) {
        const auto& p = h.ver[t[j] - 1];
        off = std::max(off, std::fabs(p[plane->second.first] - plane->second.second));
        const bool on_side = p[0] < 1e-12 || p[0] > 1 - 1e-12 || p[1] < 1e-12 || p[1] > 1 - 1e-12;
        if (t[3] == 5 && on_side) rim.insert(t[j]);
      }
    }
    EXPECT_LT(off, 1e-12) << hybrid;
    const std::vector<size_t> reached = dravik::test::host::column_histogram(m, {5, 7}, heights);
    EXPECT_EQ(reached.back(), std::accumulate(reached.begin(), reached.end(), size_t{0}))
        << hybrid << ": columns reaching 0 .. 5 layers " << ::testing::PrintToString(reached);
    ASSERT_GT(rim.size(), 30u);
    for (const auto& c : dravik::test::host::layer_columns(m, {5, 7}, heights, 1e-9)) {
      if (rim.count(c.vertex) == 0) continue;
      EXPECT_EQ(c.layers, 5) << hybrid << ": rim vertex " << c.vertex;
      EXPECT_NEAR(c.first, 0.02, 1e-9) << hybrid << ": rim vertex " << c.vertex;
    }
  }
}

// A mesh whose prisms every run keeps as they are (prism-box: box 1 prisms, box 2 tetrahedra):
// the kit merged the tetrahedra alone and wrote box 2 without box 1, and the run ended 0. It
// is refused with 15, saying what would be dropped, and nothing is written.
TEST_F(KitValues, AMeshWithPrismsIsRefusedRatherThanWrittenWithoutThem) {
  std::filesystem::copy_file(dravik::test::data_path("prism-box.mesh"), "prism-box.mesh");
  const Outcome o = run_kit({"dravik", "-in", "prism-box", "-out", "layers.mesh", "-imem", "1",
                             "-hmax", "0.2", "-bl-surf-ids", "3", "-bl-sym-ids", "4-7",
                             "-bl-initial-spacing", "0.01", "-bl-max-layer", "2"});
  EXPECT_EQ(o.code, 15) << o.err;
  EXPECT_NE(o.err.find("  ## ERROR: DRAVIK: THE LAYER-KIT RUN (dravik_runbloom) WOULD DROP THE 78 "
                       "PRISMS, 0 PYRAMIDS AND 0 HEXAHEDRA OF prism-box"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(files().count("layers.mesh"), 0u);
}

// cube.mesh without its tetrahedra.
void write_cube_surface(const std::string& name) {
  const auto m = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(m.ok);
  FILE* f = std::fopen(name.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "MeshVersionFormatted 2\nDimension 3\nVertices\n%zu\n", m.ver.size());
  for (const auto& p : m.ver) std::fprintf(f, "%.17g %.17g %.17g 0\n", p[0], p[1], p[2]);
  std::fprintf(f, "Triangles\n%zu\n", m.tri.size());
  for (size_t i = 0; i < m.tri.size(); ++i)
    std::fprintf(f, "%d %d %d %d\n", m.tri[i][0], m.tri[i][1], m.tri[i][2], m.triref[i]);
  std::fprintf(f, "End\n");
  std::fclose(f);
}

// What the host refuses once it knows the mesh and the output, the entry refuses with the host's
// own line before the kit starts: layers on a mesh without tetrahedra, a first height beyond the
// mesh, a surface both wall and symmetry plane, an output over the input. The rows that differ
// by one word from a refused one run.
TEST_F(KitValues, RefusalsOnTheMeshAndTheOutputAreTheHosts) {
  write_cube_surface("surface.mesh");
  const struct {
    std::vector<std::string> words;
    bool refused;
  } cases[] = {
      {{"-in", "surface", "-bl-initial-spacing", "0.01"}, true},
      {{"-in", "cube", "-bl-initial-spacing", "1e300"}, true},
      {{"-in", "cube", "-bl-initial-spacing", "0.01", "-bl-sym-ids", "1"}, true},
      {{"-in", "cube", "-bl-initial-spacing", "0.01", "-bl-sym-ids", "3"}, false},
      {{"-in", "cube", "-bl-initial-spacing", "0.01", "-out", "cube.mesh"}, true},
  };
  const std::string input = slurp("cube.mesh");
  for (const auto& c : cases) {
    std::vector<std::string> words = {"dravik", "-imem",         "1", "-hmax",
                                      "0.3",    "-bl-surf-ids",  "1", "-bl-grow-factor",
                                      "1.2",    "-bl-max-layer", "1"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    // The row's own output name comes first: the parser keeps the first it meets.
    words.insert(words.end(), {"-out", "layers.mesh"});
    std::string trace;
    for (const auto& w : c.words) trace += w + " ";
    const Outcome host = run_host(words);
    const Outcome o = run_kit(words);
    if (!c.refused) {
      EXPECT_EQ(o.code, 0) << trace << o.err;
      EXPECT_EQ(files().count("layers.mesh"), 1u) << trace;
      std::filesystem::remove("layers.mesh");
      continue;
    }
    const std::string line = first_error(host.err);
    EXPECT_EQ(host.code, 15) << trace << host.err;
    ASSERT_FALSE(line.empty()) << trace;
    EXPECT_EQ(o.code, 15) << trace << o.err;
    EXPECT_EQ(first_error(o.err), line) << trace << o.err;
    EXPECT_EQ(o.out.find("Boundary layer mesh generation"), std::string::npos) << trace;
    EXPECT_EQ(files().count("layers.mesh"), 0u) << trace;
    EXPECT_EQ(slurp("cube.mesh"), input) << trace;
  }
}

// The lines of the Edges cut at the corners and where lines meet: per piece, its two ends (as
// points, in order), its reference and its length; and the corners as points.
struct Lines {
  std::map<std::pair<Point, Point>, std::pair<int, double>> pieces;
  std::set<Point> corners;
};

Lines lines_of(const Hybrid& h) {
  Lines l;
  std::map<int, std::vector<std::pair<int, int>>> next;  // vertex -> (vertex, edge)
  for (size_t e = 0; e < h.edges.size(); ++e) {
    next[h.edges[e][0]].push_back({h.edges[e][1], static_cast<int>(e)});
    next[h.edges[e][1]].push_back({h.edges[e][0], static_cast<int>(e)});
  }
  for (int c : h.corners) l.corners.insert(h.ver[c - 1]);
  auto stop = [&](int v) { return next[v].size() != 2 || l.corners.count(h.ver[v - 1]) > 0; };
  std::vector<char> walked(h.edges.size(), 0);
  for (const auto& [v0, out] : next) {
    if (!stop(v0)) continue;
    for (const auto& [first, e0] : out) {
      if (walked[e0]) continue;
      double length = 0.0;
      int from = v0, at = first, e = e0;
      for (;;) {
        walked[e] = 1;
        length += distance(h.ver[from - 1], h.ver[at - 1]);
        if (stop(at)) break;
        const auto& n = next[at];
        const auto& step = n[0].second == e ? n[1] : n[0];
        from = at, at = step.first, e = step.second;
      }
      const Point a = h.ver[v0 - 1], b = h.ver[at - 1];
      l.pieces[{std::min(a, b), std::max(a, b)}] = {h.edges[e0][2], length};
    }
  }
  EXPECT_EQ(std::count(walked.begin(), walked.end(), 0), 0) << "a closed line without a corner";
  return l;
}

// cube.mesh with its face x = 0 a wall (reference 7), whole or its half y < 1/2, grown into
// prisms (or tetrahedra) with -bl-hybrid: the mesh conforms (every element face matched, so a
// prism's quadrilateral meets a quadrilateral of a prism or of a pyramid, or the boundary), its
// elements are positive, the boundary stays on the cube, every wall vertex that grows has its
// first layer 0.01 above it and the count of layers asked, and the Edges and Corners are the
// lines and corners the host writes for the same input.
TEST_F(KitValues, LayeredMeshesConformAndKeepTheLinesAndCorners) {
  using Tri = std::array<std::array<double, 3>, 3>;
  const struct {
    const char* name;
    bool (*pick)(const Tri&, int);
    bool hybrid;
    int layers;
    int stuck;  // wall vertices that cannot grow (they stay in the rest of the face)
  } cases[] = {
      {"whole", [](const Tri&, int) { return true; }, true, 3, 0},
      {"whole", [](const Tri&, int) { return true; }, false, 3, 0},
      {"half", [](const Tri& x, int) { return x[0][1] + x[1][1] + x[2][1] < 1.5; }, true, 5, 7},
  };
  for (const auto& c : cases) {
    const std::string mesh = std::string(c.name) + ".mesh";
    ASSERT_TRUE(dravik::test::write_cube_with_wall("cube.mesh", mesh, c.pick));
    const std::string trace = std::string(c.name) + (c.hybrid ? " -bl-hybrid" : "");
    std::vector<std::string> words = {"dravik", "-in", mesh,    "-out", "layers.mesh",
                                      "-imem",  "1",   "-hmax", "0.2"};
    const Outcome host = run_host(words);
    ASSERT_EQ(host.code, 0) << host.err;
    const Hybrid adapted = read_hybrid("layers.mesh");
    ASSERT_TRUE(adapted.ok);
    std::filesystem::remove("layers.mesh");
    const std::vector<std::string> layer_words = {
        "-bl-surf-ids",    "7",   "-bl-initial-spacing", "0.01",
        "-bl-grow-factor", "1.2", "-bl-max-layer",       std::to_string(c.layers)};
    words.insert(words.end(), layer_words.begin(), layer_words.end());
    if (c.hybrid) words.push_back("-bl-hybrid");
    const Outcome o = run_kit(words);
    ASSERT_EQ(o.code, 0) << trace << o.err;
    const Hybrid h = read_hybrid("layers.mesh");
    ASSERT_TRUE(h.ok) << trace;
    std::filesystem::remove("layers.mesh");
    EXPECT_EQ(h.pri.empty(), !c.hybrid) << trace;

    expect_whole_cube(h, trace);
    double off = 0.0;
    for (const auto& t : h.tri)
      for (int j = 0; j < 3; ++j) off = std::max(off, off_the_cube(h.ver[t[j] - 1]));
    for (const auto& q : h.quad)
      for (int j = 0; j < 4; ++j) off = std::max(off, off_the_cube(h.ver[q[j] - 1]));
    EXPECT_LT(off, 1e-12) << trace;

    // Layers: the heights 0.01, 0.012, ... piled up from x = 0.
    std::vector<double> level = {0.0};
    for (int k = 0; k < c.layers; ++k) level.push_back(level.back() + 0.01 * std::pow(1.2, k));
    std::set<int> wall;
    for (const auto& t : h.tri)
      if (t[3] == 7)
        for (int j = 0; j < 3; ++j) wall.insert(t[j]);
    int still = 0;
    if (c.hybrid) {
      // A column steps up a prism's or a pyramid's upright edges.
      std::map<int, int> up;
      for (const auto& p : h.pri)
        for (int j = 0; j < 3; ++j) up[p[j]] = p[j + 3];
      for (const auto& p : h.pyr) up[p[0]] = p[1], up[p[3]] = p[2];
      for (int v : wall) {
        int steps = 0;
        for (int at = v; up.count(at); at = up[at]) ++steps;
        still += steps == 0;
        if (steps == 0) continue;
        EXPECT_EQ(steps, c.layers) << trace << " wall vertex " << v;
        const Point& p = h.ver[v - 1];
        const Point& q = h.ver[up[v] - 1];
        EXPECT_NEAR(q[0] - p[0], 0.01, 1e-12) << trace;
        EXPECT_NEAR(distance(p, q), 0.01, 1e-12) << trace;
      }
    } else {
      // Every level stands straight above every wall vertex.
      for (int v : wall)
        for (size_t k = 1; k < level.size(); ++k) {
          Point p = h.ver[v - 1];
          p[0] += level[k];
          bool found = false;
          for (const auto& x : h.ver) found = found || distance(x, p) < 1e-12;
          EXPECT_TRUE(found) << trace << " level " << k << " above " << v;
        }
    }
    EXPECT_EQ(still, c.stuck) << trace;
    if (c.stuck > 0) {
      // A warning: on the error stream, as the host's.
      EXPECT_NE(o.err.find("  ## WARNING: LAYER KIT: " + std::to_string(c.stuck) + " OF " +
                           std::to_string(wall.size()) + " WALL VERTICES DO NOT GROW"),
                std::string::npos)
          << trace << o.err;
    }

    // The lines and corners of the cube and of the wall's border, as the host keeps them.
    const Lines kit = lines_of(h), ref = lines_of(adapted);
    ASSERT_FALSE(ref.pieces.empty());
    EXPECT_EQ(kit.corners, ref.corners) << trace;
    EXPECT_EQ(kit.pieces.size(), ref.pieces.size()) << trace;
    for (const auto& [ends, piece] : ref.pieces) {
      const auto it = kit.pieces.find(ends);
      EXPECT_NE(it, kit.pieces.end()) << trace;
      if (it == kit.pieces.end()) continue;
      EXPECT_EQ(it->second.first, piece.first) << trace;
      EXPECT_NEAR(it->second.second, piece.second, 1e-12) << trace;
    }
  }
}

}  // namespace bloom_values
