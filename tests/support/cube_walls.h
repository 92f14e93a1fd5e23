// cube.mesh with some triangles of its face x = 0 given the reference 7: a wall that is part of
// a face, for the layer tests of every road.
#pragma once
#include <array>
#include <cstdio>
#include <string>

#include "mesh_readback.h"

namespace dravik::test {

using CubeTriangle = std::array<std::array<double, 3>, 3>;

// Writes cube (a copy of tests/data/cube.mesh) as name, the triangles of reference 1 (x = 0) that
// wall(corners, walls picked so far) picks taking reference 7; false when a file fails.
template <class Pick>
bool write_cube_with_wall(const std::string& cube, const std::string& name, Pick wall) {
  const auto m = read_mesh_file(cube);
  if (!m.ok) return false;
  FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "MeshVersionFormatted 2\nDimension 3\nVertices\n%zu\n", m.ver.size());
  for (const auto& p : m.ver) std::fprintf(f, "%.17g %.17g %.17g 0\n", p[0], p[1], p[2]);
  std::fprintf(f, "Triangles\n%zu\n", m.tri.size());
  int walls = 0;
  for (size_t i = 0; i < m.tri.size(); ++i) {
    const auto& t = m.tri[i];
    const CubeTriangle x = {m.ver[t[0] - 1], m.ver[t[1] - 1], m.ver[t[2] - 1]};
    const bool picked = m.triref[i] == 1 && wall(x, walls);
    walls += picked;
    std::fprintf(f, "%d %d %d %d\n", t[0], t[1], t[2], picked ? 7 : m.triref[i]);
  }
  std::fprintf(f, "Tetrahedra\n%zu\n", m.tet.size());
  for (size_t i = 0; i < m.tet.size(); ++i)
    std::fprintf(f, "%d %d %d %d %d\n", m.tet[i][0], m.tet[i][1], m.tet[i][2], m.tet[i][3],
                 m.tetref[i]);
  std::fprintf(f, "End\n");
  return std::fclose(f) == 0;
}

}  // namespace dravik::test
