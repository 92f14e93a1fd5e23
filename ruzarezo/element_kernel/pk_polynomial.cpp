#include "ruzarezo/element_kernel/pk_polynomial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/factorial.h"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv,
                       double* b, const int* ldb, int* info);

namespace {

// Calls f(m, i, j, l) for every monomial x^i y^j z^l of degree <= deg in dim variables, m
// counting them in the monomial order (x exponent outermost).
template <class F>
void for_each_monomial(int dim, int deg, F&& f) {
  int m = 0;
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= (dim >= 2 ? deg - i : 0); ++j)
      for (int l = 0; l <= (dim == 3 ? deg - i - j : 0); ++l) f(m++, i, j, l);
}

double& coefficient(int dim, poly3d pol, int i, int j, int l) {
  if (dim == 1) return pol[0][0][i];
  if (dim == 2) return pol[0][i][j];
  return pol[i][j][l];
}

double power(double x, int e) {
  double p = 1.0;
  for (int t = 0; t < e; ++t) p *= x;
  return p;
}

}  // namespace

namespace dravik::detail {

void fail_operator(const char* text) {
  std::printf("%s", text);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void interpolate_many(int dim, int deg, int n, const double* Crd, int nrhs, const double* rhs,
                      poly3d* pols) {
  std::vector<double> mat(static_cast<size_t>(n) * n, 0.0);
  std::vector<double> sol(rhs, rhs + static_cast<size_t>(n) * nrhs);
  std::vector<int> piv(n);
  for (int r = 0; r < n; ++r) {
    const double* c = dim == 1 ? Crd + r : Crd + 3 * r;
    for_each_monomial(dim, deg, [&](int m, int i, int j, int l) {
      double v = power(c[0], i);
      if (dim >= 2) v *= power(c[1], j);
      if (dim == 3) v *= power(c[2], l);
      mat[static_cast<size_t>(m) * n + r] = v;
    });
  }
  int info = 0;
  dgesv_(&n, &nrhs, mat.data(), &n, piv.data(), sol.data(), &n, &info);
  for (int q = 0; q < nrhs; ++q)
    for_each_monomial(dim, deg, [&](int m, int i, int j, int l) {
      coefficient(dim, pols[q], i, j, l) = sol[static_cast<size_t>(q) * n + m];
    });
}

}  // namespace dravik::detail

namespace {

void interpolate(int dim, int deg, int n, const double* Crd, const double* sol, poly3d pol) {
  dravik::detail::interpolate_many(dim, deg, n, Crd, 1, sol, &pol);
}

}  // namespace

extern "C" {

int gpk_makePoly(int dim, int deg, int nbrNod, double* Crd, double* sol, poly3d pol) {
  if (dim < 1 || dim > 3)
    dravik::detail::fail_operator("  ## ERROR: gpk_makePoly: invalid dimension\n");
  if (deg < 0 || nbrNod != gpk_NbrNodePk(dim, deg)) {
    // Solving anyway would run the scatter past pol and the solve past Crd.
    std::printf("  ## ERROR: gpk_makePoly: wrong number of nodes\n");
    return 0;
  }
  interpolate(dim, deg, nbrNod, Crd, sol, pol);
  return 1;
}

int gpk_makePoly3D(int ord, int nbrNod, double3d* Crd, double* sol, poly3d pol) {
  if (ord < 0 || nbrNod != gpk_NbrNodePk(3, ord)) {
    std::printf("  ## ERROR: gpk_makePoly3D: wrong number of nodes\n");
    return 0;
  }
  for_each_monomial(3, ord, [&](int, int i, int j, int l) { pol[i][j][l] = 0.0; });
  interpolate(3, ord, nbrNod, &Crd[0][0], sol, pol);
  return 1;
}

int PivGaussSAVE(int dim, double* Mat, double* Ima, double* Sol) {
  const size_t n = dim > 0 ? static_cast<size_t>(dim) : 0;
  std::vector<double> a(Mat, Mat + n * n);
  std::vector<double> b(Ima, Ima + n);
  for (size_t j = 0; j < n; ++j) {
    size_t p = j;
    while (p < n && a[p * n + j] == 0.0) ++p;  // a NaN compares unequal: it counts as a pivot
    if (p == n) return 0;
    if (p != j) {
      std::swap_ranges(a.begin() + p * n, a.begin() + p * n + n, a.begin() + j * n);
      std::swap(b[p], b[j]);
    }
    const double piv = a[j * n + j];
    for (size_t t = 0; t < n; ++t) a[j * n + t] /= piv;
    b[j] /= piv;
    for (size_t r = j + 1; r < n; ++r) {
      const double f = a[r * n + j];
      b[r] -= f * b[j];
      for (size_t t = 0; t < n; ++t) a[r * n + t] -= f * a[j * n + t];
    }
  }
  for (size_t i = n; i-- > 0;) {
    double s = b[i];
    for (size_t t = i + 1; t < n; ++t) s -= a[i * n + t] * Sol[t];
    Sol[i] = s;
  }
  return 1;
}

int ConvertPol(int deg, double* valPol, int3d* powPol, poly3d polOut) {
  if (deg < 0) return 1;
  for_each_monomial(3, deg, [&](int, int i, int j, int l) { polOut[i][j][l] = 0.0; });
  const int n = gpk_NbrNodePk(3, deg);
  for (int m = 0; m < n; ++m) polOut[powPol[m][0]][powPol[m][1]][powPol[m][2]] = valPol[m];
  return 1;
}

int ConvertCustom(int deg, poly3d pol, double* valPolOut, int3d* powPolOut) {
  if (deg < 0) return 1;
  for_each_monomial(3, deg, [&](int m, int i, int j, int l) {
    valPolOut[m] = pol[i][j][l];
    powPolOut[m][0] = i, powPolOut[m][1] = j, powPolOut[m][2] = l;
  });
  return 1;
}

int factor(int i) { return i <= 0 ? 1 : factorial(i); }

double* gpk_getDouble(int n, double* dblIni, double* dblEnd, int iDbl) {
  if (n == 1) return dblIni;
  const std::int64_t d = dblEnd - dblIni;
  return dblIni + (static_cast<std::int64_t>(iDbl) * d) / (n - 1);
}

int* gpk_getIndex(int n, int* IdxIni, int* IdxEnd, int iIdx) {
  if (n == 1) return IdxIni;
  const std::int64_t d = IdxEnd - IdxIni;
  return IdxIni + (static_cast<std::int64_t>(iIdx) * d) / (n - 1);
}

void gpk_getLocalCrd(int NbrCrd, double* crdIni, double* crdEnd, int nbrNodEnt, double3d* Crd,
                     int* idxEnt) {
  for (int n = 0; n < nbrNodEnt; ++n) {
    const double* c = gpk_getDouble(NbrCrd, crdIni, crdEnd, idxEnt[n] - 1);
    std::copy(c, c + 3, Crd[n]);
  }
}

void gpk_getGlobalMesh(int nbrVer, double* crdIni, double* crdEnd, double3d* Crd, int nbrEnt,
                       int nbrNodEnt, int* EntIni, int* EntEnd, int* Ent) {
  for (int v = 1; v <= nbrVer; ++v) {
    const double* c = gpk_getDouble(nbrVer, crdIni, crdEnd, v - 1);
    std::copy(c, c + 3, Crd[v - 1]);
  }
  for (int e = 0; e < nbrEnt; ++e) {
    const int* r = gpk_getIndex(nbrEnt, EntIni, EntEnd, e);
    std::copy(r, r + nbrNodEnt, Ent + static_cast<std::int64_t>(e) * nbrNodEnt);
  }
}

}  // extern "C"
