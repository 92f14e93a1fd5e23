// Loops over the live entities of the kernel arrays. A deleted tetrahedron (intmat(1, ie) <= 0)
// or boundary face (bface(1, f) <= 0) keeps its slot, with stale entries, until compaction;
// every loop over entities passes over it, and says so by going through these helpers.
//
// The views are those of core/foundation/table.h (anything with v(j, i)). The callback gets
// the entity number; one that returns bool stops the loop by returning false, and the loop
// then returns false too.
#pragma once

#include <type_traits>

namespace dravik::kernel {

template <class View>
constexpr bool is_live_tet(const View& intmat, int ie) {
  return intmat(1, ie) > 0;
}

template <class View>
constexpr bool is_live_face(const View& bface, int f) {
  return bface(1, f) > 0;
}

namespace detail {

template <class F>
constexpr bool visit(F& f, int i) {
  if constexpr (std::is_same_v<std::invoke_result_t<F&, int>, bool>) {
    return f(i);
  } else {
    f(i);
    return true;
  }
}

// Both kinds of entity are live by the same test on their first entry.
template <class View, class F>
constexpr bool for_each_live(const View& v, int first, int last, F& f) {
  for (int i = first; i <= last; ++i)
    if (v(1, i) > 0 && !visit(f, i)) return false;
  return true;
}

}  // namespace detail

// f(ie) for the live tetrahedra 1..nelem, in increasing order.
template <class View, class F>
constexpr bool for_each_live_tet(const View& intmat, int nelem, F&& f) {
  return detail::for_each_live(intmat, 1, nelem, f);
}

// f(ie) for the live tetrahedra first..last.
template <class View, class F>
constexpr bool for_each_live_tet_in(const View& intmat, int first, int last, F&& f) {
  return detail::for_each_live(intmat, first, last, f);
}

// f(f) for the live boundary faces 1..nface, in increasing order.
template <class View, class F>
constexpr bool for_each_live_face(const View& bface, int nface, F&& f) {
  return detail::for_each_live(bface, 1, nface, f);
}

// f(f) for the live boundary faces first..last.
template <class View, class F>
constexpr bool for_each_live_face_in(const View& bface, int first, int last, F&& f) {
  return detail::for_each_live(bface, first, last, f);
}

}  // namespace dravik::kernel
