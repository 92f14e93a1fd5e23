// When a height target may refuse a collapse: a decision that touches no mesh, shared by the
// surface and volume collapses.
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

}  // namespace dravik::detail
