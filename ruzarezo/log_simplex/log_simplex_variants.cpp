#include "ruzarezo/log_simplex/log_simplex_variants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/foundation/exit.h"
#include "ruzarezo/log_simplex/linear_program.h"
#include "ruzarezo/log_simplex/matrix_functions.h"
#include "ruzarezo/log_simplex/metric_intersection_3d.h"

namespace {

using dravik::detail::frobenius_distance;
using dravik::detail::matrix_function;
using dravik::detail::pack_metric;
using dravik::detail::sandwich;

constexpr double kPi = 3.1415926536;

// A polynomial of three variables owned by the call.
struct OwnedPol {
  int deg;
  poly3d p;
  explicit OwnedPol(int d) : deg(d), p(AllocPol3D(d)) {}
  ~OwnedPol() { FreePol3D(deg, p); }
  OwnedPol(const OwnedPol&) = delete;
  OwnedPol& operator=(const OwnedPol&) = delete;

  template <class F>
  void each(F f) {
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; j <= deg - i; ++j)
        for (int k = 0; k <= deg - i - j; ++k) f(p[i][j][k]);
  }
  double largest() {
    double m = 0.0;
    each([&](double& c) { m = std::max(m, std::fabs(c)); });
    return m;
  }
  double radius(const double* x) const {
    double y[3] = {x[0], x[1], x[2]};
    return 1.0 / std::pow(std::fabs(EvalPol3DHorner(deg, p, y)), 1.0 / deg);
  }
};

// Smallest radius over the directions; the first counts as MaxLen where the polynomial vanishes.
double smallest_radius(const OwnedPol& pol, const std::vector<double>& dirs, double MaxLen) {
  double m = 0.0;
  for (size_t k = 0; k < dirs.size() / 3; ++k) {
    const double r = pol.radius(&dirs[3 * k]);
    if (k == 0)
      m = std::isfinite(r) ? r : MaxLen;
    else
      m = std::min(m, r);
  }
  return m;
}

struct Estimate {
  double S[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double Met[3][3] = {{0}};
  double pre[3][3] = {{0}};
  double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double D[3] = {0, 0, 0};
};

void isotropic(double s, double M[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i][j] = i == j ? s : 0.0;
}

// One linear program in the scaled coordinates of the current estimate; returns the change of
// the estimate. c0 gives the start point of the program from the smallest |p|.
template <class Start>
double pass(const OwnedPol& pol, const std::vector<double>& dirs, Estimate& e, Start c0) {
  const int n = static_cast<int>(dirs.size() / 3);
  double Si[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  InvMat3D(e.S, Si);
  std::vector<double> q(3 * n), rad(n), rows(6 * n), rhs(n);
  std::vector<double*> A(n);
  double m = HUGE_VAL;
  for (int k = 0; k < n; ++k) {
    const double* d = &dirs[3 * k];
    for (int i = 0; i < 3; ++i) q[3 * k + i] = Si[i][0] * d[0] + Si[i][1] * d[1] + Si[i][2] * d[2];
    rad[k] = pol.radius(&q[3 * k]);
    m = std::min(m, rad[k]);
  }
  const double cap = 1000 * m;
  double r = HUGE_VAL;
  for (int k = 0; k < n; ++k) {
    const double s = cap > rad[k] ? rad[k] : cap;
    const double x[3] = {q[3 * k] * s, q[3 * k + 1] * s, q[3 * k + 2] * s};
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = e.S[i][0] * x[0] + e.S[i][1] * x[1] + e.S[i][2] * x[2];
    const double n2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    A[k] = &rows[6 * k];
    const double row[6] = {p[0] * p[0],     p[1] * p[1],     p[2] * p[2],
                           2 * p[0] * p[1], 2 * p[0] * p[2], 2 * p[1] * p[2]};
    std::copy(row, row + 6, A[k]);
    rhs[k] = 0.0001 - n2 * std::log(n2);  // 2 |p|^2 log|p|
    r = std::min(r, std::sqrt(n2));
  }
  const double c = c0(r);
  double ini[6] = {c, c, c, 0, 0, 0}, L[6], obj[6] = {1, 1, 1, 0, 0, 0};
  std::copy(ini, ini + 6, L);
  Simplexe(n, 6, A.data(), rhs.data(), obj, ini, L);
  double LM[3][3] = {{L[0], L[3], L[4]}, {L[3], L[1], L[5]}, {L[4], L[5], L[2]}}, E[3][3];
  matrix_function(
      LM, [](double v) { return std::exp(v); }, E);
  sandwich(e.S, E, e.Met);
  double D[3][3];
  Eig3DJacobi(e.Met, e.R, D);
  for (int k = 0; k < 3; ++k) e.D[k] = D[k][k];
  dravik::detail::rebuild(
      e.R, e.D, [](double v) { return std::sqrt(v); }, e.S);
  const double dif = frobenius_distance(e.Met, e.pre);
  std::copy(&e.Met[0][0], &e.Met[0][0] + 9, &e.pre[0][0]);
  return dif;
}

void scaled_output(double M[3][3], double scale, double* out) {
  pack_metric(M, out);
  for (int k = 0; k < 6; ++k) out[k] *= scale;
}

void isotropic_output(double MaxLen, double* out) {
  const double v = 1.0 / (MaxLen * MaxLen);
  const double m[6] = {v, 0, 0, v, 0, v};
  std::copy(m, m + 6, out);
}

void simplex_p1(int deg, poly3d pol, double* Met, int maxIter, double MaxLen) {
  double H[3][3] = {{0}};
  if (deg >= 2) {
    H[0][0] = pol[2][0][0], H[1][1] = pol[0][2][0], H[2][2] = pol[0][0][2];
    H[0][1] = H[1][0] = pol[1][1][0] / 2;
    H[0][2] = H[2][0] = pol[1][0][1] / 2;
    H[1][2] = H[2][1] = pol[0][1][1] / 2;
  }
  double Ha[3][3];
  matrix_function(
      H, [](double v) { return std::fabs(v); }, Ha);
  OwnedPol cpy(std::max(deg, 2));
  cpy.p[2][0][0] = Ha[0][0], cpy.p[0][2][0] = Ha[1][1], cpy.p[0][0][2] = Ha[2][2];
  cpy.p[1][1][0] = 2 * Ha[0][1], cpy.p[1][0][1] = 2 * Ha[0][2], cpy.p[0][1][1] = 2 * Ha[1][2];
  const double mmax = cpy.largest();
  if (!(mmax > 0)) return isotropic_output(MaxLen, Met);
  cpy.each([&](double& c) { c *= 1.0 / mmax; });
  std::vector<double> dirs;
  for (const auto& d : gpk_msh_crd)
    if (d[2] > 0) dirs.insert(dirs.end(), d, d + 3);
  const double minRad = smallest_radius(cpy, dirs, MaxLen);
  Estimate e;
  isotropic(1.0 / (minRad * minRad), e.pre);
  std::copy(&e.pre[0][0], &e.pre[0][0] + 9, &e.Met[0][0]);
  if (minRad <= MaxLen) {
    auto c0 = [](double r) { return 0.0001 / (0.25 * r * r) - 2 * std::log(r / 2); };
    for (int ite = 0; ite < maxIter; ++ite) {
      const double dif = MaxLen > minRad ? pass(cpy, dirs, e, c0) : (pass(cpy, dirs, e, c0), 0.0);
      if (!(dif > 0.0001)) break;
    }
  }
  scaled_output(e.Met, std::pow(mmax, 2.0 / deg), Met);
}

void random_simplex(int deg, poly3d pol, double* Met, int maxIter, double MaxLen, int nbrIte,
                    double* AllMet, int nbrVer) {
  // A copy: scaling the caller's coefficients and back would not give them back exactly.
  OwnedPol cpy(deg);
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= deg - i; ++j)
      for (int k = 0; k <= deg - i - j; ++k) cpy.p[i][j][k] = pol[i][j][k];
  const double mmax = cpy.largest();
  if (mmax > 0) cpy.each([&](double& c) { c *= 1.0 / mmax; });
  std::vector<double> dirs(3 * std::max(nbrVer, 0));
  for (int it = 0; it < nbrIte; ++it) {
    for (int k = 0; k < nbrVer; ++k) {
      const double t = (std::rand() % 10000) * 2 * kPi / 10000;
      const double f = (std::rand() % 10000) * kPi / 10000 - kPi / 2;
      dirs[3 * k] = std::cos(t) * std::cos(f);
      dirs[3 * k + 1] = std::sin(t) * std::cos(f);
      dirs[3 * k + 2] = std::sin(f);
    }
    double* out = AllMet + 6 * it;
    if (!(mmax > 0) || nbrVer <= 0) {
      isotropic_output(MaxLen, out);
      continue;
    }
    const double minRad = smallest_radius(cpy, dirs, MaxLen);
    Estimate e;
    isotropic(1.0 / (minRad * minRad), e.pre);
    std::copy(&e.pre[0][0], &e.pre[0][0] + 9, &e.Met[0][0]);
    for (double& d : e.D) d = 1.0 / (minRad * minRad);
    double maxLen = minRad;
    if (minRad <= MaxLen) {
      auto c0 = [](double r) { return 0.0001 / (r * r) + 0.0001 - 2 * std::log(r); };
      for (int ite = 0; ite < maxIter; ++ite) {
        const double dif = pass(cpy, dirs, e, c0);
        maxLen = 0.0;
        for (double d : e.D) maxLen = std::max(maxLen, 1.0 / std::sqrt(d));
        if (!(maxLen <= MaxLen && dif > 0.0001)) break;
      }
    }
    if (maxLen > MaxLen) {
      for (double& d : e.D)
        if (1.0 / std::sqrt(d) >= MaxLen) d = 1.0 / (MaxLen * MaxLen);
      dravik::detail::rebuild(
          e.R, e.D, [](double v) { return v; }, e.Met);
    }
    scaled_output(e.Met, std::pow(mmax, 2.0 / deg), out);
  }
  if (nbrIte > 0) gpk_MetricIntersect(nbrIte, AllMet, Met);
}

}  // namespace

extern "C" {

int gpk_simplexP1(int deg, poly3d pol, double* Met, int maxIter, double MaxLen, double* /*qua*/) {
  dravik::run_entry([&] { simplex_p1(deg, pol, Met, maxIter, MaxLen); });
  return 1;
}

int gpk_RandomSimplex(int deg, poly3d pol, double* Met, int maxIter, double MaxLen, int nbrIte,
                      double* AllMet, int nbrVer) {
  dravik::run_entry(
      [&] { random_simplex(deg, pol, Met, maxIter, MaxLen, nbrIte, AllMet, nbrVer); });
  return 1;
}

}  // extern "C"
