// Smooth test functions with known minima, and the loops that drive the reverse-communication
// minimisers on them.
#pragma once

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "core/kernel/base/minimise/minimise.h"

namespace dravik::test {

// f(x) and its gradient.
using Objective = std::function<double(const std::vector<double>& x, std::vector<double>& g)>;

// 0.5 x^T A x with A = Q diag(lambda) Q, lambda log-spaced from 1 to cond, Q a Householder
// reflection: minimum 0 at the origin.
inline Objective rotated_quadratic(int n, double cond, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> nd;
  std::vector<double> v(n), lam(n);
  double vv = 0;
  for (int i = 0; i < n; ++i) {
    v[i] = nd(rng);
    vv += v[i] * v[i];
    lam[i] = std::pow(cond, n > 1 ? double(i) / (n - 1) : 0.0);
  }
  for (double& e : v) e /= std::sqrt(vv);
  return [n, v, lam](const std::vector<double>& x, std::vector<double>& g) {
    // y = Q x, g = Q diag(lam) y
    double vx = 0;
    for (int i = 0; i < n; ++i) vx += v[i] * x[i];
    std::vector<double> y(n);
    double f = 0, vy = 0;
    for (int i = 0; i < n; ++i) {
      y[i] = lam[i] * (x[i] - 2 * v[i] * vx);
      f += 0.5 * (x[i] - 2 * v[i] * vx) * y[i];
      vy += v[i] * y[i];
    }
    g.resize(n);
    for (int i = 0; i < n; ++i) g[i] = y[i] - 2 * v[i] * vy;
    return f;
  };
}

// Sum over the pairs (x_{2i-1}, x_{2i}) of 100 (x_{2i} - x_{2i-1}^2)^2 + (1 - x_{2i-1})^2:
// minimum 0 at x = 1, and no other stationary point.
inline double rosenbrock(const std::vector<double>& x, std::vector<double>& g) {
  const size_t n = x.size();
  g.assign(n, 0.0);
  double f = 0;
  for (size_t i = 0; i + 1 < n; i += 2) {
    const double a = x[i + 1] - x[i] * x[i], b = 1 - x[i];
    f += 100 * a * a + b * b;
    g[i] = -400 * a * x[i] - 2 * b;
    g[i + 1] = 200 * a;
  }
  return f;
}

inline double norm(const std::vector<double>& v) {
  double s = 0;
  for (double e : v) s += e * e;
  return std::sqrt(s);
}

struct Outcome {
  std::vector<double> x;
  double g0 = 0, gnorm = 0;  // first and last gradient norms
  int iflag = 0;
  int evaluations = 0;
};

// Runs until |g| <= rtol |g0| at an evaluated point, the minimiser stops, or the budget ends.
inline Outcome drive_lbfgs(const Objective& fg, std::vector<double> x, int m, double rtol,
                           int budget) {
  Outcome o;
  const int n = static_cast<int>(x.size());
  std::vector<double> g, diag(n), w(n * (2 * m + 1) + 2 * m);
  double f = fg(x, g);
  o.g0 = norm(g);
  const int iprint[2] = {-1, 0}, diagco = 0, mp = 6, lp = 0;
  const double eps = 0.0, xtol = 1e-16, stpmin = 1e-20, stpmax = 1e20;
  double gtol = 0.9;
  int iflag = 0;
  for (o.evaluations = 1; o.evaluations < budget; ++o.evaluations) {
    if (norm(g) <= rtol * o.g0) break;
    lbfgs(&n, &m, x.data(), &f, g.data(), &diagco, diag.data(), iprint, &eps, &xtol, w.data(),
          &iflag, &mp, &lp, &gtol, &stpmin, &stpmax);
    if (iflag != 1) break;
    f = fg(x, g);
  }
  o.x = x;
  o.gnorm = norm(g);
  o.iflag = iflag;
  return o;
}

inline Outcome drive_cgfam(const Objective& fg, std::vector<double> x, int method, int irest,
                           double rtol, int budget) {
  Outcome o;
  const int n = static_cast<int>(x.size());
  std::vector<double> g, d(n), gold(n), w(n);
  double f = fg(x, g);
  o.g0 = norm(g);
  const int iprint[2] = {-1, 0};
  const double eps = 0.0;
  int iflag = 0, finish = 0;
  for (o.evaluations = 1; o.evaluations < budget;) {
    cgfam(&n, x.data(), &f, g.data(), d.data(), gold.data(), iprint, &eps, w.data(), &iflag, &irest,
          &method, &finish);
    if (iflag == 1) {
      f = fg(x, g);
      ++o.evaluations;
      continue;
    }
    if (iflag != 2) break;
    finish = norm(g) <= rtol * o.g0;
  }
  o.x = x;
  o.gnorm = norm(g);
  o.iflag = iflag;
  return o;
}

}  // namespace dravik::test
