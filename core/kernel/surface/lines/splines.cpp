#include "core/kernel/surface/lines/splines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"

namespace {

using dravik::detail::say;
using dravik::detail::SplinePoint;

constexpr double kSplineFloor = 1e-12;

double floor_h(double h) { return std::max(h, kSplineFloor); }

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The spline point at t, t clamped to the end parameter so that a search never asks beyond it.
struct Curve {
  int ndimn, npasp, npoli;
  const double* splin;
  double tend() const { return splin[static_cast<long>(npasp) * (npoli - 1)]; }
  double dist(double t, const double* p) const {
    double x[3];
    const double tc = std::min(t, tend());
    cotpara(&ndimn, &npasp, &npoli, splin, x, &tc);
    return dist3(x, p);
  }
};

// The pattern search shared by fitpara and fitpara2.
double refine(const Curve& c, const double* p, double t, double s) {
  const double T = c.tend();
  for (int round = 0; round < 1000; ++round) {
    const double d = c.dist(t, p);
    if (d < 1e-5 * T) break;
    if (c.dist(t + s, p) < d) {
      t += 0.5 * s;
      if (t > T) {
        s *= 0.5;
        t = T;
      }
    } else {
      s *= 0.5;
      if (s < 1e-6 * T) break;
      t = std::max(0.0, t - s);
    }
  }
  return t;
}

}  // namespace

namespace dravik::detail {

SplinePoint spline_piece_at(const double* splin, int npasp, int k, double delta) {
  const double* col = splin + static_cast<long>(npasp) * (k - 1);
  SplinePoint p;
  for (int c = 0; c < 3; ++c) {
    const double a3 = col[4 * c + 1], a2 = col[4 * c + 2], a1 = col[4 * c + 3], a0 = col[4 * c + 4];
    p.x[c] = ((a3 * delta + a2) * delta + a1) * delta + a0;
    p.d1[c] = (3 * a3 * delta + 2 * a2) * delta + a1;
    p.d2[c] = 6 * a3 * delta + 2 * a2;
  }
  return p;
}

double spline_radius(const SplinePoint& p, double straight) {
  const double* a = p.d1;
  const double* b = p.d2;
  const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2],
               cz = a[0] * b[1] - a[1] * b[0];
  const double cr = std::sqrt(cx * cx + cy * cy + cz * cz);
  if (cr <= kSplineFloor) return straight;
  const double v = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return v * v * v / cr;
}

}  // namespace dravik::detail

extern "C" {

void csplin(const int* ndimn, const int* npasp, const int* nppli, double* splin) {
  const int nd = *ndimn, np = *npasp, n = *nppli;
  if (n < 1) return;
  auto s = dravik::table(splin, np, n);
  std::vector<double> P(static_cast<size_t>(nd) * n), M(static_cast<size_t>(nd) * n, 0.0);
  auto pt = [&](int c, int k) -> double& { return P[static_cast<size_t>(nd) * (k - 1) + c - 1]; };
  auto m2 = [&](int c, int k) -> double& { return M[static_cast<size_t>(nd) * (k - 1) + c - 1]; };
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c <= nd; ++c) pt(c, k) = s(np - nd + c, k);
  s(1, 1) = 0;
  for (int k = 2; k <= n; ++k) {
    double d2 = 0;
    for (int c = 1; c <= nd; ++c) d2 += (pt(c, k) - pt(c, k - 1)) * (pt(c, k) - pt(c, k - 1));
    s(1, k) = s(1, k - 1) + std::sqrt(d2);
  }
  auto h = [&](int k) { return s(1, k + 1) - s(1, k); };
  // Second derivatives at the interior points: tridiagonal, no pivoting; M_1 = M_n = 0.
  if (n > 2) {
    std::vector<double> diag(n + 1, 0.0), rhs(static_cast<size_t>(nd) * (n + 1), 0.0);
    auto r = [&](int c, int i) -> double& { return rhs[static_cast<size_t>(nd) * i + c - 1]; };
    for (int i = 2; i <= n - 1; ++i) {
      diag[i] = 2 * (h(i - 1) + h(i));
      for (int c = 1; c <= nd; ++c)
        r(c, i) = 6 * ((pt(c, i + 1) - pt(c, i)) / floor_h(h(i)) -
                       (pt(c, i) - pt(c, i - 1)) / floor_h(h(i - 1)));
    }
    std::vector<double> inv(n + 1, 0.0);
    for (int i = 2; i <= n - 1; ++i) {
      if (i > 2) {
        const double f = h(i - 1) * inv[i - 1];
        diag[i] -= f * h(i - 1);
        for (int c = 1; c <= nd; ++c) r(c, i) -= f * r(c, i - 1);
      }
      inv[i] = std::fabs(diag[i]) <= kSplineFloor ? 0.0 : 1.0 / diag[i];
    }
    for (int i = n - 1; i >= 2; --i)
      for (int c = 1; c <= nd; ++c) {
        const double up = i < n - 1 ? h(i) * m2(c, i + 1) : 0.0;
        m2(c, i) = (r(c, i) - up) * inv[i];
      }
  }
  for (int k = 1; k < n; ++k) {
    const double hk = h(k), ih = 1.0 / floor_h(hk);
    for (int c = 1; c <= nd; ++c) {
      const double mk = m2(c, k), mk1 = m2(c, k + 1);
      s(4 * c - 2, k) = (mk1 - mk) * ih / 6;
      s(4 * c - 1, k) = mk / 2;
      s(4 * c, k) = (pt(c, k + 1) - pt(c, k)) * ih - hk * (mk1 + 2 * mk) / 6;
      s(4 * c + 1, k) = pt(c, k);
    }
  }
  for (int c = 1; c <= nd; ++c) {
    s(4 * c - 2, n) = s(4 * c - 1, n) = s(4 * c, n) = 0;
    s(4 * c + 1, n) = pt(c, n);
  }
}

void cvpcubic(const int* /*ndimn*/, const int* npasp, const int* npoli, const double* splin,
              double* cv, double* /*dspli*/) {
  const int np = *npasp, n = *npoli;
  constexpr double kStraight = 1e13;
  if (n < 2) {
    if (n == 1) cv[0] = kStraight;
    return;
  }
  auto t = [&](int k) { return splin[static_cast<long>(np) * (k - 1)]; };
  using dravik::detail::spline_piece_at;
  using dravik::detail::spline_radius;
  cv[0] = spline_radius(spline_piece_at(splin, np, 1, 0.5 * (t(2) - t(1))), kStraight);
  for (int k = 2; k <= n - 1; ++k)
    cv[k - 1] = spline_radius(spline_piece_at(splin, np, k, 0.0), kStraight);
  cv[n - 1] = spline_radius(spline_piece_at(splin, np, n - 1, 0.5 * (t(n) - t(n - 1))), kStraight);
}

void cotpara(const int* /*ndimn*/, const int* npasp, const int* npoli, const double* splin,
             double* cpoin, const double* tpara) {
  const int np = *npasp, n = *npoli;
  const double tp = *tpara;
  auto t = [&](int k) { return splin[static_cast<long>(np) * (k - 1)]; };
  if (tp > t(n)) {
    (say("  ## ERROR: INVALID INPUT PARMETER ") << tp).write();
    (say("  tpara > tparamax ") << t(n)).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  int k = 1;
  if (n >= 2) {
    if (tp >= t(n - 1)) {
      k = n - 1;
    } else {
      // The last piece whose start is not after tp (the first for a parameter below t_1).
      int lo = 1, hi = n - 1;
      while (lo < hi) {
        const int m = (lo + hi + 1) / 2;
        if (t(m) <= tp)
          lo = m;
        else
          hi = m - 1;
      }
      k = lo;
    }
    if (!(t(k) <= tp && tp <= t(k + 1))) {
      (say("  ## ERROR: INVALID INTERVAL FOR PARAMETER ") << tp).write();
      (say("  INTERVAL FOUND ") << t(k) << t(k + 1)).write();
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
  }
  const auto p = dravik::detail::spline_piece_at(splin, np, k, tp - t(k));
  for (int c = 0; c < 3; ++c) cpoin[c] = p.x[c];
}

void cvtpara(const int* /*ndimn*/, const int* npasp, const int* npoli, const double* splin,
             double* cpoin, double* cv, const double* tpara) {
  const int np = *npasp, n = *npoli;
  const double tp = *tpara;
  auto t = [&](int k) { return splin[static_cast<long>(np) * (k - 1)]; };
  int k = std::max(1, n - 1);
  for (int j = 1; j <= n - 1; ++j)
    if (t(j + 1) >= tp) {
      k = j;
      break;
    }
  const auto p = dravik::detail::spline_piece_at(splin, np, k, tp - t(k));
  for (int c = 0; c < 3; ++c) cpoin[c] = p.x[c];
  *cv = dravik::detail::spline_radius(p, -1.0);
}

void fitpara(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
             const double* cintp, double* tpara) {
  const Curve c{*ndimn, *npasp, *npoli, splin};
  const int n = *npoli;
  auto t = [&](int k) { return splin[static_cast<long>(c.npasp) * (k - 1)]; };
  if (n < 2) {
    *tpara = n == 1 ? t(1) : 0.0;
    return;
  }
  double best = 1e10, hmax = 0;
  int kbest = 1;
  for (int k = 1; k <= n - 1; ++k) {
    const double hk = t(k + 1) - t(k);
    hmax = std::max(hmax, hk);
    for (int j = 1; j <= 10; ++j) {
      const double d = c.dist(t(k) + j * hk / 10, cintp);
      if (d < best) {
        best = d;
        kbest = k;
      }
    }
  }
  *tpara = refine(c, cintp, t(kbest), 0.5 * hmax);
}

void fitpara2(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
              const double* cintp, double* tpara) {
  const Curve c{*ndimn, *npasp, *npoli, splin};
  const int n = *npoli;
  if (n < 2) return;
  const double span = c.tend() - splin[0];
  *tpara = refine(c, cintp, *tpara, span / (2.0 * n));
}

void csplerr(const int* /*ndimn*/, const int* /*npoin*/, const int* /*nlinp*/,
             const double* /*coord*/, const int* /*linp*/, const int* /*npasp*/,
             const int* /*nposp*/, const double* /*splin*/, double* /*err*/) {}

}  // extern "C"
