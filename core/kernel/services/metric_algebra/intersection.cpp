#include "core/kernel/services/metric_algebra/intersection.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/metric_algebra/spectral.h"

extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a,
                       const int* lda, double* wr, double* wi, double* vl, const int* ldvl,
                       double* vr, const int* ldvr, double* work, const int* lwork, int* info,
                       size_t, size_t);

namespace {

using dravik::ffmt::List;

// Squared lengths within this factor count as equal in the inclusion test.
constexpr double kInclusion = 1.01;
// Relative size of an eigenvalue that round-off alone can produce.
constexpr double kNegligible = 1e-10;

void print_six(const char* label, const double* m, const char* tail = " \n") {
  std::printf("%s%lg %lg %lg %lg %lg %lg%s", label, m[0], m[1], m[2], m[3], m[4], m[5], tail);
}

// The report of a failed reduction: with the square-root table when A is singular, with the
// congruence G when G could not be decomposed.
void report_failure(const double* a, const double* b, const double* roots, const double* g) {
  std::printf("  ## DRAVIK: INTERMET FAILS \n");
  if (roots) {
    print_six(" metA = ", a, " IS NOT INVERTIBLE SQRT(EIGVAL) = ");
    std::printf("%lg %lg %lg \n", roots[0], roots[1], roots[2]);
  } else {
    print_six(" metA = ", a);
  }
  print_six(" metB = ", b);
  if (g) print_six(" mapB = ", g);
}

// Leading principal minors, all positive.
bool positive_definite(const double (&h)[3][3]) {
  const double m2 = h[0][0] * h[1][1] - h[0][1] * h[0][1];
  const double m3 = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[1][2]) -
                    h[0][1] * (h[0][1] * h[2][2] - h[1][2] * h[0][2]) +
                    h[0][2] * (h[0][1] * h[1][2] - h[1][1] * h[0][2]);
  return h[0][0] > 0.0 && m2 > 0.0 && m3 > 0.0;
}

}  // namespace

extern "C" {

void intermet3(const double* met1, const double* met2, double* metint, int* iinc) {
  double val1[3], vec1[9], val2[3], vec2[9];
  eigen3(met1, val1, vec1);
  eigen3(met2, val2, vec2);
  int ierro = 0;
  intermet3_g(met1, val1, vec1, met2, val2, vec2, metint, iinc, &ierro);
}

void metincl(const double* met1, double* val1, double* vec1, const double* met2, double* val2,
             double* vec2, int* iinc) {
  eigen3(met1, val1, vec1);
  eigen3(met2, val2, vec2);
  metincl_g(met1, val1, vec1, met2, val2, vec2, iinc);
}

void intermet3_g(const double* met1, const double* val1, const double* vec1, const double* met2,
                 const double* val2, const double* vec2, double* metint, int* iinc, int* ierro) {
  *ierro = 0;
  *iinc = 0;
  metincl_g(met1, val1, vec1, met2, val2, vec2, iinc);
  if (*iinc == 0) dravik_intermet(met1, met2, metint, ierro);
  // A failed reduction hands back the first metric, so no caller reads an unwritten result.
  if (*iinc == 1 || *ierro != 0) {
    if (metint != met1)
      for (int s = 0; s < 6; ++s) metint[s] = met1[s];
  }
}

void metincl_g(const double* /*met1*/, const double* val1, const double* vec1, const double* met2,
               const double* val2, const double* /*vec2*/, int* iinc) {
  *iinc = 0;
  // Only a definite first metric and a semi-definite second can be compared; otherwise the
  // reduction decides (and fails).
  for (int k = 0; k < 3; ++k)
    if (!(val1[k] > 0.0) || !(val2[k] >= 0.0)) return;
  // met2 lies within met1 when every eigenvalue of met1^-1 met2 is at most the tolerance,
  // that is when tol I - G is positive definite, G = L^-1/2 V^T met2 V L^-1/2.
  double h[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      const double g = tumv3(vec1 + 3 * i, met2, vec1 + 3 * j) / std::sqrt(val1[i] * val1[j]);
      h[i][j] = h[j][i] = (i == j ? kInclusion : 0.0) - g;
    }
  if (positive_definite(h)) *iinc = 1;
}

void dravik_intermet(const double* metA, const double* metB, double* metI, int* ierro) {
  // Inputs are copied first: metI may be metA (or metB).
  double a[6], b[6];
  for (int s = 0; s < 6; ++s) {
    a[s] = metA[s];
    b[s] = metB[s];
  }
  double val[3], vec[9];
  *ierro = 0;
  eigen3e(a, val, vec, ierro);
  if (*ierro != 0) {
    report_failure(a, b, nullptr, nullptr);
    return;
  }
  // A must be positive definite: the reduction of an indefinite A through |eigenvalue| would
  // hand back a metric that contains neither input.
  double root[3] = {val[0], val[1], val[2]};
  for (int k = 0; k < 3; ++k) {
    if (!(val[k] > 0.0) || !std::isfinite(val[k])) {
      *ierro = 1;
      report_failure(a, b, root, nullptr);
      return;
    }
    root[k] = std::sqrt(val[k]);
  }
  const double inv[3] = {1.0 / root[0], 1.0 / root[1], 1.0 / root[2]};
  // A^(1/2) and A^(-1/2) as full matrices: symmetric, so the same by rows and by columns.
  double r[9], q[9];
  getmet(r, root, vec);
  getmet(q, inv, vec);

  double g[6];
  dravik_prodmatsymmat(q, b, q, g);
  double mu[3], w[9];
  eigen3e(g, mu, w, ierro);
  if (*ierro != 0) {
    report_failure(a, b, nullptr, g);
    return;
  }
  // B may be singular (a rank-one size bound) but not indefinite beyond round-off.
  const double top = std::fmax(std::fabs(mu[0]), std::fabs(mu[2]));
  for (double m : mu) {
    if (!std::isfinite(m) || m < -kNegligible * top) {
      *ierro = 1;
      report_failure(a, b, nullptr, g);
      return;
    }
  }
  for (double& m : mu) m = std::fmax(1.0, m);
  double n[6];
  getmet3(mu, w, n);
  dravik_prodmatsymmat(r, n, r, metI);
}

void metnorcor(double* met, const double* hnor, const double* xnor) {
  double frame[9];
  frenet3(xnor, frame);
  const double val[3] = {1.0 / (*hnor * *hnor), 0.0, 0.0};
  double p[6];
  getmet3(val, frame, p);
  int ierro = 0;
  dravik_intermet(met, p, met, &ierro);  // a failed reduction keeps met
}

void intermet3cheap(const double* met1, const double* met2, double* metint, int* iinc) {
  for (int s = 0; s < 6; ++s) metint[s] = 0.8660254037844 * (met1[s] + met2[s]);
  *iinc = 0;
}

void dravik_prodmatsymmat(const double* U, const double* M, const double* V, double* res) {
  // M unpacked, then U.M (row-major), then the upper triangle of (U.M).V.
  const double m[3][3] = {{M[0], M[1], M[2]}, {M[1], M[3], M[4]}, {M[2], M[4], M[5]}};
  double um[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      um[i][j] = U[3 * i] * m[0][j] + U[3 * i + 1] * m[1][j] + U[3 * i + 2] * m[2][j];
  auto at = [&](int i, int j) {
    return um[i][0] * V[j] + um[i][1] * V[3 + j] + um[i][2] * V[6 + j];
  };
  res[0] = at(0, 0);
  res[1] = at(0, 1);
  res[2] = at(0, 2);
  res[3] = at(1, 1);
  res[4] = at(1, 2);
  res[5] = at(2, 2);
}

void prodm(const double* sym1, const double* sym2, double* mat) {
  double s1[9], s2[9];
  const int at[9] = {0, 1, 2, 1, 3, 4, 2, 4, 5};
  for (int k = 0; k < 9; ++k) {
    s1[k] = sym1[at[k]];
    s2[k] = sym2[at[k]];
  }
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      mat[i + 3 * j] = s1[i] * s2[3 * j] + s1[i + 3] * s2[1 + 3 * j] + s1[i + 6] * s2[2 + 3 * j];
}

void simrec3(const double* met1, const double* met2, double* muinv, double* nu, int* ierro) {
  double val[3], vec[9];
  *ierro = 0;
  eigen3(met1, val, vec);
  if (val[0] <= 0.0 || val[1] <= 0.0 || val[2] <= 0.0) {
    (List() << "  ## ERROR: INTERMET3: INVALID METRIC < 0 ").write();
    (List() << "  EIG-VALUES " << val[0] << val[1] << val[2]).write();
    *ierro = 1;
    std::fflush(stdout);
    dravik_invalidmetric();
    return;
  }
  const double inv[3] = {1.0 / val[0], 1.0 / val[1], 1.0 / val[2]};
  double n[6];
  getmet3(inv, vec, n);
  double p[9];
  prodm(n, met2, p);

  double a[9], wr[3], wi[3], vl[1], vr[9], work[102];
  for (int k = 0; k < 9; ++k) a[k] = p[k];
  const int three = 3, one = 1, lwork = 102;
  int info = 0;
  dgeev_("N", "V", &three, a, &three, wr, wi, vl, &one, vr, &three, work, &lwork, &info, 1, 1);
  if (info != 0) {
    (List() << "  ## ERROR: INTERMET3: CANNOT COMPUTE EIGENVALUES ").write();
    printmatrix("N", p, 1);
    *ierro = 1;
    std::fflush(stdout);
    dravik_invalidmetric();
    return;
  }
  for (int i = 0; i < 3; ++i) {
    muinv[i] = tumu3(vr + 3 * i, n);
    nu[i] = tumu3(vr + 3 * i, met2);
  }
}

void metparawrk3(const double* met1, const double* met2, double* muinv, double* nu, int* ierro) {
  simrec3(met1, met2, muinv, nu, ierro);
}

}  // extern "C"
