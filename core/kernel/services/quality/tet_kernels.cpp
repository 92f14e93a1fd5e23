#include "core/kernel/services/quality/tet_kernels.h"

#include "core/foundation/table.h"
#include "core/kernel/services/quality/element_geometry.h"

using dravik::detail::cross3;

extern "C" {

void gettetedg(double* ledge, const int* is, const int*, const double* coord) {
  static constexpr int kEnds[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  auto crd = dravik::table<3>(coord);
  auto edg = dravik::table<3>(ledge);
  for (int k = 0; k < 6; ++k)
    dravik::detail::diff3(crd.col(is[kEnds[k][1]]), crd.col(is[kEnds[k][0]]), edg.col(k + 1));
}

double gettetmap(const double* ledge) {
  double n[3];
  cross3(ledge + 3, ledge + 6, n);
  return dravik::detail::dot3(ledge, n);
}

void gettetnrm(double* lnorm, const double* ledge) {
  auto edg = dravik::table<3>(ledge);
  auto nrm = dravik::table<3>(lnorm);
  crosprd(nrm.col(1), edg.col(5), edg.col(4));
  crosprd(nrm.col(2), edg.col(2), edg.col(3));
  crosprd(nrm.col(3), edg.col(3), edg.col(1));
  crosprd(nrm.col(4), edg.col(1), edg.col(2));
}

void crosprd(double* n, const double* u, const double* v) { cross3(u, v, n); }

void crosprod3(const double* e1, const double* e2, double* cros) {
  double c[3];
  cross3(e1, e2, c);
  cros[0] = c[0];
  cros[1] = c[1];
  cros[2] = c[2];
}

void getelmgra(double* grad, const double* sol, const double* lnorm) {
  auto nrm = dravik::table<3>(lnorm);
  for (int k = 1; k <= 3; ++k)
    grad[k - 1] = sol[0] * nrm(k, 1) + sol[1] * nrm(k, 2) + sol[2] * nrm(k, 3) + sol[3] * nrm(k, 4);
}

void getelmhes(double* hess, const double* grad, const double* lnorm) {
  auto g = dravik::table<3>(grad);
  auto nrm = dravik::table<3>(lnorm);
  // sum_i g(r,i) n(s,i), the entry (r,s) of the unsymmetrised product.
  auto prod = [&](int r, int s) {
    return g(r, 1) * nrm(s, 1) + g(r, 2) * nrm(s, 2) + g(r, 3) * nrm(s, 3) + g(r, 4) * nrm(s, 4);
  };
  hess[0] = prod(1, 1);
  hess[1] = 0.5 * (prod(1, 2) + prod(2, 1));
  hess[2] = 0.5 * (prod(1, 3) + prod(3, 1));
  hess[3] = prod(2, 2);
  hess[4] = 0.5 * (prod(2, 3) + prod(3, 2));
  hess[5] = prod(3, 3);
}

}  // extern "C"
