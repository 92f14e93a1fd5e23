#include "ruzarezo/log_simplex/intersection_2d.h"

#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"

namespace {

// u^T m u for a packed metric.
double diagonal_term(const double* m, double u1, double u2) {
  return (m[0] * u1 + 2.0 * m[1] * u2) * u1 + m[2] * u2 * u2;
}

}  // namespace

extern "C" {

int eigenMat(double* matrix, double* eigVal, double* eigVec) {
  double s = matrix[0];
  for (int k = 1; k < 4; ++k)
    if (std::fabs(matrix[k]) > std::fabs(s)) s = matrix[k];
  const double sigma = s >= 0 ? 1.0 : -1.0, scale = sigma * std::fabs(s);
  if (std::fabs(s) < 1e-300) {
    eigVal[0] = eigVal[1] = 0.0;
    eigVec[0] = 1.0, eigVec[1] = 0.0, eigVec[2] = 0.0, eigVec[3] = 1.0;
    return 2;
  }
  const double a = matrix[0] / scale, b = matrix[1] / scale, c = matrix[2] / scale,
               d = matrix[3] / scale;
  const double disc = (a - d) * (a - d) + 4.0 * b * c;
  if (std::fabs(disc) < 1e-12) {
    eigVal[0] = eigVal[1] = scale;
    eigVec[0] = 1.0, eigVec[1] = 0.0, eigVec[2] = 0.0, eigVec[3] = 1.0;
    return 1;
  }
  if (disc < 0) {
    std::printf("  ## ERROR: N is always diag in IR => dd = %le must be > 0", disc);
    std::printf("  For matrix = [%le %le %le %le]  nromalized to [%le %le %le %le]\n", matrix[0],
                matrix[1], matrix[2], matrix[3], a, b, c, d);
    std::fflush(stdout);
    // A failure, not a normal end.
    dravik::raise_exit(DRAVIK_EXIT_METRIC);
  }
  const double rt = std::sqrt(disc);
  double l[2] = {0.5 * (a + d - rt), 0.5 * (a + d + rt)}, v[2][2];
  for (int k = 0; k < 2; ++k) {
    const double p1 = -b, p2 = a - l[k], q1 = l[k] - d, q2 = c;
    const bool first = p1 * p1 + p2 * p2 > q1 * q1 + q2 * q2;
    const double x = first ? p1 : q1, y = first ? p2 : q2, n = std::sqrt(x * x + y * y);
    v[k][0] = x / n, v[k][1] = y / n;
  }
  const int lo = std::fabs(l[0]) > std::fabs(l[1]) ? 1 : 0, hi = 1 - lo;
  eigVal[0] = l[lo] * scale, eigVal[1] = l[hi] * scale;
  eigVec[0] = v[lo][0], eigVec[1] = v[lo][1], eigVec[2] = v[hi][0], eigVec[3] = v[hi][1];
  return 0;
}

int metIntersection(int Imprim, double* met1, double* met2, double* metNew) {
  const double a1 = met1[0], b1 = met1[1], c1 = met1[2];
  const double a2 = met2[0], b2 = met2[1], c2 = met2[2];
  const double det = a1 * c1 - b1 * b1;
  if (det < 1e-100) {
    if (Imprim > 6) {
      std::fprintf(stderr, "\n  ## WARNING simReduction : A huge metric is treated !\n");
      std::fprintf(stderr, "\t M = [%12.8e %12.8e %12.8e] with det = %12.8e\n", a1, b1, c1, det);
    }
    metNew[0] = a2, metNew[1] = b2, metNew[2] = c2;
    return 3;
  }
  const double r = 1.0 / det;
  double N[4] = {(c1 * a2 - b1 * b2) * r, (c1 * b2 - b1 * c2) * r, (a1 * b2 - b1 * a2) * r,
                 (a1 * c2 - b1 * b2) * r};
  double val[2], vec[4];
  const int kind = eigenMat(N, val, vec);
  // A null N is a null met2, which bounds nothing: met1 is the intersection, whole.
  if (kind == 2 || (kind == 1 && val[0] <= 1)) {
    metNew[0] = a1, metNew[1] = b1, metNew[2] = c1;
    return 1;
  }
  if (kind == 1) {
    metNew[0] = a2, metNew[1] = b2, metNew[2] = c2;
    return 2;
  }
  const double m1[3] = {a1, b1, c1}, m2[3] = {a2, b2, c2};
  const double x1 = vec[0], x2 = vec[1], y1 = vec[2], y2 = vec[3];
  const double l1 = std::fmax(diagonal_term(m1, x1, x2), diagonal_term(m2, x1, x2));
  const double l2 = std::fmax(diagonal_term(m1, y1, y2), diagonal_term(m2, y1, y2));
  const double detP = x1 * y2 - x2 * y1;
  const double q11 = y2 / detP, q12 = -y1 / detP, q21 = -x2 / detP, q22 = x1 / detP;
  metNew[0] = l1 * q11 * q11 + l2 * q21 * q21;
  metNew[1] = l1 * q11 * q12 + l2 * q21 * q22;
  metNew[2] = l1 * q12 * q12 + l2 * q22 * q22;
  return 3;
}

}  // extern "C"
