#include "core/kernel/metric/spectral.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* w, double* work, const int* lwork, int* info, size_t, size_t);

namespace {

// The symmetric solver on the upper triangle of a (n x n, by columns): ascending eigenvalues
// into w, eigenvectors by columns into a. Work space is local: nothing is allocated.
template <int N, int LWORK>
int symmetric_eigen(double* a, double* w) {
  double work[LWORK];
  const int n = N, lwork = LWORK;
  int info = 0;
  dsyev_("V", "U", &n, a, &n, w, work, &lwork, &info, 1, 1);
  return info;
}

}  // namespace

extern "C" void eigen3(const double* met, double* eigval, double* eigvec) {
  // Upper triangle only: the solver reads no other entry.
  double a[9] = {met[0], 0.0, 0.0, met[1], met[3], 0.0, met[2], met[4], met[5]};
  const int info = symmetric_eigen<3, 102>(a, eigval);
  // A non-finite entry does not always make the solver fail, but it leaves no usable metric.
  const bool finite =
      std::isfinite(eigval[0]) && std::isfinite(eigval[1]) && std::isfinite(eigval[2]);
  if (info != 0 || !finite) {
    using dravik::ffmt::List;
    (List() << "  ## ERROR: EIGEN3: CANNOT COMPUTE EIGENVALUES ").write();
    (List() << "     HESSIAN/METRIC  ").write();
    (List() << met[0] << met[1] << met[2] << met[3] << met[4] << met[5]).write();
    dravik_invalidusage();
  }
  for (int k = 0; k < 9; ++k) eigvec[k] = a[k];
}

extern "C" void eigen2(const double* met, double* eigval, double* eigvec) {
  double a[4] = {met[0], 0.0, met[1], met[2]};
  symmetric_eigen<2, 68>(a, eigval);  // the status is not looked at
  for (int k = 0; k < 4; ++k) eigvec[k] = a[k];
}

extern "C" void getmet3(const double* eigval, const double* eigvec, double* met) {
  auto v = [eigvec](int i, int k) { return eigvec[(i - 1) + 3 * (k - 1)]; };
  for (int s = 0; s < 6; ++s) met[s] = 0.0;
  for (int k = 1; k <= 3; ++k) {
    const double l = eigval[k - 1];
    met[0] += l * v(1, k) * v(1, k);
    met[1] += l * v(1, k) * v(2, k);
    met[2] += l * v(1, k) * v(3, k);
    met[3] += l * v(2, k) * v(2, k);
    met[4] += l * v(2, k) * v(3, k);
    met[5] += l * v(3, k) * v(3, k);
  }
}

extern "C" double tumu2(const double* u, const double* met) {
  return u[0] * u[0] * met[0] + 2.0 * u[0] * u[1] * met[1] + u[1] * u[1] * met[2];
}

extern "C" void sethmax3(double* met, const double* lbdmin) {
  met[0] = *lbdmin;
  met[1] = 0.0;
  met[2] = 0.0;
  met[3] = *lbdmin;
  met[4] = 0.0;
  met[5] = *lbdmin;
}

extern "C" void getexpmet(const int* nnmet, const int* npoin, double* met) {
  for (int ip = 0; ip < *npoin; ++ip) {
    double* m = met + static_cast<long>(*nnmet) * ip;
    double val[3], vec[9];
    eigen3(m, val, vec);
    for (double& l : val) l = std::exp(l);
    getmet3(val, vec, m);
  }
}
