// Distance between packed 3D metrics relative to the second, in the Frobenius norm of the full
// matrices.
#pragma once

#include <cmath>

namespace dravik::test {

inline double metric_rel_dist(const double* a, const double* b) {
  double d = 0, n = 0;
  for (int k = 0; k < 6; ++k) {
    const double w = (k == 1 || k == 2 || k == 4) ? 2 : 1;
    d += w * (a[k] - b[k]) * (a[k] - b[k]);
    n += w * b[k] * b[k];
  }
  return std::sqrt(d / n);
}

}  // namespace dravik::test
