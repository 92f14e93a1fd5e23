#include "core/kernel/base/highorder/control_coefficients.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/base/highorder/bezier_tables.h"
#include "core/kernel/base/highorder/face_nodes.h"

namespace {

[[noreturn]] void wrong_index(const char* line) {
  std::fputs(line, stderr);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

bool in_lattice(int d, const int* m, int n) {
  int sum = 0;
  for (int c = 0; c < n; ++c) {
    if (m[c] < 0 || m[c] > d) return false;
    sum += m[c];
  }
  return sum == d;
}

// Control point of the triangle multi-index row[0..2] of degree deg.
const double* tri_point(int deg, const int8_t* row, const double (*crd)[3], const int* bez2lag) {
  return crd[bez2lag[posTri(deg, row[0], row[1], row[2])]];
}
const double* tet_point(int deg, const int8_t* row, const double (*crd)[3], const int* bez2lag) {
  return crd[bez2lag[posTet(deg, row[0], row[1], row[2], row[3])]];
}

// A difference row: P(alpha) - P(beta), the two multi-indices of N components one after another.
template <int N>
void difference(int deg, const int8_t* row, const double (*crd)[3], const int* bez2lag,
                double v[3]) {
  const auto point = N == 3 ? tri_point : tet_point;
  const double* a = point(deg, row, crd, bez2lag);
  const double* b = point(deg, row + N, crd, bez2lag);
  for (int c = 0; c < 3; ++c) v[c] = a[c] - b[c];
}

// The Frobenius row loop; product(v1, v2) is the inner product of the numerator.
template <class Product>
void frobenius_rows(int deg, double* N, const double (*BezCrd)[3], const int8_t (*Vec)[6],
                    int LenDot, const int (*Dot)[6], const double* DotCof, const int* Bez2Lag,
                    Product product) {
  const int fro = 2 * deg - 2;
  int first = -1;
  double v1[3] = {0, 0, 0}, v2[3];
  for (int r = 0; r < LenDot; ++r) {
    if (Dot[r][0] != first) {
      first = Dot[r][0];
      difference<3>(deg, Vec[first], BezCrd, Bez2Lag, v1);
    }
    difference<3>(deg, Vec[Dot[r][1]], BezCrd, Bez2Lag, v2);
    N[posTri(fro, Dot[r][2], Dot[r][3], Dot[r][4])] += DotCof[r] * product(v1, v2);
  }
}

}  // namespace

extern "C" {

int posTri(int d, int i, int j, int k) {
  const int m[3] = {i, j, k};
  if (!in_lattice(d, m, 3)) dravik::detail::wrong_coefficients();
  return dravik::highorder::triangle_position(d, i, j);
}

int posTet(int d, int i, int j, int k, int l) {
  const int m[4] = {i, j, k, l};
  if (!in_lattice(d, m, 4)) wrong_index(" #ERROR :posTet wrong coefficients in input\n");
  return dravik::highorder::tetrahedron_position(d, i, j, k);
}

int posEdg(int d, int i) {
  if (i < 0 || i > d) wrong_index(" #ERROR :posEdg wrong coefficients in input\n");
  return i;
}

void ComputeTriangleControlCoefficients(int deg, double* N, const double (*BezCrd)[3],
                                        const int8_t (*Vec)[6], const int (*Crs)[2], int LenDot,
                                        const int (*Dot)[4], const double* DotCof,
                                        const int* Bez2Lag) {
  const int jac = 2 * deg - 2;
  int crs = -1, first = -1;
  double v1[3] = {0, 0, 0}, v2[3], cross = 0;
  for (int r = 0; r < LenDot; ++r) {
    if (Dot[r][0] != crs) {
      crs = Dot[r][0];
      if (Crs[crs][0] != first) {
        first = Crs[crs][0];
        difference<3>(deg, Vec[first], BezCrd, Bez2Lag, v1);
      }
      difference<3>(deg, Vec[Crs[crs][1]], BezCrd, Bez2Lag, v2);
      cross = v1[0] * v2[1] - v1[1] * v2[0];
    }
    N[posTri(jac, Dot[r][1], Dot[r][2], Dot[r][3])] += DotCof[r] * cross;
  }
}

void ComputeTetraControlCoefficients(int deg, double* N, const double (*BezCrd)[3],
                                     const int8_t (*Vec)[8], const int (*Crs)[2], int LenDot,
                                     const int (*Dot)[6], const double* DotCof,
                                     const int* Bez2Lag) {
  const int jac = 3 * deg - 3;
  int crs = -1, first = -1;
  double v1[3] = {0, 0, 0}, v2[3], v3[3], cross[3] = {0, 0, 0};
  for (int r = 0; r < LenDot; ++r) {
    if (Dot[r][0] != crs) {
      crs = Dot[r][0];
      if (Crs[crs][0] != first) {
        first = Crs[crs][0];
        difference<4>(deg, Vec[first], BezCrd, Bez2Lag, v1);
      }
      difference<4>(deg, Vec[Crs[crs][1]], BezCrd, Bez2Lag, v2);
      cross[0] = v1[1] * v2[2] - v1[2] * v2[1];
      cross[1] = v1[2] * v2[0] - v1[0] * v2[2];
      cross[2] = v1[0] * v2[1] - v1[1] * v2[0];
    }
    difference<4>(deg, Vec[Dot[r][1]], BezCrd, Bez2Lag, v3);
    const double triple = v3[0] * cross[0] + v3[1] * cross[1] + v3[2] * cross[2];
    N[posTet(jac, Dot[r][2], Dot[r][3], Dot[r][4], Dot[r][5])] += DotCof[r] * triple;
  }
}

void ComputeTriangleFroebeniusCoefficients(int deg, double* N, const double (*BezCrd)[3],
                                           const int8_t (*Vec)[6], int LenDot, const int (*Dot)[6],
                                           const double* DotCof, const int* Bez2Lag) {
  frobenius_rows(
      deg, N, BezCrd, Vec, LenDot, Dot, DotCof, Bez2Lag,
      [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; });
}

void ComputeTriangleFroebeniusCoefficientsAniso(int deg, double* N, const double (*BezCrd)[3],
                                                const double* Met, const int8_t (*Vec)[6],
                                                int LenDot, const int (*Dot)[6],
                                                const double* DotCof, const int* Bez2Lag) {
  const double m11 = Met[0], m12 = Met[1], m13 = Met[2], m22 = Met[3], m23 = Met[4], m33 = Met[5];
  frobenius_rows(deg, N, BezCrd, Vec, LenDot, Dot, DotCof, Bez2Lag,
                 [=](const double* a, const double* b) {
                   return m11 * a[0] * b[0] + m12 * (a[0] * b[1] + a[1] * b[0]) +
                          m22 * a[1] * b[1] + m13 * (a[0] * b[2] + a[2] * b[0]) +
                          m23 * (a[1] * b[2] + a[2] * b[1]) + m33 * a[2] * b[2];
                 });
}

}  // extern "C"
