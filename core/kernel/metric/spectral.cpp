#include "core/kernel/metric/spectral.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/result_memo.h"

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info, size_t, size_t);
void dggev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* b, const int* ldb, double* alphar, double* alphai, double* beta, double* vl,
            const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info,
            size_t, size_t);
}

namespace {

using dravik::ffmt::List;

// The symmetric solver on the upper triangle of a (n x n, by columns): ascending eigenvalues
// into w, eigenvectors by columns into a. Work space is local: nothing is allocated, and the
// routines stay safe on worker threads.
template <int N, int LWORK>
int symmetric_eigen(double* a, double* w) {
  double work[LWORK];
  const int n = N, lwork = LWORK;
  int info = 0;
  dsyev_("V", "U", &n, a, &n, w, work, &lwork, &info, 1, 1);
  return info;
}

// Decomposes a packed 3x3 metric; false when the solver fails or leaves a non-finite
// eigenvalue (a NaN entry does not always make it fail, but it leaves no usable metric).
template <int LWORK>
bool decompose3(const double* met, double* eigval, double* eigvec, int* info) {
  // Upper triangle only: the solver reads no other entry.
  double a[9] = {met[0], 0.0, 0.0, met[1], met[3], 0.0, met[2], met[4], met[5]};
  *info = symmetric_eigen<3, LWORK>(a, eigval);
  for (int k = 0; k < 9; ++k) eigvec[k] = a[k];
  return *info == 0 && std::isfinite(eigval[0]) && std::isfinite(eigval[1]) &&
         std::isfinite(eigval[2]);
}

// The surface passes measure every face around a vertex again and again, and each measure
// decomposes the same vertex metric: the last decompositions of this thread are kept.
struct EigenKey {
  double met[6];
};
struct EigenResult {
  double val[3], vec[9];
};
thread_local dravik::detail::ResultMemo<EigenKey, EigenResult> eigen_memo;

// The packed entries of an N x N symmetric matrix as one list-directed line.
template <int N>
void print_packed(const double* m) {
  List line;
  for (int k = 0; k < N * (N + 1) / 2; ++k) line << m[k];
  line.write();
}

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
    print_packed<N>(met1);
    (List() << "     HESSIAN/METRIC 2 ").write();
    print_packed<N>(met2);
    std::fflush(stdout);
    // The run ends, never the process: the host gets the invalid-metric code.
    dravik::raise_exit(DRAVIK_EXIT_METRIC);
  }
  for (int k = 0; k < N; ++k) eigval[k] = alphar[k] / beta[k];
  for (int k = 0; k < N * N; ++k) eigvec[k] = vr[k];
}

}  // namespace

extern "C" {

void eigen3(const double* met, double* eigval, double* eigvec) {
  EigenKey key;  // met may share storage with the results
  std::memcpy(key.met, met, sizeof key.met);
  if (const EigenResult* r = eigen_memo.find(key)) {
    std::memcpy(eigval, r->val, sizeof r->val);
    std::memcpy(eigvec, r->vec, sizeof r->vec);
    return;
  }
  EigenResult r;
  int info = 0;
  if (!decompose3<102>(key.met, r.val, r.vec, &info)) {
    std::memcpy(eigval, r.val, sizeof r.val);
    std::memcpy(eigvec, r.vec, sizeof r.vec);
    (List() << "  ## ERROR: EIGEN3: CANNOT COMPUTE EIGENVALUES ").write();
    (List() << "     HESSIAN/METRIC  ").write();
    print_packed<3>(met);
    dravik_invalidusage();
  }
  eigen_memo.keep(key, r);
  std::memcpy(eigval, r.val, sizeof r.val);
  std::memcpy(eigvec, r.vec, sizeof r.vec);
}

void eigen3e(const double* met, double* eigval, double* eigvec, int* ierro) {
  int info = 0;
  *ierro = 0;
  if (!decompose3<300>(met, eigval, eigvec, &info)) {
    (List() << "  ## ERROR: EIGEN3E: CANNOT COMPUTE EIGENVALUES " << info << " METRIC " << met[0]
            << met[1] << met[2] << met[3] << met[4] << met[5])
        .write();
    *ierro = 1;
  }
}

void eigen2(const double* met, double* eigval, double* eigvec) {
  double a[4] = {met[0], 0.0, met[1], met[2]};
  symmetric_eigen<2, 68>(a, eigval);  // the status is not looked at
  for (int k = 0; k < 4; ++k) eigvec[k] = a[k];
}

void eigen3gen(const double* met1, const double* met2, double* eigval, double* eigvec) {
  generalised_eigen<3, 102>(met1, met2, eigval, eigvec, "EIGEN3GEN");
}

void eigen2gen(const double* met1, const double* met2, double* eigval, double* eigvec) {
  generalised_eigen<2, 68>(met1, met2, eigval, eigvec, "EIGEN2GEN");
}

void getmet3(const double* eigval, const double* eigvec, double* met) {
  auto v = [eigvec](int i, int k) { return eigvec[(i - 1) + 3 * (k - 1)]; };
  double m[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 1; k <= 3; ++k) {
    const double l = eigval[k - 1];
    m[0] += l * v(1, k) * v(1, k);
    m[1] += l * v(1, k) * v(2, k);
    m[2] += l * v(1, k) * v(3, k);
    m[3] += l * v(2, k) * v(2, k);
    m[4] += l * v(2, k) * v(3, k);
    m[5] += l * v(3, k) * v(3, k);
  }
  // Written last, so that met may share storage with eigval or eigvec.
  for (int s = 0; s < 6; ++s) met[s] = m[s];
}

void getmet2(const double* eigval, const double* eigvec, double* met) {
  auto v = [eigvec](int i, int k) { return eigvec[(i - 1) + 2 * (k - 1)]; };
  double m[3] = {0, 0, 0};
  for (int k = 1; k <= 2; ++k) {
    const double l = eigval[k - 1];
    m[0] += l * v(1, k) * v(1, k);
    m[1] += l * v(1, k) * v(2, k);
    m[2] += l * v(2, k) * v(2, k);
  }
  for (int s = 0; s < 3; ++s) met[s] = m[s];
}

void getmet(double* met, const double* lbda, const double* ggunp) {
  double m[6];
  getmet3(lbda, ggunp, m);
  const int at[9] = {0, 1, 2, 1, 3, 4, 2, 4, 5};
  for (int k = 0; k < 9; ++k) met[k] = m[at[k]];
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
