#include "core/cad/taylor_expansion.h"

#include <cmath>

#include "core/cad/inverse_derivatives.h"

namespace {

constexpr int kDegenerate = -24;  // the CAD library's status for degenerate geometry
constexpr int kMaxOrder = 7;
constexpr int kTriMax = 36;

constexpr int tri_index(int n) { return n * (n + 1) / 2; }

double dot_n(int dim, const double* a, const double* b) {
  double s = 0.0;
  for (int d = 0; d < dim; ++d) s += a[d] * b[d];
  return s;
}

// Product of two polynomials in (x, y), triangular layout, truncated at total degree deg.
void taylor_mul_2d(int deg, const double* a, const double* b, double* out) {
  for (int k = 0; k < tri_index(deg + 1); ++k) out[k] = 0.0;
  for (int na = 0; na <= deg; ++na)
    for (int ja = 0; ja <= na; ++ja) {
      const double ca = a[tri_index(na) + ja];
      if (ca == 0.0) continue;
      for (int nb = 0; nb <= deg - na; ++nb)
        for (int jb = 0; jb <= nb; ++jb)
          out[tri_index(na + nb) + ja + jb] += ca * b[tri_index(nb) + jb];
    }
}

// Shared by the plane and space curves: nnorm normal rows of dimension dim.
int frenet_expansion(int deg, int dim, const double* tan, const double* const* norms, int nnorm,
                     const double* eval, double* const* results) {
  if (deg < 1 || deg > kMaxOrder) return kDegenerate;
  double evalFre[kMaxOrder + 1] = {};
  double evalNor[2][kMaxOrder + 1] = {};
  double fact = 1.0;
  for (int k = 1; k <= deg; ++k) {
    fact *= k;
    evalFre[k] = dot_n(dim, tan, eval + dim * k) / fact;
    for (int r = 0; r < nnorm; ++r) evalNor[r][k] = dot_n(dim, norms[r], eval + dim * k) / fact;
  }
  if (std::fabs(evalFre[1]) < 1e-12) return kDegenerate;
  double deriv[kMaxOrder + 1] = {};
  deriv[1] = 1.0 / evalFre[1];
  if (!dravik_ComputeInverseFunctionHighOrderDerivatives1D(deg, evalFre, deriv)) return kDegenerate;
  for (int r = 0; r < nnorm; ++r) dravik_TaylorComp1D(deg, deriv, evalNor[r], results[r]);
  return 0;
}

}  // namespace

extern "C" void dravik_TaylorComp1D(int deg, double* deriv, double* cof, double* result) {
  double tpow[kMaxOrder + 1][kMaxOrder + 1] = {};
  tpow[0][0] = 1.0;
  for (int m = 0; m < deg; ++m)
    for (int i = 0; i <= deg; ++i) {
      double s = 0.0;
      for (int a = 0; a <= i; ++a) s += tpow[m][a] * deriv[i - a];
      tpow[m + 1][i] = s;
    }
  for (int i = 0; i <= deg; ++i) {
    double s = 0.0;
    for (int m = 0; m <= deg; ++m) s += cof[m] * tpow[m][i];
    result[i] = s;
  }
}

extern "C" void dravik_TaylorComp2D(int deg, double deriv[][36], double* cof, double*** polSol) {
  double upow[kMaxOrder + 1][kTriMax] = {};
  double vpow[kMaxOrder + 1][kTriMax] = {};
  double sum[kTriMax] = {};
  double term[kTriMax];
  upow[0][0] = vpow[0][0] = 1.0;
  for (int m = 1; m <= deg; ++m) {
    taylor_mul_2d(deg, upow[m - 1], deriv[0], upow[m]);
    taylor_mul_2d(deg, vpow[m - 1], deriv[1], vpow[m]);
  }
  for (int m = 0; m <= deg; ++m)
    for (int l = 0; l <= m; ++l) {
      const double c = cof[tri_index(m) + l];
      if (c == 0.0) continue;
      taylor_mul_2d(deg, upow[m - l], vpow[l], term);
      for (int k = 0; k < tri_index(deg + 1); ++k) sum[k] += c * term[k];
    }
  for (int n = 0; n <= deg; ++n)
    for (int q = 0; q <= n; ++q) polSol[0][n - q][q] += sum[tri_index(n) + q];
}

extern "C" int dravik_ComputeFrenetExpansion2D(int deg, double /*t*/, double* tan, double* norm,
                                               double* eval, double* result) {
  const double* norms[1] = {norm};
  double* results[1] = {result};
  return frenet_expansion(deg, 2, tan, norms, 1, eval, results);
}

extern "C" int dravik_ComputeFrenetExpansion3D(int deg, double /*t*/, double* tan, double* norm1,
                                               double* norm2, double* eval, double result[][8]) {
  const double* norms[2] = {norm1, norm2};
  double* results[2] = {result[0], result[1]};
  return frenet_expansion(deg, 3, tan, norms, 2, eval, results);
}

extern "C" int dravik_ComputeDarbouxExpansion(int deg, double* /*uv*/, double* tan1, double* tan2,
                                              double* norm, double* eval, double*** polSol) {
  if (deg < 1 || deg > kMaxOrder) return kDegenerate;
  double evalDar[2][kTriMax] = {};
  double evalNor[kTriMax] = {};
  for (int n = 1; n <= deg; ++n)
    for (int j = 0; j <= n; ++j) {
      const double* blk = eval + 3 * (tri_index(n) + j);
      const double f = static_cast<double>(factorial(n - j)) * factorial(j);
      evalDar[0][tri_index(n) + j] = dot_n(3, tan1, blk) / f;
      evalDar[1][tri_index(n) + j] = dot_n(3, tan2, blk) / f;
      evalNor[tri_index(n) + j] = dot_n(3, norm, blk) / f;
    }
  const double a = evalDar[0][1], b = evalDar[0][2], c = evalDar[1][1], d = evalDar[1][2];
  const double det = a * d - b * c;
  if (std::fabs(det) < 1e-15) return kDegenerate;
  double deriv[2][kTriMax] = {};
  deriv[0][1] = d / det;
  deriv[0][2] = -b / det;
  deriv[1][1] = -c / det;
  deriv[1][2] = a / det;
  if (!dravik_ComputeInverseFunctionHighOrderDerivatives2D(deg, evalDar, deriv)) return kDegenerate;
  dravik_TaylorComp2D(deg, deriv, evalNor, polSol);
  return 0;
}
