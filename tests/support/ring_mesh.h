// The tetrahedra around one inner edge: apex 1 at (0, 0, za), apex 2 at (0, 0, zb), and n ring
// vertices 3 .. n + 2 on the unit circle of z = 0, tetrahedron k = (1, 2, ring k, ring k + 1);
// the outer triangles are boundary faces. Arrays are given room for `extra` more vertices and
// tetrahedra than the mesh holds.
#pragma once

#include <cmath>
#include <numbers>

#include "mesh_fixtures.h"

namespace dravik::test {

inline KernelMesh ring_mesh(int n, int extra, double za = 1, double zb = -1) {
  KernelMesh m;
  m.add_point(0, 0, za);
  m.add_point(0, 0, zb);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    m.add_point(std::cos(a), std::sin(a), 0);
  }
  for (int k = 0; k < n; ++k) m.add_tet(1, 2, 3 + k, 3 + (k + 1) % n);
  add_boundary_faces(m, 1);
  build_with_hash(m);
  m.coord.resize(3 * (m.npoin + extra), 0.0);
  m.intmat.resize(4 * (m.nelem + extra), 0);
  m.esuel.resize(4 * (m.nelem + extra), 0);
  m.lpoib.assign(m.npoin + extra, 0);
  m.base.assign(m.npoin + extra, 0);
  m.pmark.assign(m.npoin + extra, 0);
  m.tmark.assign(m.nelem + extra, 0);
  m.fmark.assign(m.nface, 0);
  return m;
}

// Six times the signed volume of the live tetrahedra, summed, and the smallest one.
inline std::pair<double, double> volumes6(const KernelMesh& m) {
  double sum = 0, least = 1e300;
  for (int e = 1; e <= m.nelem; ++e) {
    if (m.tet(1, e) <= 0) continue;
    const double v = tet_volume6(m, e);
    sum += v;
    least = std::min(least, v);
  }
  return {sum, least};
}

}  // namespace dravik::test
