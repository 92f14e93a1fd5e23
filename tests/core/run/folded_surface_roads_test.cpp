// Triangles alone on every road into a run: the command string (dravik_launch), the option
// record on a file (dravik_run), arrays in dimension 3 and 2 (dravik_MeshFromArray then
// dravik_runarray), a record its caller changed after filling it, and the handles. A surface
// that folds over itself is refused with the topology code, the same first line on the roads
// that keep the input's numbering; a plane mesh does not say it has no tetrahedron.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/handles/handles.h"
#include "core/run/launch.h"
#include "folded_surface.h"
#include "mesh_readback.h"
#include "road_runs.h"
#include "run_folder.h"
#include "surface_fixture.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::MeshFile;

using End = dravik::test::RoadEnd;
using dravik::test::first_error;
using dravik::test::occurrences;

const char* const kSize = "-hmax 0.1 -imem 1 -v 0";

End launched(const std::string& stem) {
  DravikInterface* ifp = dravik_NewInterface();
  End e;
  const std::string cmd = "dravik -in " + stem + " -out road " + kSize;
  e.err = capture_stderr([&] {
    capture_stdout([&] { e.code = dravik_launch(cmd.c_str(), 0, nullptr, nullptr, ifp); });
  });
  dravik_FreeInterface(ifp);
  // A launch says a normal end with 1.
  if (e.code == 1) e.code = 0;
  return e;
}

End file_record(const std::string& stem) {
  return dravik::test::file_road_run("-in " + stem + " -out road.mesh " + kSize);
}

End arrays(const MeshFile& in, int dim, const std::function<void(DravikMesh&)>& change = {}) {
  return dravik::test::array_road_run(in, kSize, dim, change);
}

// The mesh through a handle: the code of the set-up, or of the run when it set up; move, when
// given, changes the handle's vertices between them.
End handle(const MeshFile& in, const std::function<void(kroi_api)>& move = {}) {
  kroi_api h = kroi_new();
  End e;
  e.err = capture_stderr([&] {
    capture_stdout([&] {
      EXPECT_EQ(kroi_setmaxsizes(h, 4000, 8000, 1), 0);
      for (size_t i = 0; i < in.ver.size(); ++i) kroi_addvertex(h, in.ver[i].data(), in.verref[i]);
      for (size_t f = 0; f < in.tri.size(); ++f)
        kroi_addtriangle(h, in.tri[f].data(), in.triref[f]);
      e.code = kroi_setdatastructure(h);
      if (e.code != 0) return;
      if (move) move(h);
      e.code = kroi_adapmesh(h, kSize);
    });
  });
  kroi_free(h);
  return e;
}

// The triangles and vertices of m, written as a surface mesh file, with its border edges
// (reference 1) when it has any.
void write_surface(const std::string& name, const MeshFile& m) {
  std::ofstream out(name);
  out.precision(17);
  out << "MeshVersionFormatted 2\nDimension\n3\nVertices\n" << m.ver.size() << "\n";
  for (size_t v = 0; v < m.ver.size(); ++v)
    out << m.ver[v][0] << " " << m.ver[v][1] << " " << m.ver[v][2] << " " << m.verref[v] << "\n";
  const std::vector<std::pair<int, int>> border = dravik::test::border_edges(m);
  if (!border.empty()) out << "Edges\n" << border.size() << "\n";
  for (const auto& [a, b] : border) out << a << " " << b << " 1\n";
  out << "Triangles\n" << m.tri.size() << "\n";
  for (size_t t = 0; t < m.tri.size(); ++t)
    out << m.tri[t][0] << " " << m.tri[t][1] << " " << m.tri[t][2] << " " << m.triref[t] << "\n";
  out << "End\n";
}

class FoldedSurfaceRoads : public dravik::test::RunFolder {
 protected:
  void SetUp() override {
    RunFolder::SetUp();
    for (const char* f : {"square.mesh", "square-folded.mesh"})
      std::filesystem::copy_file(dravik::test::data_path(f), f);
  }
};

// The cube's triangles alone, one face vertex moved within its face past its ring (the handles
// take closed surfaces only: they list no border), and square-folded.mesh (the square's corner
// (0, 0) moved to (0, 6)) in dimension 2: every road refuses them with the topology code and
// the file road's line, naming the same two triangles. A sound surface filled into a record or
// a handle and folded by its caller after the door is refused when it is run.
TEST_F(FoldedSurfaceRoads, EveryRoadRefusesAFoldedSurface) {
  const MeshFile square = dravik::test::read_mesh_file("square.mesh");
  const MeshFile square_folded = dravik::test::read_mesh_file("square-folded.mesh");
  int inner = 0;
  const MeshFile cube = dravik::test::cube_surface(false, &inner);
  const MeshFile folded = dravik::test::cube_surface(true, &inner);
  ASSERT_TRUE(square.ok && square_folded.ok && cube.ok);
  ASSERT_GT(inner, 0);
  write_surface("cube-folded.mesh", folded);
  const End road = launched("cube-folded");
  ASSERT_EQ(road.code, 8) << road.err;
  const std::string line = first_error(road.err);
  ASSERT_EQ(line.rfind("## ERROR: DRAVIK: TRIANGLES ", 0), 0u) << road.err;
  const End plane = launched("square-folded");
  ASSERT_EQ(plane.code, 8) << plane.err;
  struct Row {
    const char* what;
    End end;
    std::string line;
  };
  const Row same[] = {
      {"dravik_run", file_record("cube-folded"), line},
      {"arrays", arrays(folded, 3), line},
      {"handle", handle(folded), line},
      {"arrays of a plane, dimension 2", arrays(square_folded, 2), first_error(plane.err)}};
  for (const Row& r : same) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.end.code, 8) << r.end.err;
    EXPECT_EQ(first_error(r.end.err), r.line);
  }
  const double moved_to[3] = {folded.ver[inner - 1][0], folded.ver[inner - 1][1], 1};
  auto fold_record = [&](DravikMesh& m) {
    double* p = m.coord[m.lpoin[inner - 1] - 1];
    for (int c = 0; c < 3; ++c) p[c] = moved_to[c];
  };
  const Row moved[] = {
      {"record changed by its caller", arrays(cube, 3, fold_record), ""},
      {"handle changed by its caller",
       handle(cube, [&](kroi_api h) { EXPECT_EQ(kroi_setithvertex(h, inner, moved_to, 1), 0); }),
       ""}};
  for (const Row& r : moved) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.end.code, 8) << r.end.err;
    EXPECT_NE(first_error(r.end.err).find(" OVERLAP: THE SURFACE FOLDS OVER ITSELF ON THEIR EDGE "),
              std::string::npos)
        << r.end.err;
  }
  // Unchanged, they adapt.
  EXPECT_EQ(arrays(cube, 3).code, 0);
  EXPECT_EQ(handle(cube).code, 0);
  EXPECT_EQ(arrays(square, 2).code, 0);
}

// The readers of every road: a plane mesh (the square, in dimension 3 or 2) does not say
// "NO TETRAHEDRON"; the cube's surface does.
TEST_F(FoldedSurfaceRoads, OnlyASurfaceInSpaceSaysItHasNoTetrahedron) {
  const MeshFile square = dravik::test::read_mesh_file("square.mesh");
  MeshFile cube = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(square.ok && cube.ok);
  cube.tet.clear();
  cube.tetref.clear();
  auto says = [](const End& e) {
    EXPECT_EQ(e.code, 0) << e.err;
    return e.err.find("NO TETRAHEDRON") != std::string::npos;
  };
  EXPECT_FALSE(says(launched("square")));
  EXPECT_FALSE(says(file_record("square")));
  EXPECT_FALSE(says(arrays(square, 3)));
  EXPECT_FALSE(says(arrays(square, 2)));
  EXPECT_TRUE(says(arrays(cube, 3)));
}

// Plane meshes of other writers give every triangle reference 0, the one domain: on every road
// such a plane (in dimension 3 or 2) is read as domain 1 and standard error says so once. A mix
// of 0 and 1, or a surface in space whose triangles all carry 0, stays refused with the
// reference code, and the refusal names the word that reads it.
TEST_F(FoldedSurfaceRoads, APlaneMeshWhoseTrianglesAllCarryZeroIsOneDomain) {
  MeshFile zero = dravik::test::read_mesh_file("square.mesh");
  int inner = 0;
  MeshFile cube = dravik::test::cube_surface(false, &inner);
  ASSERT_TRUE(zero.ok && cube.ok);
  for (int& r : zero.triref) r = 0;
  for (int& r : cube.triref) r = 0;
  MeshFile mixed = zero;
  mixed.triref[0] = 1;
  write_surface("square-zero.mesh", zero);
  write_surface("square-mixed.mesh", mixed);
  write_surface("cube-zero.mesh", cube);
  const std::string said = "EVERY TRIANGLE OF THE PLANE MESH HAS REFERENCE 0";
  const std::string word = "  -noref READS EVERY TRIANGLE WITH REFERENCE 1 \n";
  struct Row {
    const char* what;
    End end;
    int code;
  };
  const Row rows[] = {
      {"launch", launched("square-zero"), 0},
      {"dravik_run", file_record("square-zero"), 0},
      {"arrays", arrays(zero, 3), 0},
      {"arrays, dimension 2", arrays(zero, 2), 0},
      {"launch, mixed", launched("square-mixed"), 7},
      {"arrays, dimension 2, mixed", arrays(mixed, 2), 7},
      {"launch, surface in space", launched("cube-zero"), 7},
      {"arrays, surface in space", arrays(cube, 3), 7},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.end.code, r.code) << r.end.err;
    EXPECT_EQ(occurrences(r.end.err, said), r.code == 0 ? 1 : 0) << r.end.err;
    EXPECT_EQ(occurrences(r.end.err, word), r.code == 0 ? 0 : 1) << r.end.err;
  }
  // The one domain is written with reference 1.
  DravikInterface* ifp = dravik_NewInterface();
  const std::string cmd = std::string("dravik -in square-zero -out zero.mesh ") + kSize;
  capture_stderr([&] {
    capture_stdout([&] { EXPECT_EQ(dravik_launch(cmd.c_str(), 0, nullptr, nullptr, ifp), 1); });
  });
  dravik_FreeInterface(ifp);
  const MeshFile out = dravik::test::read_mesh_file("zero.mesh");
  ASSERT_TRUE(out.ok);
  ASSERT_FALSE(out.triref.empty());
  for (int r : out.triref) EXPECT_EQ(r, 1);
}

}  // namespace
