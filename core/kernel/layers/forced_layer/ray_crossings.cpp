// The snap tolerances are relative to the barycentric sum, so that only exact hits of a
// vertex or an edge are snapped; near hits are judged by the 0.02 band instead.
#include "core/kernel/layers/forced_layer/ray_crossings.h"

#include <cmath>

namespace {

struct Vec {
  double x, y, z;
};
Vec at(const double* coord, int p) {
  const double* c = coord + 3 * (p - 1);
  return {c[0], c[1], c[2]};
}
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec load(const double* v) { return {v[0], v[1], v[2]}; }

// The weight of the corner opposite the sub-triangle (a, b, q), signed by the normal.
double weight(Vec a, Vec b, Vec q, Vec n, double asurf) {
  const Vec c = cross(a - q, b - q);
  const double w = std::sqrt(dot(c, c)) / asurf;
  return dot(c, n) < 0 ? -w : w;
}

}  // namespace

extern "C" {

void edgefa(const int*, const int* ipoi1, const int*, const double* edg, const int* bface,
            const double* coord, int* exit_typ, int* exit_edg, int* exit_point, double* exit_bary,
            double* exit_q, double* exit_t, double* asurf, double* n, int* ierro) {
  const int v[3] = {bface[0], bface[1], bface[2]};
  const Vec p1 = at(coord, v[0]), p2 = at(coord, v[1]), p3 = at(coord, v[2]);
  const Vec p0 = at(coord, *ipoi1), e = load(edg);
  Vec nn = cross(p2 - p1, p3 - p1);
  const double n2 = dot(nn, nn);
  if (!(n2 > 0)) {
    *exit_typ = 0;
    *asurf = 0;
    *ierro = 1;
    return;
  }
  *ierro = 0;
  *asurf = std::sqrt(n2);
  nn = (1.0 / *asurf) * nn;
  n[0] = nn.x, n[1] = nn.y, n[2] = nn.z;
  const double c = dot(e, nn);
  if (std::fabs(c) < 1e-6) {
    *exit_typ = 0;
    return;
  }
  const double t = dot(p1 - p0, nn) / c;
  const Vec q = p0 + t * e;
  exit_q[0] = q.x, exit_q[1] = q.y, exit_q[2] = q.z;
  *exit_t = t;
  if (t <= 0) {
    *exit_typ = 0;
    return;
  }
  const double l[3] = {weight(p2, p3, q, nn, *asurf), weight(p3, p1, q, nn, *asurf),
                       weight(p1, p2, q, nn, *asurf)};
  for (int i = 0; i < 3; ++i) exit_bary[i] = l[i];
  const double s = std::fabs(l[0]) + std::fabs(l[1]) + std::fabs(l[2]);
  const double eps = 1e-14 * s;
  // Outside first: a point beyond an edge may still have a weight of exactly 0 or 1 for
  // another corner, and must not be snapped onto that corner or edge.
  if (l[0] < -1e-12 * s || l[1] < -1e-12 * s || l[2] < -1e-12 * s) {
    *exit_typ = 0;
    return;
  }
  int cls = 0;
  bool snapped = false;
  auto edge = [&](int a, int b) { exit_edg[0] = v[a], exit_edg[1] = v[b]; };
  if (std::fabs(1 - l[0]) < eps) *exit_point = v[0], cls = 3, snapped = true;
  if (std::fabs(l[0]) < eps) edge(1, 2), cls = 2, snapped = true;
  if (std::fabs(1 - l[1]) < eps) *exit_point = v[1], cls = 3, snapped = true;
  if (std::fabs(l[1]) < eps) edge(0, 2), cls = 2, snapped = true;
  if (std::fabs(1 - l[2]) < eps) {
    *exit_point = v[2];
    if (std::fabs(l[2]) < eps) {
      edge(0, 1);
      *exit_typ = 2;
    } else {
      *exit_typ = 3;
    }
    return;
  }
  if (std::fabs(l[2]) < eps) {
    edge(0, 1);
    *exit_typ = 2;
    return;
  }
  if (snapped) {
    *exit_typ = cls;
    return;
  }
  // Decreasing order of the weights, earlier corners first among equals.
  int o[3] = {0, 1, 2};
  for (int i = 1; i < 3; ++i)
    for (int j = i; j > 0 && l[o[j]] > l[o[j - 1]]; --j) {
      const int k = o[j];
      o[j] = o[j - 1];
      o[j - 1] = k;
    }
  *exit_typ = 1;
  *exit_point = v[o[0]];
  edge(o[0], o[1]);
  if (l[o[2]] < 0.02) *exit_typ = 2;
  if (l[o[1]] < 0.02) *exit_typ = 1;
}

void isabinface(const int*, const double* coord, const int* bface, const double* rface,
                const double* a, const double* b, int* ok) {
  *ok = 0;
  const Vec pa = load(a), d = load(b) - pa, r = load(rface);
  const double d2 = dot(d, d);
  if (d2 <= 1e-14) return;
  const Vec u = (1.0 / std::sqrt(d2)) * d;
  const double c = dot(u, r);
  if (std::fabs(c) < 1e-6) return;
  const Vec p1 = at(coord, bface[0]), p2 = at(coord, bface[1]), p3 = at(coord, bface[2]);
  const double t = dot(p1 - pa, r) / c;
  if (t <= 0) return;
  const Vec q = pa + t * u;
  const double d1 = dot(cross(p2 - q, p3 - q), r), dd2 = dot(cross(p3 - q, p1 - q), r),
               d3 = dot(cross(p1 - q, p2 - q), r);
  const double tol = -1e-12 * (std::fabs(d1) + std::fabs(dd2) + std::fabs(d3));
  *ok = d1 > tol && dd2 > tol && d3 > tol ? 1 : 0;
}

void lineline2(const double* po, const double* u, const double* qo, const double* v, double* s,
               double* t, int* ierro) {
  const Vec uu = load(u), vv = load(v), d = load(po) - load(qo);
  const double uv = dot(uu, vv), u2 = dot(uu, uu), v2 = dot(vv, vv);
  const double det = uv * uv - u2 * v2;
  if (std::fabs(det) < 1e-12) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  const double ud = dot(uu, d), vd = dot(vv, d);
  *s = (v2 * ud - uv * vd) / det;
  *t = (uv * ud - u2 * vd) / det;
}

}  // extern "C"
