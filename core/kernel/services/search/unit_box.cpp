#include "core/kernel/services/search/unit_box.h"

#include <algorithm>

#include "core/foundation/table.h"

namespace {

using dravik::detail::unit_box_axes;

constexpr double kHuge = 1.7976931348623157e308;

// Box of the k vertices in column `col` of `nodes`, widened by cfact times its largest side.
void widened_box(int axes, int ld, const double* coord, int npoin, const int* nodes, int k,
                 double cfact, double* box) {
  auto co = dravik::table(coord, ld, npoin);
  double lo[3], hi[3];
  for (int a = 0; a < axes; ++a) lo[a] = hi[a] = co(a + 1, nodes[0]);
  for (int v = 1; v < k; ++v)
    for (int a = 0; a < axes; ++a) {
      const double x = co(a + 1, nodes[v]);
      lo[a] = std::min(lo[a], x);
      hi[a] = std::max(hi[a], x);
    }
  double side = 0.0;
  for (int a = 0; a < axes; ++a) side = std::max(side, hi[a] - lo[a]);
  const double t = cfact * side;
  for (int a = 0; a < axes; ++a) {
    box[2 * a] = lo[a] - t;
    box[2 * a + 1] = hi[a] + t;
  }
}

void boxes(int ndimn, int nnode, int ndim2, int npoin, int n, const int* nodes, int k,
           const double* coord, double cfact, double* rfabx) {
  const int axes = unit_box_axes(ndimn);
  if (axes == 0) return;
  auto nd = dravik::table(nodes, nnode, n);
  auto bx = dravik::table(rfabx, ndim2, n);
  for (int e = 1; e <= n; ++e)
    widened_box(axes, ndimn, coord, npoin, nd.col(e), k, cfact, bx.col(e));
}

}  // namespace

extern "C" {

void rmimxv1(const int* m, const int* n, double* rmia, double* rmaa, const double* rma) {
  const int rows = *m;
  for (int i = 0; i < rows; ++i) {
    rmia[i] = kHuge;
    rmaa[i] = -kHuge;
  }
  auto r = dravik::table(rma, rows, *n);
  for (int j = 1; j <= *n; ++j)
    for (int i = 1; i <= rows; ++i) {
      rmia[i - 1] = std::min(rmia[i - 1], r(i, j));
      rmaa[i - 1] = std::max(rmaa[i - 1], r(i, j));
    }
}

void rmimxv1_s(const int* m, const int* n, double* rmia, double* rmaa, const double* rma) {
  rmimxv1(m, n, rmia, rmaa, rma);
}

void scacof(const int* ndimn, const int* npoin, double* coord, double* xmin, double* delta) {
  const int axes = unit_box_axes(*ndimn);
  if (axes == 0) return;
  // Only the used rows matter; rmimxv1 on them with the caller's leading dimension.
  double lo[3] = {kHuge, kHuge, kHuge}, hi[3] = {-kHuge, -kHuge, -kHuge};
  auto co = dravik::table(static_cast<const double*>(coord), *ndimn, *npoin);
  for (int ip = 1; ip <= *npoin; ++ip)
    for (int a = 0; a < axes; ++a) {
      lo[a] = std::min(lo[a], co(a + 1, ip));
      hi[a] = std::max(hi[a], co(a + 1, ip));
    }
  double d = hi[0] - lo[0];
  for (int a = 1; a < axes; ++a) d = std::max(d, hi[a] - lo[a]);
  if (d < 1e-12) d = 1.0;
  for (int a = 0; a < axes; ++a) xmin[a] = lo[a] - 0.05 * d;
  *delta = 1.1 * d;
  trafco(ndimn, npoin, coord, xmin, delta);
}

void trafco(const int* ndimn, const int* npoin, double* coord, const double* xmin,
            const double* delta) {
  const int axes = unit_box_axes(*ndimn);
  const double r = 1.0 / *delta;
  auto co = dravik::table(coord, *ndimn, *npoin);
  for (int ip = 1; ip <= *npoin; ++ip)
    for (int a = 0; a < axes; ++a) co(a + 1, ip) = (co(a + 1, ip) - xmin[a]) * r;
}

void trabco(const int* ndimn, const int* npoin, double* coord, const double* xmin,
            const double* delta) {
  const int axes = unit_box_axes(*ndimn);
  const double d = *delta;
  auto co = dravik::table(coord, *ndimn, *npoin);
  for (int ip = 1; ip <= *npoin; ++ip)
    for (int a = 0; a < axes; ++a) co(a + 1, ip) = co(a + 1, ip) * d + xmin[a];
}

void bounbxfa(const int* ndimn, const int* nnofa, const int* ndim2, const int* npoin,
              const int* nface, const int* bface, const double* coord, const double* cfact,
              double* rfabx) {
  boxes(*ndimn, *nnofa, *ndim2, *npoin, *nface, bface, *ndimn == 2 ? 2 : 3, coord, *cfact, rfabx);
}

void bounbxed(const int* ndimn, const int* nnode, const int* ndim2, const int* npoin,
              const int* nedge, const int* inpoed, const double* coord, const double* cfact,
              double* rfabx) {
  boxes(*ndimn, *nnode, *ndim2, *npoin, *nedge, inpoed, 2, coord, *cfact, rfabx);
}

}  // extern "C"
