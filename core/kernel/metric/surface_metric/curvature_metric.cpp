#include "core/kernel/metric/surface_metric/curvature_metric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/search/point3.h"

extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a,
                       const int* lda, double* wr, double* wi, double* vl, const int* ldvl,
                       double* vr, const int* ldvr, double* work, const int* lwork, int* info,
                       std::size_t, std::size_t);

namespace {

using dravik::detail::cross;
using dravik::detail::dot;
using dravik::detail::load3;
using dravik::detail::P3;
using dravik::detail::say;

constexpr double kFlat = 1e-10;        // a curvature below this is none
constexpr double kDegenerate = 1e-15;  // squared lengths and first-form determinants
constexpr double kUmbilic = 1e-9;
constexpr double kPi = 3.14159265358979;

P3 unit_or_same(P3 a) {
  const double l = std::sqrt(dot(a, a));
  return l > 0 ? (1.0 / l) * a : a;
}

void store(P3 a, double* out) {
  out[0] = a.x;
  out[1] = a.y;
  out[2] = a.z;
}

// met = I/h^2.
void isotropic(double h, double* met) {
  const double l = 1.0 / (h * h);
  met[0] = met[3] = met[5] = l;
  met[1] = met[2] = met[4] = 0.0;
}

// met = sum of lambda(k) d_k d_k^T over three directions.
void rebuild(const double* lambda, P3 d1, P3 d2, P3 d3, double* met) {
  double vec[9];
  store(d1, vec);
  store(d2, vec + 3);
  store(d3, vec + 6);
  getmet3(lambda, vec, met);
}

// The principal curvatures of a surface point from its derivatives, as the eigenpairs of the
// shape operator in the (X_u, X_v) basis, in the solver's order.
struct Principal {
  P3 xu, xv, normal;  // normal: X_u x X_v, then unit
  double nn = 0, det = 0;
  double kappa[2] = {0, 0};
  P3 dir[2] = {};  // a X_u + b X_v, not normalised
  int info = 0;
};

enum class Shape { kDone, kNullNormal, kSingularForm, kSolver };

Shape principal(const double* eval, Principal& p) {
  p.xu = load3(eval + 3);
  p.xv = load3(eval + 6);
  p.normal = cross(p.xu, p.xv);
  p.nn = dot(p.normal, p.normal);
  if (!(p.nn > 0)) return Shape::kNullNormal;
  p.normal = (1.0 / std::sqrt(p.nn)) * p.normal;
  const double e = dot(p.xu, p.xu), f = dot(p.xu, p.xv), g = dot(p.xv, p.xv);
  p.det = e * g - f * f;
  if (std::fabs(p.det) <= kDegenerate) return Shape::kSingularForm;
  const double l = dot(p.normal, load3(eval + 9)), m = dot(p.normal, load3(eval + 12)),
               n = dot(p.normal, load3(eval + 15));
  // Column by column.
  double a[4] = {(g * l - f * m) / p.det, (e * m - f * l) / p.det, (g * m - f * n) / p.det,
                 (e * n - f * m) / p.det};
  const int two = 2, one = 1, lwork = 102;
  double wr[2], wi[2], vl[1], vr[4], work[102];
  dgeev_("N", "V", &two, a, &two, wr, wi, vl, &one, vr, &two, work, &lwork, &p.info, 1, 1);
  if (p.info != 0) return Shape::kSolver;
  for (int k = 0; k < 2; ++k) {
    p.kappa[k] = wr[k];
    p.dir[k] = vr[2 * k] * p.xu + vr[2 * k + 1] * p.xv;
  }
  return Shape::kDone;
}

}  // namespace

extern "C" {

void kr_surfq1curv(const double* eval, double* norcad, double* curv, int* ierro) {
  Principal p;
  switch (principal(eval, p)) {
    case Shape::kNullNormal:
      (say("  ## WARNING : KR_SURFQ1CURV: DEGENERATED SURFACE ") << p.nn).write();
      *ierro = 1;
      return;
    case Shape::kSingularForm:
      (say("  ## WARNING : KR_SURFQ1CURV: DEGENERATED SURFACE  ") << p.det).write();
      *ierro = 2;
      return;
    case Shape::kSolver:
      (say("  ## WARNING : KR_SURFQ1CURV: CANNOT COMPUTE EIGENVALUES ") << p.info).write();
      *ierro = 3;
      return;
    case Shape::kDone:
      break;
  }
  store(p.normal, norcad);
  const double k1 = p.kappa[0], k2 = p.kappa[1];
  const P3 t1 = unit_or_same(p.dir[0]);
  P3 t2 = p.dir[1];
  // An umbilic point has no preferred pair: any orthogonal one will do.
  if (std::fabs(k2 - k1) <= kUmbilic) t2 = t2 - dot(t2, t1) * t1;
  t2 = unit_or_same(t2);
  if (std::fabs(k1) >= std::fabs(k2)) {
    curv[0] = k2;
    store(-1.0 * t2, curv + 1);
    curv[4] = k1;
    store(t1, curv + 5);
  } else {
    curv[0] = k1;
    store(t1, curv + 1);
    curv[4] = k2;
    store(t2, curv + 5);
  }
  *ierro = 0;
}

void kr_surfmetcurv(const int* ipoin, const double* eps, const double* hmin, const double* hmax,
                    const int* aniso, const double* rmax, const double* eval, const double* curv,
                    double* met, double* norcad, int* ierro) {
  const double hx = *hmax, e = *eps;
  isotropic(hx, met);
  const P3 xu = load3(eval + 3), xv = load3(eval + 6);
  const double nu = dot(xu, xu), nv = dot(xv, xv);
  if (nu < kDegenerate) {
    (say("  ## WARNING : KR_SURFMETCURV: DEGENERATED (TANGENT1) SURFACE AT POINT ") << *ipoin << nu)
        .write();
    *ierro = 1;
    return;
  }
  if (nv < kDegenerate) {
    (say("  ## WARNING : KR_SURFMETCURV: DEGENERATED (TANGENT2) SURFACE AT POINT ") << *ipoin << nv)
        .write();
    *ierro = 1;
    return;
  }
  const P3 n = cross((1.0 / std::sqrt(nu)) * xu, (1.0 / std::sqrt(nv)) * xv);
  const double nn = dot(n, n);
  if (nn <= kDegenerate) {
    // No pause for a key: the CAD mesher calls this on worker threads and runs need no
    // terminal.
    (say("  ## WARNING : KR_SURFMETCURV: DEGENERATED SURFACE AT POINT ") << *ipoin << nn).write();
    (say(" point ") << eval[0] << eval[1] << eval[2]).write();
    (say(" t1 - norm ") << nu).write();
    (say(" t2 - norm ") << nv).write();
    *ierro = 1;
    return;
  }
  const P3 nrm = (1.0 / std::sqrt(nn)) * n;
  store(nrm, norcad);

  const double ka = std::fabs(curv[0]), kb = std::fabs(curv[4]);
  const double r1 = 1.0 / std::max(ka, kFlat), r2 = 1.0 / std::max(kb, kFlat);
  const double hx2 = hx * hx;
  double h2[2];
  if (*aniso == 1) {
    const int small = r1 <= r2 ? 0 : 1;
    const double rs = small == 0 ? r1 : r2, rl = small == 0 ? r2 : r1;
    // The chord of sagitta eps*Rs on each circle.
    h2[small] = 4.0 * e * (2.0 - e) * rs * rs;
    h2[1 - small] = 4.0 * e * rs * (2.0 * rl - e * rs);
    if (ka <= kFlat) h2[0] = hx2;
    if (kb <= kFlat) h2[1] = hx2;
  } else {
    h2[0] = h2[1] = 4.0 * e * (2.0 - e) * std::min(r1 * r1, r2 * r2);
    if (ka <= kFlat || kb <= kFlat) h2[0] = h2[1] = hx2;
  }
  double lambda[3];
  for (int k = 0; k < 2; ++k) {
    double s = std::min(h2[k], hx2);
    if (*hmin > 0) s = std::max(s, *hmin * *hmin);
    lambda[k] = 1.0 / s;
  }
  if (*rmax >= 1.0) {
    const double r2max = *rmax * *rmax;
    if (lambda[0] <= lambda[1])
      lambda[0] = std::max(lambda[0], lambda[1] / r2max);
    else
      lambda[1] = std::max(lambda[1], lambda[0] / r2max);
  }
  lambda[2] = std::max(lambda[0], lambda[1]);
  rebuild(lambda, load3(curv + 1), load3(curv + 5), nrm, met);
  *ierro = 0;
}

void kr_linmetcurv(const int*, const double* eps, const double* hmin, const double* hmax,
                   const double* eval, const double* curv, double* met, int* ierro) {
  const double hx2 = *hmax * *hmax;
  isotropic(*hmax, met);
  *ierro = 0;
  const double kappa = std::fabs(curv[0]);
  if (kappa <= 0) return;
  const P3 b = cross(load3(eval + 3), load3(eval + 6));
  const P3 d = load3(curv + 1);
  if (!(dot(b, b) > 0) || !(dot(d, d) > 0)) {
    *ierro = 1;
    return;
  }
  const P3 w2 = cross(d, (1.0 / std::sqrt(dot(b, b))) * b);
  const P3 w3 = cross(d, w2);
  double h2 = kappa <= kFlat ? hx2 : 4.0 * *eps * (2.0 - *eps) / (kappa * kappa);
  h2 = std::min(h2, hx2);
  if (*hmin > 0) h2 = std::max(h2, *hmin * *hmin);
  const double lambda[3] = {1.0 / h2, 1.0 / hx2, 1.0 / hx2};
  rebuild(lambda, d, w2, w3, met);
}

void kr_surfmet2uvmet(const double* su, const double* sv, const double* met, double* metuv) {
  metuv[0] = tumu3(su, met);
  metuv[1] = tumv3(su, met, sv);
  metuv[2] = tumu3(sv, met);
}

void kr_surfmet(const int* ipoin, const double* eps, const double* hmin, const double* hmax,
                const double* eval, double* met, double* norcad, int* ierro) {
  isotropic(*hmax, met);
  Principal p;
  switch (principal(eval, p)) {
    case Shape::kNullNormal:
      (say("  ## WARNING : KR_SURFMET: DEGENERATED SURFACE AT POINT ") << *ipoin << p.nn).write();
      *ierro = 1;
      return;
    case Shape::kSingularForm:
      (say("  ## WARNING : KR_SURFMET: DEGENERATED SURFACE AT POINT ") << *ipoin << p.det).write();
      *ierro = 2;
      return;
    case Shape::kSolver:
      (say("  ## WARNING : KR_SURFMET: CANNOT COMPUTE EIGENVALUES AT POINT ") << *ipoin).write();
      (say("  INFO ") << p.info).write();
      *ierro = 3;
      return;
    case Shape::kDone:
      break;
  }
  const double d = std::max(4.0 * std::fabs((2.0 - *eps) * *eps), 1e-5);
  const double lbdmin = 1.0 / (*hmax * *hmax);
  const double lbdmax = *hmin > 0 ? 1.0 / (*hmin * *hmin) : std::numeric_limits<double>::infinity();
  double lambda[3];
  for (int k = 0; k < 2; ++k)
    lambda[k] = std::min(std::max(lbdmin, p.kappa[k] * p.kappa[k] / d), lbdmax);
  lambda[2] = lbdmin;
  rebuild(lambda, unit_or_same(p.dir[0]), unit_or_same(p.dir[1]), p.normal, met);
  store(p.normal, norcad);
  *ierro = 0;
}

void kr_surfmetcurvold(const int*, const double* eps, const double* dev, const double* hmin,
                       const double* hmax, const double* eval, const double* curv, double* met,
                       double* norcad, int* ierro) {
  isotropic(*hmax, met);
  const P3 n = cross(load3(eval + 3), load3(eval + 6));
  const double nn = dot(n, n);
  if (!(nn > 0)) {
    *ierro = 1;
    return;
  }
  const P3 nrm = (1.0 / std::sqrt(nn)) * n;
  store(nrm, norcad);
  const double hx2 = *hmax * *hmax, hn2 = *hmin * *hmin, e = *eps;
  const double k[2] = {std::fabs(curv[0]), std::fabs(curv[4])};
  const double r[2] = {1.0 / std::max(k[0], kFlat), 1.0 / std::max(k[1], kFlat)};
  // Raised to hmin, then lowered to hmax; a flat direction takes hmax.
  auto bounded = [&](double h2, int i) {
    return k[i] <= kFlat ? hx2 : std::min(std::max(h2, hn2), hx2);
  };
  const double s = (1.0 - std::cos(*dev * kPi / 180.0)) * r[1];
  const double chord[2] = {bounded(4.0 * e * (2.0 * r[0] - e), 0),
                           bounded(4.0 * e * (2.0 * r[1] - e), 1)};
  const double angular[2] = {bounded(4.0 * std::fabs((2.0 * r[0] - s) * s), 0),
                             bounded(4.0 * std::fabs(s * (2.0 * r[1] - s)), 1)};
  const double l1 = std::max(1.0 / chord[0], 1.0 / angular[0]);
  const double l2 = std::max(1.0 / chord[1], 1.0 / angular[1]);
  const double lt = std::max(l1, l2);
  const double lambda[3] = {lt, lt, 1.0 / hx2};
  rebuild(lambda, load3(curv + 1), load3(curv + 5), nrm, met);
  *ierro = 0;
}

void kr_linmetcurvold(const int*, const double* eps, const double* dev, const double* hmin,
                      const double* hmax, const double*, const double* curv, double* met,
                      int* ierro) {
  const double kappa = std::fabs(curv[0]);
  const double hx2 = *hmax * *hmax;
  double h2 = hx2;
  // No curvature: the two curvature sizes are unbounded and hmax holds.
  if (kappa > 0) {
    const double r = 1.0 / kappa, sd = std::sin(*dev * kPi / 180.0);
    h2 = std::min({4.0 * std::fabs(*eps * (2.0 * r - *eps)), 4.0 * r * r * sd * sd, hx2});
  }
  met[0] = 1.0 / std::max(h2, *hmin * *hmin);
  *ierro = 0;
}

}  // extern "C"
