// The two BLAS level-1 routines the minimisers and their drivers use, with unit strides.
#pragma once

extern "C" {
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void daxpy_(const int* n, const double* a, const double* x, const int* incx, double* y,
            const int* incy);
}

namespace dravik::detail {

inline double dot(int n, const double* x, const double* y) {
  const int one = 1;
  return n > 0 ? ddot_(&n, x, &one, y, &one) : 0.0;
}

// y += a x
inline void axpy(int n, double a, const double* x, double* y) {
  const int one = 1;
  if (n > 0) daxpy_(&n, &a, x, &one, y, &one);
}

}  // namespace dravik::detail
