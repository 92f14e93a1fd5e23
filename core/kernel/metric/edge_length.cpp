#include "core/kernel/metric/edge_length.h"

#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"

namespace {

// x^T M x with M packed as m11 m12 m13 m22 m23 m33.
inline double quadratic(const double* m, const double* x) {
  return m[0] * x[0] * x[0] + m[3] * x[1] * x[1] + m[5] * x[2] * x[2] +
         2 * (m[1] * x[0] * x[1] + m[2] * x[0] * x[2] + m[4] * x[1] * x[2]);
}

}  // namespace

extern "C" {

double getlenedg(const double* x, const double* met1, const double* met2, const int* idist) {
  const double q1 = std::fmax(0.0, quadratic(met1, x));
  const double q2 = std::fmax(0.0, quadratic(met2, x));
  const double l1 = std::sqrt(q1), l2 = std::sqrt(q2);
  const int law = *idist;
  if (law <= 1) {
    if (std::fabs(l1 - l2) <= 1e-6 * l1) return l1;
    // One end of length 0: the geometric law gives 0.
    if (l1 == 0 || l2 == 0) return 0;
    return (l1 - l2) / std::log(l1 / l2);
  }
  if (law == 2) return 0.5 * (l1 + l2);
  if (law == 3) return (l1 + l2 + 4 * std::sqrt(0.5 * (q1 + q2))) / 6;
  // A temporary line: nothing owned is left in this frame when the exit jumps.
  (dravik::ffmt::List() << "  ## ERROR: GETLENEDG: WRONG DISTANCE FUNCTION " << law).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_METRIC);
}

double getlenedg3(const double* x1, const double* met1, const double* x2, const double* met2,
                  const int* idist) {
  double x[3] = {x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]};
  return getlenedg(x, met1, met2, idist);
}

}  // extern "C"
