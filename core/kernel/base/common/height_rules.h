// When a height target may refuse a collapse or a refinement: decisions that touch no mesh,
// shared by the surface and volume operators.
#pragma once

#include <algorithm>

namespace dravik::detail {

// The squared height below which a new tetrahedron of a collapse refuses it, or floor2 itself
// when there is no target (floor2 <= 0). floor2 is the target already lowered to the lowest
// squared height of the tetrahedra the collapse replaces, target2 the squared target and
// edge_length the metric length of the collapsed edge. A mesh that is edge_length times finer
// than the metric asks cannot hold the target, only edge_length times it: a collapse there is
// refused only when its new tetrahedra are lower than that too. Without this, a fine mesh stays
// the finer the larger the size asked, as the target grows with it.
inline double collapse_height2(double floor2, double target2, double edge_length) {
  if (!(floor2 > 0) || !(target2 > 0)) return floor2;
  return std::min(floor2, target2 * edge_length * edge_length);
}

// The squared height below which a new tetrahedron of a refinement (a point inserted, an edge
// split) refuses it, or target2 itself when there is no target (target2 <= 0). target2 is the
// squared target at the new point, lowest2 the lowest squared height of the tetrahedra replaced
// and ratio the refinement's scale: its shortest new edge over the longest edge it replaces, in
// the metric. A refinement makes the mesh that much finer and its tetrahedra that much lower
// without making them worse shaped: it is refused only when they are lower than the target and
// than the lowest replaced scaled by the ratio. Without this, the split of a long edge over
// low tetrahedra is always refused, and long edges stay.
inline double refinement_height2(double target2, double lowest2, double ratio) {
  if (!(target2 > 0)) return target2;
  const double r = std::clamp(ratio, 0.0, 1.0);
  return std::min(target2, lowest2 * r * r);
}

}  // namespace dravik::detail
