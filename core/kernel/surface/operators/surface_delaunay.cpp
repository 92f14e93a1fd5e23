#include "core/kernel/surface/operators/surface_delaunay.h"

#include <cmath>

#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace {

using dravik::detail::dot3;

double det3(const double* a, const double* b, const double* c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// The normalised distance of coop to the circle of the triangle in metric m; false when the
// triangle has no circle in that plane.
bool distance_ratio(const double* coord, const double* coop, const double* m, const double* norp,
                    const int* bface, double* ratio) {
  double z[3], r2 = 0;
  const int three = 3, four = 4, npoin = 0;
  dslmeas(&three, &four, &npoin, coord, coop, m, norp, bface, z, &r2);
  if (!(r2 > 0)) return false;
  const double d[3] = {coop[0] - z[0], coop[1] - z[1], coop[2] - z[2]};
  *ratio = std::sqrt(tumu3(d, m) / r2);
  return std::isfinite(*ratio);
}

}  // namespace

extern "C" {

void dslmeas(const int* /*ndimn*/, const int* /*nnode*/, const int* /*npoin*/, const double* coord,
             const double* /*coop*/, const double* metp, const double* norp, const int* bface,
             double* cani, double* rani) {
  const double* p1 = coord + 3 * (bface[0] - 1);
  const double* p2 = coord + 3 * (bface[1] - 1);
  const double* p3 = coord + 3 * (bface[2] - 1);
  const double e2[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double e3[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  double a1[3], a2[3];
  mu3(e2, metp, a1);
  mu3(e3, metp, a2);
  const double m1 = tumu3(p1, metp);
  const double rhs[3] = {0.5 * (tumu3(p2, metp) - m1), 0.5 * (tumu3(p3, metp) - m1),
                         dot3(norp, p1)};
  // Cramer's rule on the rows a1, a2, norp.
  const double det = det3(a1, a2, norp);
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) {
    cani[0] = p1[0], cani[1] = p1[1], cani[2] = p1[2];
    *rani = 0;
    return;
  }
  const double c0[3] = {a1[0], a2[0], norp[0]}, c1[3] = {a1[1], a2[1], norp[1]},
               c2[3] = {a1[2], a2[2], norp[2]};
  cani[0] = det3(rhs, c1, c2) / det;
  cani[1] = det3(c0, rhs, c2) / det;
  cani[2] = det3(c0, c1, rhs) / det;
  const double d[3] = {p1[0] - cani[0], p1[1] - cani[1], p1[2] - cani[2]};
  *rani = tumu3(d, metp);
}

void dslcrit(const int* /*ndimn*/, const int* /*nnode*/, const int* /*npoin*/, const double* coord,
             const double* met, const double* coop, const double* metp, const double* norp,
             const int* bface, int* insert) {
  *insert = 0;
  double crit = 0, r = 0;
  if (!distance_ratio(coord, coop, metp, norp, bface, &r)) return;
  crit = r;
  for (int k = 0; k < 3; ++k) {
    if (!distance_ratio(coord, coop, met + 6 * (bface[k] - 1), norp, bface, &r)) return;
    crit += r;
    if (crit >= 4) return;
  }
  *insert = 1;
}

void dslcritsrf(const int* /*ndimn*/, const int* /*nnode*/, const int* nconr, const int* /*npoin*/,
                const int* /*nboun*/, const double* coord, const int* lpoib, const double* bconr,
                const double* met, const double* coop, const double* metp, const double* norp,
                const double* norfa, const int* bface, int* insert) {
  *insert = 0;
  double m[6], r = 0;
  int ierro = 0;
  kr_alignsurfmet2(norp, norfa, metp, m, &ierro);
  if (!distance_ratio(coord, coop, m, norfa, bface, &r) || r >= 1) return;
  double crit = r;
  for (int k = 0; k < 3; ++k) {
    const int v = bface[k], ib = lpoib[v - 1];
    // A vertex without boundary record has no normal of its own: its metric stays as it is.
    const double* nv = ib >= 1 ? bconr + static_cast<std::ptrdiff_t>(*nconr) * (ib - 1) + 2 : norfa;
    kr_alignsurfmet2(nv, norfa, met + 6 * (v - 1), m, &ierro);
    if (!distance_ratio(coord, coop, m, norfa, bface, &r)) return;
    crit += r;
    if (crit >= 4) return;
  }
  *insert = 1;
}

}  // extern "C"
