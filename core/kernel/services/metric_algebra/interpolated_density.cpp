#include "core/kernel/services/metric_algebra/interpolated_density.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/metric_algebra/density.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/tet_kernels.h"

namespace {

// Below this spread of the values the series of the divided difference converges in a few
// dozen terms; above, the exponential of the bidiagonal matrix is taken by scaling and squaring.
constexpr double kSeriesSpread = 2.0;
constexpr int kMostTerms = 60;
// A determinant of 0 would have no logarithm: it counts as this small.
constexpr double kLeastLog = -700.0;

// exp[u_0..u_n] for u >= 0: sum over m of h_m(u) / (m + n)!, h_m the complete homogeneous
// symmetric polynomial of degree m, built over the points one at a time.
double series(const double* u, int n) {
  double h[4] = {1.0, 1.0, 1.0, 1.0}, fact = 1.0;
  for (int k = 2; k <= n; ++k) fact /= k;
  double sum = fact;
  for (int m = 1; m <= kMostTerms; ++m) {
    double prev = 0.0;
    for (int k = 0; k <= n; ++k) prev = h[k] = prev + u[k] * h[k];
    fact /= (m + n);
    const double term = h[n] * fact;
    sum += term;
    if (term <= 1e-17 * sum) break;
  }
  return sum;
}

// The top right entry of exp(A), A upper bidiagonal with u on the diagonal and ones above it.
double bidiagonal_exponential(const double* u, int n) {
  const int d = n + 1;
  double top = 0.0;
  for (int k = 0; k < d; ++k) top = std::max(top, u[k]);
  const int s = std::max(0, static_cast<int>(std::ceil(std::log2((top + 1.0) / 0.5))));
  const double scale = std::ldexp(1.0, -s);
  double b[4][4] = {}, e[4][4] = {}, term[4][4] = {}, next[4][4];
  for (int i = 0; i < d; ++i) {
    b[i][i] = u[i] * scale;
    if (i + 1 < d) b[i][i + 1] = scale;
    e[i][i] = term[i][i] = 1.0;
  }
  auto product = [d](const double(&x)[4][4], const double(&y)[4][4], double(&z)[4][4]) {
    for (int i = 0; i < d; ++i)
      for (int j = i; j < d; ++j) {
        double acc = 0.0;
        for (int k = i; k <= j; ++k) acc += x[i][k] * y[k][j];
        z[i][j] = acc;
      }
  };
  // Taylor series of exp(B), |B| <= 1/2.
  for (int k = 1; k <= 18; ++k) {
    product(term, b, next);
    for (int i = 0; i < d; ++i)
      for (int j = i; j < d; ++j) e[i][j] += term[i][j] = next[i][j] / k;
  }
  for (int k = 0; k < s; ++k) {
    product(e, e, next);
    for (int i = 0; i < d; ++i)
      for (int j = i; j < d; ++j) e[i][j] = next[i][j];
  }
  return e[0][n];
}

double log_sqrt_det(double det) {
  const double a = std::fabs(det);
  return a > 0.0 ? std::max(0.5 * std::log(a), kLeastLog) : kLeastLog;
}

}  // namespace

namespace dravik::detail {

double exp_divided_difference(const double* a, int n) {
  double lo = a[0];
  for (int k = 1; k <= n; ++k) lo = std::min(lo, a[k]);
  double u[4], spread = 0.0;
  for (int k = 0; k <= n; ++k) {
    u[k] = a[k] - lo;
    spread = std::max(spread, u[k]);
  }
  const double dd = spread <= kSeriesSpread ? series(u, n) : bidiagonal_exponential(u, n);
  return std::exp(lo) * dd;
}

double interpolated_volume_density(int nnode, int nelem, const int* intmat, const double* coord,
                                   const double* met) {
  const auto tet = dravik::table(intmat, nnode, nelem);
  const auto m = dravik::table<6>(met);
  const int npoin = 0;  // gettetedg does not read it
  double dens = 0.0;
  dravik::kernel::for_each_live_tet(tet, nelem, [&](int ie) {
    const int* v = tet.col(ie);
    double a[4];
    for (int k = 0; k < 4; ++k) a[k] = log_sqrt_det(getdet3(m.col(v[k])));
    double ledge[18];
    gettetedg(ledge, v, &npoin, coord);
    // |D| = 6 |T| = 3! |T|.
    dens += std::fabs(gettetmap(ledge)) * exp_divided_difference(a, 3);
  });
  return dens;
}

double interpolated_surface_density(int nnode, int npoin, int nface, const int* bface,
                                    const double* coord, const double* met) {
  const auto fac = dravik::table(bface, nnode, nface);
  const auto m = dravik::table<6>(met);
  const int ndimn = 3;
  const double eps = 1e-15;
  double dens = 0.0;
  dravik::kernel::for_each_live_face(fac, nface, [&](int f) {
    double nrm[3], air = 0.0, frame[9];
    int ierro = 0;
    getnrm2(&ndimn, &nnode, &npoin, coord, fac.col(f), nrm, &air, &eps, &ierro);
    if (ierro != 0) return;
    frenet3(nrm, frame);
    double a[3];
    for (int k = 0; k < 3; ++k) {
      const double* mk = m.col(fac(k + 1, f));
      const double p = tumu3(frame + 3, mk), q = tumv3(frame + 3, mk, frame + 6),
                   r = tumu3(frame + 6, mk);
      a[k] = log_sqrt_det(p * r - q * q);
    }
    // 2! |T|.
    dens += 2.0 * air * exp_divided_difference(a, 2);
  });
  return dens;
}

}  // namespace dravik::detail
