#include "ruzarezo/log_simplex/linear_program.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/symmetric_eigen.h"
#include "core/foundation/work_storage.h"

namespace {

constexpr double kNegative = -1e-7;  // a reduced cost counts as negative below this
constexpr double kFloor = -1e40;     // reduced costs at or below this are never chosen
constexpr double kSlack = 1e-10;     // feasibility slack of the guard
constexpr double kTinyPivot = 1e-12;
constexpr int kMaxPasses = 200;

// The tableau of one call and its work vectors, kept per thread so that the log-simplex
// passes, which solve one program each, do not allocate after the first.
struct Tableau {
  int m = 0, n = 0, nc = 0;
  std::vector<double> t, val, last;
  std::vector<int> basis, nonzero;
  double& at(int i, int j) { return t[static_cast<size_t>(i) * nc + j]; }
  int rhs() const { return m + 2 * n; }
};


// r_i = b_i - A_i x0; prints the first violated row and returns false.
bool admissible(int m, int n, double** A, const double* b, const double* x0) {
  for (int i = 0; i < m; ++i) {
    double r = b[i];
    for (int j = 0; j < n; ++j) r -= A[i][j] * x0[j];
    if (r > 0) {
      std::printf("##ERROR : constraint1 %4d x0 is not an admissible point1 %lg must be <= 0 \n", i,
                  r);
      return false;
    }
  }
  return true;
}

Tableau& build(int m, int n, double** A, const double* b, const double* c, const double* x0) {
  Tableau& T = dravik::thread_record<Tableau>();
  T.m = m, T.n = n, T.nc = m + 2 * n + 1;
  T.t.assign(static_cast<size_t>(m + 1) * T.nc, 0.0);
  T.val.assign(m + 2 * n, 0.0);
  T.last.assign(x0, x0 + n);
  T.basis.resize(m);
  T.nonzero.reserve(T.nc);
  for (int i = 0; i < m; ++i) {
    double r = b[i];
    for (int j = 0; j < n; ++j) {
      T.at(i, j) = A[i][j];
      T.at(i, n + j) = -A[i][j];
      r -= A[i][j] * x0[j];
    }
    T.at(i, 2 * n + i) = -1.0;
    T.at(i, T.rhs()) = r;
    T.basis[i] = 2 * n + i;
  }
  for (int j = 0; j < n; ++j) {
    T.at(m, j) = c[j];
    T.at(m, n + j) = -c[j];
  }
  return T;
}

// Most negative admissible reduced cost, first on ties; column 0 when none qualifies.
int entering(Tableau& T, double* cur) {
  int p = -1;
  double best = 0.0;
  for (int j = 0; j < T.rhs(); ++j) {
    const double v = T.at(T.m, j);
    if (v > kFloor && v < kNegative && (p < 0 || v < best)) p = j, best = v;
  }
  if (p < 0) p = 0, best = T.at(T.m, 0);
  *cur = best;
  return p;
}

void pivot(Tableau& T, int r, int p) {
  T.basis[r] = p;
  const double piv = T.at(r, p);
  // Only the non-zero entries of the pivot row change the others: at most the non-basic
  // columns, its own basic column and the right-hand side.
  T.nonzero.clear();
  for (int j = 0; j < T.nc; ++j) {
    double& e = T.at(r, j);
    e /= piv;
    if (e != 0.0) T.nonzero.push_back(j);
  }
  for (int i = 0; i <= T.m; ++i) {
    if (i == r) continue;
    const double f = T.at(i, p);
    if (f == 0.0) continue;
    double* row = &T.at(i, 0);
    const double* pr = &T.at(r, 0);
    for (int j : T.nonzero) row[j] -= f * pr[j];
  }
}

// x = x0 + d+ - d- from the basic variables' values. A basic column is non-zero only in its
// own row, so each row's basic value is its right-hand side over its own basic entry.
void current_point(Tableau& T, const double* x0, double* x) {
  std::fill(T.val.begin(), T.val.end(), 0.0);
  for (int i = 0; i < T.m; ++i) T.val[T.basis[i]] = T.at(i, T.rhs()) / T.at(i, T.basis[i]);
  for (int j = 0; j < T.n; ++j) x[j] = x0[j] + T.val[j] - T.val[T.n + j];
}

// Leaving row for entering column p, or -1 when no row limits the step. A pivot entry of
// magnitude <= 1e-12 is never used; a degenerate row (|rhs| <= 1e-12) whose entry has its basic
// entry's sign limits the step at once, with ratio 0.
int leaving(Tableau& T, int p) {
  const double obj = std::fabs(T.at(T.m, p));
  int r = -1;
  double best = 0.0;
  for (int i = 0; i < T.m; ++i) {
    const double e = T.at(i, p), rhs = T.at(i, T.rhs());
    if (std::fabs(e) <= kTinyPivot) continue;
    const bool limits = T.at(i, T.basis[i]) * e > 0;
    double rate;
    if (limits && std::fabs(rhs) <= kTinyPivot)
      rate = 0.0;
    else if (rhs != 0.0 && rhs / e > 0)
      rate = rhs / e;
    else
      continue;
    if (r < 0 || rate < best) r = i, best = rate;
    if (obj * rate < -kNegative && limits) return i;
  }
  return r;
}

}  // namespace

extern "C" {

int Simplexe(int m, int n, double** A, double* b, double* c, double* x0, double* x) {
  if (!admissible(m, n, A, b, x0)) return 0;
  Tableau& T = build(m, n, A, b, c, x0);
  double cur;
  int p = entering(T, &cur);
  if (!(cur < kNegative)) return 1;
  for (int pass = 0; pass < kMaxPasses && cur > kFloor; ++pass) {
    const int r = leaving(T, p);
    if (r < 0) {
      // Nothing bounds the step in this column: keep the last feasible point.
      for (int j = 0; j < n; ++j) x[j] = T.last[j];
      break;
    }
    pivot(T, r, p);
    p = entering(T, &cur);
    current_point(T, x0, x);
    bool feasible = true;
    for (int i = 0; i < m && feasible; ++i) {
      double s = b[i];
      for (int j = 0; j < n; ++j) s -= A[i][j] * x[j];
      feasible = !(s > kSlack);
    }
    if (!feasible) {
      for (int j = 0; j < n; ++j) x[j] = T.last[j];
      break;
    }
    for (int j = 0; j < n; ++j) T.last[j] = x[j];
    if (!(cur < kNegative)) break;
  }
  return 1;
}

int SimplexeSAVE(int m, int n, double** A, double* b, double* c, double* x0, double* x) {
  if (!admissible(m, n, A, b, x0)) return 0;
  Tableau& T = build(m, n, A, b, c, x0);
  double cur;
  int p;
  Min(T.rhs(), &T.at(m, 0), &cur, &p);
  for (int pass = 0; pass < kMaxPasses && cur < 0; ++pass) {
    int r = -1;
    double best = 0.0;
    // The largest ratio first, then the smallest positive one; a zero ratio on a limiting
    // row at once. A zero pivot entry is skipped rather than divided by.
    for (int i = 0; i < m; ++i) {
      const double e = T.at(i, p);
      if (e == 0.0) continue;
      const double rate = T.at(i, T.rhs()) / e;
      if (r < 0 || rate > best) r = i, best = rate;
    }
    for (int i = 0; i < m; ++i) {
      const double e = T.at(i, p);
      if (e == 0.0) continue;
      const double rate = T.at(i, T.rhs()) / e;
      if (rate > 0 && rate < best) r = i, best = rate;
      if (rate == 0.0 && T.at(i, T.basis[i]) * e > 0) {
        r = i;
        break;
      }
    }
    if (r < 0) break;
    pivot(T, r, p);
    current_point(T, x0, x);
    Min(T.rhs(), &T.at(m, 0), &cur, &p);
  }
  current_point(T, x0, x);
  return 1;
}

int Min(int n, double* V, double* m, int* p) {
  *m = V[0], *p = 0;
  for (int i = 1; i < n; ++i)
    if (V[i] < *m) *m = V[i], *p = i;
  return 1;
}

int Max(int n, double* V, double* m, int* p) {
  *m = V[0], *p = 0;
  for (int i = 1; i < n; ++i)
    if (V[i] > *m) *m = V[i], *p = i;
  return 1;
}

int MatProd(int Ni, int Nj, int Mi, int Mj, double** A, double** B, double** P) {
  if (Nj != Mi) std::printf("##ERROR : the matrix product is incompatible");
  if (A == nullptr || B == nullptr) {
    std::printf("##ERROR : one of the matrices is not assignated");
    return 1;
  }
  for (int i = 0; i < Ni; ++i)
    for (int j = 0; j < Mj; ++j) {
      P[i][j] = 0.0;
      for (int l = 0; l < Mi; ++l) P[i][j] += A[i][l] * B[l][j];
    }
  return 1;
}

int InvMat(double** A, double** B) {
  const double det = A[0][0] * A[1][1] - A[1][0] * A[0][1];
  const double a = A[0][0], b = A[0][1], c = A[1][0], d = A[1][1];
  B[0][0] = d / det, B[0][1] = -b / det;
  B[1][0] = -c / det, B[1][1] = a / det;
  return 1;
}

int TransMat(int Ni, int Nj, double** A, double** B) {
  for (int i = 0; i < Ni; ++i)
    for (int j = 0; j < Nj; ++j) B[i][j] = A[j][i];
  return 1;
}

int MatVecProd(int Ni, int Nj, double** A, double* b, double* c) {
  for (int i = 0; i < Ni; ++i) {
    double s = 0.0;
    for (int j = 0; j < Nj; ++j) s += A[i][j] * b[j];
    c[i] = s;
  }
  return 1;
}

int InvMat3D(double Mat[3][3], double invMat[3][3]) {
  const double(*M)[3] = Mat;
  const double det = M[0][0] * (M[1][1] * M[2][2] - M[2][1] * M[1][2]) +
                     M[0][1] * (M[1][2] * M[2][0] - M[2][2] * M[1][0]) +
                     M[0][2] * (M[2][1] * M[1][0] - M[1][1] * M[2][0]);
  if (std::fabs(det) < 1e-15) {
    std::printf("  ## WARNING: InvMat3D: almost singular matrix. Determinant %lg\n", det);
    return 0;
  }
  double inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cofactor of M[j][i]: the rows and columns other than j and i, cyclically.
      const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      inv[i][j] = (M[r1][c1] * M[r2][c2] - M[r1][c2] * M[r2][c1]) / det;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) invMat[i][j] = inv[i][j];
  return 1;
}

int Eig(double** Mat, double** eigVal, double** eigVec) {
  const double a = Mat[0][0], b = Mat[0][1], bl = Mat[1][0], c = Mat[1][1];
  const double tr = a + c, disc = tr * tr - 4.0 * (a * c - bl * b);
  if (disc < 0) {
    std::printf("##ERROR : the matrix has complex eigenvalues \n");
    return 0;
  }
  const double l[2] = {(tr - std::sqrt(disc)) / 2, (tr + std::sqrt(disc)) / 2};
  if (l[0] == l[1]) {
    if (b != 0) {
      std::printf("##ERROR : the matrix is not diagonalisable \n");
      return 0;
    }
    eigVal[0][0] = tr / 2, eigVal[0][1] = 0, eigVal[1][0] = 0, eigVal[1][1] = tr / 2;
    eigVec[0][0] = 1, eigVec[0][1] = 0, eigVec[1][0] = 0, eigVec[1][1] = 1;
    return 1;
  }
  eigVal[0][0] = l[0], eigVal[0][1] = 0, eigVal[1][0] = 0, eigVal[1][1] = l[1];
  for (int k = 0; k < 2; ++k) {
    double v0, v1;
    if (a != l[k])
      v0 = -(k == 0 ? b : bl) / (a - l[k]), v1 = 1.0;
    else if (bl == 0)
      v0 = 1.0, v1 = 0.0;
    else
      v0 = 0.0, v1 = 1.0;
    const double nrm = std::sqrt(v0 * v0 + v1 * v1);
    eigVec[0][k] = v0 / nrm, eigVec[1][k] = v1 / nrm;
  }
  return 1;
}

int MatProd3D(double A[3][3], double B[3][3], double Q[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      Q[i][j] = 0.0;
      for (int l = 0; l < 3; ++l) Q[i][j] += A[i][l] * B[l][j];
    }
  return 1;
}

int Eig3DJacobi(double A[3][3], double R[3][3], double D[3][3]) {
  const double met[6] = {A[0][0], A[0][1], A[0][2], A[1][1], A[1][2], A[2][2]};
  double val[3], vec[9];
  eigen3(met, val, vec);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      R[i][k] = vec[3 * k + i];
      D[i][k] = i == k ? val[k] : 0.0;
    }
  return 1;
}

int MatPrint(int Ni, int Nj, double** A) {
  if (A == nullptr) {
    std::printf("##ERROR : the matrix is not assignated \n");
    return 1;
  }
  for (int i = 0; i < Ni; ++i) {
    for (int j = 0; j < Nj; ++j) std::printf("%lf ", A[i][j]);
    std::printf("\n");
  }
  std::printf("\n");
  return 1;
}

int MatPrintint(int Ni, int Nj, int** A) {
  if (A == nullptr) {
    std::printf("##ERROR : the matrix is not assignated \n");
    return 1;
  }
  for (int i = 0; i < Ni; ++i) {
    for (int j = 0; j < Nj; ++j) std::printf("%d ", A[i][j]);
    std::printf("\n");
  }
  std::printf("\n");
  return 1;
}

int VecPrint(int Ni, double* V) {
  if (V == nullptr) {
    std::printf("##ERROR : the vector is not assignated \n");
    return 1;
  }
  for (int i = 0; i < Ni; ++i) std::printf("%lf \n", V[i]);
  std::printf("\n");
  return 1;
}

int VecPrintint(int Ni, int* V) {
  if (V == nullptr) {
    std::printf("##ERROR : the vector is not assignated \n");
    return 1;
  }
  for (int i = 0; i < Ni; ++i) std::printf("%d \n", V[i]);
  std::printf("\n");
  return 1;
}

}  // extern "C"
