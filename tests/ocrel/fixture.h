// Records for the octree tests, built the way the library builds them, and exact oracles
// written independently of it: closest points on segments and triangles, and separating-axis
// tests of segments and triangles against boxes.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "ocrel/internal.h"

namespace ocrel_test {

using V3 = std::array<double, 3>;

inline V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 mul(double s, const V3& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double d2(const V3& a, const V3& b) { return dot(sub(a, b), sub(a, b)); }

struct Seg {
  VerSct v[2]{};
  EdgSct e{};
  Seg(const V3& a, const V3& b) {
    for (int i = 0; i < 3; i++) v[0].crd[i] = a[i], v[1].crd[i] = b[i];
    e.ver[0] = &v[0];
    e.ver[1] = &v[1];
    SetEdgTng(&e);
  }
  Seg(const Seg&) = delete;
  Seg& operator=(const Seg&) = delete;
};

struct Tri {
  VerSct v[3]{};
  TriSct t{};
  Tri(const V3& a, const V3& b, const V3& c) {
    const V3* p[3] = {&a, &b, &c};
    for (int k = 0; k < 3; k++) {
      for (int i = 0; i < 3; i++) v[k].crd[i] = (*p[k])[i];
      t.ver[k] = &v[k];
    }
    for (int k = 0; k < 3; k++) {
      t.edg[k].ver[0] = &v[(k + 1) % 3];
      t.edg[k].ver[1] = &v[(k + 2) % 3];
      SetEdgTng(&t.edg[k]);
    }
    SetTriNrm(&t);
  }
  Tri(const Tri&) = delete;
  Tri& operator=(const Tri&) = delete;
};

struct Box {
  VerSct crn[8]{};
  HexSct hex{};
  Box(const V3& mn, const V3& mx) {
    dravik::detail::wire_hex(hex, crn);
    dravik::detail::set_hex_box(crn, mn.data(), mx.data());
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
};

inline V3 closest_on_segment(const V3& p, const V3& a, const V3& b) {
  const V3 ab = sub(b, a);
  const double l2 = dot(ab, ab);
  if (l2 == 0) return a;
  const double t = std::clamp(dot(sub(p, a), ab) / l2, 0.0, 1.0);
  return add(a, mul(t, ab));
}

// Region by region over the triangle's Voronoi regions.
inline V3 closest_on_triangle(const V3& p, const V3& a, const V3& b, const V3& c) {
  const V3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
  const double d1 = dot(ab, ap), d2_ = dot(ac, ap);
  if (d1 <= 0 && d2_ <= 0) return a;
  const V3 bp = sub(p, b);
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2_;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return add(a, mul(d1 / (d1 - d3), ab));
  const V3 cp = sub(p, c);
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2_ - d1 * d6;
  if (vb <= 0 && d2_ >= 0 && d6 <= 0) return add(a, mul(d2_ / (d2_ - d6), ac));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return add(b, mul((d4 - d3) / ((d4 - d3) + (d5 - d6)), sub(c, b)));
  const double den = 1 / (va + vb + vc);
  return add(a, add(mul(vb * den, ab), mul(vc * den, ac)));
}

// The largest gap between the projections of a convex point set (with its edge directions and
// face normal) and a box, over the separating axes, each axis of unit length: > 0 separated,
// < 0 overlapping by at least that much on every axis.
inline double sat_gap(const std::vector<V3>& pts, const std::vector<V3>& dirs, const V3& mn,
                      const V3& mx) {
  std::vector<V3> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const V3& d : dirs)
    for (int a = 0; a < 3; a++) {
      V3 e{0, 0, 0};
      e[a] = 1;
      axes.push_back(cross(d, e));
    }
  if (pts.size() == 3) axes.push_back(cross(sub(pts[1], pts[0]), sub(pts[2], pts[0])));
  double gap = -HUGE_VAL;
  for (const V3& ax : axes) {
    const double l = std::sqrt(dot(ax, ax));
    if (l < 1e-12) continue;
    const V3 u = mul(1 / l, ax);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const V3& p : pts) lo = std::min(lo, dot(u, p)), hi = std::max(hi, dot(u, p));
    const V3 c = mul(0.5, add(mn, mx)), h = mul(0.5, sub(mx, mn));
    const double r = h[0] * std::fabs(u[0]) + h[1] * std::fabs(u[1]) + h[2] * std::fabs(u[2]);
    const double bc = dot(u, c);
    gap = std::max(gap, std::max(lo - (bc + r), (bc - r) - hi));
  }
  return gap;
}

inline V3 random_point(std::mt19937_64& rng, double lo = 0, double hi = 1) {
  std::uniform_real_distribution<double> u(lo, hi);
  return {u(rng), u(rng), u(rng)};
}

}  // namespace ocrel_test
