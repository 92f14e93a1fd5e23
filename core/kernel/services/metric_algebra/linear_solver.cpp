#include "core/kernel/services/metric_algebra/linear_solver.h"

#include <cmath>
#include <utility>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"

extern "C" void gauss(const int* n, double* mat, double* vec, double* x, int* ierro) {
  constexpr double kEps = 1e-40;
  const int nn = *n;
  auto a = dravik::table(mat, nn);
  auto b = dravik::vec(vec);
  auto sol = dravik::vec(x);
  *ierro = 0;

  double big = 0.0;
  for (int j = 1; j <= nn; ++j)
    for (int i = 1; i <= nn; ++i) big = std::fmax(big, std::fabs(a(i, j)));
  if (big > kEps) {
    const double scale = 1.0 / big;
    for (int j = 1; j <= nn; ++j)
      for (int i = 1; i <= nn; ++i) a(i, j) *= scale;
    for (int i = 1; i <= nn; ++i) b(i) *= scale;
  }

  for (int k = 1; k < nn; ++k) {
    int r = k;
    for (int i = k + 1; i <= nn; ++i)
      if (std::fabs(a(i, k)) > std::fabs(a(r, k))) r = i;
    if (r != k) {
      for (int j = k; j <= nn; ++j) std::swap(a(k, j), a(r, j));
      std::swap(b(k), b(r));
    }
    if (std::fabs(a(k, k)) < kEps) {
      (dravik::ffmt::List() << "  ## ERROR: GAUSS: SINGULAR MATRIX " << a(k, k) << " EPS " << kEps)
          .write();
      *ierro = 1;
      return;
    }
    for (int i = k + 1; i <= nn; ++i) {
      const double c = a(i, k) / a(k, k);
      for (int j = k + 1; j <= nn; ++j) a(i, j) -= c * a(k, j);
      b(i) -= c * b(k);
      a(i, k) = 0.0;
    }
  }
  if (std::fabs(a(nn, nn)) < kEps) {
    (dravik::ffmt::List() << "  ## ERROR: GAUSS: SINGULAR MATRIX " << a(nn, nn) << " EPS  " << kEps)
        .write();
    *ierro = 1;
    return;
  }
  sol(nn) = b(nn) / a(nn, nn);
  for (int i = nn - 1; i >= 1; --i) {
    double s = b(i);
    for (int j = i + 1; j <= nn; ++j) s -= a(i, j) * sol(j);
    sol(i) = s / a(i, i);
  }
}
