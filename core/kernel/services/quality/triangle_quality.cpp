#include "core/kernel/services/quality/triangle_quality.h"

#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/quality/element_geometry.h"

namespace {

using dravik::DynTable;

// Tested before any output is written: an undefined criterion is the caller's fault, and the
// run ends as a failed operator.
void check_criterion(int icrit) {
  if (icrit <= 2) return;
  (dravik::detail::say("  ## ERROR: QUALFA: UNDEFINED CRITERIA ") << icrit).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// Area of the triangle v(1:3), 0 when degenerate.
double area_of(const DynTable<const double>& crd, const int* v) {
  double n[3];
  const double x = dravik::detail::triangle_cross(crd.col(v[0]), crd.col(v[1]), crd.col(v[2]), n);
  return x > 0.0 ? 0.5 * std::sqrt(x) : 0.0;
}

void score_face(const DynTable<const double>& crd, const DynTable<const double>& met, const int* v,
                double& aface, double& quafa) {
  const double* p[3] = {crd.col(v[0]), crd.col(v[1]), crd.col(v[2])};
  double n[3];
  const double x = dravik::detail::triangle_cross(p[0], p[1], p[2], n);
  if (x <= 0.0) {
    aface = 0.0;
    quafa = dravik::detail::kWorstQuality;
    return;
  }
  aface = 0.5 * std::sqrt(x);
  const double* mv[3] = {met.col(v[0]), met.col(v[1]), met.col(v[2])};
  double m[6];
  dravik::detail::mean_metric(mv, m);
  if (!dravik::detail::triangle_shape(m, p[0], p[1], p[2], &quafa))
    quafa = dravik::detail::kWorstQuality;
}

void score_faces(const int* ndimn, const int* nnode, const int* nnmet, const int* ifac0,
                 const int* ifac1, const int* bface, const double* coord, const double* metric,
                 double* aface, double* quafa) {
  const auto fac = dravik::table(bface, *nnode);
  const auto crd = dravik::table(coord, *ndimn);
  const auto met = dravik::table(metric, *nnmet);
  dravik::kernel::for_each_live_face_in(fac, *ifac0, *ifac1, [&](int f) {
    score_face(crd, met, fac.col(f), aface[f - 1], quafa[f - 1]);
  });
}

}  // namespace

extern "C" {

void qualfa(const int* ndimn, const int* nnode, const int* nnmet, const int*, const int*,
            const int* ifac0, const int* ifac1, const int* bface, const double* coord,
            const double* metric, double* aface, double* quafa, const int* icrit) {
  check_criterion(*icrit);
  score_faces(ndimn, nnode, nnmet, ifac0, ifac1, bface, coord, metric, aface, quafa);
}

void qualfa2(const int* ndimn, const int* nnode, const int* nnmet, const int*, const int*,
             const int* ifac0, const int* ifac1, const int* bface, const double* coord,
             const double* metric, double* aface, double* quafa, double* quamx, const int* icrit) {
  *quamx = dravik::detail::kWorstQuality;
  check_criterion(*icrit);
  score_faces(ndimn, nnode, nnmet, ifac0, ifac1, bface, coord, metric, aface, quafa);
}

void qualfa0(const int* ndimn, const int*, const int*, const int* bface, const double* coord,
             const double* metric, double* aface, double* quafa, const int* icrit) {
  check_criterion(*icrit);
  if (bface[0] < 1) return;
  score_face(dravik::table(coord, *ndimn), dravik::table(metric, 6), bface, *aface, *quafa);
}

void airfa(const int* ndimn, const int* nnode, const int*, const int*, const int* ifac0,
           const int* ifac1, const int* bface, const double* coord, double* aface, double* amin,
           double* amax) {
  const auto fac = dravik::table(bface, *nnode);
  const auto crd = dravik::table(coord, *ndimn);
  dravik::kernel::for_each_live_face_in(fac, *ifac0, *ifac1, [&](int f) {
    const double a = area_of(crd, fac.col(f));
    aface[f - 1] = a;
    if (a <= 0.0) return;
    if (*amin > a) *amin = a;
    if (*amax < a) *amax = a;
  });
}

void airfaloc(const int* ndimn, const int* nnode, const int*, const int*, const int* ifac0,
              const int* ifac1, const int* bface, const double* coord, double* aface) {
  const auto fac = dravik::table(bface, *nnode);
  const auto crd = dravik::table(coord, *ndimn);
  dravik::kernel::for_each_live_face_in(fac, *ifac0, *ifac1,
                                        [&](int f) { aface[f - 1] = area_of(crd, fac.col(f)); });
}

}  // extern "C"
