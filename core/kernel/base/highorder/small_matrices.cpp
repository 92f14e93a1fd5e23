#include "core/kernel/base/highorder/small_matrices.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/fortran_format.h"
#include "core/foundation/symmetric_eigen.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;
// Squarings past this many leave no finite norm to halve: an infinite entry must not spin.
constexpr int kMaxSquarings = 1100;
constexpr int kMaxTerms = 1000;

struct Sym2 {
  double a11, a12, a22;
};

Sym2 load(const double* p) { return {p[0], p[1], p[2]}; }
void store(const Sym2& s, double* p) { p[0] = s.a11, p[1] = s.a12, p[2] = s.a22; }
Sym2 operator+(const Sym2& a, const Sym2& b) {
  return {a.a11 + b.a11, a.a12 + b.a12, a.a22 + b.a22};
}
Sym2 operator*(double f, const Sym2& a) { return {f * a.a11, f * a.a12, f * a.a22}; }

// Upper triangle of A.B.
Sym2 upper_product(const Sym2& a, const Sym2& b) {
  return {a.a11 * b.a11 + a.a12 * b.a12, a.a11 * b.a12 + a.a12 * b.a22,
          a.a12 * b.a12 + a.a22 * b.a22};
}

// A.B + B.A.
Sym2 anticommutator(const Sym2& a, const Sym2& b) {
  return {2 * (a.a11 * b.a11 + a.a12 * b.a12), (a.a11 + a.a22) * b.a12 + (b.a11 + b.a22) * a.a12,
          2 * (a.a12 * b.a12 + a.a22 * b.a22)};
}

// Squared Frobenius norm of a symmetric 2x2 matrix (the off-diagonal entry counts twice).
double norm2(const Sym2& a) { return a.a11 * a.a11 + 2 * a.a12 * a.a12 + a.a22 * a.a22; }
double gap2(const Sym2& a, const Sym2& b) {
  return norm2({a.a11 - b.a11, a.a12 - b.a12, a.a22 - b.a22});
}

// Halvings that bring the squared norm nu to at most 0.25: the scale and their count.
int scaling(double nu, double* s) {
  int sq = 0;
  *s = 1;
  while (nu > 0.25 && sq < kMaxSquarings) nu /= 4, *s /= 2, ++sq;
  return sq;
}

// exp(fmat) by the eigen-decomposition, the self-test's reference.
Sym2 exp_by_eigen(const double* fmat) {
  double val[2], vec[4], e[3];
  eigen2(fmat, val, vec);
  val[0] = std::exp(val[0]), val[1] = std::exp(val[1]);
  getmet2(val, vec, e);
  return load(e);
}

void print_line(const char* label, const Sym2& s) {
  dravik::ffmt::List line;
  line << label << s.a11 << s.a12 << s.a22;
  line.write();
}

void separator() { (dravik::ffmt::List() << " ----------------------------------------").write(); }

}  // namespace

extern "C" {

void aux_matprod2dsym_sub(const double* a, const double* b, double* o) {
  store(upper_product(load(a), load(b)), o);
}
void aux_matprod2dsym_add(const double* a, const double* b, double* o) {
  store(load(o) + upper_product(load(a), load(b)), o);
}
void aux_matprodscal2dsym_sub(const double* a, const double* b, const double* fac, double* o) {
  store(*fac * upper_product(load(a), load(b)), o);
}
void aux_matprodscal2dsym_add(const double* a, const double* b, const double* fac, double* o) {
  store(load(o) + *fac * upper_product(load(a), load(b)), o);
}
void aux_abpba2dsym_sub(const double* a, const double* b, double* o) {
  store(anticommutator(load(a), load(b)), o);
}
void aux_abpba2dsym_add(const double* a, const double* b, double* o) {
  store(load(o) + anticommutator(load(a), load(b)), o);
}
void aux_abpbascal2dsym_sub(const double* a, const double* b, const double* fac, double* o) {
  store(*fac * anticommutator(load(a), load(b)), o);
}
void aux_abpbascal2dsym_add(const double* a, const double* b, const double* fac, double* o) {
  store(load(o) + *fac * anticommutator(load(a), load(b)), o);
}

void kr_matexp_2d(const double* fmat, double* expm) {
  const Sym2 a = load(fmat);
  double s;
  const int sq = scaling(norm2(a), &s);
  const double b11 = s * a.a11, b12 = s * a.a12, b22 = s * a.a22;
  Sym2 e{1 + b11, b12, 1 + b22}, t{b11, b12, b22};
  for (int k = 2; k <= kMaxTerms; ++k) {
    const Sym2 n{(b11 * t.a11 + b12 * t.a12) / k, (b12 * t.a11 + b22 * t.a12) / k,
                 (b12 * t.a12 + b22 * t.a22) / k};
    e = e + n;
    if (gap2(n, t) <= kEps * kEps) break;
    t = n;
  }
  for (int i = 0; i < sq; ++i)
    e = {e.a11 * e.a11 + e.a12 * e.a12, (e.a11 + e.a22) * e.a12, e.a12 * e.a12 + e.a22 * e.a22};
  store(e, expm);
}

void kr_matexp_3d(const double* fmat, double* expm) {
  // Packed position of entry (i, j) of a symmetric 3x3 matrix.
  static constexpr int at[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  static constexpr int row[6] = {0, 0, 0, 1, 1, 2}, col[6] = {0, 1, 2, 1, 2, 2};
  double nu = 0;
  for (int p = 0; p < 6; ++p) nu += fmat[p] * fmat[p];
  double s;
  const int sq = scaling(nu, &s);
  double b[6], e[6], t[6], n[6];
  for (int p = 0; p < 6; ++p) b[p] = s * fmat[p], t[p] = b[p], e[p] = b[p];
  e[0] += 1, e[3] += 1, e[5] += 1;
  auto product = [](const double* x, const double* y, double* out) {
    for (int p = 0; p < 6; ++p) {
      double v = 0;
      for (int l = 0; l < 3; ++l) v += x[at[row[p]][l]] * y[at[l][col[p]]];
      out[p] = v;
    }
  };
  for (int k = 2; k <= kMaxTerms; ++k) {
    product(b, t, n);
    double gap = 0;
    for (int p = 0; p < 6; ++p) {
      n[p] /= k;
      e[p] += n[p];
      gap += (n[p] - t[p]) * (n[p] - t[p]);
    }
    if (gap <= kEps * kEps) break;
    std::copy(n, n + 6, t);
  }
  for (int i = 0; i < sq; ++i) {
    product(e, e, n);
    std::copy(n, n + 6, e);
  }
  std::copy(e, e + 6, expm);
}

void aux_matexp_diff2d(const double* fmat, const double* dmat, double* expm, double* dexp) {
  const Sym2 a = load(fmat);
  double s;
  const int sq = scaling(norm2(a), &s);
  const Sym2 sa = s * a, d[2] = {load(dmat), load(dmat + 3)};
  Sym2 e{1 + sa.a11, sa.a12, 1 + sa.a22}, t = sa, de[2] = {s * d[0], s * d[1]},
                                          dt[2] = {de[0], de[1]};
  for (int k = 2; k <= kMaxTerms; ++k) {
    const double fac = s / k;
    const Sym2 n = fac * upper_product(a, t);
    for (int m = 0; m < 2; ++m) {
      dt[m] = fac * upper_product(d[m], t) + fac * upper_product(a, dt[m]);
      de[m] = de[m] + dt[m];
    }
    e = e + n;
    if (gap2(n, t) <= 1e-24) break;
    t = n;
  }
  for (int i = 0; i < sq; ++i) {
    for (Sym2& dm : de) dm = anticommutator(dm, e);
    e = upper_product(e, e);
  }
  store(e, expm);
  store(de[0], dexp);
  store(de[1], dexp + 3);
}

void aux_matexp_deriv2d1(const double* fmat, const double* dmat, double* expm, double* dexp) {
  aux_matexp_diff2d(fmat, dmat, expm, dexp);
}

void aux_matexp_diffhess2d(const double* fmat, const double* dmat, double* expm, double* dexp,
                           double* hexp) {
  const Sym2 a = load(fmat), d1 = load(dmat), d2 = load(dmat + 3);
  Sym2 e{1 + a.a11, a.a12, 1 + a.a22}, t = a, t1 = d1, t2 = d2, e1 = d1, e2 = d2;
  Sym2 h11{0, 0, 0}, h12{0, 0, 0}, h22{0, 0, 0}, g11 = h11, g12 = h11, g22 = h11;
  for (int k = 2; k <= kMaxTerms; ++k) {
    const double fac = 1.0 / k;
    const Sym2 n = fac * upper_product(t, a);
    const Sym2 n1 = fac * upper_product(t, d1) + fac * upper_product(t1, a);
    const Sym2 n2 = fac * upper_product(t, d2) + fac * upper_product(t2, a);
    const Sym2 m11 = fac * upper_product(h11, a) + (2 * fac) * upper_product(t1, d1);
    const Sym2 m12 =
        fac * upper_product(h12, a) + fac * upper_product(t1, d2) + fac * upper_product(t2, d1);
    const Sym2 m22 = fac * upper_product(h22, a) + (2 * fac) * upper_product(t2, d2);
    e = e + n, e1 = e1 + n1, e2 = e2 + n2;
    g11 = g11 + m11, g12 = g12 + m12, g22 = g22 + m22;
    const double gap = std::max(
        {gap2(n, t), gap2(n1, t1), gap2(n2, t2), gap2(m11, h11), gap2(m12, h12), gap2(m22, h22)});
    t = n, t1 = n1, t2 = n2, h11 = m11, h12 = m12, h22 = m22;
    if (gap <= 1e-24) break;
  }
  store(e, expm);
  store(e1, dexp);
  store(e2, dexp + 3);
  store(g11, hexp);
  store(g12, hexp + 3);
  store(g22, hexp + 6);
}

void logmet2d(const double* met, double* lmet) {
  double val[2], vec[4];
  eigen2(met, val, vec);
  val[0] = std::log(val[0]), val[1] = std::log(val[1]);
  getmet2(val, vec, lmet);
}

void aux_atba2d_bsymanot(const double* a, const double* b, double* o) {
  const double c1[2] = {a[0], a[1]}, c2[2] = {a[2], a[3]};
  auto form = [b](const double* x, const double* y) {
    return x[0] * (b[0] * y[0] + b[1] * y[1]) + x[1] * (b[1] * y[0] + b[2] * y[1]);
  };
  const double o11 = form(c1, c1), o12 = form(c1, c2), o22 = form(c2, c2);
  o[0] = o11, o[1] = o12, o[2] = o22;
}

void aux_compmet2d(const double* met, const double* b, const int* ilog, double* out) {
  if (*ilog < 1) {
    aux_atba2d_bsymanot(b, met, out);
    return;
  }
  double m[3], pulled[3];
  kr_matexp_2d(met, m);
  aux_atba2d_bsymanot(b, m, pulled);
  logmet2d(pulled, out);
}

void aux_invmat2d(const double* mat, const double* tol, double* inv, int* ierro) {
  const double a11 = mat[0], a21 = mat[1], a12 = mat[2], a22 = mat[3];
  const double det = a11 * a22 - a12 * a21;
  const double smallest =
      std::min({std::fabs(a11), std::fabs(a21), std::fabs(a12), std::fabs(a22)});
  // A zero entry makes the relative test vacuous: an exactly singular matrix is still refused.
  if (*tol * smallest > std::fabs(det) || det == 0 || !std::isfinite(det)) {
    *ierro = 2;
    return;
  }
  inv[0] = a22 / det, inv[1] = -a21 / det, inv[2] = -a12 / det, inv[3] = a11 / det;
}

void aux_invmat2dsym(const double* mat, double* inv, int* ierro) {
  const double det = mat[0] * mat[2] - mat[1] * mat[1];
  if (std::fabs(det) < kEps) {
    *ierro = 2;
    return;
  }
  const double i11 = mat[2] / det, i12 = -mat[1] / det, i22 = mat[0] / det;
  inv[0] = i11, inv[1] = i12, inv[2] = i22;
}

void aux_invmat3d(const double* mat, double* inv, int* ierro) {
  auto m = [mat](int i, int j) { return mat[i + 3 * j]; };
  double adj[9];  // adjugate by columns: adj(i, j) = cofactor(j, i)
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      adj[i + 3 * j] = m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0);
    }
  const double det = m(0, 0) * adj[0] + m(1, 0) * adj[3] + m(2, 0) * adj[6];
  if (std::fabs(det) < kEps) {
    *ierro = 2;
    return;
  }
  for (int p = 0; p < 9; ++p) inv[p] = adj[p] / det;
}

void aux_invmat3dsym(const double* mat, double* inv, int* ierro) {
  const double m11 = mat[0], m12 = mat[1], m13 = mat[2], m22 = mat[3], m23 = mat[4], m33 = mat[5];
  const double det =
      m11 * (m22 * m33 - m23 * m23) + m12 * (m13 * m23 - m12 * m33) + m13 * (m12 * m23 - m22 * m13);
  if (std::fabs(det) < kEps) {
    *ierro = 2;
    return;
  }
  const double r[6] = {(m22 * m33 - m23 * m23) / det, (m13 * m23 - m12 * m33) / det,
                       (m12 * m23 - m22 * m13) / det, (m11 * m33 - m13 * m13) / det,
                       (m12 * m13 - m11 * m23) / det, (m11 * m22 - m12 * m12) / det};
  std::copy(r, r + 6, inv);
  (dravik::ffmt::List() << " det " << det).write();
  (dravik::ffmt::List() << " matrix ").write();
  dravik::ffmt::List line;
  line << " dbg inv ";
  for (double v : r) line << v;
  line.write();
}

void aux_scalpoint(const double* sclmat, const double* xphy, double* xscal) {
  const double x = sclmat[0] * xphy[0] + sclmat[2] * xphy[1];
  const double y = sclmat[1] * xphy[0] + sclmat[3] * xphy[1];
  xscal[0] = x, xscal[1] = y;
}

void cpymet2d3d(const double* met2d, double* met3d) {
  const double m11 = met2d[0], m12 = met2d[1], m22 = met2d[2];
  met3d[0] = m11, met3d[1] = m12, met3d[2] = 0, met3d[3] = m22, met3d[4] = 0, met3d[5] = 1;
}

void cpymet3d2d(const double* met3d, double* met2d) {
  const double m11 = met3d[0], m12 = met3d[1], m22 = met3d[3];
  met2d[0] = m11, met2d[1] = m12, met2d[2] = m22;
}

void test_fillmatdmat(const double* x, const double* y, double* fmat, double* dmat) {
  fmat[0] = 2 * *x, fmat[1] = 3 * *y + *x, fmat[2] = *y - *x;
  const double d[6] = {2, 1, -1, 0, 3, 1};
  std::copy(d, d + 6, dmat);
}

void test_matexp_diffhess2d(void) {
  const double x = 1, y = 0.5;
  double f[3], d[6], e[3], de[6], he[9];
  test_fillmatdmat(&x, &y, f, d);
  aux_matexp_diffhess2d(f, d, e, de, he);
  print_line(" eigval expo ", exp_by_eigen(f));
  print_line(" aux_matexp expo ", load(e));
  // Forward differences in x (dir 0) or y (dir 1) of the eigen-decomposition exponential.
  auto at = [](double px, double py, double* fm) {
    double dm[6];
    test_fillmatdmat(&px, &py, fm, dm);
  };
  const char* first[2] = {" start finidiff x", " start finidiff y"};
  for (int dir = 0; dir < 2; ++dir) {
    separator();
    (dravik::ffmt::List() << first[dir]).write();
    print_line(" reference deriv ", load(de + 3 * dir));
    double h = 1e-5;
    for (int step = 0; step < 15; ++step, h /= 2) {
      double fh[3];
      at(x + (dir == 0 ? h : 0), y + (dir == 1 ? h : 0), fh);
      const Sym2 eh = exp_by_eigen(fh), e0 = exp_by_eigen(f);
      print_line("get deriv ", (1 / h) * (eh + (-1) * e0));
    }
  }
  // Second derivatives: column c of hexp against differences of dexp column `of` along `dir`.
  const char* second[3] = {" start finidiff x,x using validated dexp",
                           " start finidiff x,y using validated dexp",
                           " start finidiff y,y using validated dexp"};
  const int of[3] = {0, 0, 1}, along[3] = {0, 1, 1};
  double e0[3], de0[6];
  aux_matexp_diff2d(f, d, e0, de0);
  for (int c = 0; c < 3; ++c) {
    separator();
    (dravik::ffmt::List() << second[c]).write();
    print_line(" reference deriv ", load(he + 3 * c));
    double h = 1e-5;
    for (int step = 0; step < 15; ++step, h /= 2) {
      double fh[3], eh[3], deh[6];
      at(x + (along[c] == 0 ? h : 0), y + (along[c] == 1 ? h : 0), fh);
      aux_matexp_diff2d(fh, d, eh, deh);
      print_line("get deriv ", (1 / h) * (load(deh + 3 * of[c]) + (-1) * load(de0 + 3 * of[c])));
    }
  }
  separator();
}

}  // extern "C"
