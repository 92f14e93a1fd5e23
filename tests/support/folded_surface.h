// cube.mesh's triangles alone, folded: the first vertex inside its face z = 1 pushed 0.35 along
// x, past its ring, so that triangles of that face lie on one another. A surface in space that
// folds over itself, for the door's tests on every road.
#pragma once

#include "capture.h"
#include "mesh_readback.h"

namespace dravik::test {

// The surface, sound when `fold` is false; inner gets the vertex moved (from 1), 0 when the
// file could not be read.
inline MeshFile cube_surface(bool fold, int* inner) {
  MeshFile m = read_mesh_file(data_path("cube.mesh"));
  m.tet.clear();
  m.tetref.clear();
  *inner = 0;
  for (size_t v = 0; v < m.ver.size() && *inner == 0; ++v) {
    const auto& p = m.ver[v];
    if (p[2] == 1 && p[0] > 0.2 && p[0] < 0.8 && p[1] > 0.2 && p[1] < 0.8)
      *inner = static_cast<int>(v) + 1;
  }
  if (fold && *inner > 0) m.ver[*inner - 1][0] += 0.35;
  return m;
}

}  // namespace dravik::test
