#include "core/foundation/symmetric_eigen.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/result_memo.h"

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info, size_t, size_t);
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

// The surface passes measure every face around a vertex again and again, and the volume
// interpolation takes the logarithm of the same vertex metrics for every point it places: the
// last decompositions of this thread are kept. Both solvers take the same unblocked path on a
// 3 x 3 matrix, whatever their work length, so they share what they keep.
struct EigenKey {
  double met[6];
};
struct EigenResult {
  double val[3], vec[9];
};
thread_local dravik::detail::ResultMemo<EigenKey, EigenResult> eigen_memo;

// Decomposes key.met, from what is kept when it can; false when the solver fails, the results
// then holding what it left.
template <int LWORK>
bool decompose_kept(const EigenKey& key, double* eigval, double* eigvec, int* info) {
  EigenResult r;
  bool ok = true;
  if (const EigenResult* kept = eigen_memo.find(key)) {
    r = *kept;
  } else {
    ok = decompose3<LWORK>(key.met, r.val, r.vec, info);
    if (ok) eigen_memo.keep(key, r);
  }
  std::memcpy(eigval, r.val, sizeof r.val);
  std::memcpy(eigvec, r.vec, sizeof r.vec);
  return ok;
}

}  // namespace

namespace dravik::detail {

void print_packed_symmetric(int n, const double* m) {
  List line;
  for (int k = 0; k < n * (n + 1) / 2; ++k) line << m[k];
  line.write();
}

}  // namespace dravik::detail

extern "C" {

void eigen3(const double* met, double* eigval, double* eigvec) {
  EigenKey key;  // met may share storage with the results
  std::memcpy(key.met, met, sizeof key.met);
  int info = 0;
  if (decompose_kept<102>(key, eigval, eigvec, &info)) return;
  (List() << "  ## ERROR: EIGEN3: CANNOT COMPUTE EIGENVALUES ").write();
  (List() << "     HESSIAN/METRIC  ").write();
  dravik::detail::print_packed_symmetric(3, key.met);
  dravik_invalidusage();
}

void eigen3e(const double* met, double* eigval, double* eigvec, int* ierro) {
  EigenKey key;  // met may share storage with the results
  std::memcpy(key.met, met, sizeof key.met);
  int info = 0;
  *ierro = 0;
  if (decompose_kept<300>(key, eigval, eigvec, &info)) return;
  (List() << "  ## ERROR: EIGEN3E: CANNOT COMPUTE EIGENVALUES " << info << " METRIC " << key.met[0]
          << key.met[1] << key.met[2] << key.met[3] << key.met[4] << key.met[5])
      .write();
  *ierro = 1;
}

void eigen2(const double* met, double* eigval, double* eigvec) {
  double a[4] = {met[0], 0.0, met[1], met[2]};
  symmetric_eigen<2, 68>(a, eigval);  // the status is not looked at
  for (int k = 0; k < 4; ++k) eigvec[k] = a[k];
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

}  // extern "C"
