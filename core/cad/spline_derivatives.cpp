#include "core/cad/spline_derivatives.h"

#include <algorithm>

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
