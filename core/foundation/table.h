// Zero-cost views of the kernel's caller arrays: 1-based, column-major, like the
// Fortran-style arrays they stand for (`coord(3, mpoin)`, `intmat(4, melem)`).
//
// A view may be given the number of columns (entries) the caller's array holds:
// `table<4>(intmat, nelem)`, `table(coord, 3, npoin)`, `vec(base, npoin)`. With
// DRAVIK_CHECKED_VIEWS defined (the sanitizer build) every index is checked against the
// rows and against that extent, and a bad one aborts with the index and the bounds; in
// the normal build the extent is dropped and a view is a bare pointer.
#pragma once

#include <cstddef>

#ifdef DRAVIK_CHECKED_VIEWS
#include <cstdio>
#include <cstdlib>
#endif

namespace dravik {

#ifdef DRAVIK_CHECKED_VIEWS
namespace detail {

// A checked view met an index outside its bounds (extent 0: columns not known).
[[noreturn]] inline void view_index_fault(std::ptrdiff_t j, std::ptrdiff_t i, std::ptrdiff_t rows,
                                          std::ptrdiff_t extent) {
  std::fflush(stdout);
  if (extent > 0)
    std::fprintf(stderr, "  ## ERROR: VIEW INDEX (%td, %td) OUTSIDE (1..%td, 1..%td)\n", j, i, rows,
                 extent);
  else
    std::fprintf(stderr, "  ## ERROR: VIEW INDEX (%td, %td) OUTSIDE (1..%td, 1..)\n", j, i, rows);
  std::abort();
}

constexpr void check_column(std::ptrdiff_t j, std::ptrdiff_t i, std::ptrdiff_t rows,
                            std::ptrdiff_t extent) {
  if (i < 1 || (extent > 0 && i > extent)) view_index_fault(j, i, rows, extent);
}

constexpr void check_entry(std::ptrdiff_t j, std::ptrdiff_t i, std::ptrdiff_t rows,
                           std::ptrdiff_t extent) {
  if (j < 1 || j > rows) view_index_fault(j, i, rows, extent);
  check_column(j, i, rows, extent);
}

}  // namespace detail
#define DRAVIK_VIEW_EXTENT std::ptrdiff_t n = 0;
#define DRAVIK_VIEW_CHECK_ENTRY(j, i, rows) detail::check_entry(j, i, rows, n)
#define DRAVIK_VIEW_CHECK_COLUMN(i, rows) detail::check_column(1, i, rows, n)
#else
#define DRAVIK_VIEW_EXTENT
#define DRAVIK_VIEW_CHECK_ENTRY(j, i, rows) (void)0
#define DRAVIK_VIEW_CHECK_COLUMN(i, rows) (void)0
#endif

// A one-dimensional array indexed from 1: v(i) is p[i-1].
template <class T>
struct Vec {
  T* p;
  DRAVIK_VIEW_EXTENT
  constexpr T& operator()(std::ptrdiff_t i) const {
    DRAVIK_VIEW_CHECK_COLUMN(i, 1);
    return p[i - 1];
  }
  constexpr T* at(std::ptrdiff_t i) const {
    DRAVIK_VIEW_CHECK_COLUMN(i, 1);
    return p + (i - 1);
  }
};

// A column-major table with R rows known at compile time: t(j, i) is p[(j-1) + R*(i-1)].
template <class T, int R>
struct Table {
  T* p;
  DRAVIK_VIEW_EXTENT
  static constexpr int rows = R;
  constexpr T& operator()(std::ptrdiff_t j, std::ptrdiff_t i) const {
    DRAVIK_VIEW_CHECK_ENTRY(j, i, R);
    return p[(j - 1) + static_cast<std::ptrdiff_t>(R) * (i - 1)];
  }
  // Address of column i (the R entries of entity i).
  constexpr T* col(std::ptrdiff_t i) const {
    DRAVIK_VIEW_CHECK_COLUMN(i, R);
    return p + static_cast<std::ptrdiff_t>(R) * (i - 1);
  }
};

// A column-major table whose leading dimension is known only at run time.
template <class T>
struct DynTable {
  T* p;
  std::ptrdiff_t ld;
  DRAVIK_VIEW_EXTENT
  constexpr T& operator()(std::ptrdiff_t j, std::ptrdiff_t i) const {
    DRAVIK_VIEW_CHECK_ENTRY(j, i, ld);
    return p[(j - 1) + ld * (i - 1)];
  }
  constexpr T* col(std::ptrdiff_t i) const {
    DRAVIK_VIEW_CHECK_COLUMN(i, ld);
    return p + ld * (i - 1);
  }
};

#undef DRAVIK_VIEW_EXTENT
#undef DRAVIK_VIEW_CHECK_ENTRY
#undef DRAVIK_VIEW_CHECK_COLUMN

template <class T>
constexpr Vec<T> vec(T* p) {
  return Vec<T>{p};
}
template <int R, class T>
constexpr Table<T, R> table(T* p) {
  return Table<T, R>{p};
}
template <class T>
constexpr DynTable<T> table(T* p, std::ptrdiff_t ld) {
  return DynTable<T>{p, ld};
}

// The same views with the caller's extent (entries, or columns); checked builds hold it.
#ifdef DRAVIK_CHECKED_VIEWS
template <class T>
constexpr Vec<T> vec(T* p, std::ptrdiff_t extent) {
  return Vec<T>{p, extent};
}
template <int R, class T>
constexpr Table<T, R> table(T* p, std::ptrdiff_t extent) {
  return Table<T, R>{p, extent};
}
template <class T>
constexpr DynTable<T> table(T* p, std::ptrdiff_t ld, std::ptrdiff_t extent) {
  return DynTable<T>{p, ld, extent};
}
#else
template <class T>
constexpr Vec<T> vec(T* p, std::ptrdiff_t) {
  return Vec<T>{p};
}
template <int R, class T>
constexpr Table<T, R> table(T* p, std::ptrdiff_t) {
  return Table<T, R>{p};
}
template <class T>
constexpr DynTable<T> table(T* p, std::ptrdiff_t ld, std::ptrdiff_t) {
  return DynTable<T>{p, ld};
}
#endif

}  // namespace dravik
