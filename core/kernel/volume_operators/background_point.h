// Internal to point creation: the metric of a new point from the background volume, where the
// walks return the signed sub-volumes of the tetrahedron found.
#pragma once

#include <cmath>

#include "core/kernel/metric/log_exp.h"

namespace dravik::detail {

// Point number the walks are given for a position that is no point yet: not 0, which asks
// them for a trace.
inline constexpr int kNoPoint = -1;

// Sub-volumes become weights |b_i| / sum |b_j|, so that a position just outside the
// tetrahedron still takes a convex combination of its vertex metrics.
inline void normalise_bary(double* bary) {
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += std::fabs(bary[k]);
  if (sum <= 0) {
    for (int k = 0; k < 4; ++k) bary[k] = 0.25;
    return;
  }
  for (int k = 0; k < 4; ++k) bary[k] = std::fabs(bary[k]) / sum;
}

// Log-Euclidean interpolation of the background logarithms metbk at tetrahedron ie.
inline void background_metric(const int* npobk, const int* intbk, const double* metbk, int ie,
                              const double* bary, double* met) {
  const int four = 4;
  interpmetlog(npobk, &four, intbk + 4 * static_cast<long>(ie - 1), metbk, bary, met);
}

}  // namespace dravik::detail
