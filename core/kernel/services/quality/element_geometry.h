// Straight-line arithmetic shared by the element measures (and by the metric routines that
// measure edges and faces): small vectors, packed metrics, a tetrahedron's edges from its
// first vertex. Inline, so that the per-element kernels call nothing.
#pragma once

#include <algorithm>
#include <cmath>

namespace dravik::detail {

// Six times the volume of the regular tetrahedron of unit edges is 1/sqrt(2); its raw quality
// is 12 sqrt(3) and the equilateral triangle's 2 sqrt(3). Reports scale by the inverses.
inline constexpr double kInvTetQuality = 0.048112522432468816;  // 1/(12 sqrt 3)
inline constexpr double kInvTriQuality = 0.28867513459481287;   // 1/(2 sqrt 3)
inline constexpr double kIdealTriQuality = 3.464101615137755;   // 2 sqrt 3
// The value of an element that cannot be scored.
inline constexpr double kWorstQuality = 1e30;

inline void diff3(const double* p, const double* q, double* r) {
  r[0] = p[0] - q[0];
  r[1] = p[1] - q[1];
  r[2] = p[2] - q[2];
}

inline void cross3(const double* u, const double* v, double* n) {
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
}

inline double dot3(const double* u, const double* v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

// x^T M x, M packed as m11 m12 m13 m22 m23 m33, written out entry by entry.
inline double packed_quadratic(const double* m, const double* x) {
  return m[0] * x[0] * x[0] + m[3] * x[1] * x[1] + m[5] * x[2] * x[2] +
         2.0 * (m[1] * x[0] * x[1] + m[2] * x[0] * x[2] + m[4] * x[1] * x[2]);
}

inline double packed_det(const double* m) {
  return m[0] * (m[3] * m[5] - m[4] * m[4]) - m[1] * (m[1] * m[5] - m[2] * m[4]) +
         m[2] * (m[1] * m[4] - m[2] * m[3]);
}

// The component-wise mean of the packed metrics of n vertices.
template <int N>
inline void mean_metric(const double* const (&mv)[N], double* m) {
  for (int s = 0; s < 6; ++s) {
    double sum = 0.0;
    for (int k = 0; k < N; ++k) sum += mv[k][s];
    m[s] = sum / N;
  }
}

// One tetrahedron seen from its first vertex: a = P2-P1, b = P3-P1, c = P4-P1 and
// v6 = (a x b).c, six times its signed volume.
struct TetFrame {
  double a[3], b[3], c[3];
  double v6;
};

inline TetFrame tet_frame(const double* p1, const double* p2, const double* p3, const double* p4) {
  TetFrame t;
  diff3(p2, p1, t.a);
  diff3(p3, p1, t.b);
  diff3(p4, p1, t.c);
  double ab[3];
  cross3(t.a, t.b, ab);
  t.v6 = dot3(ab, t.c);
  return t;
}

// The sum of the absolute values of the six products of the expansion of a . (b x c): the
// scale of the rounding error of the triple product of three edge vectors.
inline double triple_permanent(const double* a, const double* b, const double* c) {
  return std::fabs(a[0]) * (std::fabs(b[1] * c[2]) + std::fabs(b[2] * c[1])) +
         std::fabs(a[1]) * (std::fabs(b[0] * c[2]) + std::fabs(b[2] * c[0])) +
         std::fabs(a[2]) * (std::fabs(b[0] * c[1]) + std::fabs(b[1] * c[0]));
}

// The rounding bound of that triple product computed from the vertices: a value not above it
// has no certain sign (the classic bound of a 3x3 determinant of differences, with a unit
// round-off of 2e-16).
inline double triple_rounding_bound(const double* a, const double* b, const double* c) {
  constexpr double eps = 2e-16;
  return (7.0 + 56.0 * eps) * eps * triple_permanent(a, b, c);
}

// A tetrahedron whose positive orientation survives its rounding: the test a new element of a
// local operator must pass, since a positive v6 below the bound may be a flat or inverted one.
inline bool certainly_positive(const TetFrame& t) {
  return t.v6 > triple_rounding_bound(t.a, t.b, t.c);
}

// The frame of the tetrahedron of vertex numbers v(1:4), coordinates read through a view.
template <class View>
inline TetFrame tet_frame_of(const View& crd, const int* v) {
  return tet_frame(crd.col(v[0]), crd.col(v[1]), crd.col(v[2]), crd.col(v[3]));
}

// certainly_positive for the tetrahedron of vertex numbers v(1:4) of coord(3, *).
inline bool certainly_positive(const double* coord, const int* v) {
  auto x = [&](int k) { return coord + 3L * (v[k] - 1); };
  return certainly_positive(tet_frame(x(0), x(1), x(2), x(3)));
}

// Squared smallest height: v6^2 over the largest squared face-area product (floored).
inline double tet_squared_height(const TetFrame& t) {
  double ab[3], bc[3], ca[3], ba[3], ca2[3], n1[3];
  cross3(t.a, t.b, ab);
  cross3(t.b, t.c, bc);
  cross3(t.c, t.a, ca);
  diff3(t.b, t.a, ba);
  diff3(t.c, t.a, ca2);
  cross3(ba, ca2, n1);
  const double fmax = std::max({dot3(ab, ab), dot3(bc, bc), dot3(ca, ca), dot3(n1, n1), 1e-30});
  return t.v6 * t.v6 / fmax;
}

// Sum of the six squared edge lengths of the tetrahedron in the packed metric m.
inline double tet_edge_sum(const TetFrame& t, const double* m) {
  double e[3];
  double s = packed_quadratic(m, t.a) + packed_quadratic(m, t.b) + packed_quadratic(m, t.c);
  diff3(t.b, t.a, e);
  s += packed_quadratic(m, e);
  diff3(t.c, t.a, e);
  s += packed_quadratic(m, e);
  diff3(t.c, t.b, e);
  return s + packed_quadratic(m, e);
}

// The shape measure S^(3/2) / (sqrt|det M| v6) from the edge sum s and the metric m; the
// worst value when the volume in the metric is not positive.
inline double tet_shape(double s, const double* m, double v6) {
  const double d = std::sqrt(std::fabs(packed_det(m))) * v6;
  return d > 0.0 ? s * std::sqrt(std::fabs(s)) / d : kWorstQuality;
}

// The largest n_i . n_j over the unit inward face normals: -cos of the largest dihedral angle.
inline double tet_dihedral_criterion(const TetFrame& t) {
  double n[4][3], ba[3], ca[3];
  diff3(t.b, t.a, ba);
  diff3(t.c, t.a, ca);
  cross3(ca, ba, n[0]);
  cross3(t.b, t.c, n[1]);
  cross3(t.c, t.a, n[2]);
  cross3(t.a, t.b, n[3]);
  for (auto& v : n) {
    const double l = std::max(std::sqrt(dot3(v, v)), 1e-12);
    v[0] /= l;
    v[1] /= l;
    v[2] /= l;
  }
  double worst = -1e30;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 4; ++j) worst = std::max(worst, dot3(n[i], n[j]));
  return worst;
}

// Quality of the triangle P1 P2 P3 in the packed metric m: longest edge times half-perimeter
// over Heron's area, all in m, never below the equilateral value. False when the triangle
// degenerates in m.
inline bool triangle_shape(const double* m, const double* p1, const double* p2, const double* p3,
                           double* q) {
  double e[3];
  diff3(p2, p1, e);
  const double l12 = std::sqrt(std::fabs(packed_quadratic(m, e)));
  diff3(p3, p2, e);
  const double l23 = std::sqrt(std::fabs(packed_quadratic(m, e)));
  diff3(p3, p1, e);
  const double l13 = std::sqrt(std::fabs(packed_quadratic(m, e)));
  const double s = 0.5 * (l12 + l23 + l13);
  const double k = (s - l12) * (s - l23) * (s - l13);
  if (s <= 0.0 || k <= 0.0) return false;
  double v = s * std::max({l12, l23, l13}) / std::sqrt(s * k);
  // Rounding must never score a triangle better than the equilateral one.
  if (v * kInvTriQuality < 1.0) v = kIdealTriQuality;
  *q = v;
  return true;
}

// Squared norm of (P2-P1) x (P3-P1), and the cross product itself in n.
inline double triangle_cross(const double* p1, const double* p2, const double* p3, double* n) {
  double u[3], v[3];
  diff3(p2, p1, u);
  diff3(p3, p1, v);
  cross3(u, v, n);
  return dot3(n, n);
}

}  // namespace dravik::detail
