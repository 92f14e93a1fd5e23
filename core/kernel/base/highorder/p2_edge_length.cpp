#include "core/kernel/base/highorder/p2_edge_length.h"

#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/highorder/small_matrices.h"

namespace {

// Metric norm of the tangent t under exp(l).
double tangent_norm(const double t[2], const double l[3]) {
  double m[3];
  kr_matexp_2d(l, m);
  return std::sqrt(m[0] * t[0] * t[0] + 2 * m[1] * t[0] * t[1] + m[2] * t[1] * t[1]);
}

// The Bezier middle of the curve through `mid` at the parameter midpoint (3 entries for
// log-metrics, 2 for points).
void middle_to_bezier(int n, const double* a, const double* mid, const double* b, double* out) {
  for (int c = 0; c < n; ++c) out[c] = (4 * mid[c] - a[c] - b[c]) / 2;
}

// The logarithms of the three nodal metrics.
struct NodalLogs {
  double at[3][3];
  NodalLogs(const double* m20, const double* m11, const double* m02) {
    logmet2d(m20, at[0]), logmet2d(m11, at[1]), logmet2d(m02, at[2]);
  }
};

}  // namespace

extern "C" {

double quadra_lenp2_0(const double* bez20, const double* bez11, const double* bez02,
                      const double* lmet20, const double* lmet11, const double* lmet02,
                      const int* nquad) {
  const int n = *nquad;
  if (n <= 0) return 0;
  const double h = 1.0 / n;
  const double a[2] = {bez11[0] - bez20[0], bez11[1] - bez20[1]};
  const double b[2] = {bez02[0] - bez11[0], bez02[1] - bez11[1]};
  const double t0[2] = {2 * a[0], 2 * a[1]};
  double prev = tangent_norm(t0, lmet20), len = 0;
  for (int k = 1; k < n; ++k) {
    const double t = k * h, s = 1 - t;
    const double d[2] = {2 * (a[0] * s + b[0] * t), 2 * (a[1] * s + b[1] * t)};
    double l[3];
    for (int c = 0; c < 3; ++c)
      l[c] = s * s * lmet20[c] + 2 * t * s * lmet11[c] + t * t * lmet02[c];
    const double f = tangent_norm(d, l);
    len += h * (prev + f) / 2;
    prev = f;
  }
  const double t1[2] = {2 * b[0], 2 * b[1]};
  return len + h * (prev + tangent_norm(t1, lmet02)) / 2;
}

double quadra_lenp2_log(const double* bez20, const double* bez11, const double* bez02,
                        const double* met20, const double* met11, const double* met02,
                        const int* nquad) {
  const NodalLogs l(met20, met11, met02);
  return quadra_lenp2_0(bez20, bez11, bez02, l.at[0], l.at[1], l.at[2], nquad);
}

double quadra_lenp2_lag(const double* lag20, const double* lag11, const double* lag02,
                        const double* lmet20, const double* lmet11, const double* lmet02,
                        const int* nquad) {
  double b11[2], l11[3];
  middle_to_bezier(2, lag20, lag11, lag02, b11);
  middle_to_bezier(3, lmet20, lmet11, lmet02, l11);
  return quadra_lenp2_0(lag20, b11, lag02, lmet20, l11, lmet02, nquad);
}

double quadra_lenp2_loglag(const double* lag20, const double* lag11, const double* lag02,
                           const double* met20, const double* met11, const double* met02,
                           const int* nquad) {
  const NodalLogs l(met20, met11, met02);
  return quadra_lenp2_lag(lag20, lag11, lag02, l.at[0], l.at[1], l.at[2], nquad);
}

double quadra_lenp2(const int* ndimn, const int* /*npoin*/, const double* coord, const double* met,
                    const int* ipoi20, const int* ipoi11, const int* ipoi02, const int* ilag,
                    const int* ilog, const int* nquad) {
  const auto crd = dravik::table(coord, *ndimn);
  const auto metric = dravik::table<6>(met);
  const double* p[3] = {crd.col(*ipoi20), crd.col(*ipoi11), crd.col(*ipoi02)};
  double m[3][3];
  const int ip[3] = {*ipoi20, *ipoi11, *ipoi02};
  for (int k = 0; k < 3; ++k) cpymet3d2d(metric.col(ip[k]), m[k]);
  if (*ilag >= 1) {
    const auto fn = *ilog >= 1 ? quadra_lenp2_lag : quadra_lenp2_loglag;
    return fn(p[0], p[1], p[2], m[0], m[1], m[2], nquad);
  }
  const auto fn = *ilog >= 1 ? quadra_lenp2_0 : quadra_lenp2_log;
  return fn(p[0], p[1], p[2], m[0], m[1], m[2], nquad);
}

}  // extern "C"
