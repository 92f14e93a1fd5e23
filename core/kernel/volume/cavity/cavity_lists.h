// The cavity lists of the operator's steps: an entity joins a list by its stamp and its entry.
#pragma once

namespace dravik::detail {

// Stamps entity e with mark and appends it to list(1:count), capacity cap. False, with count
// unchanged, when the list is full; e keeps its stamp, as the failed operation is dropped.
inline bool stamp_and_append(int* stamps, int mark, int e, int cap, int* count, int* list) {
  stamps[e - 1] = mark;
  if (*count + 1 > cap) return false;
  list[(*count)++] = e;
  return true;
}

}  // namespace dravik::detail
