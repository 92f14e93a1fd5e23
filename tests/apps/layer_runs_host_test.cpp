// What a layer run writes: the layered mesh (o.bl.mesh) and the final one hold the same columns
// of layers on every wall vertex, at the heights asked, with the user's references; the layer
// words a run cannot honour are refused, naming why.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace layer_runs_host {

using dravik::test::host::Column;
using dravik::test::host::Conformity;
using dravik::test::host::conformity;
using dravik::test::host::Host;
using dravik::test::host::layer_columns;
using dravik::test::host::layer_heights;
using dravik::test::host::Result;
using dravik::test::host::soundness;
namespace fs = std::filesystem;

class LayerRuns : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    // Gmsh meshes (tests/data, with their .geo): the box [-1,1]^3 minus a sphere of radius 0.4
    // (reference 7), its tetrahedra of reference 3; two unit boxes side by side, domains 1 and 2.
    for (const char* f : {"box-sphere.mesh", "two-boxes.mesh"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
  }
  static std::string tail(const Result& r) {
    return r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0) + r.err;
  }
};

// Layer runs whose layered mesh listed vertices no element held, carried the engine's domain
// colours (the box minus a sphere's 3 written as 1), or lost a column: at -hmax 0.2 the
// interface of the first layer on the cube's floor collapsed one column's first point, leaving a
// floor vertex 0.0995 below the interface instead of 0.01 (both meshes), and that point stayed in
// o.bl.mesh as a loose vertex. Both meshes: every element positive and conforming, no loose
// vertex, the same references, every wall vertex with its first layer at the height asked. Above
// the first layer the interface adaptation may still merge columns that stand closer than the
// size asks: the share of columns that reach every layer is bounded below.
TEST_F(LayerRuns, BothMeshesHoldEveryColumnWithTheUsersReferences) {
  const struct {
    const char* args;
    int wall;
    double first;
    int layers;
    std::set<int> refs;  // of the tetrahedra, the same in both meshes
    double full;         // the least share of columns that reach every layer
    bool room = false;   // the run writes at -imem 2 what it writes at -imem 1
  } cases[] = {
      // Each layer a domain above every reference of the input: the box minus a sphere's
      // domain 3, surfaces 1-7 and lines 1-14; the cube's domain 1, faces 1-6 and lines 1-12;
      // the sphere's domain 1, surface 1 and line 2.
      {"-in box-sphere -hmsh -bl-surf-ids 7", 7, 0.005, 3, {3, 15, 16, 17}, 1.0},
      {"-in cube -hmax 0.2 -bl-surf-ids 5", 5, 0.01, 1, {1, 13}, 1.0},
      {"-in cube -hmax 0.2 -bl-surf-ids 5 -bl-sym-ids 1-4",
       5,
       0.01,
       5,
       {1, 13, 14, 15, 16, 17},
       0.95},
      // 1,468 wall faces: the interface of ten layers claims 45,000 face slots, more than the
      // 40,000 faces -imem 1 gives the mesh, which bounded it (exit 5, "INCREASE MFACE"). Its
      // room follows the wall and the layers now, not -imem.
      {"-in sphere -hmax 0.15 -bl-surf-ids 1",
       1,
       0.01,
       10,
       {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       0.95,
       true},
  };
  for (const auto& c : cases) {
    const std::string what = c.args;
    for (const char* f : {"o.mesh", "o.bl.mesh"}) fs::remove(dir_ / f);
    const Result r =
        run(std::string(c.args) + " -out o -imem 1 -bl-initial-spacing " + std::to_string(c.first) +
            " -bl-grow-factor 1.2 -bl-max-layer " + std::to_string(c.layers));
    ASSERT_EQ(r.status, 0) << what << "\n" << tail(r);
    const std::vector<double> heights = layer_heights(c.first, 1.2, c.layers);
    for (const char* name : {"o.bl.mesh", "o.mesh"}) {
      const auto mesh = dravik::test::read_mesh_file((dir_ / name).string());
      ASSERT_TRUE(mesh.ok) << what << " " << name;
      EXPECT_GT(soundness(mesh).thinnest, 1e-4) << what << " " << name;
      const Conformity k = conformity(mesh);
      EXPECT_EQ(k.crowded, 0u) << what << " " << name;
      EXPECT_EQ(k.unclosed, 0u) << what << " " << name;
      EXPECT_EQ(k.stray_triangles, 0u) << what << " " << name;
      EXPECT_EQ(k.loose_vertices, 0u) << what << " " << name;
      EXPECT_EQ(std::set<int>(mesh.tetref.begin(), mesh.tetref.end()), c.refs)
          << what << " " << name;
      const std::vector<Column> columns = layer_columns(mesh, {c.wall}, heights, 1e-9);
      EXPECT_GT(columns.size(), 20u) << what << " " << name;
      size_t full = 0;
      for (const Column& col : columns) {
        EXPECT_NEAR(col.first, c.first, 1e-9)
            << what << " " << name << ": wall vertex " << col.vertex;
        EXPECT_GE(col.layers, 1) << what << " " << name << ": wall vertex " << col.vertex;
        full += col.layers == c.layers;
      }
      EXPECT_GE(static_cast<double>(full), c.full * static_cast<double>(columns.size()))
          << what << " " << name;
    }
    if (!c.room) continue;
    const std::string layered = dravik::test::host::slurp(dir_ / "o.mesh");
    const Result more =
        run(std::string(c.args) + " -out o -imem 2 -bl-initial-spacing " + std::to_string(c.first) +
            " -bl-grow-factor 1.2 -bl-max-layer " + std::to_string(c.layers));
    ASSERT_EQ(more.status, 0) << what << "\n" << tail(more);
    EXPECT_TRUE(dravik::test::host::slurp(dir_ / "o.mesh") == layered)
        << what << ": -imem 1 and 2 write other meshes";
  }
}

// The walls layers grow from were remeshed at -hmax without the curvature bound every other
// wall keeps: with three layers the cylinder standing on a floor came out 10 % short of its
// volume, the box minus a sphere's sphere 23 % and the pipe tee 1.4 % of the whole, where the
// same runs without layers kept them within 1 %. A layer run's walls are now those of the same
// run without layers (the meshes enclose the same volume, on as many wall vertices), and every
// wall vertex grows its column.
TEST_F(LayerRuns, LayerWallsKeepTheShapeOfTheRunWithoutLayers) {
  const struct {
    const char* mesh;
    const char* size;
    const char* walls;
    std::set<int> refs;
  } cases[] = {
      {"cylinder-floor", "-hmax 0.25", "1-3", {1, 2, 3}},  // the floor, the side, the top
      {"gmsh-tee", "-hmax 0.25", "1-2", {1, 2}},           // the two pipes' walls
      {"box-sphere", "-hmax 0.3", "7", {7}},               // the sphere
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mesh);
    const std::string mesh = std::string(c.mesh) + ".mesh";
    fs::copy_file(dravik::test::data_path(mesh), dir_ / mesh, fs::copy_options::overwrite_existing);
    const std::string words = std::string("-in ") + c.mesh + " -imem 1 " + c.size;
    const Result bare = run(words + " -out n");
    ASSERT_EQ(bare.status, 0) << tail(bare);
    const auto plain = dravik::test::read_mesh_file((dir_ / "n.mesh").string());
    ASSERT_TRUE(plain.ok);
    const double volume = soundness(plain).volume;
    auto wall_vertices = [&](const dravik::test::MeshFile& m) {
      std::set<int> on;
      for (size_t t = 0; t < m.tri.size(); ++t)
        if (c.refs.count(m.triref[t]) != 0) on.insert(m.tri[t].begin(), m.tri[t].end());
      return on.size();
    };
    const Result r = run(words + " -out o -bl-surf-ids " + c.walls +
                         " -bl-initial-spacing 0.005 -bl-grow-factor 1.2 -bl-max-layer 3");
    ASSERT_EQ(r.status, 0) << tail(r);
    for (const char* name : {"o.bl.mesh", "o.mesh"}) {
      const auto m = dravik::test::read_mesh_file((dir_ / name).string());
      ASSERT_TRUE(m.ok) << name;
      EXPECT_NEAR(soundness(m).volume, volume, 1e-9 * volume) << name;
      EXPECT_EQ(wall_vertices(m), wall_vertices(plain)) << name;
    }
    const auto layered = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    const std::vector<size_t> reached =
        dravik::test::host::column_histogram(layered, c.refs, layer_heights(0.005, 1.2, 3));
    EXPECT_EQ(reached[0], 0u) << "wall vertices without a column";
  }
}

// Layers on a wall of the adapted box beside a kept one: two-boxes-walls.mesh keeps box 1 and
// grows on the wall x = 2 of box 2 (surface 3, its sides y = 0, y = 1, z = 0, z = 1 surfaces 4
// to 7); two-boxes-x0.mesh is its mirror, keeps box 2 and grows on the wall x = 0 of box 1. The
// merge took every layer point for the interface vertex of its layer level: 539 of 1,682 merged
// tetrahedra were inverted, 108 faces lay in more than two and the adapted box summed to 0.54.
// And the layers took new references above the adapted part's alone: beside a kept box 2, the
// 168 tetrahedra of the first layer carried reference 2, the kept box's. The layered mesh, the
// adapted part and the merged mesh: every element positive and conforming, no loose vertex,
// every wall column with its first height and both layers. The merged mesh keeps the kept box
// tetrahedron for tetrahedron with its reference, the adapted box with the references of the
// adapted part, its own and new ones above every reference of the input, and each box its unit
// volume. A wall that meets the kept box would split the faces both boxes share (the merge then
// wrote 507 inverted tetrahedra): refused before any work.
TEST_F(LayerRuns, LayersBesideAKeptDomainMergeIntoOneSoundMesh) {
  const struct {
    const char* mesh;
    int kept;  // the domain kept, box 1 (x < 1) or box 2
  } cases[] = {{"two-boxes-walls", 1}, {"two-boxes-x0", 2}};
  for (const auto& c : cases) {
    const std::string mesh = std::string(c.mesh) + ".mesh";
    const std::string trace = mesh;
    fs::copy_file(dravik::test::data_path(mesh), dir_ / mesh);
    const auto in = dravik::test::read_mesh_file((dir_ / mesh).string());
    ASSERT_TRUE(in.ok);
    const int largest = *std::max_element(in.tetref.begin(), in.tetref.end());
    const std::string layers =
        " -out o -imem 1 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer 2";
    const std::string kept = " -hybrid-domn-ids " + std::to_string(c.kept);
    const Result r = run("-in " + std::string(c.mesh) + " -hmax 0.2" + kept +
                         " -bl-surf-ids 3 -bl-sym-ids 4-7" + layers);
    ASSERT_EQ(r.status, 0) << trace << tail(r);
    using Mesh = dravik::test::MeshFile;
    using Corners = std::array<std::array<double, 3>, 4>;
    auto corners = [](const Mesh& m, const std::array<int, 4>& t) {
      Corners k;
      for (int j = 0; j < 4; ++j) k[j] = m.ver[t[j] - 1];
      std::sort(k.begin(), k.end());
      return k;
    };
    const std::vector<double> heights = layer_heights(0.01, 1.2, 2);
    std::set<int> part_refs;
    for (const std::string name : {"o.bl.mesh", "o.part.mesh", "o.mesh"}) {
      const Mesh out = dravik::test::read_mesh_file((dir_ / name).string());
      ASSERT_TRUE(out.ok) << trace << " " << name;
      EXPECT_GT(soundness(out).thinnest, 1e-4) << trace << " " << name;
      const Conformity k = conformity(out);
      EXPECT_EQ(k.crowded, 0u) << trace << " " << name;
      EXPECT_EQ(k.unclosed, 0u) << trace << " " << name;
      EXPECT_EQ(k.loose_vertices, 0u) << trace << " " << name;
      const std::vector<Column> columns = layer_columns(out, {3}, heights, 1e-9);
      EXPECT_GT(columns.size(), 20u) << trace << " " << name;
      for (const Column& col : columns) {
        EXPECT_NEAR(col.first, 0.01, 1e-9) << trace << " " << name << ": wall " << col.vertex;
        EXPECT_EQ(col.layers, 2) << trace << " " << name << ": wall vertex " << col.vertex;
      }
      if (name == "o.part.mesh") part_refs.insert(out.tetref.begin(), out.tetref.end());
      // The square between the boxes keeps the user's reference 2 in the layered mesh: the
      // run's own interface reference (8) is no surface of the user's.
      if (name == "o.bl.mesh") {
        EXPECT_EQ(std::set<int>(out.triref.begin(), out.triref.end()),
                  (std::set<int>{2, 3, 4, 5, 6, 7}))
            << trace;
      }
      if (name != "o.mesh") continue;
      // Box 1 is x < 1, box 2 x > 1.
      Mesh box[2];
      for (size_t e = 0; e < out.tet.size(); ++e) {
        double x = 0.0;
        for (int v : out.tet[e]) x += out.ver[v - 1][0] / 4.0;
        box[x > 1.0].tet.push_back(out.tet[e]);
        box[x > 1.0].tetref.push_back(out.tetref[e]);
      }
      const Mesh& still = box[c.kept - 1];
      const Mesh& grown = box[2 - c.kept];
      std::set<std::pair<Corners, int>> before, after;
      for (size_t e = 0; e < in.tet.size(); ++e)
        if (in.tetref[e] == c.kept) before.insert({corners(in, in.tet[e]), c.kept});
      for (size_t e = 0; e < still.tet.size(); ++e)
        after.insert({corners(out, still.tet[e]), still.tetref[e]});
      const std::set<int> grown_refs(grown.tetref.begin(), grown.tetref.end());
      for (Mesh& b : box) {
        b.ver = out.ver;
        EXPECT_NEAR(soundness(b).volume, 1.0, 1e-9) << trace;
      }
      EXPECT_TRUE(after == before)
          << trace << ": " << after.size() << " tetrahedra in the kept box, " << before.size();
      EXPECT_EQ(grown_refs, part_refs) << trace;
      // The adapted box's own reference, and the layers' above every reference of the input.
      const int own = 3 - c.kept;
      EXPECT_EQ(grown_refs.count(own), 1u) << trace;
      EXPECT_GT(grown_refs.size(), 1u) << trace;
      for (int ref : grown_refs) EXPECT_TRUE(ref == own || ref > largest) << trace << ": " << ref;
    }

    for (const char* f : {"o.mesh", "o.bl.mesh", "o.part.mesh"}) fs::remove(dir_ / f);
    const Result x =
        run("-in " + std::string(c.mesh) + " -hmax 0.2" + kept + " -bl-surf-ids 4" + layers);
    EXPECT_EQ(x.status, 15) << trace << tail(x);
    EXPECT_NE(x.err.find("  ## ERROR: DRAVIK: -bl-surf-ids NAMES SURFACE 4, WHICH MEETS THE "
                         "DOMAINS -hybrid-domn-ids KEEPS AS THEY ARE: ITS LAYERS WOULD SPLIT THE "
                         "FACES THOSE DOMAINS SHARE WITH THE ADAPTED ONES \n"),
              std::string::npos)
        << trace << x.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << trace;
    EXPECT_FALSE(fs::exists(dir_ / "o.bl.mesh")) << trace;
  }
}

// prism-box: box 1 three layers of prisms, which every run keeps as they are, box 2 tetrahedra,
// the square between them surface 10. Layers on box 2's wall: the layered mesh gave the square
// the run's own interface reference (11), where the merged mesh gives the user's. Layers on a
// surface of the prisms, or on one that meets them, were refused naming -hybrid-domn-ids, which
// the user never gave: the refusals name the prisms now.
TEST_F(LayerRuns, LayersBesideKeptPrismsKeepTheUsersInterfaceAndRefusalsNameThePrisms) {
  fs::copy_file(dravik::test::data_path("prism-box.mesh"), dir_ / "prism-box.mesh");
  const std::string layers =
      " -out o -imem 1 -hmax 0.2 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer 2";
  const Result r = run("-in prism-box -bl-surf-ids 3 -bl-sym-ids 4-7" + layers);
  ASSERT_EQ(r.status, 0) << tail(r);
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto m = dravik::test::read_mesh_file((dir_ / name).string());
    ASSERT_TRUE(m.ok) << name;
    const std::set<int> refs(m.triref.begin(), m.triref.end());
    EXPECT_EQ(refs.count(10), 1u) << name;
    EXPECT_EQ(refs.count(11), 0u) << name;
  }
  const struct {
    const char* wall;
    const char* err;
  } cases[] = {
      {"4",
       "  ## ERROR: DRAVIK: -bl-surf-ids NAMES SURFACE 4, WHICH MEETS THE PRISMS THAT EVERY RUN "
       "KEEPS AS THEY ARE: ITS LAYERS WOULD SPLIT THE FACES THOSE ELEMENTS SHARE WITH THE "
       "ADAPTED ONES \n"},
      {"10",
       "  ## ERROR: DRAVIK: -bl-surf-ids NAMES SURFACE 10, A SURFACE OF THE PRISMS THAT EVERY RUN "
       "KEEPS AS THEY ARE: LAYERS GROW ONLY FROM SURFACES OF THE DOMAINS THE RUN ADAPTS \n"},
  };
  for (const auto& c : cases) {
    for (const char* f : {"o.mesh", "o.bl.mesh", "o.part.mesh"}) fs::remove(dir_ / f);
    const Result x = run(std::string("-in prism-box -bl-surf-ids ") + c.wall + layers);
    EXPECT_EQ(x.status, 15) << c.wall << "\n" << tail(x);
    EXPECT_NE(x.err.find(c.err), std::string::npos) << c.wall << "\n" << x.err;
    EXPECT_EQ(x.err.find("-hybrid-domn-ids"), std::string::npos) << x.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << c.wall;
  }
}

// The warning that the local size caps some layers goes where the run's warnings go, once (a
// terminal shows both streams), and into the log, which takes standard error.
TEST_F(LayerRuns, TheCappedLayersAreSaidOnStandardError) {
  const std::string words =
      "-in cube -imem 1 -hmax 0.2 -bl-surf-ids 5 -bl-sym-ids 1-4 -bl-initial-spacing 0.05 "
      "-bl-grow-factor 2 -bl-max-layer 4";
  const Result r = run(words + " -out o");
  ASSERT_EQ(r.status, 0) << tail(r);
  const std::string capped = "  ## WARNING: KR_BLPRISM: THE LOCAL MESH SIZE CAPS BOUNDARY LAYER";
  EXPECT_EQ(r.out.find(capped), std::string::npos) << tail(r);
  EXPECT_NE(r.err.find(capped), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(capped), r.err.rfind(capped)) << r.err;
  const Result logged = run(words + " -out p -logfile p.log");
  ASSERT_EQ(logged.status, 0) << tail(logged);
  const std::string log = dravik::test::host::slurp(dir_ / "p.log");
  EXPECT_NE(log.find(capped), std::string::npos);
  EXPECT_EQ(log.find(capped), log.rfind(capped));
}

// Refusals before any work, each naming its cause; nothing is written. The two boxes with the
// outer faces of the kept box 1 as surface 3: its triangles stay as they are, and layers cannot
// grow from them; the run named the surface as carried by no triangle. A surface both wall and
// symmetry plane was taken silently.
TEST_F(LayerRuns, LayerSurfacesTheRunCannotUseAreRefusedByTheirCause) {
  {
    // Surface 1 of two-boxes.mesh is the outer faces of both boxes: those at x < 1 become 3.
    const auto in = dravik::test::read_mesh_file((dir_ / "two-boxes.mesh").string());
    ASSERT_TRUE(in.ok);
    std::ostringstream text;
    text.precision(17);
    text << "MeshVersionFormatted 2\nDimension 3\nVertices\n" << in.ver.size() << "\n";
    for (const auto& p : in.ver) text << p[0] << " " << p[1] << " " << p[2] << " 0\n";
    text << "Triangles\n" << in.tri.size() << "\n";
    for (size_t t = 0; t < in.tri.size(); ++t) {
      double x = 0;
      for (int v : in.tri[t]) x += in.ver[v - 1][0] / 3;
      const int ref = in.triref[t] == 1 && x < 1 ? 3 : in.triref[t];
      text << in.tri[t][0] << " " << in.tri[t][1] << " " << in.tri[t][2] << " " << ref << "\n";
    }
    text << "Tetrahedra\n" << in.tet.size() << "\n";
    for (size_t e = 0; e < in.tet.size(); ++e)
      text << in.tet[e][0] << " " << in.tet[e][1] << " " << in.tet[e][2] << " " << in.tet[e][3]
           << " " << in.tetref[e] << "\n";
    text << "End\n";
    std::ofstream(dir_ / "boxes.mesh") << text.str();
  }
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"-in boxes -hmax 0.2 -hybrid-domn-ids 1 -bl-surf-ids 3 -bl-initial-spacing 0.01",
       "  ## ERROR: DRAVIK: -bl-surf-ids NAMES SURFACE 3, A SURFACE OF THE DOMAINS "
       "-hybrid-domn-ids KEEPS AS THEY ARE: LAYERS GROW ONLY FROM SURFACES OF THE DOMAINS THE "
       "RUN ADAPTS \n"},
      {"-in boxes -hmax 0.2 -hybrid-domn-ids 1 -bl-surf-ids 9 -bl-initial-spacing 0.01",
       "  ## ERROR: DRAVIK: -bl-surf-ids NAMES SURFACE 9, WHICH NO BOUNDARY TRIANGLE OF THE MESH "
       "CARRIES \n"},
      {"-in cube -hmax 0.2 -bl-surf-ids 5 -bl-sym-ids 1-5 -bl-initial-spacing 0.01",
       "  ## ERROR: DRAVIK: SURFACE 5 IS NAMED BOTH A WALL (-bl-surf-ids) AND A SYMMETRY PLANE "
       "(-bl-sym-ids): NAME IT IN ONE OF THEM \n"},
      // Placing the first points left the doubles: "INVALID INTERPOLTED NORMAL", code 4.
      {"-in cube -hmax 0.2 -bl-surf-ids 5 -bl-initial-spacing 1e300",
       "  ## ERROR: DRAVIK: -bl-initial-spacing 1e+300 IS LARGER THAN THE MESH (THE DIAGONAL OF "
       "ITS BOUNDING BOX IS 1.73205): NO LAYER CAN FIT \n"},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string(c.args) + " -out o -imem 1 -bl-max-layer 2");
    EXPECT_EQ(r.status, 15) << c.args << "\n" << tail(r);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << c.args;
    EXPECT_FALSE(fs::exists(dir_ / "o.bl.mesh")) << c.args;
  }
}

}  // namespace layer_runs_host
