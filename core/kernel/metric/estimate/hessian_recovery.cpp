#include "core/kernel/metric/estimate/hessian_recovery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/metric/estimate/l2_projection.h"
#include "core/kernel/metric/estimate/least_squares.h"
#include "core/kernel/metric/estimate/recovery_detail.h"
#include "core/kernel/services/quality/tet_kernels.h"

namespace {

using dravik::ffmt::List;

// The floor of vertex v at floor(v - 1); 0 at a vertex of no element.
void roundoff_floors(int nelem, const int* intmat, int nface, const int* bface, int ldface,
                     int npoin, const double* coord, const double* unkno, double* floor) {
  const int np = std::max(npoin, 0);
  const auto crd = dravik::table<3>(coord);
  // The values carry round-off of their magnitude, and the coordinates of theirs, which the
  // slope of the field turns into value errors: far from the origin this one dominates.
  double umin = 0.0, umax = 0.0, xmax = 0.0, lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int v = 1; v <= np; ++v) {
    const double* x = crd.col(v);
    if (v == 1) {
      umin = umax = unkno[0];
      std::copy(x, x + 3, lo);
      std::copy(x, x + 3, hi);
    }
    umin = std::min(umin, unkno[v - 1]);
    umax = std::max(umax, unkno[v - 1]);
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], x[i]);
      hi[i] = std::max(hi[i], x[i]);
      xmax = std::max(xmax, std::fabs(x[i]));
    }
  }
  double scale = std::max(std::fabs(umin), std::fabs(umax));
  if (np > 0) {
    const double diam =
        std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    if (diam > 0.0) scale += (umax - umin) * std::max(1.0, xmax / diam);
  }
  // Shortest squared edge at each vertex, kept in floor until the end.
  std::fill(floor, floor + np, std::numeric_limits<double>::infinity());
  auto shortest = [&](const int* is, int n) {
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b) {
        const double *p = crd.col(is[a]), *q = crd.col(is[b]);
        const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        floor[is[a] - 1] = std::min(floor[is[a] - 1], l2);
        floor[is[b] - 1] = std::min(floor[is[b] - 1], l2);
      }
  };
  if (nelem > 0) {
    const auto tet = dravik::table<4>(intmat);
    dravik::kernel::for_each_live_tet(tet, nelem, [&](int ie) { shortest(tet.col(ie), 4); });
  } else {
    const auto fac = dravik::table(bface, ldface);
    dravik::kernel::for_each_live_face(fac, nface, [&](int f) { shortest(fac.col(f), 3); });
  }
  for (int v = 0; v < np; ++v)
    floor[v] = std::isfinite(floor[v]) && floor[v] > 0.0
                   ? dravik::detail::kRoundoffFloor * scale / floor[v]
                   : 0.0;
}

}  // namespace

extern "C" {

void hessrcvy(const int* imet, const int* igrad, const int* ndimn, const int* nelem,
              const int* npoin, const int* nedge, const int* nface, const int* intmat,
              const int* inpoed, const int* bface, const double* coord, const double* unkno,
              const int* lpoib, double* grads, double* d2dep, double* d0dep, double* d2dea) {
  (List() << " imet " << *imet).write();
  const int imap = 0;
  switch (*imet) {
    case KRO_HESS_L2:
      hessrcvyl2(igrad, ndimn, nelem, npoin, nedge, nface, intmat, inpoed, bface, coord, unkno,
                 lpoib, grads, d2dep, d0dep, d2dea);
      return;
    case KRO_HESS_GREEN:
      hessrcvygreen(igrad, ndimn, nelem, npoin, nedge, nface, intmat, inpoed, bface, coord, unkno,
                    lpoib, grads, d2dep, d0dep, d2dea);
      return;
    case KRO_HESS_LSQ:
      hessrcvylsq(&imap, igrad, ndimn, nelem, npoin, nedge, nface, intmat, inpoed, bface, coord,
                  unkno, lpoib, grads, d2dep, d0dep, d2dea);
      return;
    case KRO_HESS_ZZ:
      hessrcvyzz(&imap, igrad, ndimn, nelem, npoin, nedge, nface, intmat, inpoed, bface, coord,
                 unkno, lpoib, grads, d2dep, d0dep, d2dea);
      return;
    case KRO_HESS_GIVEN:
      (List() << "  Hessian read from solution file ").write();
      return;
    default:
      break;
  }
  (List() << "  ## ERROR: HESSRCVY: WRONG METHOD CHOICE " << *imet).write();
  (List() << "  VALID CHOICE ARE 1 = L2 Projection").write();
  (List() << "                   2 = green").write();
  (List() << "                   3 = None").write();
  std::fflush(stdout);
  dravik_invalidusage();
}

void hessrcvygreen(const int* igrad, const int*, const int* nelem, const int* npoin, const int*,
                   const int*, const int* intmat, const int*, const int*, const double* coord,
                   const double* unkno, const int*, double* grads, double* d2dep, double* d0dep,
                   double*) {
  dravik::detail::say_recovery("  Hessian recovery by Green-Formula ", "  (Sharp-shock-recovery)",
                               "  Using exact gradiants", *igrad);
  const int np = std::max(*npoin, 0);
  const auto tet = dravik::table<4>(intmat);
  auto hes = dravik::table<6>(d2dep);
  auto vol = dravik::vec(d0dep);
  std::fill(d2dep, d2dep + 6 * np, 0.0);
  std::fill(d0dep, d0dep + np, 0.0);
  if (*igrad == 1) std::fill(grads, grads + 3 * np, 0.0);
  // The gradient left is the undivided sum of D times the element gradients.
  dravik::detail::sum_element_gradients(*nelem, npoin, intmat, coord, unkno, *igrad == 1, grads,
                                        d0dep);

  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    const int* is = tet.col(ie);
    const double sol[4] = {unkno[is[0] - 1], unkno[is[1] - 1], unkno[is[2] - 1], unkno[is[3] - 1]};
    double ledge[18], lnorm[12], g[3];
    gettetedg(ledge, is, npoin, coord);
    gettetnrm(lnorm, ledge);
    const double d = std::fabs(gettetmap(ledge));
    getelmgra(g, sol, lnorm);
    for (int k = 0; k < 4; ++k) {
      const int v = is[k];
      double* h = hes.col(v);
      if (vol(v) <= 0.0) {
        (List() << "  ## ERROR: HESSRCVYGREEN: POINT (" << v << ")").write();
        (List() << "            IS NOT CONNECTED !").write();
        std::fill(h, h + 6, 0.0);
        continue;
      }
      // A flat tetrahedron among live ones would weigh infinitely: it takes no part.
      if (d <= 0.0) continue;
      const double c = 4.0 / (vol(v) * d);
      const double* n = lnorm + 3 * k;
      h[0] -= c * g[0] * n[0];
      h[1] -= c * g[0] * n[1];
      h[2] -= c * g[0] * n[2];
      h[3] -= c * g[1] * n[1];
      h[4] -= c * g[1] * n[2];
      h[5] -= c * g[2] * n[2];
    }
  });
  (List() << "  Recovering Gradiants/hessian cpu").write();
  std::fflush(stdout);
}

}  // extern "C"

namespace dravik::detail {

int clear_roundoff_hessians(int nelem, const int* intmat, int nface, const int* bface, int ldface,
                            int npoin, const double* coord, const double* unkno, int ld,
                            double* d2dep) {
  const int np = std::max(npoin, 0);
  std::vector<double> floor(static_cast<std::size_t>(np));
  roundoff_floors(nelem, intmat, nface, bface, ldface, npoin, coord, unkno, floor.data());
  int cleared = 0;
  for (int v = 0; v < np; ++v) {
    double* h = d2dep + static_cast<std::ptrdiff_t>(ld) * v;
    const double f2 = packed_frobenius2(h);
    if (!(f2 <= floor[v] * floor[v]) || f2 == 0.0) continue;
    std::fill(h, h + 6, 0.0);
    ++cleared;
  }
  return cleared;
}

}  // namespace dravik::detail
