// Boundary layers on walls that meet surfaces of other kinds: a symmetry plane and a plain side
// at a corner, a curved plain side, the rest of the wall's own plane; and the pipe tee whose
// layers failed an internal check. Both written meshes judged by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cube_walls.h"
#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace layer_sides_host {

using dravik::test::host::column_histogram;
using dravik::test::host::Host;
using dravik::test::host::layer_heights;
using dravik::test::host::nonconforming_faces;
using dravik::test::host::Result;
using dravik::test::host::Soundness;
using dravik::test::host::soundness;
namespace fs = std::filesystem;

class LayerSides : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    // Gmsh meshes (tests/data, with their .geo): the unit box with its faces as references 1
    // to 6 (x = 0, x = 1, y = 0, y = 1, z = 0, z = 1); the half ball of radius 1, its dome 1 and
    // its disk 2; the pipe tee, its walls 1 and 2 and its ends 3 to 5; the box with a post on
    // its floor against its face x = 0, the floor 1, the post 2, the faces 3 to 7.
    for (const char* f : {"gmsh-box.mesh", "half-ball.mesh", "gmsh-tee.mesh", "gmsh-post.mesh"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
  }
  std::string tail(const Result& r) const {
    return r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  }
  dravik::test::MeshFile read(const char* name) const {
    return dravik::test::read_mesh_file((dir_ / name).string());
  }
  // The volume of the mesh a run of these words writes without layers: curved walls follow
  // their curvature, with layers as without, and leave the input's facets.
  double bare_volume(const std::string& words) const {
    const Result r = run(words + " -out bare");
    EXPECT_EQ(r.status, 0) << words << "\n" << r.err;
    const auto mesh = read("bare.mesh");
    EXPECT_TRUE(mesh.ok) << words;
    return mesh.ok ? soundness(mesh).volume : 0.0;
  }
  // The layer a run ended at and the fewer layers it advised, from "BOUNDARY LAYER n" and
  // "GIVE FEWER LAYERS (-bl-max-layer k)" on standard error; 0 where they are not said.
  static std::pair<int, int> failed_layer(const std::string& err) {
    int layer = 0, advised = 0;
    const size_t at = err.find("  ## ERROR: KR_BLPRISM: ");
    if (at != std::string::npos) {
      const size_t word = err.find("BOUNDARY LAYER ", at);
      if (word != std::string::npos) std::sscanf(err.c_str() + word, "BOUNDARY LAYER %d", &layer);
      const size_t advice = err.find("GIVE FEWER LAYERS (-bl-max-layer ", at);
      if (advice != std::string::npos)
        std::sscanf(err.c_str() + advice, "GIVE FEWER LAYERS (-bl-max-layer %d)", &advised);
    }
    return {layer, advised};
  }
  // Both written meshes positive, conforming, of the volume given (to tol).
  void expect_sound(const std::string& what, double volume, double tol) const {
    for (const char* name : {"o.bl.mesh", "o.mesh"}) {
      const auto mesh = read(name);
      ASSERT_TRUE(mesh.ok) << what << " " << name;
      const Soundness s = soundness(mesh);
      EXPECT_NEAR(s.volume, volume, tol) << what << " " << name;
      EXPECT_GT(s.thinnest, 1e-4) << what << " " << name;
      EXPECT_EQ(nonconforming_faces(mesh), 0u) << what << " " << name;
    }
  }
};

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The vertices of the triangles of reference ref.
std::vector<bool> on_surface(const dravik::test::MeshFile& m, int ref) {
  std::vector<bool> on(m.ver.size(), false);
  for (size_t t = 0; t < m.tri.size(); ++t)
    if (m.triref[t] == ref)
      for (int v : m.tri[t]) on[v - 1] = true;
  return on;
}

// The vertex nearest to vertex v among those it shares a tetrahedron with.
size_t nearest_neighbour(const dravik::test::MeshFile& m, size_t v) {
  size_t best = v;
  double d = 1e30;
  for (const auto& t : m.tet) {
    if (std::find(t.begin(), t.end(), static_cast<int>(v + 1)) == t.end()) continue;
    for (int w : t)
      if (static_cast<size_t>(w - 1) != v && distance(m.ver[w - 1], m.ver[v]) < d) {
        d = distance(m.ver[w - 1], m.ver[v]);
        best = static_cast<size_t>(w - 1);
      }
  }
  return best;
}

// The points each layer placed, as the run's lines say.
std::vector<size_t> layer_points(const std::string& out) {
  std::vector<size_t> n;
  const std::string tag = "\n  -- boundary layer ";
  for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1)) {
    int layer = 0;
    size_t points = 0;
    if (std::sscanf(out.c_str() + at + tag.size(), "%d : %zu points", &layer, &points) == 2)
      n.push_back(points);
  }
  return n;
}

// The floor vertices (z = 0) of a layered box whose column misses one of the heights 0.01 x
// (1 + 1.2 + ... + 1.2^(k-1)), k = 1..layers, straight above it; corners counts the floor's
// corners among them.
struct ShortColumns {
  size_t floor = 0, short_ = 0, corners = 0;
};
ShortColumns short_columns(const dravik::test::MeshFile& m, int layers) {
  const double tol = 1e-9;
  ShortColumns c;
  for (const auto& p : m.ver) {
    if (std::fabs(p[2]) > tol) continue;
    ++c.floor;
    double height = 0, step = 0.01;
    bool whole = true;
    for (int k = 1; k <= layers && whole; ++k, step *= 1.2) {
      height += step;
      bool found = false;
      for (const auto& q : m.ver)
        found = found || (std::fabs(q[0] - p[0]) < tol && std::fabs(q[1] - p[1]) < tol &&
                          std::fabs(q[2] - height) < tol);
      whole = found;
    }
    if (whole) continue;
    ++c.short_;
    c.corners += std::min(p[0], 1 - p[0]) < tol && std::min(p[1], 1 - p[1]) < tol;
  }
  return c;
}

// The floor (reference 5) of the Gmsh box between two symmetry planes (x = 0, x = 1) and two
// plain sides (y = 0, y = 1): the four corners lie on a symmetry plane and a plain side. They
// grew as points of the plane alone, stopped after the first layer with their later points
// stacked on it (0.0099, 0.01, ...), and the final mesh kept no layer point above them. Every
// floor vertex now has its five layers straight above it, along the line the two sides share at
// the corners, in both written meshes, which are sound.
TEST_F(LayerSides, CornersWhereASymmetryPlaneMeetsAPlainSideGrowAlongTheirLine) {
  for (const char* hmax : {"0.3", "0.2", "0.1"}) {
    const Result r = run(std::string("-in gmsh-box -out o -imem 1 -hmax ") + hmax +
                         " -bl-surf-ids 5 -bl-sym-ids 1-2 -bl-initial-spacing 0.01 "
                         "-bl-grow-factor 1.2 -bl-max-layer 5");
    ASSERT_EQ(r.status, 0) << hmax << "\n" << tail(r);
    EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << hmax << "\n" << r.err;
    expect_sound(hmax, 1.0, 1e-12);
    for (const char* name : {"o.bl.mesh", "o.mesh"}) {
      const ShortColumns c = short_columns(read(name), 5);
      EXPECT_EQ(c.short_, 0u) << hmax << " " << name << ": " << c.corners << " corners among them";
      EXPECT_GE(c.floor, 20u) << hmax << " " << name;
    }
  }
}

// The disk of the half ball as wall, its dome a plain curved side: the new points of the rim's
// columns, placed on the refined dome, stood just outside the coarser input, were dropped, and
// none of the rim's columns grew, without a word. The rim's columns grow in the dome now, their
// first points at the first height; the rim vertex where the dome's seam line meets it grows
// none, and the run says how many wall vertices grow no layer.
TEST_F(LayerSides, ColumnsBesideACurvedPlainSideGrowInIt) {
  const Result r =
      run("-in half-ball -out o -imem 1 -hmax 0.12 -bl-surf-ids 2 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 5");
  ASSERT_EQ(r.status, 0) << tail(r);
  const std::string warning = "  ## WARNING: KR_BLPRISM: ";
  int bare = 0, walls = 0;
  if (r.err.find(warning) != std::string::npos) {
    ASSERT_EQ(std::sscanf(r.err.c_str() + r.err.find(warning) + warning.size(),
                          "%d OF %d WALL VERTICES GROW NO LAYER", &bare, &walls),
              2)
        << r.err;
  }
  EXPECT_LE(bare, 1) << r.err;
  EXPECT_EQ(layer_points(r.out).size(), 5u) << tail(r);
  // The dome is remeshed from the input's facets: within 2 % of the true half ball.
  expect_sound("half ball", 2 * M_PI / 3, 0.02 * 2 * M_PI / 3);
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto m = read(name);
    ASSERT_TRUE(m.ok) << name;
    const std::vector<bool> disk = on_surface(m, 2), dome = on_surface(m, 1);
    int rim = 0, grown = 0, inside = 0;
    for (size_t v = 0; v < m.ver.size(); ++v) {
      if (!disk[v]) continue;
      const size_t w = nearest_neighbour(m, v);
      const double d = distance(m.ver[w], m.ver[v]);
      if (dome[v]) {
        ++rim;
        if (!dome[w] || disk[w]) continue;
        ++grown;
        EXPECT_NEAR(m.ver[w][2], 0.01, 1e-4) << name << ": rim vertex " << v + 1;
        EXPECT_NEAR(d, 0.01, 1e-4) << name << ": rim vertex " << v + 1;
      } else {
        ++inside;
        EXPECT_NEAR(d, 0.01, 1e-9) << name << ": vertex " << v + 1;
      }
    }
    EXPECT_EQ(grown, rim - bare) << name;
    EXPECT_GE(rim, 40) << name;
    EXPECT_GE(inside, 190) << name;
  }
}

// The box minus a cylinder (part.mesh, the hole 0.2 from the face y = 0), the hole as wall,
// first height 0.1 growing 2: the columns beside the face y = 0 grew into it, the points of
// layers 2 to 5 within 0.004 of it, and the run ended 0. A column now stops where it has no room
// for its step and half as much again, and the run says how many steps stopped; five layers
// (0.7 high at the third, 1.5 at the fourth) do not fit where most columns stop, which is said
// with the advice of a layer that does not fit, and the layers it advises keep off the face,
// both meshes sound, with the hole the run without layers gives.
TEST_F(LayerSides, ColumnsStopShortOfABoundaryTheyDoNotGrowAlong) {
  fs::copy_file(dravik::test::data_path("part.mesh"), dir_ / "part.mesh");
  const std::string words =
      "-in part -out o -imem 1 -hmax 0.15 -bl-surf-ids 7 -bl-initial-spacing 0.1 "
      "-bl-grow-factor 2 -bl-max-layer ";
  const Result five = run(words + "5");
  ASSERT_EQ(five.status, 4) << tail(five);
  const auto [layer, advised] = failed_layer(five.err);
  EXPECT_NE(five.err.find(" DOES NOT FIT: "), std::string::npos) << five.err;
  ASSERT_GE(layer, 2) << five.err;
  ASSERT_LE(layer, 4) << five.err;
  ASSERT_EQ(advised, layer - 1) << five.err;
  const Result r = run(words + std::to_string(advised));
  ASSERT_EQ(r.status, 0) << tail(r);
  EXPECT_NE(r.err.find(" COLUMN STEPS STOP SHORT OF ANOTHER BOUNDARY"), std::string::npos) << r.err;
  EXPECT_EQ(layer_points(r.out).size(), static_cast<size_t>(advised)) << tail(r);
  expect_sound("part", bare_volume("-in part -imem 1 -hmax 0.15"), 1e-9);
  // Between the hole (radius 0.3 round x = 1, y = 0.5) and the face y = 0 the input has no
  // vertex off that face: whatever stands there is a layer's. A column keeps half its last step
  // (0.05) before the face along its own direction, which leans up to 45 degrees from the
  // face's normal where the columns meet it: 0.035 across.
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto m = read(name);
    ASSERT_TRUE(m.ok) << name;
    size_t pressed = 0;
    for (const auto& p : m.ver)
      pressed += p[1] > 1e-9 && p[1] < 0.035 && std::hypot(p[0] - 1, p[1] - 0.5) < 0.55;
    EXPECT_EQ(pressed, 0u) << name;
  }
}

// The wedge's face y = 0 as wall, beside the slanted side 10 degrees above it: the columns at
// the sharp edge slid along the side nearly flat on the wall, those near it pressed the first
// layers against the side, and the worst tetrahedron had 6V/Lmax^3 of 2.5e-3 (worst quality
// 169, against 4.8 without layers). The edge's vertices now do not grow, the columns stop where
// the side leaves no room, both said; both meshes keep the wedge and are sound.
TEST_F(LayerSides, LayersBesideATenDegreeEdgeKeepTheirShape) {
  fs::copy_file(dravik::test::data_path("gmsh-wedge.mesh"), dir_ / "gmsh-wedge.mesh");
  const Result r =
      run("-in gmsh-wedge -out o -imem 1 -hmax 0.1 -bl-surf-ids 11 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 3");
  ASSERT_EQ(r.status, 0) << tail(r);
  EXPECT_NE(r.err.find(" WALL VERTICES DO NOT GROW"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" COLUMN STEPS STOP SHORT OF ANOTHER BOUNDARY"), std::string::npos) << r.err;
  const auto in = read("gmsh-wedge.mesh");
  ASSERT_TRUE(in.ok);
  expect_sound("wedge", soundness(in).volume, 1e-12);
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto m = read(name);
    ASSERT_TRUE(m.ok) << name;
    EXPECT_GT(soundness(m).thinnest, 1e-2) << name;
  }
}

// Where a sharp convex edge of the walls ends on a floor that is a wall too, the column at the
// edge's foot took the direction that sees the floor and both sides of the edge alike, which
// runs nearly along the floor, and its capped step put the first point low above it: 0.0019
// (0.19 of the first height) at the trailing edge's foot of a NACA 0012 wing stub standing on
// its floor (wing-stub, floor 5, wing 7 to 9), 0.0081 at the foot of the post's edge (gmsh-post,
// floor 1, post 2), and the later layers of those columns as low. The step now rises off the
// floor to the layer's height, its part along the floor shortened within the cap: every point
// off the walls that shares a tetrahedron with a floor vertex stands at least 0.9 of the first
// height above the floor, in both meshes, which are sound.
TEST_F(LayerSides, ColumnsWhereASharpEdgeEndsOnAWallRiseTheirHeightAboveIt) {
  fs::copy_file(dravik::test::data_path("wing-stub.mesh"), dir_ / "wing-stub.mesh");
  const struct {
    const char* args;
    int floor;
    std::vector<int> walls;
  } cases[] = {
      {"-in wing-stub -hmsh -bl-surf-ids 5,7-9", 5, {5, 7, 8, 9}},
      {"-in gmsh-post -hmax 0.2 -bl-surf-ids 1,2 -bl-sym-ids 3", 1, {1, 2}},
  };
  for (const auto& c : cases) {
    const std::string what = c.args;
    const std::string stem = what.substr(4, what.find(' ', 4) - 4);
    const Result r = run(what +
                         " -out o -imem 1 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 "
                         "-bl-max-layer 3");
    ASSERT_EQ(r.status, 0) << what << tail(r) << r.err;
    const auto in = read((stem + ".mesh").c_str());
    ASSERT_TRUE(in.ok) << what;
    // The wing's curved sides are remeshed on their geometry.
    expect_sound(what, soundness(in).volume, 1e-4);
    for (const char* name : {"o.bl.mesh", "o.mesh"}) {
      const auto m = read(name);
      ASSERT_TRUE(m.ok) << what << " " << name;
      std::vector<bool> wall(m.ver.size(), false);
      for (int ref : c.walls) {
        const std::vector<bool> on = on_surface(m, ref);
        for (size_t v = 0; v < on.size(); ++v) wall[v] = wall[v] || on[v];
      }
      const std::vector<bool> floor = on_surface(m, c.floor);
      size_t feet = 0, low = 0;
      std::string lowest;
      for (const auto& t : m.tet)
        for (int a : t)
          for (int b : t) {
            if (!floor[a - 1] || wall[b - 1]) continue;
            ++feet;
            const auto& p = m.ver[b - 1];
            if (p[2] >= 0.9 * 0.01) continue;
            if (low++ == 0)
              lowest = "vertex " + std::to_string(b) + " at " + std::to_string(p[0]) + " " +
                       std::to_string(p[1]) + " " + std::to_string(p[2]);
          }
      EXPECT_GT(feet, 100u) << what << " " << name;
      EXPECT_EQ(low, 0u) << what << " " << name << ": " << lowest;
    }
  }
}

// The wall columns of a run as its warning counts them: how many of how many stop short, and
// the fewer layers it advises (0 without the line).
struct ShortColumnsLine {
  int short_ = 0, walls = 0, asked = 0, advised = 0;
};
ShortColumnsLine short_columns_line(const std::string& err) {
  const std::string tag = "  ## WARNING: KR_BLPRISM: ";
  ShortColumnsLine l;
  for (size_t at = err.find(tag); at != std::string::npos; at = err.find(tag, at + 1))
    if (std::sscanf(err.c_str() + at + tag.size(),
                    "%d OF %d WALL COLUMNS STOP SHORT OF THE %d LAYERS ASKED", &l.short_, &l.walls,
                    &l.asked) == 3)
      break;
  const size_t advice = err.find("GIVE FEWER LAYERS (-bl-max-layer ");
  if (l.asked > 0 && advice != std::string::npos)
    std::sscanf(err.c_str() + advice, "GIVE FEWER LAYERS (-bl-max-layer %d)", &l.advised);
  return l;
}

// The tee's walls (1, 2) at size 0.25 with ten layers, and the box with a post standing on its
// floor against its symmetry plane (walls floor and post) at 0.2 with eight: columns stop short
// where the walls close in on them (inside the pipe, where the floor meets the post), and the
// runs ended 0 without a word with 56 % (tee) and 85 % (post) of the columns at the count asked
// on the final mesh, the log's own count of points saying more. A run now grows at least 90 %
// of its columns to the count asked, or says on standard error how many stop at which layer and
// the fewer layers 90 % reach; that advice, taken, gives a run that grows them, and every mesh
// is sound. Columns are counted on the final mesh, each followed from its wall vertex.
TEST_F(LayerSides, ColumnsReachTheLayersAskedOrTheRunSaysWhereTheyStop) {
  const struct {
    const char* name;
    const char* words;
    int layers;
  } cases[] = {
      {"gmsh-tee", "-hmax 0.25 -bl-surf-ids 1-2", 10},
      {"gmsh-post", "-hmax 0.2 -bl-surf-ids 1-2 -bl-sym-ids 3", 8},
  };
  for (const auto& c : cases) {
    const auto in = read((std::string(c.name) + ".mesh").c_str());
    ASSERT_TRUE(in.ok) << c.name;
    auto layers = [&](int n) {
      return run(std::string("-in ") + c.name + " -out o -imem 1 " + c.words +
                 " -bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer " +
                 std::to_string(n));
    };
    const std::string words = c.words;
    const double volume = bare_volume(std::string("-in ") + c.name + " -imem 1 " +
                                      words.substr(0, words.find(" -bl-")));
    const Result r = layers(c.layers);
    ASSERT_EQ(r.status, 0) << c.name << "\n" << tail(r) << r.err;
    expect_sound(c.name, volume, 1e-9 * volume);
    const std::vector<size_t> reached =
        column_histogram(read("o.mesh"), {1, 2}, layer_heights(0.01, 1.2, c.layers));
    size_t walls = 0;
    for (size_t n : reached) walls += n;
    ASSERT_GT(walls, 50u) << c.name;
    const ShortColumnsLine said = short_columns_line(r.err);
    if (reached.back() >= 0.9 * walls) continue;
    // Too few columns at the count: the run says so, as the final mesh has it.
    ASSERT_EQ(said.asked, c.layers) << c.name << "\n" << r.err;
    EXPECT_EQ(said.walls, static_cast<int>(walls)) << c.name;
    EXPECT_NEAR(said.short_, static_cast<double>(walls - reached.back()), 0.05 * walls) << c.name;
    ASSERT_GE(said.advised, 1) << c.name << "\n" << r.err;
    ASSERT_LT(said.advised, c.layers) << c.name;
    const Result fewer = layers(said.advised);
    ASSERT_EQ(fewer.status, 0) << c.name << "\n" << tail(fewer) << fewer.err;
    EXPECT_EQ(short_columns_line(fewer.err).walls, 0) << c.name << "\n" << fewer.err;
    expect_sound(c.name, volume, 1e-9 * volume);
    const std::vector<size_t> grown =
        column_histogram(read("o.mesh"), {1, 2}, layer_heights(0.01, 1.2, said.advised));
    EXPECT_GE(grown.back(), 0.9 * walls) << c.name << ": " << grown.back() << " of " << walls;
  }
}

// sphere.mesh is coarse: its facets sag below the sphere by up to 0.038 (0.013 on average), more
// than the first height 0.01. At size 0.2 the surface pass puts its new vertices on the sphere
// itself, and the first points grown from them stood outside the input's facets, where the walk
// through the background that gives them a metric ended: 178 of its 384 wall vertices grew no
// layer. Such a point takes the metric of the last background tetrahedron the walk reached, as
// the points of a curved side do, and every wall vertex grows its layers.
TEST_F(LayerSides, FirstPointsOfAWallTheSurfacePassCurvedBeyondItsFacetsGrow) {
  const Result r =
      run("-in sphere -out o -imem 1 -hmax 0.2 -bl-surf-ids 1 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 2");
  ASSERT_EQ(r.status, 0) << tail(r);
  EXPECT_EQ(r.err.find("COULD NOT BE PLACED"), std::string::npos) << r.err;
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto m = read(name);
    ASSERT_TRUE(m.ok) << name;
    EXPECT_EQ(nonconforming_faces(m), 0u) << name;
    EXPECT_GT(soundness(m).thinnest, 1e-4) << name;
    const std::vector<size_t> reached = column_histogram(m, {1}, layer_heights(0.01, 1.2, 2));
    EXPECT_EQ(reached[0] + reached[1], 0u) << name;
    EXPECT_GT(reached[2], 300u) << name;
  }
}

// The Gmsh box with its four sides and its top under one reference (1), its floor the wall: at
// the floor's corners two planes of that one surface meet, the first point was placed as a point
// of the surface, on the line the planes share, which no cavity of a surface point takes, and
// the four corners grew no layer ("THEIR FIRST POINT COULD NOT BE PLACED"). A point where
// two planes of one plain surface meet grows along their line, as between two surfaces: every
// floor vertex has its five layers straight above it, both meshes sound.
TEST_F(LayerSides, CornersWhereTwoPlanesOfOnePlainSurfaceMeetGrowAlongTheirLine) {
  const auto box = read("gmsh-box.mesh");
  ASSERT_TRUE(box.ok);
  {
    std::FILE* f = std::fopen((dir_ / "sides.mesh").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "MeshVersionFormatted 2\nDimension 3\nVertices\n%zu\n", box.ver.size());
    for (const auto& p : box.ver) std::fprintf(f, "%.17g %.17g %.17g 0\n", p[0], p[1], p[2]);
    std::fprintf(f, "Triangles\n%zu\n", box.tri.size());
    for (size_t i = 0; i < box.tri.size(); ++i)
      std::fprintf(f, "%d %d %d %d\n", box.tri[i][0], box.tri[i][1], box.tri[i][2],
                   box.triref[i] == 5 ? 5 : 1);
    std::fprintf(f, "Tetrahedra\n%zu\n", box.tet.size());
    for (const auto& t : box.tet) std::fprintf(f, "%d %d %d %d 1\n", t[0], t[1], t[2], t[3]);
    std::fprintf(f, "End\n");
    ASSERT_EQ(std::fclose(f), 0);
  }
  const Result r =
      run("-in sides -out o -imem 1 -hmax 0.3 -bl-surf-ids 5 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 5");
  ASSERT_EQ(r.status, 0) << tail(r);
  EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
  expect_sound("sides", 1.0, 1e-12);
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const ShortColumns c = short_columns(read(name), 5);
    EXPECT_EQ(c.short_, 0u) << name << ": " << c.corners << " corners among them";
    EXPECT_GE(c.floor, 20u) << name;
  }
}

// A wall that is half of the face x = 0 of cube.mesh (reference 7), the rest of that face plain:
// its border vertices had no direction off the wall that keeps them in the face, grew into the
// volume, and the first layer ended 4 in internal consistency errors ("ITFTOPO: MISSING AN
// EDGE"). They do not grow now, as on the layer kit, and the warning gives their count; every
// other wall vertex has its first point 0.01 away, and both meshes keep the cube (volume, every
// boundary vertex on it). A wall of one triangle inside the face has no vertex that can grow:
// the run ends 4 and says so.
TEST_F(LayerSides, AWallThatIsPartOfAFaceThinsToNothingAtItsBorder) {
  using Tri = dravik::test::CubeTriangle;
  auto inside = [](double c) { return c > 1e-9 && c < 1.0 - 1e-9; };
  ASSERT_TRUE(dravik::test::write_cube_with_wall(
      (dir_ / "cube.mesh").string(), (dir_ / "half.mesh").string(),
      [](const Tri& x, int) { return x[0][1] + x[1][1] + x[2][1] < 1.5; }));
  ASSERT_TRUE(dravik::test::write_cube_with_wall(
      (dir_ / "cube.mesh").string(), (dir_ / "one.mesh").string(), [&](const Tri& x, int walls) {
        bool away = walls == 0;
        for (const auto& p : x) away = away && inside(p[1]) && inside(p[2]);
        return away;
      }));
  const std::string words =
      " -out o -imem 1 -hmax 0.2 -bl-surf-ids 7 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 "
      "-bl-max-layer 5";
  const Result r = run("-in half" + words);
  ASSERT_EQ(r.status, 0) << tail(r);
  const std::string warning = "  ## WARNING: KR_BLBODY: ";
  ASSERT_NE(r.err.find(warning), std::string::npos) << r.err;
  int pinned = 0, walls = 0;
  ASSERT_EQ(std::sscanf(r.err.c_str() + r.err.find(warning) + warning.size(), "%d OF %d", &pinned,
                        &walls),
            2)
      << r.err;
  EXPECT_GT(pinned, 0);
  EXPECT_LT(2 * pinned, walls);
  EXPECT_EQ(layer_points(r.out).size(), 5u) << tail(r);
  expect_sound("half", 1.0, 1e-12);
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto m = read(name);
    ASSERT_TRUE(m.ok) << name;
    double off = 0;
    for (const auto& t : m.tri)
      for (int v : t) {
        const auto& p = m.ver[v - 1];
        off = std::max(off, std::min({p[0], 1 - p[0], p[1], 1 - p[1], p[2], 1 - p[2]}));
      }
    EXPECT_LT(off, 1e-12) << name;
  }
  const auto bl = read("o.bl.mesh");
  ASSERT_TRUE(bl.ok);
  const std::vector<bool> wall = on_surface(bl, 7), plane = on_surface(bl, 1);
  int grown = 0, still = 0;
  for (size_t v = 0; v < bl.ver.size(); ++v) {
    if (!wall[v]) continue;
    if (std::fabs(distance(bl.ver[nearest_neighbour(bl, v)], bl.ver[v]) - 0.01) < 1e-9) {
      ++grown;
      continue;
    }
    ++still;
    EXPECT_TRUE(plane[v]) << "wall vertex " << v + 1 << " not beside the rest of the face";
  }
  EXPECT_EQ(grown + still, walls);
  EXPECT_EQ(still, pinned);

  const Result one = run("-in one" + words);
  EXPECT_EQ(one.status, 4) << tail(one);
  EXPECT_NE(one.err.find("  ## ERROR: KR_BLBODY: NO WALL VERTEX CAN GROW WITHOUT MOVING THE "
                         "BOUNDARY"),
            std::string::npos)
      << one.err;
  EXPECT_EQ(files().count("o.mesh"), 1u);  // the first run's
}

// Ten layers on the pipe tee's walls (1, 2), its ends plain: at size 0.25 a layer's interface
// update failed an internal check at layer 10 ("ITFTOPO: MISSING AN EDGE"), and standard error
// named neither the layer nor a remedy. The run grows its ten layers now, sound, every wall
// vertex with its first point 0.01 away (up to the 1.41 of the height factor at ridge points).
// Where a layer still fails (first height 0.015, growth 1.25, size 0.28: its check at layer 8,
// and, since the walls keep their curvature, the tenth layer's room), standard error says which
// layer and what would help, and taking that advice ends 0.
TEST_F(LayerSides, TheTeesLayersGrowOrNameTheLayerAndTheRemedy) {
  const Result r =
      run("-in gmsh-tee -out o -imem 1 -hmax 0.25 -bl-surf-ids 1-2 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 10");
  ASSERT_EQ(r.status, 0) << tail(r) << r.err;
  EXPECT_EQ(layer_points(r.out).size(), 10u) << tail(r);
  const double volume = bare_volume("-in gmsh-tee -imem 1 -hmax 0.25");
  expect_sound("tee", volume, 1e-9 * volume);
  for (const char* name : {"o.bl.mesh", "o.mesh"}) {
    const auto m = read(name);
    ASSERT_TRUE(m.ok) << name;
    const std::vector<bool> pipe = on_surface(m, 1), branch = on_surface(m, 2);
    size_t walls = 0;
    for (size_t v = 0; v < m.ver.size(); ++v) {
      if (!pipe[v] && !branch[v]) continue;
      ++walls;
      const double d = distance(m.ver[nearest_neighbour(m, v)], m.ver[v]);
      EXPECT_GE(d, 0.01 - 1e-9) << name << ": wall vertex " << v + 1;
      EXPECT_LE(d, 0.0141 + 1e-9) << name << ": wall vertex " << v + 1;
    }
    EXPECT_GT(walls, 200u) << name;
  }

  const std::string words =
      "-in gmsh-tee -out f -imem 1 -hmax 0.28 -bl-surf-ids 1-2 -bl-initial-spacing 0.015 "
      "-bl-grow-factor 1.25 -bl-max-layer ";
  const Result failed = run(words + "10");
  ASSERT_EQ(failed.status, 4) << tail(failed);
  const auto [layer, advised] = failed_layer(failed.err);
  ASSERT_GE(layer, 2) << failed.err;
  ASSERT_EQ(advised, layer - 1) << failed.err;
  const Result fewer = run(words + std::to_string(advised));
  EXPECT_EQ(fewer.status, 0) << tail(fewer) << fewer.err;
}

}  // namespace layer_sides_host
