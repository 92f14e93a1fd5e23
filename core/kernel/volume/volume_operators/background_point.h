// Internal to point creation: the metric of a new point from the background volume, where the
// walks return the signed sub-volumes of the tetrahedron found.
#pragma once

#include <cmath>

#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/log_exp.h"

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

// Locates x in the background from igebk (which follows it) and gives its metric with the
// sizing sources; false when the walk fails or leaves the mesh.
inline bool background_point(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk,
                             const int* nelbk, const double* coobk, const double* metbk,
                             const int* intbk, const int* esubk, int* marbk, int* tmrbk,
                             const double* x, int* igebk, double* metx) {
  int inear = 0, ibdry = 0, ierro = 0;
  double bary[4];
  kr_search1(ndimn, nnode, &kNoPoint, x, igebk, npobk, nelbk, coobk, intbk, esubk, tmrbk, marbk,
             &inear, bary, &ibdry, &ierro);
  if (ierro != 0 || ibdry != 0 || inear < 1) return false;
  normalise_bary(bary);
  *igebk = inear;
  background_metric(npobk, intbk, metbk, inear, bary, metx);
  dravik_srcvolmet(izor, x, metx, &inear, bary);
  return true;
}

}  // namespace dravik::detail
