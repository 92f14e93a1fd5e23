// Functions of symmetric 3x3 matrices through their eigen-decomposition, and the packing of
// metrics, shared by the log-simplex variants and the metric intersection.
#pragma once

#include <cmath>

#include "ruzarezo/log_simplex/linear_program.h"

namespace dravik::detail {

inline void unpack_metric(const double* m, double M[3][3]) {
  M[0][0] = m[0], M[0][1] = M[1][0] = m[1], M[0][2] = M[2][0] = m[2];
  M[1][1] = m[3], M[1][2] = M[2][1] = m[4], M[2][2] = m[5];
}

inline void pack_metric(double M[3][3], double* m) {
  m[0] = M[0][0], m[1] = M[0][1], m[2] = M[0][2], m[3] = M[1][1], m[4] = M[1][2], m[5] = M[2][2];
}

// R f(D) R^-1 from a decomposition (R, D); the inverse falls back to R^T (R is orthonormal)
// when InvMat3D finds it singular.
template <class F>
void rebuild(double R[3][3], const double d[3], F f, double out[3][3]) {
  double Ri[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Ri[i][j] = R[j][i];
  InvMat3D(R, Ri);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += R[i][k] * f(d[k]) * Ri[k][j];
      out[i][j] = s;
    }
}

// f(A) of a symmetric matrix.
template <class F>
void matrix_function(double A[3][3], F f, double out[3][3]) {
  double R[3][3], D[3][3];
  Eig3DJacobi(A, R, D);
  const double d[3] = {D[0][0], D[1][1], D[2][2]};
  rebuild(R, d, f, out);
}

// Met = S E S.
inline void sandwich(double S[3][3], double E[3][3], double out[3][3]) {
  double T[3][3];
  MatProd3D(S, E, T);
  MatProd3D(T, S, out);
}

inline double frobenius_distance(double A[3][3], double B[3][3]) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += (A[i][j] - B[i][j]) * (A[i][j] - B[i][j]);
  return std::sqrt(s);
}

}  // namespace dravik::detail
