// A curved (P2) surface mesh of the plane set up as the curved operators receive it: boundary
// records (corners 0, points on the sides of the unit square 1, others 2), room for new points
// and faces, the identity metric, the straight mesh as background (logarithmic metric 0), the
// mesh edge hash in a mesh record (sides type 1), and the invariants every change must keep,
// checked by brute force.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/mesh/mesh_record.h"
#include "curved_square.h"

namespace dravik::test {

// Vertices (x, y) and counter-clockwise triangles; nodes at the edge midpoints, links by brute
// force.
CurvedSquare straight_p2(const std::vector<std::pair<double, double>>& xy,
                         const std::vector<int>& tris);

struct CurvedRun {
  static constexpr int kNconi = 6, kNconr = 5, kNnode = 4;
  CurvedSquare m;  // coord, bfaho, lfasu, fmark, mark, nface of the run
  // The kernel's faces: four rows, the fourth (owning tetrahedron) 0.
  std::vector<int> bface, fsufa;
  int nvert = 0, mpoin = 0, mface = 0, mboun = 0, npoin = 0, nboun = 0;
  std::vector<double> met, aface, qface, bconr, coobk, metbk;
  std::vector<int> lpoib, bconi, pmark, fbase, bfabk, fsubk, lfabk, marbk, fmrbk;
  DravikMesh rec{};

  explicit CurvedRun(CurvedSquare mesh, int room = 4096);
  ~CurvedRun();
  CurvedRun(const CurvedRun&) = delete;
  CurvedRun& operator=(const CurvedRun&) = delete;

  const double* x(int p) const { return &m.coord[3 * (p - 1)]; }
  int v(int j, int f) const { return bface[kNnode * (f - 1) + j - 1]; }
  int link(int j, int f) const { return fsufa[kNnode * (f - 1) + j - 1]; }
  int kind(int p) const { return bconi[kNconi * (lpoib[p - 1] - 1) + 3]; }
  std::vector<int> live() const;
  double curved_area(int f) const;
  double quality(int f) const;
  // Every live face valid (Jacobian coefficients above 1e-12 of its straight double area),
  // links mutual over the same edge and node, free edges only on the sides, the edge hash
  // exactly the live edges with their types, the curved areas summing to `area`. Empty when
  // all hold, else what failed.
  std::string invariants(double area = 1.0);
};

}  // namespace dravik::test
