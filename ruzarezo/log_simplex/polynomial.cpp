#include "ruzarezo/log_simplex/polynomial.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"

namespace {

double* zero_row(int n) { return static_cast<double*>(std::calloc(n > 0 ? n : 1, sizeof(double))); }

[[noreturn]] void fatal_exit(const char* line, int code) {
  std::printf("%s\n", line);
  std::fflush(stdout);
  dravik::raise_exit(code);
}

// One term "+c x^i y^j z^l"; exponents of absent variables are 0.
void print_term(FILE* f, const char* fmt_pos, const char* fmt_neg, double c, const int* e) {
  std::fprintf(f, c > 0 ? fmt_pos : fmt_neg, c);
  static const char kVar[3] = {'x', 'y', 'z'};
  for (int v = 0; v < 3; ++v) {
    if (e[v] == 0) continue;
    std::fputc(kVar[v], f);
    if (e[v] > 1) std::fprintf(f, "^%d", e[v]);
  }
}

// Coefficients in storage order, those with |c| > tiny (every one when tiny < 0).
void print_poly(FILE* f, int dim, int deg, poly3d pol, double tiny, const char* fmt_pos,
                const char* fmt_neg) {
  if (dim < 1 || dim > 3) return;
  auto term = [&](double c, int i, int j, int l) {
    if (tiny >= 0 && !(std::fabs(c) > tiny)) return;
    const int e[3] = {i, j, l};
    print_term(f, fmt_pos, fmt_neg, c, e);
  };
  if (dim == 1) {
    for (int i = 0; i <= deg; ++i) term(pol[0][0][i], i, 0, 0);
  } else if (dim == 2) {
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; j <= deg - i; ++j) term(pol[0][i][j], i, j, 0);
  } else {
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; j <= deg - i; ++j)
        for (int l = 0; l <= deg - i - j; ++l) term(pol[i][j][l], i, j, l);
  }
  std::fputc('\n', f);
}

}  // namespace

extern "C" {

poly2d AllocPol2D(int deg) {
  if (deg < 0) return nullptr;
  auto pol = static_cast<poly2d>(std::malloc(sizeof(double*) * (deg + 1)));
  for (int i = 0; i <= deg; ++i) pol[i] = zero_row(deg - i + 1);
  return pol;
}

poly3d AllocPol3D(int deg) {
  if (deg < 0) return nullptr;
  auto pol = static_cast<poly3d>(std::malloc(sizeof(double**) * (deg + 1)));
  for (int i = 0; i <= deg; ++i) pol[i] = AllocPol2D(deg - i);
  return pol;
}

poly3d AllocPol(int dim, int deg) {
  if (deg < 0) return nullptr;
  switch (dim) {
    case 1: {
      auto pol = static_cast<poly3d>(std::malloc(sizeof(double**)));
      pol[0] = static_cast<poly2d>(std::malloc(sizeof(double*)));
      pol[0][0] = zero_row(deg + 1);
      return pol;
    }
    case 2: {
      auto pol = static_cast<poly3d>(std::malloc(sizeof(double**)));
      pol[0] = AllocPol2D(deg);
      return pol;
    }
    case 3:
      return AllocPol3D(deg);
    default:
      return nullptr;
  }
}

int FreePol2D(int deg, poly2d pol) {
  if (pol == nullptr) return 1;
  for (int i = 0; i <= deg; ++i) {
    std::free(pol[i]);
    pol[i] = nullptr;
  }
  std::free(pol);
  return 1;
}

int FreePol3D(int deg, poly3d pol) {
  if (pol == nullptr) return 1;
  for (int i = 0; i <= deg; ++i) {
    FreePol2D(deg - i, pol[i]);
    pol[i] = nullptr;
  }
  std::free(pol);
  return 1;
}

int FreePol(int dim, int deg, poly3d pol) {
  if (pol == nullptr) return 1;
  switch (dim) {
    case 1:
      std::free(pol[0][0]);
      pol[0][0] = nullptr;
      std::free(pol[0]);
      pol[0] = nullptr;
      std::free(pol);
      break;
    case 2:
      FreePol2D(deg, pol[0]);
      pol[0] = nullptr;
      std::free(pol);
      break;
    case 3:
      FreePol3D(deg, pol);
      break;
    default:
      break;
  }
  return 1;
}

double EvalPol1DHorner(int deg, double* pol, double x) {
  double v = pol[deg > 0 ? deg : 0];
  for (int i = deg - 1; i >= 0; --i) v = v * x + pol[i];
  return v;
}

double EvalPol2DHorner(int deg, poly2d pol, double* crd) {
  double v = pol[deg > 0 ? deg : 0][0];
  for (int i = deg - 1; i >= 0; --i) v = v * crd[0] + EvalPol1DHorner(deg - i, pol[i], crd[1]);
  return v;
}

double EvalPol3DHorner(int deg, poly3d pol, double* crd) {
  double v = pol[deg > 0 ? deg : 0][0][0];
  for (int i = deg - 1; i >= 0; --i) v = v * crd[0] + EvalPol2DHorner(deg - i, pol[i], crd + 1);
  return v;
}

double EvalPolHorner(int dim, int deg, poly3d pol, double* crd) {
  switch (dim) {
    case 1:
      return EvalPol1DHorner(deg, pol[0][0], crd[0]);
    case 2:
      return EvalPol2DHorner(deg, pol[0], crd);
    case 3:
      return EvalPol3DHorner(deg, pol, crd);
    default:
      return 0.0;
  }
}

int DerivPol(int dim, int cmp, int deg, poly3d pol, poly3d dpol) {
  if (deg <= 0 || (dim != 2 && dim != 3)) return 1;
  if (cmp < 0 || cmp >= dim)
    fatal_exit("  ## ERROR: DerivPol: component exceeds dimension", DRAVIK_EXIT_ERROR);
  const int d = deg - 1;
  if (dim == 2) {
    for (int i = 0; i <= d; ++i)
      for (int j = 0; j <= d - i; ++j)
        dpol[0][i][j] = cmp == 0 ? (i + 1) * pol[0][i + 1][j] : (j + 1) * pol[0][i][j + 1];
    return 1;
  }
  for (int i = 0; i <= d; ++i)
    for (int j = 0; j <= d - i; ++j)
      for (int l = 0; l <= d - i - j; ++l) {
        double v;
        if (cmp == 0)
          v = (i + 1) * pol[i + 1][j][l];
        else if (cmp == 1)
          v = (j + 1) * pol[i][j + 1][l];
        else
          v = (l + 1) * pol[i][j][l + 1];
        dpol[i][j][l] = v;
      }
  return 1;
}

int DerivPol3Dx(int deg, poly3d pol, poly3d dpol) { return DerivPol(3, 0, deg, pol, dpol); }
int DerivPol3Dy(int deg, poly3d pol, poly3d dpol) { return DerivPol(3, 1, deg, pol, dpol); }
int DerivPol3Dz(int deg, poly3d pol, poly3d dpol) { return DerivPol(3, 2, deg, pol, dpol); }

double gpk_EvalPol(int dim, int deg, poly3d pol) {
  if (dim != 2 && dim != 3)
    fatal_exit("  ##ERROR: gpk_EvalPol: invalid dimension", DRAVIK_EXIT_USAGE);
  double sum = 0.0;
  if (dim == 2) {
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; j <= deg - i; ++j) sum += std::fabs(pol[0][i][j]);
  } else {
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; j <= deg - i; ++j)
        for (int l = 0; l <= deg - i - j; ++l) sum += std::fabs(pol[i][j][l]);
  }
  return sum / gpk_NbrNodePk(dim, deg);
}

int gpk_NbrNodePk(int dim, int k) {
  if (k < 0) return 0;
  switch (dim) {
    case 1:
      return k + 1;
    case 2:
      return (k + 1) * (k + 2) / 2;
    case 3:
      return (k + 1) * (k + 2) * (k + 3) / 6;
    default:
      return 0;
  }
}

int PrintPol(int dim, int deg, poly3d pol) {
  static const double kTiny[4] = {0, 1e-5, 1e-9, 1e-7};
  if (dim >= 1 && dim <= 3) print_poly(stdout, dim, deg, pol, kTiny[dim], " +%lg", " %lg");
  return 1;
}

int fPrintPol(FILE* f, int dim, int deg, poly3d pol) {
  if (dim == 1)
    print_poly(f, dim, deg, pol, 1e-5, " +%lg", " %lg");
  else if (dim == 2)
    print_poly(f, dim, deg, pol, -1.0, " +%lf", " %lf");
  else if (dim == 3)
    print_poly(f, dim, deg, pol, 1e-5, " +%lf", " %lf");
  return 1;
}

}  // extern "C"
