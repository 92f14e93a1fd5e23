#include "core/kernel/services/metric_algebra/length_inversion.h"

#include <cmath>

extern "C" {

void kr_finddx(const double* lm1, const double* lm2, const double* dx, double* t) {
  const double a = *lm1, b = *lm2, target = *dx;
  if (std::fabs(a - b) <= 1e-6 * std::fabs(a)) {
    *t = target / a;
    return;
  }
  const double r = b / a, c = 1.0 / std::log(r);
  double lo = 0, hi = 1, m = 0.5;
  for (int it = 0; it < 21; ++it) {
    m = 0.5 * (lo + hi);
    const double len = a * c * (std::pow(r, m) - 1);
    if (std::fabs(len - target) <= 1e-4 * target) break;
    if (len > target)
      hi = m;
    else
      lo = m;
  }
  *t = m;
}

void kr_finddx1(const double* lm1, const double* lm2, const double* dx, double* t) {
  kr_finddx(lm1, lm2, dx, t);
}

}  // extern "C"
