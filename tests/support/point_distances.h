// Euclidean distances from a point to a segment and to a triangle, by clamped projection: the
// brute-force oracles of the location tests.
#pragma once

#include <algorithm>
#include <cmath>

namespace dravik::test {

inline double dot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Distance from p to the segment [a, b], by clamped projection.
inline double segment_distance(const double* p, const double* a, const double* b) {
  double ab[3], ap[3];
  for (int i = 0; i < 3; ++i) ab[i] = b[i] - a[i], ap[i] = p[i] - a[i];
  const double t = std::clamp(dot(ap, ab) / dot(ab, ab), 0.0, 1.0);
  double d2 = 0;
  for (int i = 0; i < 3; ++i) d2 += (ap[i] - t * ab[i]) * (ap[i] - t * ab[i]);
  return std::sqrt(d2);
}

// Distance from p to the triangle (a, b, c): the plane distance when the projection falls
// inside (signs of the three edge cross products), else the nearest side.
inline double triangle_distance(const double* p, const double* a, const double* b,
                                const double* c) {
  const double* v[3] = {a, b, c};
  double n[3], e1[3], e2[3];
  for (int i = 0; i < 3; ++i) e1[i] = b[i] - a[i], e2[i] = c[i] - a[i];
  n[0] = e1[1] * e2[2] - e1[2] * e2[1];
  n[1] = e1[2] * e2[0] - e1[0] * e2[2];
  n[2] = e1[0] * e2[1] - e1[1] * e2[0];
  const double nn = std::sqrt(dot(n, n));
  for (double& x : n) x /= nn;
  double ap[3];
  for (int i = 0; i < 3; ++i) ap[i] = p[i] - a[i];
  const double h = dot(ap, n);
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = p[i] - h * n[i];
  bool inside = true;
  for (int k = 0; k < 3; ++k) {
    const double* s = v[k];
    const double* t = v[(k + 1) % 3];
    double st[3], sq[3], x[3];
    for (int i = 0; i < 3; ++i) st[i] = t[i] - s[i], sq[i] = q[i] - s[i];
    x[0] = st[1] * sq[2] - st[2] * sq[1];
    x[1] = st[2] * sq[0] - st[0] * sq[2];
    x[2] = st[0] * sq[1] - st[1] * sq[0];
    if (dot(x, n) < 0) inside = false;
  }
  if (inside) return std::fabs(h);
  return std::min(
      {segment_distance(p, a, b), segment_distance(p, b, c), segment_distance(p, c, a)});
}

}  // namespace dravik::test
