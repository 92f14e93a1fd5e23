// Shared by the mesh-input tests: mesh files written with trellio into a temporary
// directory, and an option record with a mesh record sized for them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"
#include "trellio/trellio.h"

namespace dravik::test {

// Vertices and integer keywords of a mesh file; each keyword row holds its vertex numbers
// and then the reference.
struct FileMesh {
  std::vector<double> xyz;  // 3 a vertex
  std::map<int, std::vector<std::vector<int>>> rows;

  int add_vertex(double x, double y, double z) {
    xyz.insert(xyz.end(), {x, y, z});
    return static_cast<int>(xyz.size() / 3);
  }
  void add(int kwd, std::vector<int> row) { rows[kwd].push_back(std::move(row)); }
  int nv() const { return static_cast<int>(xyz.size() / 3); }

  // Writes the file as `name` (.mesh or .meshb) in version ver; returns its path.
  std::string write(const std::string& dir, const std::string& name, int ver = 2) const {
    const std::string path = dir + "/" + name;
    const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, ver, 3);
    EXPECT_NE(h, 0) << path;
    if (h == 0) return path;
    std::vector<int> ref(nv(), 0);
    if (nv() > 0) {
      ZmfSetKwd(h, ZmfVertices, nv());
      const int64_t last = nv() - 1;
      ZmfSetBlock(h, ZmfVertices, 1, nv(), 0, nullptr, nullptr, ZmfDouble, &xyz[0], &xyz[3 * last],
                  ZmfDouble, &xyz[1], &xyz[3 * last + 1], ZmfDouble, &xyz[2], &xyz[3 * last + 2],
                  ZmfInt, &ref[0], &ref[last]);
    }
    for (const auto& [kwd, lines] : rows) {
      if (lines.empty()) continue;
      const int nval = static_cast<int>(lines[0].size());
      std::vector<int> flat;
      for (const auto& l : lines) flat.insert(flat.end(), l.begin(), l.end());
      const int64_t n = static_cast<int64_t>(lines.size());
      ZmfSetKwd(h, kwd, n);
      EXPECT_EQ(ZmfSetBlock(h, kwd, 1, n, 0, nullptr, nullptr, ZmfIntVec, nval, &flat[0],
                            &flat[nval * (n - 1)]),
                1);
    }
    EXPECT_EQ(ZmfCloseMesh(h), 1);
    return path;
  }
};

// Two prisms on the unit square (z 0 to 1) under two tetrahedra that meet at an apex (z 2):
// bottom triangles reference 1, side quadrilaterals 2, sides of the tetrahedra 3.
inline FileMesh prism_layer(bool with_prisms = true) {
  FileMesh f;
  for (auto [x, y, z] : {std::array<double, 3>{0, 0, 0},
                         {1, 0, 0},
                         {0, 1, 0},
                         {1, 1, 0},
                         {0, 0, 1},
                         {1, 0, 1},
                         {0, 1, 1},
                         {1, 1, 1},
                         {0.5, 0.5, 2}})
    f.add_vertex(x, y, z);
  if (with_prisms) {
    f.rows[ZmfPrisms] = {{1, 2, 4, 5, 6, 8, 0}, {1, 4, 3, 5, 8, 7, 0}};
    f.rows[ZmfQuadrilaterals] = {
        {1, 2, 6, 5, 2}, {2, 4, 8, 6, 2}, {4, 3, 7, 8, 2}, {3, 1, 5, 7, 2}};
  }
  f.rows[ZmfTetrahedra] = {{5, 6, 8, 9, 1}, {5, 8, 7, 9, 1}};
  f.rows[ZmfTriangles] = {{1, 4, 2, 1}, {1, 3, 4, 1}, {5, 6, 9, 3},
                          {6, 8, 9, 3}, {8, 7, 9, 3}, {7, 5, 9, 3}};
  return f;
}

// An open mesh file, closed at the end of the scope.
struct OpenMesh {
  int64_t h = 0;
  int ver = 0, dim = 0;
  explicit OpenMesh(const std::string& path) { h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim); }
  ~OpenMesh() {
    if (h) ZmfCloseMesh(h);
  }
};

// An option record with defaults and a mesh record with the arrays the input fills.
struct Records {
  DravikParser par{};
  DravikMesh msh{};

  Records(int npoin, int mface, int melem) {
    dravik_IniParser(&par);
    dravik_NullifyMesh(&msh);
    msh.mpoin = msh.npoin = npoin;
    msh.mface = mface;
    msh.melem = melem;
    msh.coord = alloc<kro_double3>(npoin);
    msh.colpoi = alloc<int>(npoin);
    msh.lpoin = alloc<int>(npoin);
    for (int i = 1; i <= npoin; ++i) msh.lpoin[i - 1] = i;
    msh.bface = alloc<kro_int4>(mface);
    msh.intmat = alloc<kro_int4>(melem);
    msh.coltet = alloc<int>(melem);
  }
  ~Records() {
    dravik_FreeMesh(&msh);
    dravik_FreeParser(&par);
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  template <class T>
  static T* alloc(int n) {
    return static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)));
  }

  std::vector<int> face(int f) const {
    return {msh.bface[f - 1][0], msh.bface[f - 1][1], msh.bface[f - 1][2], msh.bface[f - 1][3]};
  }
  std::vector<int> tet(int e) const {
    return {msh.intmat[e - 1][0], msh.intmat[e - 1][1], msh.intmat[e - 1][2], msh.intmat[e - 1][3]};
  }
};

}  // namespace dravik::test
