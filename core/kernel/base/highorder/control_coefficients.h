// Bezier (control) coefficients of the Jacobian determinant of a curved triangle or
// tetrahedron, and of the Frobenius numerator of a curved triangle's shape quality, from its
// Bezier control points. The Bernstein basis is non-negative and sums to one, so the polynomial
// lies between its smallest and largest coefficient and equals the vertex coefficients at the
// vertices. Evaluation tables list difference vectors (pairs of multi-indices), their cross
// products and the weighted product terms with their target multi-index; the quadratic tables
// are built at compile time from the formulas they encode.
#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

/* Coefficient index of a multi-index: posTri orders (i, j, k) by i ascending then j descending,
   posTet (i, j, k, l) by i ascending, j descending, k ascending; posEdg(d, i) = i. A multi-index
   outside the lattice of degree d ends the run (code 4) after a line on the error stream. */
int posTri(int d, int i, int j, int k);
int posTet(int d, int i, int j, int k, int l);
int posEdg(int d, int i);

/* Add into N the coefficients of the planar Jacobian (degree 2deg-2), of the volume Jacobian
   (3deg-3), of the Frobenius numerator (2deg-2), and of that numerator measured in the metric
   Met (m11 m12 m13 m22 m23 m33). BezCrd holds the control points in node order; control point
   of coefficient index p of degree deg is BezCrd[Bez2Lag[p]]. The caller zeroes N. */
void ComputeTriangleControlCoefficients(int deg, double* N, const double (*BezCrd)[3],
                                        const int8_t (*Vec)[6], const int (*Crs)[2], int LenDot,
                                        const int (*Dot)[4], const double* DotCof,
                                        const int* Bez2Lag);
void ComputeTetraControlCoefficients(int deg, double* N, const double (*BezCrd)[3],
                                     const int8_t (*Vec)[8], const int (*Crs)[2], int LenDot,
                                     const int (*Dot)[6], const double* DotCof, const int* Bez2Lag);
void ComputeTriangleFroebeniusCoefficients(int deg, double* N, const double (*BezCrd)[3],
                                           const int8_t (*Vec)[6], int LenDot, const int (*Dot)[6],
                                           const double* DotCof, const int* Bez2Lag);
void ComputeTriangleFroebeniusCoefficientsAniso(int deg, double* N, const double (*BezCrd)[3],
                                                const double* Met, const int8_t (*Vec)[6],
                                                int LenDot, const int (*Dot)[6],
                                                const double* DotCof, const int* Bez2Lag);

#ifdef __cplusplus
}

namespace dravik::highorder {

namespace control_detail {

// Unit multi-index number a of the base order (0,..,0,1), ..., (1,0,..,0).
template <int D>
constexpr int base_axis(int a) {
  return D - 1 - a;
}

template <int D>
constexpr int multinomial(int n, const int (&m)[D]) {
  int f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  for (int c = 0; c < D; ++c)
    for (int i = 2; i <= m[c]; ++i) f /= i;
  return f;
}

}  // namespace control_detail

// The quadratic triangle's Jacobian: Vec 4a is Delta_21 P(alpha_a), Vec 4a+1+b is
// Delta_31 P(beta_b); Crs 3a+b pairs them; Dot 3a+b targets alpha_a + beta_b.
struct P2TriangleJacobianTables {
  int8_t vec[12][6]{};
  int crs[9][2]{};
  int dot[9][4]{};
  double cof[9]{};
};

constexpr P2TriangleJacobianTables make_p2_triangle_jacobian_tables() {
  using control_detail::base_axis;
  P2TriangleJacobianTables t;
  for (int a = 0; a < 3; ++a) {
    const int ea = base_axis<3>(a);
    int8_t* d21 = t.vec[4 * a];  // (alpha + e2) - (alpha + e1)
    d21[ea] += 1, d21[1] += 1, d21[3 + ea] += 1, d21[3 + 0] += 1;
    for (int b = 0; b < 3; ++b) {
      const int eb = base_axis<3>(b);
      int8_t* d31 = t.vec[4 * a + 1 + b];  // (beta + e3) - (beta + e1)
      d31[eb] += 1, d31[2] += 1, d31[3 + eb] += 1, d31[3 + 0] += 1;
      const int r = 3 * a + b;
      t.crs[r][0] = 4 * a, t.crs[r][1] = 4 * a + 1 + b;
      t.dot[r][0] = r;
      int target[3] = {0, 0, 0};
      target[ea] += 1, target[eb] += 1;
      for (int c = 0; c < 3; ++c) t.dot[r][1 + c] = target[c];
      t.cof[r] = 4.0 / control_detail::multinomial<3>(2, target);
    }
  }
  return t;
}

// The quadratic tetrahedron's Jacobian: Vec 21a is Delta_21 P(a), 21a+1+5b is Delta_31 P(b),
// 21a+2+5b+c is Delta_41 P(c); Crs 4a+b pairs the first two; Dot 16a+4b+c adds the third.
struct P2TetrahedronJacobianTables {
  int8_t vec[84][8]{};
  int crs[16][2]{};
  int dot[64][6]{};
  double cof[64]{};
};

constexpr P2TetrahedronJacobianTables make_p2_tetrahedron_jacobian_tables() {
  using control_detail::base_axis;
  P2TetrahedronJacobianTables t;
  // Row (g + e_to) - (g + e_1) for base g.
  auto delta = [](int8_t* row, int g, int to) {
    row[g] += 1, row[to] += 1, row[4 + g] += 1, row[4 + 0] += 1;
  };
  for (int a = 0; a < 4; ++a) {
    delta(t.vec[21 * a], base_axis<4>(a), 1);
    for (int b = 0; b < 4; ++b) {
      delta(t.vec[21 * a + 1 + 5 * b], base_axis<4>(b), 2);
      t.crs[4 * a + b][0] = 21 * a, t.crs[4 * a + b][1] = 21 * a + 1 + 5 * b;
      for (int c = 0; c < 4; ++c) {
        delta(t.vec[21 * a + 2 + 5 * b + c], base_axis<4>(c), 3);
        const int r = 16 * a + 4 * b + c;
        int target[4] = {0, 0, 0, 0};
        target[base_axis<4>(a)] += 1, target[base_axis<4>(b)] += 1, target[base_axis<4>(c)] += 1;
        t.dot[r][0] = 4 * a + b, t.dot[r][1] = 21 * a + 2 + 5 * b + c;
        for (int k = 0; k < 4; ++k) t.dot[r][2 + k] = target[k];
        t.cof[r] = 8.0 / control_detail::multinomial<4>(3, target);
      }
    }
  }
  return t;
}

// The quadratic triangle's Frobenius numerator: Vec 3g+s is D_s P(gamma_g) for the directions
// e2-e3, e3-e1, e1-e2; Dot 9a+3b+s pairs Vec 3a+s with Vec 3b+s and targets gamma_a + gamma_b.
struct P2TriangleFrobeniusTables {
  int8_t vec[9][6]{};
  int dot[27][6]{};
  double cof[27]{};
};

constexpr P2TriangleFrobeniusTables make_p2_triangle_frobenius_tables() {
  using control_detail::base_axis;
  P2TriangleFrobeniusTables t;
  constexpr int plus[3] = {1, 2, 0}, minus[3] = {2, 0, 1};
  for (int g = 0; g < 3; ++g)
    for (int s = 0; s < 3; ++s) {
      int8_t* row = t.vec[3 * g + s];
      row[base_axis<3>(g)] += 1, row[plus[s]] += 1;
      row[3 + base_axis<3>(g)] += 1, row[3 + minus[s]] += 1;
    }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int s = 0; s < 3; ++s) {
        const int r = 9 * a + 3 * b + s;
        int target[3] = {0, 0, 0};
        target[base_axis<3>(a)] += 1, target[base_axis<3>(b)] += 1;
        t.dot[r][0] = 3 * a + s, t.dot[r][1] = 3 * b + s;
        for (int c = 0; c < 3; ++c) t.dot[r][2 + c] = target[c];
        t.cof[r] = a == b ? 4.0 : 2.0;
      }
  return t;
}

inline constexpr P2TriangleJacobianTables kP2TriJacobian = make_p2_triangle_jacobian_tables();
inline constexpr P2TetrahedronJacobianTables kP2TetJacobian = make_p2_tetrahedron_jacobian_tables();
inline constexpr P2TriangleFrobeniusTables kP2TriFrobenius = make_p2_triangle_frobenius_tables();

inline constexpr const auto& P2TriVec = kP2TriJacobian.vec;
inline constexpr const auto& P2TriCrs = kP2TriJacobian.crs;
inline constexpr const auto& P2TriDot = kP2TriJacobian.dot;
inline constexpr const auto& P2TriDotCof = kP2TriJacobian.cof;
inline constexpr const auto& P2TetVec = kP2TetJacobian.vec;
inline constexpr const auto& P2TetCrs = kP2TetJacobian.crs;
inline constexpr const auto& P2TetDot = kP2TetJacobian.dot;
inline constexpr const auto& P2TetDotCof = kP2TetJacobian.cof;
inline constexpr const auto& fro_P2TriVec = kP2TriFrobenius.vec;
inline constexpr const auto& fro_P2TriDot = kP2TriFrobenius.dot;
inline constexpr const auto& fro_P2TriDotCof = kP2TriFrobenius.cof;

}  // namespace dravik::highorder
#endif
