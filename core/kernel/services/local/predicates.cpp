#include "core/kernel/services/local/predicates.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/services/local/triangle_normals.h"

namespace {

constexpr double kFaceEps = 1e-12;

inline void sub(const double* a, const double* b, double* d) {
  d[0] = a[0] - b[0];
  d[1] = a[1] - b[1];
  d[2] = a[2] - b[2];
}

inline void cross(const double* a, const double* b, double* c) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  c[0] = x;
  c[1] = y;
  c[2] = z;
}

inline double dot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// D(V1, V2, V3, V4) = (V4 - V1) . ((V2 - V1) x (V3 - V1)).
inline double det6(const double* v1, const double* v2, const double* v3, const double* v4) {
  double a[3], b[3], c[3], n[3];
  sub(v2, v1, a);
  sub(v3, v1, b);
  sub(v4, v1, c);
  cross(a, b, n);
  return dot(c, n);
}

inline void raw_normal(const double* p1, const double* p2, const double* p3, double* n) {
  double a[3], b[3];
  sub(p2, p1, a);
  sub(p3, p1, b);
  cross(a, b, n);
}

// The three sub-triangles of the projection of p on the triangle tri (vertices by number in
// coord(3, *)). `mode` 0 stops at the first one facing away (isinface, isinface2); 1 sets all
// three and tests with a tolerance relative to their sum (isinface3).
void point_in_triangle(const double* coord, const int* tri, const double* p, int mode, int* ans,
                       double* dist, double* bary, double* coon) {
  *ans = 0;
  const int three = 3;
  int ierro = 0;
  double n[3];
  getnrm(&three, &three, &three, coord, tri, n, &kFaceEps, &ierro);
  if (ierro != 0) return;
  const auto crd = dravik::table<3>(coord);
  const double* p1 = crd.col(tri[0]);
  const double* p2 = crd.col(tri[1]);
  const double* p3 = crd.col(tri[2]);
  double d[3];
  sub(p, p1, d);
  const double h = dot(d, n);
  double q[3];
  for (int k = 0; k < 3; ++k) q[k] = p[k] - h * n[k];
  for (int k = 0; k < 3; ++k) coon[k] = q[k];
  *dist = std::fabs(h);
  // Each sub-triangle keeps the triangle's orientation, so its normal faces away from n exactly
  // when q lies beyond the opposite edge.
  double c[3][3];
  raw_normal(q, p2, p3, c[0]);
  raw_normal(p1, q, p3, c[1]);
  raw_normal(p1, p2, q, c[2]);
  if (mode == 0) {
    for (int i = 0; i < 3; ++i) {
      if (dot(c[i], n) < 0.0) return;
      bary[i] = 0.5 * std::sqrt(dot(c[i], c[i]));
    }
    *ans = 1;
    return;
  }
  for (int i = 0; i < 3; ++i) bary[i] = 0.5 * std::sqrt(dot(c[i], c[i]));
  const double tol = -1e-12 * (bary[0] + bary[1] + bary[2]);
  for (int i = 0; i < 3; ++i)
    if (dot(c[i], n) < tol) return;
  *ans = 1;
}

}  // namespace

extern "C" {

void normvec3(const double* vec, double* vunit, double* nrm) {
  const double x = vec[0], y = vec[1], z = vec[2];
  const double n = std::sqrt(x * x + y * y + z * z);
  *nrm = n;
  if (n > 0.0) {
    const double s = 1.0 / n;
    vunit[0] = x * s;
    vunit[1] = y * s;
    vunit[2] = z * s;
  } else {
    vunit[0] = vunit[1] = vunit[2] = 0.0;
  }
}

void getmeannrm(const int* ndimn, const int* nnode, const int*, const int*, const int* ifac1,
                const int* ifac2, const double* coord, const int* bface, double* nrm) {
  const auto crd = dravik::table(coord, *ndimn);
  const auto tri = dravik::table(bface, *nnode);
  double n1[3], n2[3];
  raw_normal(crd.col(tri(1, *ifac1)), crd.col(tri(2, *ifac1)), crd.col(tri(3, *ifac1)), n1);
  raw_normal(crd.col(tri(1, *ifac2)), crd.col(tri(2, *ifac2)), crd.col(tri(3, *ifac2)), n2);
  double m[3];
  for (int k = 0; k < 3; ++k) m[k] = 0.5 * (n1[k] + n2[k]);
  const double len = std::max(std::sqrt(dot(m, m)), 1e-12);
  for (int k = 0; k < 3; ++k) nrm[k] = m[k] / len;
}

void isinface(const int*, const int*, const int*, const double* coord, const int* bface,
              const int* ipoin, const int* iface, int* ans, double* dist, double* bary,
              double* coon) {
  const auto crd = dravik::table<3>(coord);
  const auto tri = dravik::table<4>(bface);
  point_in_triangle(coord, tri.col(*iface), crd.col(*ipoin), 0, ans, dist, bary, coon);
}

void isinface2(const int*, const int*, const double* coord, const int* bface, const double* p,
               int* ans, double* dist, double* bary, double* coon) {
  point_in_triangle(coord, bface, p, 0, ans, dist, bary, coon);
}

void isinface3(const int*, const int*, const double* coord, const int* bface, const double* p,
               int* ans, double* dist, double* bary, double* coon) {
  point_in_triangle(coord, bface, p, 1, ans, dist, bary, coon);
}

void isintet(const int*, const int*, const int*, const double* coord, const int* intmat,
             const int* ipoin, const int* ielem, int* ans, double* bary) {
  const auto crd = dravik::table<3>(coord);
  const auto tet = dravik::table<4>(intmat);
  const double* p = crd.col(*ipoin);
  const double* v[4] = {crd.col(tet(1, *ielem)), crd.col(tet(2, *ielem)), crd.col(tet(3, *ielem)),
                        crd.col(tet(4, *ielem))};
  *ans = 0;
  for (int i = 0; i < 4; ++i) {
    const double* w[4] = {v[0], v[1], v[2], v[3]};
    w[i] = p;
    bary[i] = det6(w[0], w[1], w[2], w[3]);
    if (bary[i] < 0.0) return;
  }
  *ans = 1;
}

void qvol(const int* ndimn, const int*, const int* intmat, const double* coord, double* volum) {
  const auto crd = dravik::table(coord, *ndimn);
  *volum =
      det6(crd.col(intmat[0]), crd.col(intmat[1]), crd.col(intmat[2]), crd.col(intmat[3])) / 6.0;
}

void qvol2(const int* ndimn, const int*, const int* intmat, const double* coord, double* volum,
           int* iroff) {
  const auto crd = dravik::table(coord, *ndimn);
  const double* v1 = crd.col(intmat[0]);
  double a[3], b[3], c[3], n[3];
  sub(crd.col(intmat[1]), v1, a);
  sub(crd.col(intmat[2]), v1, b);
  sub(crd.col(intmat[3]), v1, c);
  cross(a, b, n);
  const double d = dot(c, n);
  *volum = d;
  // The classic bound on the rounding error of a 3x3 determinant of differences.
  const double perm = std::fabs(c[0]) * (std::fabs(b[1] * a[2]) + std::fabs(a[1] * b[2])) +
                      std::fabs(c[1]) * (std::fabs(a[2] * b[0]) + std::fabs(b[2] * a[0])) +
                      std::fabs(c[2]) * (std::fabs(a[1] * b[0]) + std::fabs(b[1] * a[0]));
  constexpr double kEps = 2e-16;
  const double bound = (7.0 + 56.0 * kEps) * kEps * perm;
  *iroff = d < bound ? 1 : 0;
}

}  // extern "C"
