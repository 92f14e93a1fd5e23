// Allocation of the background arrays: zeroed blocks of rows, at least one row so that an
// empty count is no failure, and enlargement keeping the rows held; a failed one prints the
// allocation error with the array's name and ends the run with code 5.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/mesh/mesh_sizing.h"

namespace dravik::detail {

template <class T>
T* zeroed_rows(long long count, const char* label) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
  T* p = static_cast<T*>(std::calloc(n, sizeof(T)));
  dravik_checkAlloc(label, p);
  return p;
}

// p holds `have` rows; afterwards it holds `count`, the new ones zeroed.
template <class T>
void grow_rows(T*& p, long long have, long long count, const char* label) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
  T* q = static_cast<T*>(std::realloc(p, n * sizeof(T)));
  dravik_checkAlloc(label, q);
  p = q;
  const std::size_t kept = have > 0 ? static_cast<std::size_t>(have) : 0;
  if (n > kept) std::memset(static_cast<void*>(p + kept), 0, (n - kept) * sizeof(T));
}

template <class T>
void release(T*& p) {
  std::free(p);
  p = nullptr;
}

}  // namespace dravik::detail
