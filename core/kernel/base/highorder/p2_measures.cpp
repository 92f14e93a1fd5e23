#include "core/kernel/base/highorder/p2_measures.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/highorder/p2_coefficients.h"
#include "core/kernel/base/highorder/p2_evaluation.h"
#include "core/kernel/base/highorder/small_matrices.h"

namespace {

constexpr double kSingularDet = 2.220446049250313e-16;
constexpr double kInvTwoSqrt3 = 0.28867513459481287;

// A value with its derivative along one coordinate of one control point: the coefficients are
// quadratic in each point, so one forward pass of these gives their exact derivatives.
struct Dual {
  double v = 0, d = 0;
};
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator*(double f, Dual a) { return {f * a.v, f * a.d}; }
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.v * b.d + a.d * b.v}; }

template <class T>
struct Pt {
  T x, y;
};
template <class T>
Pt<T> operator-(const Pt<T>& a, const Pt<T>& b) {
  return {a.x - b.x, a.y - b.y};
}
template <class T>
T det(const Pt<T>& a, const Pt<T>& b) {
  return a.x * b.y - a.y * b.x;
}

// J200, J020, J002, J110, J011, J101 of the control points p (P200 P020 P002 B110 B011 B101).
template <class T>
void jacobian_coefficients(const Pt<T> p[6], T j[6]) {
  const Pt<T>&p200 = p[0], &p020 = p[1], &p002 = p[2], &b110 = p[3], &b011 = p[4], &b101 = p[5];
  j[0] = 4.0 * det(b110 - p200, b101 - p200);
  j[1] = 4.0 * det(b011 - p020, b110 - p020);
  j[2] = 4.0 * det(b101 - p002, b011 - p002);
  j[3] = 2.0 * (det(b110 - p200, b011 - b110) + det(p020 - b110, b101 - p200));
  j[4] = 2.0 * (det(p002 - b011, b110 - p020) + det(b011 - p020, b101 - b011));
  j[5] = 2.0 * (det(b101 - p002, b110 - b101) + det(p200 - b101, b011 - p002));
}

void face_jacobian(int ndimn, int nnode, int nnodh, const int* bface, const int* bfaho,
                   const double* coord, int iface, bool lagrange, double vjacl[6]) {
  double cp[6][3];
  dravik::detail::face_control_points(ndimn, nnode, nnodh, bface, bfaho, coord, iface, lagrange,
                                      cp);
  p2_jacob_coefs2d0(cp[0], cp[1], cp[2], cp[3], cp[4], cp[5], vjacl);
}

// The six nodal plane metrics of face iface (vertices, then edge nodes) as log-metrics.
void nodal_log_metrics(int nnode, int nnodh, const int* bface, const int* bfaho, const double* met,
                       int iface, bool already_logs, double l[6][3]) {
  const auto face = dravik::table(bface, nnode);
  const auto nodes = dravik::table(bfaho, nnodh);
  const auto metric = dravik::table<6>(met);
  for (int k = 0; k < 6; ++k) {
    const int ip = k < 3 ? face(k + 1, iface) : nodes(k - 2, iface);
    double m2[3];
    cpymet3d2d(metric.col(ip), m2);
    if (already_logs)
      std::copy(m2, m2 + 3, l[k]);
    else
      logmet2d(m2, l[k]);
  }
}

// exp of the log-metric interpolated at (u, v, w), with the nodal logarithms as Bernstein
// coefficients; returns |det|.
double interpolated_metric(const double l[6][3], double u, double v, double w, double m[3]) {
  double lm[3];
  for (int c = 0; c < 3; ++c)
    lm[c] = u * u * l[0][c] + v * v * l[1][c] + w * w * l[2][c] +
            2 * (u * v * l[3][c] + u * w * l[5][c] + v * w * l[4][c]);
  kr_matexp_2d(lm, m);
  return std::fabs(m[0] * m[2] - m[1] * m[1]);
}

[[noreturn]] void singular_metric(int which, const double* d) {
  const char tag[] = {'(', char('0' + which), ')', '\0'};
  (dravik::ffmt::List() << " ## p2_triarea_mp0 caught =0 det of exp mat ... " << tag).write();
  if (d) (dravik::ffmt::List() << " det = " << *d).write();
  dravik::raise_exit(DRAVIK_EXIT_METRIC);
}

// The (nquad + 1)(nquad + 2)/2 points u = i/nquad, v = j/nquad of the reference triangle.
template <class Fn>
void for_lattice(int nquad, Fn&& fn) {
  for (int i = 0; i <= nquad; ++i)
    for (int j = 0; j <= nquad - i; ++j) {
      const double u = double(i) / nquad, v = double(j) / nquad;
      fn(u, v, 1 - u - v);
    }
}

double jacobian_at(const double vjacl[6], double u, double v, double w) {
  const int control = 1;
  return eval_polyp2(vjacl, &u, &v, &w, &control);
}

}  // namespace

extern "C" {

void p2_jacob_coefs2d0(const double* cobz200, const double* cobz020, const double* cobz002,
                       const double* cobz110, const double* cobz011, const double* cobz101,
                       double* vjacl) {
  const Pt<double> p[6] = {{cobz200[0], cobz200[1]}, {cobz020[0], cobz020[1]},
                           {cobz002[0], cobz002[1]}, {cobz110[0], cobz110[1]},
                           {cobz011[0], cobz011[1]}, {cobz101[0], cobz101[1]}};
  jacobian_coefficients(p, vjacl);
}

void p2_jacob_coefs2d(const int* ndimn, const int* nnode, const int* nnodh, const int* /*npoin*/,
                      const int* /*nface*/, const double* coord, const int* bface, const int* bfaho,
                      const int* iface, const int* ilag, double* vjacl) {
  face_jacobian(*ndimn, *nnode, *nnodh, bface, bfaho, coord, *iface, *ilag >= 1, vjacl);
}

void p2_jacob_coefs2d_deriv(const double* bez200, const double* bez020, const double* bez002,
                            const double* bez110, const double* bez011, const double* bez101,
                            const int* lddl, double* vjacl, double* gjacl) {
  const double* cp[6] = {bez200, bez020, bez002, bez110, bez011, bez101};
  p2_jacob_coefs2d0(bez200, bez020, bez002, bez110, bez011, bez101, vjacl);
  for (int m = 0; m < 3; ++m) {
    if (lddl[m] <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      Pt<Dual> p[6];
      for (int n = 0; n < 6; ++n) p[n] = {{cp[n][0], 0}, {cp[n][1], 0}};
      (k == 0 ? p[3 + m].x : p[3 + m].y).d = 1;
      Dual j[6];
      jacobian_coefficients(p, j);
      for (int a = 0; a < 6; ++a) gjacl[k + 2 * m + 6 * a] = j[a].d;
    }
  }
}

double p2_triarea0(const double* bez200, const double* bez020, const double* bez002,
                   const double* bez110, const double* bez011, const double* bez101) {
  double j[6];
  p2_jacob_coefs2d0(bez200, bez020, bez002, bez110, bez011, bez101, j);
  return (j[0] + j[1] + j[2] + j[3] + j[4] + j[5]) / 12;
}

double p2_triarea(const int* ndimn, const int* nnode, const int* nnodh, const int* /*npoin*/,
                  const int* /*nface*/, const double* coord, const int* bface, const int* bfaho,
                  const int* iface) {
  if (dravik::table(bface, *nnode)(1, *iface) <= 0) return 0;
  double j[6];
  face_jacobian(*ndimn, *nnode, *nnodh, bface, bfaho, coord, *iface, true, j);
  return (j[0] + j[1] + j[2] + j[3] + j[4] + j[5]) / 12;
}

double p2_triarea_mp0(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                      const int* nface, const int* bface, const int* bfaho, const double* coord,
                      const double* met, const int* iface) {
  double l[6][3], mean[3] = {0, 0, 0}, m[3];
  nodal_log_metrics(*nnode, *nnodh, bface, bfaho, met, *iface, false, l);
  // The log-Euclidean mean of the six nodal metrics.
  for (const auto& lk : l)
    for (int c = 0; c < 3; ++c) mean[c] += lk[c] / 6;
  kr_matexp_2d(mean, m);
  const double d = m[0] * m[2] - m[1] * m[1];
  // Written so that a NaN (the logarithm of a zero eigenvalue) is refused too.
  if (!(std::fabs(d) >= kSingularDet)) singular_metric(1, &d);
  return p2_triarea(ndimn, nnode, nnodh, npoin, nface, coord, bface, bfaho, iface) *
         std::sqrt(std::fabs(d));
}

double p2_triarea_mp2(const int* ndimn, const int* nnode, const int* nnodh, const int* /*npoin*/,
                      const int* /*nface*/, const int* bface, const int* bfaho, const double* coord,
                      const double* met, const int* iface, const int* nquad) {
  // The lattice needs a step: below one interval there is no quadrature.
  if (*nquad < 1) return 0;
  double l[6][3], vjacl[6];
  nodal_log_metrics(*nnode, *nnodh, bface, bfaho, met, *iface, false, l);
  face_jacobian(*ndimn, *nnode, *nnodh, bface, bfaho, coord, *iface, true, vjacl);
  const double weight = 1.0 / ((*nquad + 1) * (*nquad + 2));
  double area = 0;
  for_lattice(*nquad, [&](double u, double v, double w) {
    double m[3];
    const double d = interpolated_metric(l, u, v, w, m);
    if (!(d >= kSingularDet)) singular_metric(2, &d);
    area += std::fabs(jacobian_at(vjacl, u, v, w)) * std::sqrt(d) * weight;
  });
  return area;
}

double p2_triqualaniso(const int* ndimn, const int* nnode, const int* nnodh, const int* /*npoin*/,
                       const int* nface, const int* bface, const int* bfaho, const double* coord,
                       const double* met, const int* iface, const int* ilag, const int* ilog,
                       const int* inorm, const int* iprod, const int* nquad) {
  constexpr double qbad = 1e30 * kInvTwoSqrt3;
  if (*iface < 1 || *iface > *nface || dravik::table(bface, *nnode)(1, *iface) < 1) return qbad;
  double l[6][3], vjacl[6], cp[6][3];
  nodal_log_metrics(*nnode, *nnodh, bface, bfaho, met, *iface, *ilog >= 1, l);
  face_jacobian(*ndimn, *nnode, *nnodh, bface, bfaho, coord, *iface, *ilag >= 1, vjacl);
  for (double j : vjacl)
    if (j < kSingularDet) return qbad;
  if (*nquad < 1) return qbad;  // no lattice to sample
  dravik::detail::face_control_points(*ndimn, *nnode, *nnodh, bface, bfaho, coord, *iface,
                                      *ilag >= 1, cp);
  const int p = *inorm;
  double qmax = -1, s = 0, sf = 0, sj = 0;
  for_lattice(*nquad, [&](double u, double v, double w) {
    double m[3], mfull[6], n[6];
    const double d = interpolated_metric(l, u, v, w, m);
    if (!(d >= kSingularDet)) singular_metric(3, nullptr);
    cpymet2d3d(m, mfull);
    compute_p2_triangle_froebenius_coefficients_aniso(cp, mfull, n);
    // n is in coefficient order (c020, c011, c002, c110, c101, c200): read it as such.
    const double control[6] = {n[5], n[0], n[2], n[3], n[1], n[4]};
    const double f = jacobian_at(control, u, v, w), j = jacobian_at(vjacl, u, v, w);
    const double q = f / (std::sqrt(d) * std::fabs(j));
    if (p < 1) {
      qmax = std::max(qmax, q);
    } else if (*iprod >= 1) {
      s += std::pow(q, p);
    } else {
      sf += std::pow(f, p), sj += std::pow(j, p);
    }
  });
  if (p < 1) return qmax * kInvTwoSqrt3;
  if (*iprod >= 1) return std::pow(s / ((*nquad + 1) * (*nquad + 2)), 1.0 / p) * kInvTwoSqrt3;
  return std::pow(sf, 1.0 / p) / std::pow(sj, 1.0 / p) * kInvTwoSqrt3;
}

}  // extern "C"
