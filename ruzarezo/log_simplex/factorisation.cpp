#include <cmath>
#include <cstdint>

#include "core/foundation/symmetric_eigen.h"
#include "ruzarezo/log_simplex/linear_program.h"
#include "ruzarezo/log_simplex/log_simplex.h"

namespace {

// Binomial coefficient, exact in 64 bits (each partial product is itself a binomial) far above
// the degrees the tool meets; 32-bit factorials already fail at degree 13.
double binomial(int n, int k) {
  if (k < 0 || k > n) return 0.0;
  if (k > n - k) k = n - k;
  uint64_t r = 1;
  for (int i = 0; i < k; ++i) r = r * static_cast<uint64_t>(n - i) / static_cast<uint64_t>(i + 1);
  return static_cast<double>(r);
}

double multinomial(int n, int k1, int k2) { return binomial(n, k1) * binomial(n - k1, k2); }

void clear_quadratic(int dim, poly3d q) {
  if (dim == 2) {
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2 - i; ++j) q[0][i][j] = 0.0;
  } else {
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2 - i; ++j)
        for (int l = 0; l <= 2 - i - j; ++l) q[i][j][l] = 0.0;
  }
}

}  // namespace

extern "C" {

int gpk_PolFactor2D(int deg, poly3d pol, int* nbrPol, poly3d redPol[], int3d powPol[]) {
  // Below degree 2 there is nothing to split (degree 0 would otherwise give -1 factors).
  *nbrPol = deg >= 2 ? deg - 1 : 0;
  for (int f = 0; f < *nbrPol; ++f) {
    const int l = f;
    poly3d q = redPol[f];
    clear_quadratic(2, q);
    powPol[f][0] = l, powPol[f][1] = deg - 2 - l, powPol[f][2] = 0;
    // Coefficient of x^i y^(2-i): its share of the coefficient of x^(l+i) y^(deg-l-i).
    for (int i = 0; i <= 2; ++i) {
      const double w = binomial(2, i) * binomial(deg - 2, l) / binomial(deg, l + i);
      q[0][i][2 - i] = w * pol[0][l + i][deg - l - i];
    }
    double met[3] = {q[0][2][0], 0.5 * q[0][1][1], q[0][0][2]}, val[2], vec[4];
    eigen2(met, val, vec);
    val[0] = std::fabs(val[0]), val[1] = std::fabs(val[1]);
    getmet2(val, vec, met);
    q[0][2][0] = met[0], q[0][1][1] = 2.0 * met[1], q[0][0][2] = met[2];
  }
  return 1;
}

int gpk_PolFactor3D(int deg, poly3d pol, int* nbrPol, poly3d redPol[], int3d powPol[]) {
  *nbrPol = deg >= 2 ? deg * (deg - 1) / 2 : 0;
  if (deg < 2) return 1;
  int f = 0;
  for (int a = 0; a <= deg - 2; ++a)
    for (int b = 0; b <= deg - 2 - a; ++b, ++f) {
      const int c = deg - 2 - a - b;
      poly3d q = redPol[f];
      clear_quadratic(3, q);
      powPol[f][0] = a, powPol[f][1] = b, powPol[f][2] = c;
      const double mab = multinomial(deg - 2, a, b);
      for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2 - i; ++j) {
          const int l = 2 - i - j;
          const double w = multinomial(2, i, j) * mab / multinomial(deg, a + i, b + j);
          q[i][j][l] = w * pol[a + i][b + j][c + l];
        }
      double A[3][3] = {{q[2][0][0], 0.5 * q[1][1][0], 0.5 * q[1][0][1]},
                        {0.5 * q[1][1][0], q[0][2][0], 0.5 * q[0][1][1]},
                        {0.5 * q[1][0][1], 0.5 * q[0][1][1], q[0][0][2]}};
      double R[3][3], D[3][3], Rinv[3][3], RD[3][3], M[3][3];
      Eig3DJacobi(A, R, D);
      for (int k = 0; k < 3; ++k) D[k][k] = std::fabs(D[k][k]);
      if (!InvMat3D(R, Rinv)) continue;
      MatProd3D(R, D, RD);
      MatProd3D(RD, Rinv, M);
      q[2][0][0] = M[0][0], q[1][1][0] = 2.0 * M[0][1], q[1][0][1] = 2.0 * M[0][2];
      q[0][2][0] = M[1][1], q[0][1][1] = 2.0 * M[1][2], q[0][0][2] = M[2][2];
    }
  return 1;
}

int gpk_PolFactor(int dim, int deg, poly3d pol, int* nbrPol, poly3d redPol[], int3d powPol[]) {
  if (dim == 2) return gpk_PolFactor2D(deg, pol, nbrPol, redPol, powPol);
  if (dim == 3) return gpk_PolFactor3D(deg, pol, nbrPol, redPol, powPol);
  return 1;
}

}  // extern "C"
