// The choices of the interface adaptation that do not touch the mesh: which end of a short
// edge a collapse removes, and when a diagonal swap is worth trying.
#pragma once

namespace dravik::detail {

// Kinds of a point: 0 end of a line, 1 line point, 2 surface point, 3 volume point.
struct CollapseChoice {
  int remove;  // 0 none, 1 the first end, 2 the second
  bool retry;  // the other end may be tried once when the operator refuses
};

// err1 / h1: the test of removing the first end (keeping the second), err2 / h2 the other way.
inline CollapseChoice collapse_choice(int kind1, int kind2, int err1, int err2, double h1,
                                      double h2) {
  if (err1 != 0 && err2 != 0) return {0, false};
  if (kind1 <= 1 && kind2 <= 1) return {0, false};  // both held by lines
  if (kind1 > kind2) return {err1 == 0 ? 1 : 0, false};
  if (kind1 < kind2) return {err2 == 0 ? 2 : 0, false};
  if (err1 != 0 || err2 != 0) return {err1 == 0 ? 1 : 2, false};
  return {h1 > h2 ? 1 : 2, true};
}

// The worse of the two new triangles must beat the worse of the current two by more than 2 %.
inline bool swap_worth_trying(double worst_now, double worst_swapped) {
  return worst_swapped < 0.98 * worst_now;
}

}  // namespace dravik::detail
