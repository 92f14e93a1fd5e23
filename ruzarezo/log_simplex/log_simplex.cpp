#include "ruzarezo/log_simplex/log_simplex.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/foundation/work_storage.h"
#include "ruzarezo/log_simplex/linear_program.h"

namespace {

[[noreturn]] void usage_exit(const char* text) {
  std::printf("%s", text);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

// Calls fn on every stored coefficient of a polynomial of that dimension and degree.
template <class Fn>
void for_each_coefficient(int dim, int deg, poly3d pol, Fn&& fn) {
  if (dim == 3) {
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; j <= deg - i; ++j)
        for (int l = 0; l <= deg - i - j; ++l) fn(pol[i][j][l]);
  } else {
    for (int i = 0; i <= deg; ++i)
      for (int j = 0; j <= deg - i; ++j) fn(pol[0][i][j]);
  }
}

// The normalised copies of one call, in storage kept per thread: the passes evaluate them a
// few thousand times, and a worker computes one metric after another.
class Copies {
 public:
  // count polynomials of degree deg, each the matching source divided by scale.
  poly3d* make(int dim, int deg, int count, poly3d* src, double scale) {
    const int slices = dim == 3 ? deg + 1 : 1;
    int rows = 0, coefs = 0;
    for (int s = 0; s < slices; ++s) {
      const int d = dim == 3 ? deg - s : deg;
      rows += d + 1;
      coefs += (d + 1) * (d + 2) / 2;
    }
    pols_.resize(count);
    slices_.resize(static_cast<size_t>(count) * slices);
    rows_.resize(static_cast<size_t>(count) * rows);
    coefs_.resize(static_cast<size_t>(count) * coefs);
    double** row = rows_.data();
    double* c = coefs_.data();
    for (int k = 0; k < count; ++k) {
      pols_[k] = slices_.data() + static_cast<size_t>(k) * slices;
      for (int s = 0; s < slices; ++s) {
        const int d = dim == 3 ? deg - s : deg;
        pols_[k][s] = row;
        for (int i = 0; i <= d; ++i, ++row) {
          *row = c;
          for (int j = 0; j <= d - i; ++j)
            *c++ = (dim == 3 ? src[k][s][i][j] : src[k][0][i][j]) / scale;
        }
      }
    }
    return pols_.data();
  }

 private:
  std::vector<poly3d> pols_;
  std::vector<double**> slices_;
  std::vector<double*> rows_;
  std::vector<double> coefs_;
};


double int_power(double x, int a) {
  double p = 1.0;
  for (int k = 0; k < a; ++k) p *= x;
  return p;
}

// Packed symmetric matrix times a vector.
void sym_times(int dim, const double* s, const double* u, double* v) {
  if (dim == 2) {
    v[0] = s[0] * u[0] + s[1] * u[1];
    v[1] = s[1] * u[0] + s[2] * u[1];
  } else {
    v[0] = s[0] * u[0] + s[1] * u[1] + s[2] * u[2];
    v[1] = s[1] * u[0] + s[3] * u[1] + s[4] * u[2];
    v[2] = s[2] * u[0] + s[4] * u[1] + s[5] * u[2];
  }
}

void dump(int dim, int deg, int nbrPol, poly3d* pol, const double* Met, const double* val,
          int3d* powPol, int polMod) {
  std::printf("  NEGATIVE EIGENVALUES ");
  for (int k = 0; k < dim; ++k) std::printf("%lg ", val[k]);
  std::printf("\n  Metric ");
  for (int k = 0; k < (dim == 2 ? 3 : 6); ++k) std::printf("%lg ", Met[k]);
  std::printf("\n");
  if (polMod != 2) {
    std::printf("  Polynomial\n");
    PrintPol(dim, deg, pol[0]);
    return;
  }
  std::printf("  Polynomials\n");
  for (int ip = 0; ip < nbrPol; ++ip) PrintPol(dim, 2, pol[ip]);
  std::printf("  DEBUG\n");
  static const int k2[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}};
  static const int k3[10][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 1, 0}, {0, 1, 1},
                                {0, 2, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 0, 0}};
  for (int ip = 0; ip < nbrPol; ++ip) {
    if (dim == 2)
      for (const auto& e : k2)
        std::printf("  redPol[%d][0][%d][%d] = %lg;\n", ip, e[0], e[1], pol[ip][0][e[0]][e[1]]);
    else
      for (const auto& e : k3)
        std::printf("  redPol[%d][%d][%d][%d] = %lg;\n", ip, e[0], e[1], e[2],
                    pol[ip][e[0]][e[1]][e[2]]);
  }
  std::printf("  int3d  powPol[%d] = {\n", nbrPol);
  for (int ip = 0; ip < nbrPol; ++ip)
    std::printf(ip + 1 < nbrPol ? "                      {%d, %d, %d},\n"
                                : "                      {%d, %d, %d} };\n",
                powPol[ip][0], powPol[ip][1], powPol[ip][2]);
}

}  // namespace

extern "C" {

double gpk_evalf(int dim, int polMod, double crd[3], int deg, int nbrPol, int3d powPol[],
                 poly3d pol[]) {
  if (polMod == 0) return std::fabs(EvalPolHorner(dim, deg, pol[0], crd));
  if (polMod != 2 && polMod != 3) usage_exit("  ## ERROR: gpk_evalf: invalid polynomial mode\n");
  const double ax = std::fabs(crd[0]), ay = std::fabs(crd[1]), az = std::fabs(crd[2]);
  double f = 0.0;
  for (int i = 0; i < nbrPol; ++i)
    f += int_power(ax, powPol[i][0]) * int_power(ay, powPol[i][1]) * int_power(az, powPol[i][2]) *
         EvalPolHorner(dim, 2, pol[i], crd);
  return f;
}

int gpk_GetMetric(int dim, double eigVal[], double eigVec[], double met[]) {
  if (dim == 2)
    getmet2(eigVal, eigVec, met);
  else if (dim == 3)
    getmet3(eigVal, eigVec, met);
  return 1;
}

int gpk_Eigen(int dim, double* mat, double eigVal[], double eigVec[]) {
  if (dim == 2)
    eigen2(mat, eigVal, eigVec);
  else if (dim == 3)
    eigen3(mat, eigVal, eigVec);
  else
    usage_exit("  ##ERROR : gpk_Eigen : invalid dimension");
  return 1;
}

int gpk_MetProd2(double* met1, double* met2, double* met) {
  const double a[2][2] = {{met1[0], met1[1]}, {met1[1], met1[2]}};
  const double b[2][2] = {{met2[0], met2[1]}, {met2[1], met2[2]}};
  double ab[2][2] = {{0, 0}, {0, 0}}, r[2][2] = {{0, 0}, {0, 0}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int l = 0; l < 2; ++l) ab[i][j] += a[i][l] * b[l][j];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int l = 0; l < 2; ++l) r[i][j] += ab[i][l] * a[l][j];
  met[0] = r[0][0], met[1] = r[0][1], met[2] = r[1][1];
  return 1;
}

int gpk_MetProd3(double* met1, double* met2, double* met) {
  static const int at[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  double ab[3][3] = {}, r[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int l = 0; l < 3; ++l) ab[i][j] += met1[at[i][l]] * met2[at[l][j]];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int l = 0; l < 3; ++l) r[i][j] += ab[i][l] * met1[at[l][j]];
  met[0] = r[0][0], met[1] = r[0][1], met[2] = r[0][2];
  met[3] = r[1][1], met[4] = r[1][2], met[5] = r[2][2];
  return 1;
}

int gpk_MetProd(int dim, double* met1, double* met2, double* met) {
  return dim == 2 ? gpk_MetProd2(met1, met2, met) : gpk_MetProd3(met1, met2, met);
}

int InvMet2D(double* met, double* inv) {
  const double det = met[0] * met[2] - met[1] * met[1];
  const double a = met[0], b = met[1], c = met[2];
  inv[0] = c / det, inv[1] = -b / det, inv[2] = a / det;
  return 1;
}

int InvMet3D(double* met, double* inv) {
  const double a = met[0], b = met[1], c = met[2], d = met[3], e = met[4], f = met[5];
  const double c11 = d * f - e * e, c12 = c * e - b * f, c13 = b * e - c * d;
  const double det = a * c11 + b * c12 + c * c13;
  inv[0] = c11 / det;
  inv[1] = c12 / det;
  inv[2] = c13 / det;
  inv[3] = (a * f - c * c) / det;
  inv[4] = (b * c - a * e) / det;
  inv[5] = (a * d - b * b) / det;
  return 1;
}

int gpk_InvMet(int dim, double* met, double* inv) {
  return dim == 2 ? InvMet2D(met, inv) : InvMet3D(met, inv);
}

int gpk_simplex(int dim, int deg, int nbrPol, poly3d pol[], double Met[], int maxIter,
                double MaxLen, int3d powPol[], int polMod) {
  if (polMod != 0 && polMod != 2 && polMod != 3)
    usage_exit("  ##ERROR : gpk_simplex : invalid Option number\n");
  if (polMod == 0 && nbrPol != 1)
    usage_exit("  ## ERROR: THERE MUST BE ONLY ONE POLYNOMIAL FOR THIS MODE\n");
  // Mode 3 has no three-dimensional form: nothing meaningful could follow.
  if (polMod == 3 && dim == 3)
    usage_exit("  ## ERROR: gpk_simplex: The mode 3 is only valid in dimension 2\n");
  if (dim != 2 && dim != 3) usage_exit("  ##ERROR : gpk_Eigen : invalid dimension");

  const int nbrVer = dim == 2 ? 21 : 60, nm = dim == 2 ? 3 : 6;
  const double lbdmin = 1.0 / (MaxLen * MaxLen);
  const int nbrScaled = polMod == 0 ? 1 : polMod == 2 ? nbrPol : 3 * nbrPol;
  const int degScaled = polMod == 0 ? deg : 2;
  auto isotropic = [&](double l, double* m) {
    for (int k = 0; k < nm; ++k) m[k] = 0.0;
    m[0] = l;
    m[dim == 2 ? 2 : 3] = l;
    if (dim == 3) m[5] = l;
  };

  double mmax = 0.0;
  for (int k = 0; k < nbrScaled; ++k)
    for_each_coefficient(dim, degScaled, pol[k],
                         [&](double c) { mmax = std::fmax(mmax, std::fabs(c)); });
  if (nbrScaled <= 0 || mmax <= 1e-12) {
    isotropic(lbdmin, Met);
    return 1;
  }
  poly3d* red = dravik::thread_record<Copies>().make(dim, degScaled, nbrScaled, pol, mmax);
  const int nbrF = polMod == 0 ? 1 : nbrPol;

  auto radius = [&](const double* v) {
    double crd[3] = {v[0], v[1], dim == 3 ? v[2] : 0.0};
    const double f = gpk_evalf(dim, polMod, crd, deg, nbrF, powPol, red);
    return f > 0 ? std::pow(f, -1.0 / deg) : MaxLen;
  };
  auto direction = [&](int k) -> const double* {
    return dim == 2 ? gpk_msh_crd2[k] : gpk_msh_crd[k];
  };

  double S[6], Sinv[6], prev[6], L[6], L0[6], obj[6], val[3], vec[9];
  double rows[60][6], rhs[60], rad[60], v[60][3];
  double* A[60];
  for (int k = 0; k < nbrVer; ++k) A[k] = rows[k];
  isotropic(1.0, S);
  isotropic(1.0, obj);

  double w = MaxLen;
  for (int k = 0; k < nbrVer; ++k) w = std::fmin(w, radius(direction(k)));
  isotropic(1.0 / (w * w), Met);
  for (int k = 0; k < nm; ++k) prev[k] = Met[k];

  double dif = 1.0;
  for (int iter = 0; w <= MaxLen && dif > 0.001 && iter < maxIter; ++iter) {
    for (int k = 0; k < nm; ++k) prev[k] = Met[k];
    gpk_InvMet(dim, S, Sinv);
    double minRad = 0.0;
    for (int k = 0; k < nbrVer; ++k) {
      sym_times(dim, Sinv, direction(k), v[k]);
      rad[k] = radius(v[k]);
      minRad = k == 0 ? rad[k] : std::fmin(minRad, rad[k]);
    }
    const double cap = 1000.0 * minRad;
    double minNrm = 0.0;
    for (int k = 0; k < nbrVer; ++k) {
      const double rho = rad[k] < cap ? rad[k] : cap;
      double q[3] = {rho * v[k][0], rho * v[k][1], dim == 3 ? rho * v[k][2] : 0.0}, P[3];
      sym_times(dim, S, q, P);
      if (dim == 2) P[2] = 0.0;
      const double n2 = P[0] * P[0] + P[1] * P[1] + P[2] * P[2], nrm = std::sqrt(n2);
      minNrm = k == 0 ? nrm : std::fmin(minNrm, nrm);
      if (dim == 2) {
        rows[k][0] = P[0] * P[0], rows[k][1] = 2 * P[0] * P[1], rows[k][2] = P[1] * P[1];
      } else {
        rows[k][0] = P[0] * P[0], rows[k][1] = 2 * P[0] * P[1], rows[k][2] = 2 * P[0] * P[2];
        rows[k][3] = P[1] * P[1], rows[k][4] = 2 * P[1] * P[2], rows[k][5] = P[2] * P[2];
      }
      rhs[k] = -2.0 * n2 * std::log(nrm) + 0.001;
    }
    const double s = 0.001 / (0.25 * minNrm * minNrm) - 2.0 * std::log(0.5 * minNrm);
    isotropic(s, L0);
    for (int k = 0; k < nm; ++k) L[k] = 0.0;
    Simplexe(nbrVer, nm, A, rhs, obj, L0, L);

    gpk_Eigen(dim, L, val, vec);
    for (int k = 0; k < dim; ++k) val[k] = std::exp(val[k]);
    double Ms[6];
    gpk_GetMetric(dim, val, vec, Ms);
    gpk_MetProd(dim, S, Ms, Met);

    gpk_Eigen(dim, Met, val, vec);
    double h[3], hmax = 0.0;
    for (int k = 0; k < dim; ++k) {
      h[k] = 1.0 / std::sqrt(val[k]);
      hmax = k == 0 ? h[k] : std::fmax(hmax, h[k]);
    }
    bool capped = false;
    for (int k = 0; k < dim; ++k)
      if (hmax / h[k] > 1e4) {
        h[k] = 1e-4 * hmax;
        val[k] = 1.0 / (h[k] * h[k]);
        capped = true;
      }
    if (capped) gpk_GetMetric(dim, val, vec, Met);
    double big = 0.0;
    for (int k = 0; k < dim; ++k)
      big = k == 0 ? 1.0 / std::sqrt(val[k]) : std::fmax(big, 1.0 / std::sqrt(val[k]));
    w = std::pow(mmax, -1.0 / deg) * big;
    double root[3];
    for (int k = 0; k < dim; ++k) root[k] = std::sqrt(val[k]);
    gpk_GetMetric(dim, root, vec, S);
    dif = 0.0;
    if (w < MaxLen)
      for (int k = 0; k < nm; ++k) dif += (prev[k] - Met[k]) * (prev[k] - Met[k]);
    dif = std::sqrt(dif);
    if (capped) break;
  }
  if (w > MaxLen || std::isnan(w))
    for (int k = 0; k < nm; ++k) Met[k] = prev[k];
  const double back = std::pow(mmax, 2.0 / deg);
  for (int k = 0; k < nm; ++k) Met[k] *= back;

  gpk_Eigen(dim, Met, val, vec);
  for (int k = 0; k < dim; ++k)
    if (!(val[k] > 0)) {
      dump(dim, deg, nbrPol, pol, Met, val, powPol, polMod);
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_METRIC);
    }
  return 1;
}

}  // extern "C"
