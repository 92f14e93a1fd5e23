#include "core/cad/spline_derivatives.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMaxBasis = DRAVIK_SPLINE_MAXBASIS;
constexpr int kDegreeStatus = -23;  // the CAD library's status for an unsupported order

}  // namespace

extern "C" double BinomialCoefficient(int i, int j) {
  if (i < 0 || j < 0) return 0.0;
  const int n = i + j;
  const int k = std::min(i, j);
  // Each partial product is itself a binomial, so the integer run is exact until it overflows
  // 128 bits (n around 125); beyond that the real product keeps full relative precision.
  if (n <= 120) {
    unsigned __int128 r = 1;
    for (int m = 1; m <= k; ++m)
      r = r * static_cast<unsigned>(n - k + m) / static_cast<unsigned>(m);
    return static_cast<double>(r);
  }
  double r = 1.0;
  for (int m = 1; m <= k; ++m) r = r * (n - k + m) / m;
  return r;
}

extern "C" int DersBasisFuns(int i, int p, double u, const double* knots, int der,
                             double ders[][DRAVIK_SPLINE_MAXBASIS]) {
  if (p < 0 || p >= kMaxBasis || der < 0) return kDegreeStatus;
  const double* U = knots;
  double ndu[kMaxBasis][kMaxBasis];
  double left[kMaxBasis], right[kMaxBasis];
  double a[2][kMaxBasis];

  // Basis functions in the upper triangle of ndu, knot differences in the lower one.
  ndu[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - U[i + 1 - j];
    right[j] = U[i + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = ndu[r][j - 1] / ndu[j][r];
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  for (int j = 0; j <= p; ++j) ders[0][j] = ndu[j][p];

  const int n = std::min(der, p);
  for (int r = 0; r <= p; ++r) {
    int s1 = 0, s2 = 1;
    a[0][0] = 1.0;
    for (int k = 1; k <= n; ++k) {
      double d = 0.0;
      const int rk = r - k, pk = p - k;
      if (r >= k) {
        a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
        d = a[s2][0] * ndu[rk][pk];
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = r - 1 <= pk ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
        d += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
        d += a[s2][k] * ndu[r][pk];
      }
      ders[k][r] = d;
      std::swap(s1, s2);
    }
  }
  double f = p;
  for (int k = 1; k <= n; ++k) {
    for (int j = 0; j <= p; ++j) ders[k][j] *= f;
    f *= p - k;
  }
  // The basis functions are polynomials of degree p on the span.
  for (int k = n + 1; k <= der; ++k)
    for (int j = 0; j <= p; ++j) ders[k][j] = 0.0;
  return 0;
}

extern "C" void EG_EvaluateQuotientRule_zor(int dim, int der_count, int v_stride, double* v) {
  const double inv = 1.0 / v[dim];
  for (int k = 0; k < (der_count + 1) * v_stride; ++k) v[k] *= inv;
  // Leibniz on x = w f: f^(n) = x^(n)/w - sum_{j<n} binom(n, j) (w^(n-j)/w) f^(j).
  for (int n = 1; n <= der_count; ++n) {
    double* fn = v + n * v_stride;
    for (int j = 0; j < n; ++j) {
      const double c = BinomialCoefficient(j, n - j) * v[(n - j) * v_stride + dim];
      const double* fj = v + j * v_stride;
      for (int d = 0; d < dim; ++d) fn[d] -= c * fj[d];
    }
  }
}

extern "C" void EG_EvaluateQuotientRule2_zor(int dim, int der_count, int v_stride, double* v) {
  auto rec = [&](int i, int j) { return v + ((i + j) * (i + j + 1) / 2 + j) * v_stride; };
  const double inv = 1.0 / v[dim];
  const int nrec = (der_count + 1) * (der_count + 2) / 2;
  for (int k = 0; k < nrec; ++k)
    for (int c = 0; c <= dim; ++c) v[k * v_stride + c] *= inv;
  for (int n = 1; n <= der_count; ++n) {
    for (int j = 0; j <= n; ++j) {
      const int i = n - j;
      double* f = rec(i, j);
      for (int a = 0; a <= i; ++a) {
        for (int b = 0; b <= j; ++b) {
          if (a == 0 && b == 0) continue;
          const double c =
              BinomialCoefficient(a, i - a) * BinomialCoefficient(b, j - b) * rec(a, b)[dim];
          const double* g = rec(i - a, j - b);
          for (int d = 0; d < dim; ++d) f[d] -= c * g[d];
        }
      }
    }
  }
}

namespace {

constexpr int kBadFlag = -21;
constexpr int kDegreeLimit = 25;     // degrees from here on do not fit the basis table
constexpr int kMaxRationalDer = 25;  // homogeneous records held for rational geometry

// Knot span of t, clamped to the first and last non-empty spans.
int spline_find_span(int p, int nK, const double* U, double t) {
  const int n = nK - p - 1;
  if (t <= U[p]) return p;
  if (t >= U[n]) return n - 1;
  int low = p, high = n, mid = (low + high) / 2;
  while (t < U[mid] || t >= U[mid + 1]) {
    if (t < U[mid])
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  return mid;
}

// B-spline curve of dimension dim (2 or 3); the output is zeroed first.
int spline_curve_derivs(const char* name, int dim, int der, int flag, int p, int nCP, int nK,
                        const double* data, double t, double* deriv) {
  for (int k = 0; k < (der + 1) * dim; ++k) deriv[k] = 0.0;
  if (flag != 0 && flag != 2) {
    std::printf(" %s: flag = %d!\n", name, flag);
    return kBadFlag;
  }
  if (p >= kDegreeLimit) {
    std::printf(" %s: degree %d >= %d!\n", name, p, kDegreeLimit);
    return kDegreeStatus;
  }
  if (flag == 2 && der > kMaxRationalDer) return kDegreeStatus;
  const double* U = data;
  const double* P = data + nK;
  const double* W = P + dim * nCP;
  const int m = std::min(der, p);
  const int span = spline_find_span(p, nK, U, t);
  double ders[kMaxBasis][kMaxBasis];
  if (DersBasisFuns(span, p, t, U, m, ders) != 0) return kDegreeStatus;
  if (flag == 0) {
    for (int k = 0; k <= m; ++k)
      for (int r = 0; r <= p; ++r)
        for (int d = 0; d < dim; ++d)
          deriv[k * dim + d] += ders[k][r] * P[(span - p + r) * dim + d];
    return 0;
  }
  // Homogeneous (w P, w); its derivatives above p vanish on the span.
  double rec[(kMaxRationalDer + 1) * 4] = {};
  const int stride = dim + 1;
  for (int k = 0; k <= m; ++k)
    for (int r = 0; r <= p; ++r) {
      const int i = span - p + r;
      const double bw = ders[k][r] * W[i];
      for (int d = 0; d < dim; ++d) rec[k * stride + d] += bw * P[i * dim + d];
      rec[k * stride + dim] += bw;
    }
  EG_EvaluateQuotientRule_zor(dim, der, stride, rec);
  for (int k = 0; k <= der; ++k)
    for (int d = 0; d < dim; ++d) deriv[k * dim + d] = rec[k * stride + d];
  return 0;
}

// B-spline surface, the data laid out as the CAD layer stores it; the output is zeroed first.
int spline_surface_derivs(int der, const int* header, const double* data, const double* uv,
                          double* deriv) {
  const int nblk = (der + 1) * (der + 2) / 2;
  for (int k = 0; k < 3 * nblk; ++k) deriv[k] = 0.0;
  const int flag = header[0], p = header[1], nCPu = header[2], nKu = header[3];
  const int q = header[4], nCPv = header[5], nKv = header[6];
  if (flag != 0 && flag != 2) {
    std::printf(" EG_spline2dDeriv: flag = %d!\n", flag);
    return kBadFlag;
  }
  if (p >= kDegreeLimit) {
    std::printf(" EG_spline2dDeriv: degreeU %d >= %d!\n", p, kDegreeLimit);
    return kDegreeStatus;
  }
  if (q >= kDegreeLimit) {
    std::printf(" EG_spline2dDeriv: degreeV %d >= %d!\n", q, kDegreeLimit);
    return kDegreeStatus;
  }
  if (flag == 2 && der > kMaxRationalDer) return kDegreeStatus;
  const double* Uk = data;
  const double* Vk = data + nKu;
  const double* P = Vk + nKv;
  const double* W = P + 3 * nCPu * nCPv;
  const int mu = std::min(der, p), mv = std::min(der, q);
  const int su = spline_find_span(p, nKu, Uk, uv[0]);
  const int sv = spline_find_span(q, nKv, Vk, uv[1]);
  double Nu[kMaxBasis][kMaxBasis], Nv[kMaxBasis][kMaxBasis];
  if (DersBasisFuns(su, p, uv[0], Uk, mu, Nu) != 0) return kDegreeStatus;
  if (DersBasisFuns(sv, q, uv[1], Vk, mv, Nv) != 0) return kDegreeStatus;
  const int stride = flag == 2 ? 4 : 3;
  // Rational records hold (w P, w) per block; polynomial ones are the output itself.
  double rec[(kMaxRationalDer + 1) * (kMaxRationalDer + 2) / 2 * 4];
  double* out = flag == 2 ? rec : deriv;
  if (flag == 2)
    for (int k = 0; k < 4 * nblk; ++k) rec[k] = 0.0;
  double temp[kMaxBasis][4];
  for (int k = 0; k <= mu; ++k)
    for (int l = 0; l <= std::min(mv, der - k); ++l) {
      for (int s = 0; s <= q; ++s) {
        for (int d = 0; d < stride; ++d) temp[s][d] = 0.0;
        for (int r = 0; r <= p; ++r) {
          const int i = (su - p + r) + (sv - q + s) * nCPu;
          const double w = flag == 2 ? W[i] : 1.0;
          const double b = Nu[k][r] * w;
          for (int d = 0; d < 3; ++d) temp[s][d] += b * P[3 * i + d];
          if (flag == 2) temp[s][3] += b;
        }
      }
      double* blk = out + stride * ((k + l) * (k + l + 1) / 2 + l);
      for (int s = 0; s <= q; ++s)
        for (int d = 0; d < stride; ++d) blk[d] += Nv[l][s] * temp[s][d];
    }
  if (flag == 2) {
    EG_EvaluateQuotientRule2_zor(3, der, 4, rec);
    for (int k = 0; k < nblk; ++k)
      for (int d = 0; d < 3; ++d) deriv[3 * k + d] = rec[4 * k + d];
  }
  return 0;
}

// Bezier curve as a clamped B-spline; the degree follows the control point count.
int bezier_curve_derivs(const char* name, int dim, int der, const int* header, const double* data,
                        double t, double* deriv) {
  const int flag = header[0], nCP = header[2];
  if (flag != 0 && flag != 2) {
    std::printf(" %s: flag = %d!\n", name, flag);
    return kBadFlag;
  }
  if (nCP - 1 < 1) {
    std::printf(" %s: degree %d <= 0!\n", name, nCP - 1);
    return kDegreeStatus;
  }
  if (nCP - 1 > kDegreeLimit - 1) {
    std::printf(" %s: degree %d >= %d!\n", name, nCP - 1, kDegreeLimit);
    return kDegreeStatus;
  }
  double work[2 * kMaxBasis + 4 * kMaxBasis];
  for (int k = 0; k < nCP; ++k) {
    work[k] = 0.0;
    work[nCP + k] = 1.0;
  }
  const int nreal = (flag == 2 ? dim + 1 : dim) * nCP;
  for (int k = 0; k < nreal; ++k) work[2 * nCP + k] = data[k];
  return spline_curve_derivs(name, dim, der, flag, nCP - 1, nCP, 2 * nCP, work, t, deriv);
}

}  // namespace

extern "C" int EG_spline1dDeriv(int der, const int* header, const double* data, double t,
                                double* deriv) {
  return spline_curve_derivs("EG_spline1dDeriv", 3, der, header[0], header[1], header[2], header[3],
                             data, t, deriv);
}

extern "C" int EG_splinePCDeriv(int der, const int* header, const double* data, double t,
                                double* deriv) {
  return spline_curve_derivs("EG_splinePCDeriv", 2, der, header[0], header[1], header[2], header[3],
                             data, t, deriv);
}

extern "C" int EG_spline2dDeriv(int der, const int* header, const double* data, const double* uv,
                                double* deriv) {
  return spline_surface_derivs(der, header, data, uv, deriv);
}

extern "C" int EG_bezier1dDeriv(int deg, const int* header, const double* data, double t,
                                double* deriv) {
  return bezier_curve_derivs("EG_bezier1dDeriv", 3, deg, header, data, t, deriv);
}

extern "C" int EG_bezierPCDeriv(int deg, const int* header, const double* data, double t,
                                double* deriv) {
  return bezier_curve_derivs("EG_bezierPCDeriv", 2, deg, header, data, t, deriv);
}

extern "C" int EG_bezier2dDeriv(int deg, const int* header, const double* data, const double* uv,
                                double* deriv) {
  const int flag = header[0], nCPu = header[2], nCPv = header[4];
  if (flag != 0 && flag != 2) {
    std::printf(" EG_bezier2dDeriv: flag = %d!\n", flag);
    return kBadFlag;
  }
  if (nCPu - 1 > kDegreeLimit - 1 || nCPv - 1 > kDegreeLimit - 1) {
    std::printf(" EG_bezier2dDeriv: degree %d or %d >= %d!\n", nCPu - 1, nCPv - 1, kDegreeLimit);
    return kDegreeStatus;
  }
  if (nCPu < 1 || nCPv < 1) return kDegreeStatus;
  double work[2 * kMaxBasis + 2 * kMaxBasis + 4 * kMaxBasis * kMaxBasis];
  double* w = work;
  for (int k = 0; k < nCPu; ++k) *w++ = 0.0;
  for (int k = 0; k < nCPu; ++k) *w++ = 1.0;
  for (int k = 0; k < nCPv; ++k) *w++ = 0.0;
  for (int k = 0; k < nCPv; ++k) *w++ = 1.0;
  const int nreal = (flag == 2 ? 4 : 3) * nCPu * nCPv;
  for (int k = 0; k < nreal; ++k) *w++ = data[k];
  const int sheader[7] = {flag, nCPu - 1, nCPu, 2 * nCPu, nCPv - 1, nCPv, 2 * nCPv};
  return spline_surface_derivs(deg, sheader, work, uv, deriv);
}
