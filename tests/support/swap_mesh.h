// Meshes for the swaps: real or generated cubes whose interior vertices are jittered (so that
// rings and face pairs have something to improve), with room for new tetrahedra, a metric,
// the element measures and the whole-mesh invariants the swaps must keep.
#pragma once

#include <string>
#include <vector>

#include "topology_fixture.h"

namespace dravik::test {

// Moves every interior vertex (lpoib 0) at random by up to `amount` times the shortest edge
// at it, never turning a tetrahedron flat: a move that would is halved until it does not.
void jitter_interior(KernelMesh& m, double amount, unsigned seed);

struct SwapMesh {
  KernelMesh k;  // topology built, arrays sized to melem
  int melem;
  std::vector<double> met;                  // 6 per vertex
  std::vector<double> velem, qelem, helem;  // per slot
  std::vector<int> leswp, coltet;

  // cube.mesh (path) or any built mesh, jittered, room for `extra` more tetrahedra.
  SwapMesh(KernelMesh mesh, int extra);
  // Scores every live tetrahedron with qualtet in met (criterion 1).
  void score();
  double volume() const;  // sum of the live volumes
  // "" or the first fault: a live tetrahedron not positive, chkvoi failing on one, esuel not
  // symmetric.
  std::string check();
  // "" or the first live tetrahedron whose stored volume or quality is not its own.
  std::string measures_current() const;
  // The live tetrahedra sorted worst first.
  std::vector<int> worst_first() const;
  bool live(int ie) const { return k.tet(1, ie) > 0; }
};

// The metric of a text .sol file of symmetric matrices (11 21 22 31 32 33), as m11 m12 m13
// m22 m23 m33 per vertex.
std::vector<double> read_sol_metric(const std::string& path);

}  // namespace dravik::test
