// Bytes the C heap has lent out, small blocks and mapped ones together, so that what a call
// leaves allocated shows as growth. The sanitizers keep a heap of their own that this does not
// see: tests built with them skip the measure. Tests that use it belong to a program marked
// UNSANITIZED, so that the normal build runs them.
#pragma once

#include <malloc.h>

#include <cstddef>

namespace dravik::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kHeapMeasured = false;
#else
inline constexpr bool kHeapMeasured = true;
#endif

inline std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

}  // namespace dravik::test
