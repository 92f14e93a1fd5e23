#include "core/cad/inverse_derivatives.h"

#include <cmath>
#include <cstdio>

extern "C" {
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
}

namespace {

constexpr int kMaxInverseOrder = 6;
constexpr int kTri = 28;  // coefficients of a two-variable polynomial of degree 6

constexpr int tri(int n) { return n * (n + 1) / 2; }

// The sum over the partitions (multisets) of the Faa di Bruno formula is the coefficient of a
// truncated power of the forward series, so the powers are formed once per call.
void series_mul_1d(int deg, const double* a, const double* b, double* out) {
  for (int n = 0; n <= deg; ++n) {
    double s = 0.0;
    for (int i = 0; i <= n; ++i) s += a[i] * b[n - i];
    out[n] = s;
  }
}

void series_mul_2d(int deg, const double* a, const double* b, double* out) {
  for (int k = 0; k < tri(deg + 1); ++k) out[k] = 0.0;
  for (int na = 0; na <= deg; ++na)
    for (int ja = 0; ja <= na; ++ja) {
      const double ca = a[tri(na) + ja];
      if (ca == 0.0) continue;
      for (int nb = 0; nb <= deg - na; ++nb)
        for (int jb = 0; jb <= nb; ++jb) out[tri(na + nb) + ja + jb] += ca * b[tri(nb) + jb];
    }
}

bool order_supported(int deg) {
  if (deg <= kMaxInverseOrder) return true;
  std::printf("faa di Bruno formula not implemented for deg %d\n", deg);
  return false;
}

}  // namespace

extern "C" int dravik_ComputeInverseFunctionHighOrderDerivatives1D(int deg, double* eval,
                                                                   double* deriv) {
  if (deg <= 1) return 1;
  if (!order_supported(deg)) return 0;
  // pw[k][n]: coefficient of s^n in (sum_j eval[j] s^j)^k / k!.
  double pw[kMaxInverseOrder + 1][kMaxInverseOrder + 1] = {};
  double x[kMaxInverseOrder + 1] = {};
  for (int j = 1; j <= deg; ++j) x[j] = eval[j];
  pw[0][0] = 1.0;
  for (int k = 1; k <= deg; ++k) {
    series_mul_1d(deg, pw[k - 1], x, pw[k]);
    for (int n = 0; n <= deg; ++n) pw[k][n] /= k;
  }
  // deriv holds true derivatives while the orders are solved upwards.
  for (int n = 2; n <= deg; ++n) {
    const double nf = factorial(n);
    double sum = 0.0;
    for (int k = 1; k < n; ++k) sum += nf * pw[k][n] * deriv[k];
    const double pivot = -nf * pw[n][n];
    deriv[n] = 0.0;
    if (std::fabs(pivot) < 1e-12) return 0;
    deriv[n] = sum / pivot;
  }
  for (int n = 2; n <= deg; ++n) deriv[n] /= factorial(n);
  return 1;
}

extern "C" int dravik_ComputeInverseFunctionHighOrderDerivatives2D(int deg, double evalDar[][36],
                                                                   double deriv[][36]) {
  if (deg <= 1) return 1;
  if (!order_supported(deg)) return 0;
  // pw[p][q]: X^p Y^q / (p! q!) truncated at degree deg, X and Y the forward series.
  double pw[kMaxInverseOrder + 1][kMaxInverseOrder + 1][kTri] = {};
  double x[kTri] = {}, y[kTri] = {};
  for (int k = 1; k < tri(deg + 1); ++k) {
    x[k] = evalDar[0][k];
    y[k] = evalDar[1][k];
  }
  pw[0][0][0] = 1.0;
  for (int p = 0; p <= deg; ++p)
    for (int q = 0; q <= deg - p; ++q) {
      if (p == 0 && q == 0) continue;
      const double* prev = q > 0 ? pw[p][q - 1] : pw[p - 1][0];
      series_mul_2d(deg, prev, q > 0 ? y : x, pw[p][q]);
      const double d = q > 0 ? q : p;
      for (int k = 0; k < tri(deg + 1); ++k) pw[p][q][k] /= d;
    }

  for (int c = 0; c < 2; ++c) {
    for (int n = 2; n <= deg; ++n) {
      double mat[(kMaxInverseOrder + 1) * (kMaxInverseOrder + 1)] = {};
      double rhs[kMaxInverseOrder + 1] = {};
      int ipiv[kMaxInverseOrder + 1];
      const int dim = n + 1;
      // Equation s: the derivative d^(n-s)/du d^s/dv of G_c(F) vanishes.
      for (int s = 0; s <= n; ++s) {
        const double rs = static_cast<double>(factorial(n - s)) * factorial(s);
        for (int p = 0; p <= n; ++p)
          for (int q = 0; q <= n - p; ++q) {
            const double w = rs * pw[p][q][tri(n) + s];
            if (p + q < n)
              rhs[s] += w * deriv[c][tri(p + q) + q];
            else
              mat[s + q * dim] -= w;
          }
      }
      const int nrhs = 1;
      int info = 0;
      dgesv_(&dim, &nrhs, mat, &dim, ipiv, rhs, &dim, &info);
      if (info != 0) return 0;
      for (int q = 0; q <= n; ++q) deriv[c][tri(n) + q] = rhs[q];
    }
    for (int n = 2; n <= deg; ++n)
      for (int q = 0; q <= n; ++q)
        deriv[c][tri(n) + q] /= static_cast<double>(factorial(n - q)) * factorial(q);
  }
  return 1;
}
