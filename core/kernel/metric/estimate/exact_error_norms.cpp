#include "core/kernel/metric/estimate/exact_error_norms.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/services/quality/triangle_quality.h"

namespace {

using dravik::ffmt::List;
using cplx = std::complex<double>;

constexpr double kPi = 3.141592653589793;
constexpr double kHuge = 1.79e308;
constexpr int kRulePoints = 13;

_Complex double to_c(cplx z) {
  _Complex double r;
  __real__ r = z.real();
  __imag__ r = z.imag();
  return r;
}

struct Rule {
  double pts[3 * kRulePoints];
  double w[kRulePoints];
  int n = 7;
  Rule() {
    const int ng = n, mg = kRulePoints;
    kr_gausstri(&ng, &mg, pts, w);
  }
};

// The vertices of one live face.
struct Face {
  int v[3];
};

// The areas of the faces (0 for deleted slots) and their extremes, then, for every live face,
// the rule's weighted sums of nsum squared errors (sums(face, rule, out) returns false for a
// face it cannot measure), times the area, into int_error; the closing lines name `count`.
template <class Sums>
void measure(int nsum, const int* ndimn, const int* nnode, const int* npoin, const int* nface,
             const double* coord, const int* bface, double* aface, double* int_error, int count,
             bool progress, const char* routine, Sums&& sums) {
  const Rule rule;
  const int nf = std::max(*nface, 0), one = 1;
  std::fill(aface, aface + nf, 0.0);
  double amin = 1e30, amax = 0.0;
  airfa(ndimn, nnode, npoin, nface, &one, nface, bface, coord, aface, &amin, &amax);
  (List() << "  maximal face aera " << amax).write();
  (List() << "  minimal face aera " << amin).write();
  std::fill(int_error, int_error + nsum, 0.0);
  const auto fac = dravik::table(bface, *nnode);
  double domain = 0.0;
  int nskip = 0;
  for (int f = 1; f <= nf; ++f) {
    if (progress && f % 1000 == 0) (List() << "  ## 1000 faces dones ").write();
    if (fac(1, f) < 1) continue;
    const Face face{{fac(1, f), fac(2, f), fac(3, f)}};
    double s[4] = {0, 0, 0, 0};
    if (!sums(face, rule, s)) {
      ++nskip;
      continue;
    }
    for (int k = 0; k < nsum; ++k) int_error[k] += aface[f - 1] * s[k];
    domain += aface[f - 1];
  }
  if (nskip > 0)
    (List() << "  ## WARNING: " << routine << ": FACES WITHOUT BOUNDARY POINTS SKIPPED " << nskip)
        .write();
  (List() << " domain size " << domain).write();
  List err;
  err << " error ";
  std::string fin = "  Error-final " + dravik::ffmt::I(count, 10);
  for (int k = 0; k < nsum; ++k) {
    err << std::sqrt(int_error[k]);
    fin += dravik::ffmt::F(std::sqrt(int_error[k]), 12, 8);
  }
  err.write();
  std::printf("%s\n", fin.c_str());
  std::fflush(stdout);
}

// The barycentric combination of the six components of three vertex values.
void interpolate(const double* const u[3], const double* w, double* out) {
  for (int c = 0; c < 6; ++c) out[c] = w[0] * u[0][c] + w[1] * u[1][c] + w[2] * u[2][c];
}

// Squared moduli of the x, y, z differences of two six-component fields, times weight.
void add_component_errors(const double* a, const double* b, double weight, double* s) {
  for (int c = 0; c < 3; ++c) {
    const double re = a[2 * c] - b[2 * c], im = a[2 * c + 1] - b[2 * c + 1];
    s[c] += weight * (re * re + im * im);
  }
}

double norm6(const double* a) {
  double s = 0.0;
  for (int c = 0; c < 6; ++c) s += a[c] * a[c];
  return std::sqrt(s);
}

// Spherical Bessel and Hankel functions of orders 0..n-1 at x.
void spherical(double x, int n, double* j, cplx* h) {
  double jb[32], yb[32];
  const double half = 0.5;
  int nc = 0;
  rjbesl(&x, &half, &n, jb, &nc);
  rybesl(&x, &half, &n, yb, &nc);
  const double f = std::sqrt(kPi / (2.0 * x));
  for (int k = 0; k < n; ++k) {
    j[k] = f * jb[k];
    h[k] = f * cplx(jb[k], yb[k]);
  }
}

}  // namespace

extern "C" {

void kr_gausstri(const int* ngauss, const int* mgauss, double* gauss_pts, double* gauss_weights) {
  const int n = *ngauss;
  if ((n != 3 && n != 7 && n != 13) || n > *mgauss) return;
  int g = 0;
  auto put = [&](double a, double b, double w) {
    gauss_pts[3 * g] = a;
    gauss_pts[3 * g + 1] = b;
    gauss_pts[3 * g + 2] = 1.0 - a - b;
    gauss_weights[g] = w;
    ++g;
  };
  auto rotations = [&](double a, double b, double w) {
    put(a, b, w);
    put(b, a, w);
    put(b, b, w);
  };
  if (n == 3) {
    rotations(0.6666666666666667, 0.1666666666666667, 0.3333333333366634);
  } else if (n == 7) {
    put(1.0 / 3.0, 1.0 / 3.0, 0.225);
    rotations(0.7974269853531, 0.1012865073235, 0.1259391805448);
    rotations(0.0597158717898, 0.4701420641051, 0.1323941527885);
  } else {
    put(1.0 / 3.0, 1.0 / 3.0, -0.1495700444677);
    rotations(0.4793080678419, 0.260345966079, 0.1756152574332);
    rotations(0.8697397941956, 0.0651301029022, 0.0533472356088);
    const double a = 0.6384441885698, b = 0.3128654960049, c = 0.0486903154253, w = 0.0771137608903;
    put(a, b, w);
    put(a, c, w);
    put(b, a, w);
    put(b, c, w);
    put(c, a, w);
    put(c, b, w);
  }
}

_Complex double kr_uexact(const double* kp, const double* mu, const double* ks) {
  const cplx i(0.0, 1.0);
  const cplx u = (1.0 - i * *kp) / (4.0 * *mu * (1.0 - *ks * *ks / 4.0 - i * *kp));
  return to_c(u);
}

void kr_cavexact(const int* ndimn, const int* nnode, const int*, const int* nconr, const int* npoin,
                 const int*, const int* nface, const double* coord, const int* lpoib, const int*,
                 const double* bconr, const double* unkno, const int* bface, const int*,
                 double* aface, double* int_error) {
  const double mu = 2.0, poisson = 0.25;
  const double cs = std::sqrt(0.5 * mu);
  const double ratio = std::sqrt((1.0 - 2.0 * poisson) / (2.0 * (1.0 - poisson)));
  const double cp = cs / ratio;
  const double ks = 3.0 * 3.14159265358979 * (cp / cs), kp = ks * ratio;
  const _Complex double ue = kr_uexact(&kp, &mu, &ks);
  const double rexact = __real__ ue, iexact = __imag__ ue;
  (List() << "  --- exact error on presurized cavity ").write();
  (List() << "      kp " << kp).write();
  (List() << "      ks " << ks).write();
  (List() << "      mu " << mu).write();
  (List() << "  rexact " << rexact).write();
  (List() << "  iexact " << iexact).write();
  const auto bcr = dravik::table(bconr, *nconr);
  const auto sol = dravik::table<6>(unkno);
  measure(3, ndimn, nnode, npoin, nface, coord, bface, aface, int_error, *npoin, false,
          "KR_CAVEXACT", [&](const Face& f, const Rule& r, double* s) {
            int ib[3];
            for (int k = 0; k < 3; ++k) {
              ib[k] = lpoib[f.v[k] - 1];
              // The wall normal lives in the boundary record: a vertex without one is not
              // on the wall.
              if (ib[k] < 1) return false;
            }
            const double* u[3] = {sol.col(f.v[0]), sol.col(f.v[1]), sol.col(f.v[2])};
            for (int g = 0; g < r.n; ++g) {
              const double* w = r.pts + 3 * g;
              double n[3] = {0, 0, 0};
              for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) n[c] += w[k] * bcr(3 + c, ib[k]);
              const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
              if (ln > 0.0)
                for (double& x : n) x /= ln;
              double exact[6], num[6];
              for (int c = 0; c < 3; ++c) {
                exact[2 * c] = -rexact * n[c];
                exact[2 * c + 1] = -iexact * n[c];
              }
              interpolate(u, w, num);
              add_component_errors(num, exact, r.w[g], s);
            }
            return true;
          });
}

void kr_plaexact(const int* ndimn, const int* nnode, const int*, const int*, const int* npoin,
                 const int*, const int* nface, const double* coord, const int*, const int*,
                 const double*, const double*, const int* bface, const int*, double* aface,
                 double* int_error) {
  const double kp = 7.853981633974483, ks = 13.603495231756634;
  (List() << "  --- exact error on plane wave difraction on a unit sphere  ").write();
  (List() << "      kp " << kp).write();
  (List() << "      ks " << ks).write();
  const auto crd = dravik::table<3>(coord);
  measure(4, ndimn, nnode, npoin, nface, coord, bface, aface, int_error, *npoin, true,
          "KR_PLAEXACT", [&](const Face& f, const Rule& r, double* s) {
            double uv[3][6];
            for (int k = 0; k < 3; ++k) anal_cavity(crd.col(f.v[k]), &ks, &kp, uv[k]);
            const double* u[3] = {uv[0], uv[1], uv[2]};
            for (int g = 0; g < r.n; ++g) {
              const double* w = r.pts + 3 * g;
              double x[3] = {0, 0, 0}, exact[6], num[6];
              for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) x[c] += w[k] * crd(c + 1, f.v[k]);
              anal_cavity(x, &ks, &kp, exact);
              interpolate(u, w, num);
              add_component_errors(num, exact, r.w[g], s);
              const double dn = norm6(num) - norm6(exact);
              s[3] += r.w[g] * dn * dn;
            }
            return true;
          });
}

void kr_caverror(const int* ndimn, const int* nnode, const int*, const int*, const int* npoin,
                 const int*, const int* nface, const double* coord, const int*, const int*,
                 const double*, const int* npoi0, const double* unkno, const double* unkn0,
                 const int* bface, const int*, double* aface, double* int_error) {
  const auto sol = dravik::table<6>(unkno);
  const auto ref = dravik::table<6>(unkn0);
  measure(4, ndimn, nnode, npoin, nface, coord, bface, aface, int_error, *npoi0, false,
          "KR_CAVERROR", [&](const Face& f, const Rule& r, double* s) {
            const double* u[3] = {sol.col(f.v[0]), sol.col(f.v[1]), sol.col(f.v[2])};
            const double* u0[3] = {ref.col(f.v[0]), ref.col(f.v[1]), ref.col(f.v[2])};
            for (int g = 0; g < r.n; ++g) {
              const double* w = r.pts + 3 * g;
              double a[6], b[6], d[6];
              interpolate(u0, w, a);
              interpolate(u, w, b);
              add_component_errors(a, b, r.w[g], s);
              for (int c = 0; c < 6; ++c) d[c] = a[c] - b[c];
              s[3] += r.w[g] * norm6(d);
            }
            return true;
          });
}

void anal_cavity(const double* coor, const double* ks, const double* kp, double* u_anal) {
  constexpr int kTerms = 23;
  const double a = *kp, b = *ks;
  const double x = coor[0], y = coor[1], ct = coor[2], st = std::sqrt(x * x + y * y);
  const bool axis = std::fabs(st) <= 1e-8;
  const cplx i(0.0, 1.0), phi0 = 1.0 / (i * a);
  double ja[kTerms + 1], jb[kTerms + 1];
  cplx ha[kTerms + 1], hb[kTerms + 1];
  spherical(a, kTerms + 1, ja, ha);
  spherical(b, kTerms + 1, jb, hb);
  cplx ur = 0.0, ut = 0.0, in = 1.0;  // in = i^n
  double pprev = 0.0;
  for (int n = 0; n < kTerms; ++n, in *= i) {
    const double dn = n, p = pl(&ct, &n);
    const double dp = (n == 0 || axis) ? 0.0 : dn * (ct * p - pprev) / st;
    pprev = p;
    const double e1 = 2.0 * a * ja[n + 1] + (dn * dn - dn - b * b / 2.0) * ja[n];
    const double e4 = (dn - 1.0) * ja[n] - a * ja[n + 1];
    const cplx E11 = 2.0 * a * ha[n + 1] + (dn * dn - dn - b * b / 2.0) * ha[n];
    const cplx E41 = (dn - 1.0) * ha[n] - a * ha[n + 1];
    const cplx E12 = dn * (dn + 1.0) * ((dn - 1.0) * hb[n] - b * hb[n + 1]);
    const cplx E42 = b * hb[n + 1] + (dn * dn - 1.0 - b * b / 2.0) * hb[n];
    const cplx delta = E11 * E42 - E41 * E12;
    const cplx q = in * phi0 / delta;
    const cplx An = -(2.0 * dn + 1.0) * (e1 * E42 - e4 * E12) * q;
    const cplx Bn = (2.0 * dn + 1.0) * (e1 * E41 - e4 * E11) * q;
    const cplx inc = (2.0 * dn + 1.0) * in * phi0;
    ur += p * (inc * (dn * ja[n] - a * ja[n + 1]) + An * (dn * ha[n] - a * ha[n + 1]) +
               Bn * dn * (dn + 1.0) * hb[n]);
    ut += dp * (inc * ja[n] + An * ha[n] + Bn * ((dn + 1.0) * hb[n] - b * hb[n + 1]));
  }
  const double cf = axis ? 0.0 : x / st, sf = axis ? 0.0 : y / st;
  const cplx radial = st * ur + ct * ut;
  const cplx u[3] = {cf * radial, sf * radial, ct * ur - st * ut};
  for (int c = 0; c < 3; ++c) {
    u_anal[2 * c] = u[c].real();
    u_anal[2 * c + 1] = u[c].imag();
  }
}

double pl(const double* x, const int* n) {
  if (*n <= 0) return 1.0;
  double p0 = 1.0, p1 = *x;
  for (int k = 2; k <= *n; ++k) {
    const double p2 = ((2.0 * k - 1.0) * *x * p1 - (k - 1.0) * p0) / k;
    p0 = p1;
    p1 = p2;
  }
  return p1;
}

double besselj(const int* l, const double* alpha, const double* x) {
  constexpr int kTable = 1000;
  if (*l < 0 || *l >= kTable) return 0.0;
  double b[kTable];
  const int nb = *l + 1;
  int ncalc = 0;
  rjbesl(x, alpha, &nb, b, &ncalc);
  return ncalc < 0 ? 0.0 : b[nb - 1];
}

_Complex double besselh(const int* l, const double* alpha, const double* x) {
  constexpr int kTable = 1000;
  if (*l < 0 || *l >= kTable) return to_c(0.0);
  double b[kTable], by[kTable];
  const int nb = *l + 1;
  int ncalc = 0;
  rjbesl(x, alpha, &nb, b, &ncalc);
  const double j = ncalc < 0 ? 0.0 : b[nb - 1];
  rybesl(x, alpha, &nb, by, &ncalc);
  const double yv = ncalc < nb ? (ncalc < 0 ? 0.0 : -kHuge) : by[nb - 1];
  return to_c(cplx(j, yv));
}

void rjbesl(const double* x, const double* alpha, const int* nb, double* b, int* ncalc) {
  const double xv = *x, al = *alpha;
  const int n = *nb;
  if (!(n > 0 && xv >= 0.0 && xv <= 1e4 && al >= 0.0 && al < 1.0)) {
    if (n > 0) b[0] = 0.0;
    *ncalc = std::min(n, 0) - 1;
    return;
  }
  *ncalc = n;
  if (xv == 0.0) {
    std::fill(b, b + n, 0.0);
    if (al == 0.0) b[0] = 1.0;
    return;
  }
  // Backward recurrence from far enough above both the orders asked and the turning point
  // (order x), where the wanted solution dominates; scaled to the two lowest orders, of which
  // at least one is well away from a zero.
  const double top = std::max<double>(n, xv) + 15.0 + 13.0 * std::cbrt(xv);
  const int m = static_cast<int>(top) + 1;
  double jn1 = 0.0, jn = 1e-280;
  for (int k = m; k >= 1; --k) {
    // jn holds J of order al + k (unscaled), jn1 of order al + k + 1.
    const double jm = 2.0 * (al + k) / xv * jn - jn1;
    jn1 = jn;
    jn = jm;
    if (k - 1 < n) b[k - 1] = jn;
    if (std::fabs(jn) > 1e250) {
      const double s = 1e-250;
      jn *= s;
      jn1 *= s;
      for (int q = k - 1; q < n; ++q) b[q] *= s;
    }
  }
  const double low0 = b[0], low1 = n > 1 ? b[1] : jn1;
  const double j0 = std::cyl_bessel_j(al, xv), j1 = std::cyl_bessel_j(al + 1.0, xv);
  const double scale = std::fabs(j0) >= std::fabs(j1) ? j0 / low0 : j1 / low1;
  for (int q = 0; q < n; ++q) b[q] *= scale;
}

void rybesl(const double* x, const double* alpha, const int* nb, double* by, int* ncalc) {
  const double xv = *x, al = *alpha;
  const int n = *nb;
  if (!(n > 0 && xv > 0.0 && xv < 1e8 && al >= 0.0 && al < 1.0)) {
    if (n > 0) by[0] = 0.0;
    *ncalc = std::min(n, 0) - 1;
    return;
  }
  // Forward recurrence in the order is stable for Y; it stops before a value overflows.
  double y0 = std::cyl_neumann(al, xv);
  int k = 0;
  if (!std::isfinite(y0) || std::fabs(y0) > kHuge) {
    by[0] = -kHuge;
    *ncalc = 0;
    return;
  }
  by[k++] = y0;
  if (n > 1) {
    const double y1 = std::cyl_neumann(al + 1.0, xv);
    if (std::isfinite(y1) && std::fabs(y1) <= kHuge) by[k++] = y1;
  }
  for (; k >= 2 && k < n; ++k) {
    const double yn = 2.0 * (al + k - 1) / xv * by[k - 1] - by[k - 2];
    if (!std::isfinite(yn) || std::fabs(yn) > kHuge) break;
    by[k] = yn;
  }
  *ncalc = k;
}

}  // extern "C"
