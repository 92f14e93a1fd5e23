// Buckets of the live faces of a plane triangle mesh by their centroids, so that a walk over the
// faces starts beside the point it looks for. A walk from a far face crosses the whole mesh
// and, in a domain with holes, stops at the first hole between: a point of the domain then
// looks outside it.
#pragma once

#include <vector>

namespace dravik::detail {

class PlaneFaceGrid {
 public:
  // Over the faces 1..nface of bface(4, nface) whose first vertex is above 0, with the points
  // coord(3, *) (x and y read); the faces must not change while the grid serves them.
  void build(int nface, const int* bface, const double* coord);
  // A live face whose centroid is nearest to (x[0], x[1]) among the cells searched: those
  // around the point's up to the first ring that holds a face, and the ring after it. 0 when
  // there is no live face.
  int near(const double* x) const;

 private:
  int cell(double v, int axis) const;
  void visit(int ix, int iy, const double* x, int& best, double& dmin) const;

  double lo_[2] = {0, 0};
  double inv_ = 1;  // cells per unit length
  int nx_ = 0, ny_ = 0;
  std::vector<int> start_;      // nx * ny + 1 offsets into face_
  std::vector<int> face_;       // faces by cell
  std::vector<double> centre_;  // their centroids, two per entry
};

}  // namespace dravik::detail
