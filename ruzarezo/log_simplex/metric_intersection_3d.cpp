#include "ruzarezo/log_simplex/metric_intersection_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "ruzarezo/log_simplex/linear_program.h"
#include "ruzarezo/log_simplex/matrix_functions.h"
#include "ruzarezo/log_simplex/visualisation_meshes.h"

namespace {

using dravik::detail::frobenius_distance;
using dravik::detail::matrix_function;
using dravik::detail::pack_metric;
using dravik::detail::sandwich;
using dravik::detail::unpack_metric;

constexpr int kMaxSolves = 50;
constexpr int kMaxPushSteps = 1000;

double quad(double M[3][3], const double* p) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += p[i] * M[i][j] * p[j];
  return s;
}

void mat_vec(double M[3][3], const double* v, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2];
}

[[noreturn]] void not_positive(int j, const double* m, double D[3][3]) {
  std::printf("  ## ERROR: cannot intersect metrics if one of them is not positive\n");
  std::printf("  ## metric %d: %lf %lf %lf %lf %lf %lf\n", j, m[0], m[1], m[2], m[3], m[4], m[5]);
  std::printf("  ## eigenvalues: %lf %lf %lf\n", D[0][0], D[1][1], D[2][2]);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_METRIC);
}

void intersect(int nbrMet, double* MetInt, double* MetOut) {
  std::vector<double> iso, rows, rhs;
  std::vector<int> mark;
  std::vector<double> full(9 * nbrMet);
  auto M = [&](int j) { return reinterpret_cast<double(*)[3]>(&full[9 * j]); };
  for (int j = 0; j < nbrMet; ++j) unpack_metric(MetInt + 6 * j, M(j));
  double nrm = HUGE_VAL;
  for (int j = 0; j < nbrMet; ++j) {
    double R[3][3], D[3][3];
    Eig3DJacobi(M(j), R, D);
    for (const auto& d : gpk_msh_crd) {
      double u[3];
      mat_vec(R, d, u);
      if (u[2] < 0) continue;
      const double q = quad(M(j), u);
      if (!(q > 0)) not_positive(j, MetInt + 6 * j, D);
      const double p[3] = {u[0] / std::sqrt(q), u[1] / std::sqrt(q), u[2] / std::sqrt(q)};
      bool drop = false;
      for (int k = 0; k < nbrMet && !drop; ++k) drop = k != j && quad(M(k), p) >= 1.5;
      if (drop) continue;
      iso.insert(iso.end(), u, u + 3);
      mark.push_back(j);
      nrm = std::min(nrm, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    }
  }
  const int nbrVer = static_cast<int>(mark.size());
  if (nbrVer == 0) {
    for (int k = 0; k < 6; ++k) MetOut[k] = MetInt[k];
    return;
  }
  double pre[3][3] = {{0}}, S[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, Met[3][3];
  for (int k = 0; k < 3; ++k) pre[k][k] = 1.0 / nrm + 0.001;
  rows.resize(6 * nbrVer);
  rhs.resize(nbrVer);
  std::vector<double*> A(nbrVer);
  for (int i = 0; i < nbrVer; ++i) A[i] = &rows[6 * i];
  double obj[6] = {1, 0, 0, 1, 0, 1};
  for (int ite = 1;; ++ite) {
    double Si[3][3];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) Si[a][b] = a == b ? 1.0 : 0.0;
    InvMat3D(S, Si);
    nrm = HUGE_VAL;
    for (int i = 0; i < nbrVer; ++i) {
      double w[3], s[3];
      mat_vec(Si, &iso[3 * i], w);
      const double l = std::sqrt(quad(M(mark[i]), w));
      for (double& c : w) c /= l;
      mat_vec(S, w, s);
      const double n = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
      const double row[6] = {s[0] * s[0], 2 * s[0] * s[1], 2 * s[0] * s[2],
                             s[1] * s[1], 2 * s[1] * s[2], s[2] * s[2]};
      std::copy(row, row + 6, A[i]);
      rhs[i] = 0.001 - n * std::log(n);
      nrm = std::min(nrm, n);
    }
    const double c = 0.001 / nrm + 0.001 - std::log(nrm);
    double ini[6] = {c, 0, 0, c, 0, c}, L[6];
    std::copy(ini, ini + 6, L);
    Simplexe(nbrVer, 6, A.data(), rhs.data(), obj, ini, L);
    double LM[3][3], E[3][3];
    unpack_metric(L, LM);
    matrix_function(
        LM, [](double x) { return std::exp(x); }, E);
    sandwich(S, E, Met);
    matrix_function(
        Met, [](double x) { return std::sqrt(x); }, S);
    const double dif = frobenius_distance(Met, pre);
    std::copy(&Met[0][0], &Met[0][0] + 9, &pre[0][0]);
    if (!(ite < kMaxSolves && dif > 0.001)) break;
  }
  pack_metric(Met, MetOut);
}

}  // namespace

extern "C" {

int EvalError(double* Met, double* crd, int nbrVer, double* Err) {
  double M[3][3];
  unpack_metric(Met, M);
  for (int i = 0; i < nbrVer; ++i) Err[i] = std::sqrt(quad(M, crd + 3 * i));
  return 1;
}

int gpk_MetricIntersect(int nbrMet, double* MetInt, double* MetOut) {
  if (nbrMet <= 0) return 1;
  dravik::run_entry([&] { intersect(nbrMet, MetInt, MetOut); });
  return 1;
}

int gpk_MetricPush(int deg, poly3d pol, double MaxLen, double* Met, double* MetOut) {
  for (int k = 0; k < 6; ++k) MetOut[k] = Met[k];
  dravik::run_entry([&] {
    const int steps = 200;
    std::vector<double> crd(3 * (2 + steps * steps)), err(2 + steps * steps);
    std::vector<int> tri(3 * 2 * steps * steps);
    double idn[6] = {1, 0, 0, 1, 0, 1};
    int nv = 0, nt = 0;
    VisuMetric3(idn, crd.data(), tri.data(), &nv, &nt, steps, steps);
    for (int i = 0; i < nv; ++i) {
      double* x = &crd[3 * i];
      const double rad = 1.0 / std::pow(std::fabs(EvalPol3DHorner(deg, pol, x)), 1.0 / deg);
      const double s = rad < 2 * MaxLen ? rad : 2 * MaxLen;
      for (int c = 0; c < 3; ++c) x[c] *= s;
    }
    double M[3][3], R[3][3], D[3][3];
    unpack_metric(Met, M);
    Eig3DJacobi(M, R, D);
    double h[3];
    for (int k = 0; k < 3; ++k) h[k] = 1.0 / std::sqrt(D[k][k]);
    const int idx = h[2] > std::max(h[0], h[1]) ? 2 : (h[0] < h[1] ? 1 : 0);
    double maxLen = h[idx];
    auto nearest = [&](int* at) {
      EvalError(MetOut, crd.data(), nv, err.data());
      const auto it = std::min_element(err.begin(), err.begin() + nv);
      *at = static_cast<int>(it - err.begin());
      return *it;
    };
    int imin = 0;
    double minErr = nearest(&imin);
    for (int step = 0; step < kMaxPushSteps && 0.8 < minErr && maxLen < MaxLen && minErr <= 1.001;
         ++step) {
      const double* x = &crd[3 * imin];
      const double grow = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) * (1 - 1 / minErr);
      // Once the ball touches the surface the step vanishes: nothing more to do.
      if (!(std::fabs(grow) > 1e-12 * maxLen)) break;
      maxLen += grow;
      double d[3] = {D[0][0], D[1][1], D[2][2]};
      d[idx] = 1.0 / (maxLen * maxLen);
      double Mo[3][3];
      dravik::detail::rebuild(
          R, d, [](double v) { return v; }, Mo);
      pack_metric(Mo, MetOut);
      minErr = nearest(&imin);
    }
  });
  return 1;
}

}  // extern "C"
