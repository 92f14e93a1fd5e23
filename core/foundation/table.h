// Zero-cost views of the kernel's caller arrays: 1-based, column-major, like the
// Fortran-style arrays they stand for (`coord(3, mpoin)`, `intmat(4, melem)`).
#pragma once

#include <cstddef>

namespace dravik {

// A one-dimensional array indexed from 1: v(i) is p[i-1].
template <class T>
struct Vec {
  T* p;
  constexpr T& operator()(std::ptrdiff_t i) const { return p[i - 1]; }
  constexpr T* at(std::ptrdiff_t i) const { return p + (i - 1); }
};

// A column-major table with R rows known at compile time: t(j, i) is p[(j-1) + R*(i-1)].
template <class T, int R>
struct Table {
  T* p;
  static constexpr int rows = R;
  constexpr T& operator()(std::ptrdiff_t j, std::ptrdiff_t i) const {
    return p[(j - 1) + static_cast<std::ptrdiff_t>(R) * (i - 1)];
  }
  // Address of column i (the R entries of entity i).
  constexpr T* col(std::ptrdiff_t i) const { return p + static_cast<std::ptrdiff_t>(R) * (i - 1); }
};

// A column-major table whose leading dimension is known only at run time.
template <class T>
struct DynTable {
  T* p;
  std::ptrdiff_t ld;
  constexpr T& operator()(std::ptrdiff_t j, std::ptrdiff_t i) const { return p[(j - 1) + ld * (i - 1)]; }
  constexpr T* col(std::ptrdiff_t i) const { return p + ld * (i - 1); }
};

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

}  // namespace dravik
