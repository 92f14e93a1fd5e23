// Plain tetrahedron measures the layer adaptation tests check against.
#pragma once

#include <algorithm>

namespace dravik::test {

// (b - a) x (c - a) . (d - a): six times the signed volume.
inline double triple(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
         (u[0] * v[1] - u[1] * v[0]) * w[2];
}

// (2A)^2 of the triangle abc.
inline double twice_area2(const double* a, const double* b, const double* c) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  return n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
}

// (6V)^2 over the largest (2A)^2 of the four faces: the squared smallest altitude.
inline double squared_altitude(const double* a, const double* b, const double* c, const double* d) {
  const double v = triple(a, b, c, d);
  const double amax = std::max(
      {twice_area2(a, b, c), twice_area2(a, b, d), twice_area2(a, c, d), twice_area2(b, c, d)});
  return v * v / amax;
}

}  // namespace dravik::test
