#include "core/kernel/background/point_location.h"

#include <cmath>

#include "core/foundation/table.h"

extern "C" {

void isinedge2loc(const int* /*ndimn*/, const int* /*npoin*/, const double* coord, const int* bedge,
                  const double* coop, double* dist, double* bary, double* coon, int* ans,
                  int* icase) {
  auto xyz = dravik::table<3>(coord);
  const double* a = xyz.col(bedge[0]);
  const double* b = xyz.col(bedge[1]);
  double paab = 0, pbab = 0;
  for (int i = 0; i < 3; ++i) {
    const double ab = b[i] - a[i];
    paab += (a[i] - coop[i]) * ab;
    pbab += (b[i] - coop[i]) * ab;
  }
  // The difference of the two products is the squared length of AB.
  const double len2 = pbab - paab;
  if (!(std::fabs(len2) > 0)) {
    *ans = 0;
    *icase = 0;
    *dist = 1e15;
    return;
  }
  const double t = -paab / len2;
  bary[0] = 1 - t;
  bary[1] = t;
  *ans = 1;
  *icase = 0;
  if (std::fabs(1 - bary[0]) <= 1e-8) {
    for (int i = 0; i < 3; ++i) coon[i] = a[i];
  } else if (std::fabs(1 - t) <= 1e-8) {
    for (int i = 0; i < 3; ++i) coon[i] = b[i];
  } else if (t >= 0 && t <= 1) {
    for (int i = 0; i < 3; ++i) coon[i] = t * b[i] + (1 - t) * a[i];
  } else {
    *ans = 0;
    const bool past_b = t > 1;
    *icase = past_b ? 2 : 1;
    bary[0] = past_b ? 0 : 1;
    bary[1] = past_b ? 1 : 0;
    for (int i = 0; i < 3; ++i) coon[i] = past_b ? b[i] : a[i];
  }
  double d2 = 0;
  for (int i = 0; i < 3; ++i) d2 += (coon[i] - coop[i]) * (coon[i] - coop[i]);
  *dist = std::sqrt(d2);
}

}  // extern "C"
