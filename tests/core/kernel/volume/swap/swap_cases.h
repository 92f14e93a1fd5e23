// Small cases shared by the swap tests: the jittered cube.mesh, a pair of tetrahedra whose 2-3
// swap would invert one of the three, fans of tetrahedra around an edge, and the owners of the
// boundary faces that a swap's callers bring up to date.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "swap_mesh.h"

namespace dravik::test {

// cube.mesh with its interior vertices jittered, room for `extra` tetrahedra, scored in met.
inline SwapMesh jittered_cube(int extra, unsigned seed = 7) {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  jitter_interior(m, 0.45, seed);
  SwapMesh s(m, extra);
  s.score();
  return s;
}

// Two tetrahedra (1,2,3,4) and (2,1,3,5) sharing face (1,2,3): the segment 4-5 passes just
// outside edge 1-2, so the first of the three tetrahedra of a 2-3 swap is inverted while the
// other two are acute (largest dihedral measure -0.053 and -0.141).
inline KernelMesh inverting_pair() {
  KernelMesh m;
  m.add_point(0, 0, 0);
  m.add_point(1, 0, 0);
  m.add_point(0.55179288, 0.9332407, 0);
  m.add_point(0.64910319, -0.07494689, 0.30353127);
  m.add_point(0.42495797, -0.08029653, -0.5709778);
  m.intmat = {1, 2, 3, 4, 2, 1, 3, 5};
  m.nelem = 2;
  m.esuel = {0, 0, 0, 2, 0, 0, 0, 1};
  return m;
}

// n tetrahedra around the edge (1, 2) = ((0,0,-1), (0,0,1)); the polygon vertices 3.. on the
// unit circle, all round (closed) or over 144 degrees (open, n + 1 of them).
inline KernelMesh fan(int n, bool open) {
  KernelMesh m;
  m.add_point(0, 0, -1);
  m.add_point(0, 0, 1);
  const int npts = open ? n + 1 : n;
  const double span = open ? 0.8 * M_PI : 2 * M_PI;
  for (int k = 0; k < npts; ++k) m.add_point(std::cos(span * k / n), std::sin(span * k / n), 0.0);
  for (int k = 0; k < n; ++k) m.add_tet(1, 2, 3 + k, 3 + (k + 1) % npts);
  topo::add_hull_faces(m, [](const double*) { return 1; });
  return m;
}

// The boundary faces named by elements first..last: their owner becomes that element.
inline void reown_faces(KernelMesh& k, int first, int last) {
  for (int ie = first; ie <= last; ++ie) {
    if (k.tet(1, ie) <= 0) continue;
    for (int j = 1; j <= 4; ++j)
      if (k.vois(j, ie) < 0) k.face(4, -k.vois(j, ie)) = ie;
  }
}

}  // namespace dravik::test
