#include "ruzarezo/element_kernel/quadrature.h"

#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"

namespace {

constexpr int kMaxOrder = 64;

[[noreturn]] void illegal_order(int norder, const char* legal) {
  std::printf("Illegal value of NORDER = %d \n", norder);
  std::printf("%s\n", legal);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// P_n^(0,beta)(x) and P_{n-1}^(0,beta)(x) by the three-term recurrence.
void jacobi(int n, long double beta, long double x, long double& pn, long double& pm) {
  long double p0 = 1, p1 = ((beta + 2) * x - beta) / 2;
  if (n == 0) {
    pn = p0, pm = 0;
    return;
  }
  for (int k = 2; k <= n; ++k) {
    const long double s = 2 * k + beta;
    const long double a = 2 * k * (k + beta) * (s - 2);
    const long double b = (s - 1) * (s * (s - 2) * x - beta * beta);
    const long double c = 2 * (k - 1) * (k + beta - 1) * s;
    const long double p2 = (b * p1 - c * p0) / a;
    p0 = p1, p1 = p2;
  }
  pn = p1, pm = p0;
}

// d/dx P_n^(0,beta) from P_n and P_{n-1}.
long double jacobi_slope(int n, long double beta, long double x, long double pn, long double pm) {
  const long double s = 2 * n + beta;
  return (n * (-beta - s * x) * pn + 2 * n * (n + beta) * pm) / (s * (1 - x * x));
}

// The n-point Gauss rule for the weight (1 + x)^beta on [-1, 1], at entries 1..n: the roots of
// P_n^(0,beta) by Newton's method with the roots found so far divided out, in extended
// precision, and the weights 2^(beta+1) / ((1 - x^2) P_n'(x)^2). The result is the published
// rule to the last bit of a double.
void gauss_jacobi(int n, int beta, double* xtab, double* weight) {
  long double root[kMaxOrder];
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int i = 0; i < n; ++i) {
    long double x = -std::cos(pi * (i + 0.75L) / (n + 0.5L));
    for (int it = 0; it < 200; ++it) {
      long double pn, pm;
      jacobi(n, beta, x, pn, pm);
      const long double slope = jacobi_slope(n, beta, x, pn, pm);
      long double defl = 0;
      for (int j = 0; j < i; ++j) defl += 1 / (x - root[j]);
      const long double dx = pn / (slope - pn * defl);
      x -= dx;
      if (std::fabs(dx) <= 1e-19L * (1 + std::fabs(x))) break;
    }
    root[i] = x;
  }
  // Deflation finds the roots in no particular order.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && root[j - 1] > root[j]; --j) std::swap(root[j - 1], root[j]);
  for (int i = 0; i < n; ++i) {
    long double pn, pm;
    const long double x = root[i];
    jacobi(n, beta, x, pn, pm);
    const long double slope = jacobi_slope(n, beta, x, pn, pm);
    xtab[i + 1] = static_cast<double>(x);
    weight[i + 1] = static_cast<double>(std::ldexp(1.0L, beta + 1) / ((1 - x * x) * slope * slope));
  }
}

}  // namespace

namespace dravik::detail {

int reference_rule(int dim, int norder, std::vector<double>& xyz, std::vector<double>& wgt) {
  const int in = norder >= 1 && norder <= 9 ? norder : 1;
  const int most = dim == 3 ? in * in * in : in * in;
  xyz.assign(static_cast<size_t>(most) * dim, 0.0);
  wgt.assign(most, 0.0);
  int n = 0;
  if (dim == 2)
    ini_tria_prod(norder, &n, xyz.data(), wgt.data());
  else
    ini_tetra_prod(norder, &n, xyz.data(), wgt.data());
  // Without a rule there is nothing to integrate with.
  if (n == 0) dravik::raise_exit(DRAVIK_EXIT_ERROR);
  return n;
}

}  // namespace dravik::detail

extern "C" {

void legendre_set(int norder, double* xtab, double* weight) {
  if (!((norder >= 1 && norder <= 20) || norder == 32 || norder == 64))
    illegal_order(norder, "Legal values are 1 to 20, 32 or 64 ");
  gauss_jacobi(norder, 0, xtab, weight);
}

void legendre_set_x1(int norder, double* xtab, double* weight) {
  if (norder < 1 || norder > 9) illegal_order(norder, "Legal values are 1 to 9 ");
  gauss_jacobi(norder, 1, xtab, weight);
}

void legendre_set_x2(int norder, double* xtab, double* weight) {
  if (norder < 1 || norder > 9) illegal_order(norder, "Legal values are 1 to 9 ");
  gauss_jacobi(norder, 2, xtab, weight);
}

void rule_adjust(double a, double b, double c, double d, int norder, double* x, double* w) {
  for (int i = 1; i <= norder; ++i) {
    x[i] = ((b - x[i]) * c + (x[i] - a) * d) / (b - a);
    w[i] = w[i] * (d - c) / (b - a);
  }
}

void ini_tria_prod(int norder, int* nbrGauPnt, double* xyz, double* weight) {
  if (norder < 1 || norder > 9) {
    std::printf("  WRONG ORDER %d, MUST BE IN [1-9]\n", norder);
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  const int n = norder;
  double u[10], a[10], v[10], b[10];
  legendre_set(n, u, a);
  legendre_set_x1(n, v, b);
  rule_adjust(-1, 1, 0, 1, n, u, a);
  rule_adjust(-1, 1, 0, 1, n, v, b);
  for (int i = 1; i <= n; ++i) b[i] *= 0.5;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int p = i * n + j;
      xyz[2 * p] = u[j + 1] * v[i + 1];
      xyz[2 * p + 1] = v[i + 1] - u[j + 1] * v[i + 1];
      weight[p] = a[j + 1] * b[i + 1];
    }
  *nbrGauPnt = n * n;
}

void ini_tetra_prod(int norder, int* nbrGauPnt, double* xyz, double* weight) {
  if (norder < 1 || norder > 9) {
    // A count left as it was would be read by callers as a rule.
    std::printf("WRONG ORDER %d, MUST BE IN [1-9]\n", norder);
    *nbrGauPnt = 0;
    return;
  }
  const int n = norder;
  double h[10], a[10], t[10], b[10], s[10], c[10];
  legendre_set(n, h, a);
  legendre_set_x1(n, t, b);
  legendre_set_x2(n, s, c);
  rule_adjust(-1, 1, 0, 1, n, h, a);
  rule_adjust(-1, 1, 0, 1, n, t, b);
  rule_adjust(-1, 1, 0, 1, n, s, c);
  for (int i = 1; i <= n; ++i) b[i] *= 0.5, c[i] *= 0.25;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        const int p = (i * n + j) * n + k;
        xyz[3 * p] = (1 - t[j + 1]) * s[k + 1];
        xyz[3 * p + 1] = (1 - h[i + 1]) * t[j + 1] * s[k + 1];
        xyz[3 * p + 2] = h[i + 1] * t[j + 1] * s[k + 1];
        weight[p] = a[i + 1] * b[j + 1] * c[k + 1];
      }
  *nbrGauPnt = n * n * n;
}

void ini_square_prod(int norder, double a, double b, double c, double d, int* nbrPts,
                     double2d* xygaus, double* weight) {
  double xi[kMaxOrder + 1], om[kMaxOrder + 1];
  legendre_set(norder, xi, om);
  const int n = norder;
  *nbrPts = n * n;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int p = 1 + i * n + j;
      xygaus[p][0] = (b - a) / 2 * xi[i + 1] + (a + b) / 2;
      xygaus[p][1] = (d - c) / 2 * xi[j + 1] + (c + d) / 2;
      weight[p] = om[i + 1] * om[j + 1] * (b - a) * (d - c) / 4;
    }
}

}  // extern "C"
