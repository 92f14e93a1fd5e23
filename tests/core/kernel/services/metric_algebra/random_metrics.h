// Random symmetric positive definite metrics with a chosen spread of eigenvalues, and the
// checks the metric tests share.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>

namespace dravik::test {

// A random rotation (columns orthonormal, by columns) from a random unit quaternion.
inline void random_rotation(std::mt19937_64& rng, double* r) {
  std::normal_distribution<double> n(0.0, 1.0);
  double q[4];
  double s = 0.0;
  for (double& c : q) {
    c = n(rng);
    s += c * c;
  }
  s = std::sqrt(s);
  const double w = q[0] / s, x = q[1] / s, y = q[2] / s, z = q[3] / s;
  const double m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
                       2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
                       2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
  std::copy(m, m + 9, r);
}

// Packed sum l_k v_k v_k^T (eigenvectors by columns).
inline void compose(const double* l, const double* v, double* m) {
  for (int s = 0; s < 6; ++s) m[s] = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double* e = v + 3 * k;
    m[0] += l[k] * e[0] * e[0];
    m[1] += l[k] * e[0] * e[1];
    m[2] += l[k] * e[0] * e[2];
    m[3] += l[k] * e[1] * e[1];
    m[4] += l[k] * e[1] * e[2];
    m[5] += l[k] * e[2] * e[2];
  }
}

// A random SPD metric whose eigenvalues span at most `condition`, at a random scale.
inline void random_spd(std::mt19937_64& rng, double condition, double* m, double* l = nullptr) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double r[9], val[3];
  random_rotation(rng, r);
  const double scale = std::pow(10.0, 4.0 * u(rng) - 2.0);
  for (double& v : val) v = scale * std::pow(condition, u(rng));
  compose(val, r, m);
  if (l) std::copy(val, val + 3, l);
}

inline double quad(const double* m, const double* u) {
  return m[0] * u[0] * u[0] + m[3] * u[1] * u[1] + m[5] * u[2] * u[2] +
         2 * (m[1] * u[0] * u[1] + m[2] * u[0] * u[2] + m[4] * u[1] * u[2]);
}

inline double max_abs(const double* m, int n = 6) {
  double a = 0.0;
  for (int k = 0; k < n; ++k) a = std::max(a, std::fabs(m[k]));
  return a;
}

// Largest entry difference of two packed metrics over the largest entry of the first.
inline double relative_gap(const double* a, const double* b) {
  double d = 0.0;
  for (int k = 0; k < 6; ++k) d = std::max(d, std::fabs(a[k] - b[k]));
  return d / max_abs(a);
}

}  // namespace dravik::test
