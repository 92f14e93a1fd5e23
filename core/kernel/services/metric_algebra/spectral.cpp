#include "core/kernel/services/metric_algebra/spectral.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/symmetric_eigen.h"

extern "C" {
void dggev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* b, const int* ldb, double* alphar, double* alphai, double* beta, double* vl,
            const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info,
            size_t, size_t);
}

namespace {

using dravik::ffmt::List;

// Generalised problem met1 x = l met2 x, both given packed (N = 3: six entries; N = 2: three).
template <int N, int LWORK>
void generalised_eigen(const double* met1, const double* met2, double* eigval, double* eigvec,
                       const char* routine) {
  double a[N * N], b[N * N];
  // Packed upper triangle row by row, mirrored into full column-major matrices.
  for (int i = 0, s = 0; i < N; ++i)
    for (int j = i; j < N; ++j, ++s) {
      a[i + N * j] = a[j + N * i] = met1[s];
      b[i + N * j] = b[j + N * i] = met2[s];
    }
  double alphar[N], alphai[N], beta[N], vl[1], vr[N * N], work[LWORK];
  const int n = N, lwork = LWORK, ldvl = 1;
  int info = 0;
  dggev_("N", "V", &n, a, &n, b, &n, alphar, alphai, beta, vl, &ldvl, vr, &n, work, &lwork, &info,
         1, 1);
  // A non-finite entry leaves the solver's status at 0 with a NaN result: a failure all the
  // same. beta = 0 (an infinite eigenvalue) is a result, not a failure.
  bool finite = true;
  for (int k = 0; k < N; ++k)
    finite =
        finite && std::isfinite(alphar[k]) && std::isfinite(alphai[k]) && std::isfinite(beta[k]);
  for (int k = 0; k < N * N; ++k) finite = finite && std::isfinite(vr[k]);
  if (info != 0 || !finite) {
    (List() << "  ## ERROR: " << routine << ": CANNOT COMPUTE GENERALIZED EIGENVALUES ").write();
    (List() << "     HESSIAN/METRIC 1 ").write();
    dravik::detail::print_packed_symmetric(N, met1);
    (List() << "     HESSIAN/METRIC 2 ").write();
    dravik::detail::print_packed_symmetric(N, met2);
    std::fflush(stdout);
    // The run ends, never the process: the host gets the invalid-metric code.
    dravik::raise_exit(DRAVIK_EXIT_METRIC);
  }
  for (int k = 0; k < N; ++k) eigval[k] = alphar[k] / beta[k];
  for (int k = 0; k < N * N; ++k) eigvec[k] = vr[k];
}

}  // namespace

extern "C" {

void eigen3gen(const double* met1, const double* met2, double* eigval, double* eigvec) {
  generalised_eigen<3, 102>(met1, met2, eigval, eigvec, "EIGEN3GEN");
}

void eigen2gen(const double* met1, const double* met2, double* eigval, double* eigvec) {
  generalised_eigen<2, 68>(met1, met2, eigval, eigvec, "EIGEN2GEN");
}

double tumu3(const double* u, const double* met) {
  return met[0] * u[0] * u[0] + met[3] * u[1] * u[1] + met[5] * u[2] * u[2] +
         2.0 * (met[1] * u[0] * u[1] + met[2] * u[0] * u[2] + met[4] * u[1] * u[2]);
}

double tumv3(const double* u, const double* met, const double* v) {
  double mv[3];
  mu3(v, met, mv);
  return u[0] * mv[0] + u[1] * mv[1] + u[2] * mv[2];
}

double tumu2(const double* u, const double* met) {
  return u[0] * u[0] * met[0] + 2.0 * u[0] * u[1] * met[1] + u[1] * u[1] * met[2];
}

void mu3(const double* u, const double* met, double* mu) {
  const double x = u[0], y = u[1], z = u[2];
  mu[0] = met[0] * x + met[1] * y + met[2] * z;
  mu[1] = met[1] * x + met[3] * y + met[4] * z;
  mu[2] = met[2] * x + met[4] * y + met[5] * z;
}

void sethmax3(double* met, const double* lbdmin) {
  const double l = *lbdmin;
  met[0] = l;
  met[1] = 0.0;
  met[2] = 0.0;
  met[3] = l;
  met[4] = 0.0;
  met[5] = l;
}

void frenet3(const double* gra, double* eigvec) {
  const double d = gra[0] * gra[0] + gra[1] * gra[1] + gra[2] * gra[2];
  if (d <= 0.0) {
    for (int k = 0; k < 9; ++k) eigvec[k] = (k % 4 == 0) ? 1.0 : 0.0;
    return;
  }
  const double r = std::sqrt(d);
  const double w1[3] = {gra[0] / r, gra[1] / r, gra[2] / r};
  double w2[3] = {-w1[1], w1[0], 0.0};
  double f = std::sqrt(w2[0] * w2[0] + w2[1] * w2[1]);
  if (f < 1e-10) {
    w2[0] = 0.0;
    w2[1] = -w1[2];
    w2[2] = w1[1];
    f = std::sqrt(w2[1] * w2[1] + w2[2] * w2[2]);
    if (f < 1e-10) {
      w2[0] = -w1[2];
      w2[1] = 0.0;
      w2[2] = w1[0];
      f = std::sqrt(w2[0] * w2[0] + w2[2] * w2[2]);
    }
  }
  for (double& c : w2) c /= f;
  const double w3[3] = {w1[1] * w2[2] - w1[2] * w2[1], w1[2] * w2[0] - w1[0] * w2[2],
                        w1[0] * w2[1] - w1[1] * w2[0]};
  for (int i = 0; i < 3; ++i) {
    eigvec[i] = w1[i];
    eigvec[3 + i] = w2[i];
    eigvec[6 + i] = w3[i];
  }
}

// Squared height of the unit regular tetrahedron, as the 15-digit decimal 0.666666666666667.
double methtar2(const double* met) {
  double val[3], vec[9];
  eigen3(met, val, vec);
  return 0.666666666666667 / val[2];
}

double methtar2best(const double* met) {
  double val[3], vec[9];
  eigen3(met, val, vec);
  return 0.666666666666667 / val[0];
}

void getexpmet(const int* nnmet, const int* npoin, double* met) {
  for (int ip = 0; ip < *npoin; ++ip) {
    double* m = met + static_cast<std::ptrdiff_t>(*nnmet) * ip;
    double val[3], vec[9];
    eigen3(m, val, vec);
    for (double& l : val) l = std::exp(l);
    getmet3(val, vec, m);
  }
}

}  // extern "C"
