#include "core/kernel/surface/surrogate/patch_evaluation.h"

#include <cmath>

#include "core/foundation/table.h"

namespace dravik::detail {

namespace {

void load(const double* coord, int ip, double* x) {
  const double* c = coord + 3 * static_cast<std::ptrdiff_t>(ip - 1);
  x[0] = c[0];
  x[1] = c[1];
  x[2] = c[2];
}

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Normalised weights; the sum is never zero for the callers' weights.
void normalise(double& u, double& v, double& w) {
  const double s = u + v + w;
  u /= s;
  v /= s;
  w /= s;
}

}  // namespace

CubicNet cubic_net(const double* coord, const int* bface, const int* bfaho) {
  CubicNet net;
  for (int k = 0; k < 3; ++k) load(coord, bface[k], net.x[k]);
  for (int k = 0; k < 7; ++k) load(coord, bfaho[k], net.x[3 + k]);
  return net;
}

void patch_jet(const CubicNet& net, double u, double v, double w, bool second, PatchJet& jet) {
  const auto& X = net.x;
  const double* V1 = X[0];
  const double* V2 = X[1];
  const double* V3 = X[2];
  const double* b1 = X[3];
  const double* b2 = X[4];
  const double* b3 = X[5];
  const double* b4 = X[6];
  const double* b5 = X[7];
  const double* b6 = X[8];
  const double* b7 = X[9];
  const double uu = u * u, vv = v * v, ww = w * w;
  for (int i = 0; i < 3; ++i) {
    jet.p[i] = uu * u * V1[i] + vv * v * V2[i] + ww * w * V3[i] + 3 * uu * v * b1[i] +
               3 * u * vv * b2[i] + 3 * vv * w * b3[i] + 3 * v * ww * b4[i] + 3 * ww * u * b5[i] +
               3 * w * uu * b6[i] + 6 * u * v * w * b7[i];
    jet.d1[i] = 3 * uu * (V1[i] - b6[i]) + 6 * u * v * (b1[i] - b7[i]) + 3 * vv * (b2[i] - b3[i]) +
                6 * u * w * (b6[i] - b5[i]) + 6 * v * w * (b7[i] - b4[i]) +
                3 * ww * (b5[i] - V3[i]);
    jet.d2[i] = 3 * vv * (V2[i] - b3[i]) + 3 * uu * (b1[i] - b6[i]) + 6 * u * v * (b2[i] - b7[i]) +
                6 * v * w * (b3[i] - b4[i]) + 3 * ww * (b4[i] - V3[i]) +
                6 * u * w * (b7[i] - b5[i]);
    if (!second) continue;
    // Second partials of the homogeneous cubic, combined along (du - dw) and (dv - dw).
    const double puu = 6 * (u * V1[i] + v * b1[i] + w * b6[i]);
    const double pvv = 6 * (v * V2[i] + u * b2[i] + w * b3[i]);
    const double pww = 6 * (w * V3[i] + v * b4[i] + u * b5[i]);
    const double puv = 6 * (u * b1[i] + v * b2[i] + w * b7[i]);
    const double puw = 6 * (w * b5[i] + u * b6[i] + v * b7[i]);
    const double pvw = 6 * (v * b3[i] + w * b4[i] + u * b7[i]);
    jet.d11[i] = puu - 2 * puw + pww;
    jet.d22[i] = pvv - 2 * pvw + pww;
    jet.d12[i] = puv - puw - pvw + pww;
  }
}

CubicArc cubic_arc(const double* coord, const int* bline, const int* bliho) {
  CubicArc arc;
  load(coord, bline[0], arc.x[0]);
  load(coord, bliho[0], arc.x[1]);
  load(coord, bliho[1], arc.x[2]);
  load(coord, bline[1], arc.x[3]);
  return arc;
}

void arc_jet(const CubicArc& arc, double u, double v, double* p, double* d, double* dd) {
  const double* A = arc.x[0];
  const double* C1 = arc.x[1];
  const double* C2 = arc.x[2];
  const double* B = arc.x[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = u * u * u * A[i] + 3 * u * u * v * C1[i] + 3 * u * v * v * C2[i] + v * v * v * B[i];
    d[i] = 3 * u * u * (A[i] - C1[i]) + 6 * u * v * (C1[i] - C2[i]) + 3 * v * v * (C2[i] - B[i]);
    if (dd != nullptr)
      dd[i] = 6 * u * (A[i] - 2 * C1[i] + C2[i]) + 6 * v * (B[i] - 2 * C2[i] + C1[i]);
  }
}

void unit_or_raw(const double* b, double* a) {
  const double len = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  const double s = len > 0 ? 1 / len : 1;
  for (int i = 0; i < 3; ++i) a[i] = b[i] * s;
}

}  // namespace dravik::detail

extern "C" {

void kr_p3eval(const int* /*npoin*/, const double* us, const double* vs, const double* ws,
               const double* coord, const int* bface, const int* bfaho, double* p, double* n) {
  double u = *us, v = *vs, w = *ws;
  dravik::detail::normalise(u, v, w);
  dravik::detail::PatchJet jet;
  dravik::detail::patch_jet(dravik::detail::cubic_net(coord, bface, bfaho), u, v, w, false, jet);
  double c[3];
  dravik::detail::cross(jet.d1, jet.d2, c);
  for (int i = 0; i < 3; ++i) p[i] = jet.p[i];
  dravik::detail::unit_or_raw(c, n);
}

void kr_p3evallin(const int* /*npoin*/, const double* us, const double* vs, const double* coord,
                  const int* bline, const int* bliho, double* p, double* t) {
  const double s = *us + *vs;
  double d[3];
  dravik::detail::arc_jet(dravik::detail::cubic_arc(coord, bline, bliho), *us / s, *vs / s, p, d,
                          nullptr);
  dravik::detail::unit_or_raw(d, t);
}

void kr_p2eval(const int* /*npoin*/, const double* us, const double* vs, const double* ws,
               const double* coord, const int* bface, const int* bfaho, double* p, double* n) {
  double u = *us, v = *vs, w = *ws;
  dravik::detail::normalise(u, v, w);
  const auto x = dravik::table<3>(coord);
  const int V1 = bface[0], V2 = bface[1], V3 = bface[2];
  const int q1 = bfaho[0], q2 = bfaho[1], q3 = bfaho[2];
  for (int i = 1; i <= 3; ++i) {
    p[i - 1] = u * u * x(i, V1) + v * v * x(i, V2) + w * w * x(i, V3) + 2 * u * v * x(i, q1) +
               2 * v * w * x(i, q2) + 2 * w * u * x(i, q3);
    n[i - 1] = 0;
  }
}

void kr_p3top2(const int* npoin, const double* coord, const int* bface, const int* bfaho,
               double* coop2) {
  static constexpr double mid[3][3] = {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
  const auto x = dravik::table<3>(coord);
  const auto q = dravik::table<3>(coop2);
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) q(i, k) = x(i, bface[k - 1]);
  for (int k = 1; k <= 3; ++k) {
    double m[3], n[3];
    kr_p3eval(npoin, &mid[k - 1][0], &mid[k - 1][1], &mid[k - 1][2], coord, bface, bfaho, m, n);
    const int a = k, b = k % 3 + 1;
    for (int i = 1; i <= 3; ++i) q(i, 3 + k) = 2 * m[i - 1] - (q(i, a) + q(i, b)) / 2;
  }
}

}  // extern "C"
