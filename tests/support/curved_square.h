// square.mesh as a curved (P2) surface mesh of the plane: a node on every edge, the interior
// ones moved off their midpoints by up to a tenth of the edge (a move that would spoil a face is
// given back), faces counter-clockwise, neighbours by brute force. Kernel layout: coord(3, .),
// bface, bfaho, fsufa (3, nface), vertices 1..145 then the nodes.
#pragma once

#include <array>
#include <vector>

namespace dravik::test {

struct CurvedSquare {
  int ndimn = 3, nnode = 3, nnodh = 3, npoin = 0, nface = 0, mark = 0;
  std::vector<double> coord;
  std::vector<int> bface, bfaho, fsufa, lfasu, fmark;

  const double* p(int i) const { return &coord[3 * (i - 1)]; }
  int v(int j, int f) const { return bface[3 * (f - 1) + j - 1]; }
  int node(int j, int f) const { return bfaho[3 * (f - 1) + j - 1]; }
  // The Lagrange form at weights (u, v, 1 - u - v) of vertices 1, 2, 3.
  std::array<double, 2> at(int f, double u, double v) const;
  // A positive Jacobian, by central differences, on a lattice of the reference triangle.
  bool valid(int f) const;
};

// Built from tests/data/square.mesh with a fixed seed.
CurvedSquare load_curved_square();

}  // namespace dravik::test
