#include "core/kernel/services/metric_algebra/closed_form_eigen.h"

#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

// X^3 + g X^2 + l X + c0, the characteristic polynomial of a symmetric 3x3 matrix.
struct Cubic {
  double g, l, c0;
  double p(double x) const { return ((x + g) * x + l) * x + c0; }
  double dp(double x) const { return (3.0 * x + 2.0 * g) * x + l; }
};

// Two roots count as one when their distance is below 5e-6 of their magnitudes.
bool same_root(double x, double y) {
  return (std::fabs(x) + std::fabs(y)) * 1e-5 > 2.0 * std::fabs(x - y);
}

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double norm2(const double* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

void normalise(double* v) {
  const double n = std::sqrt(norm2(v));
  for (int i = 0; i < 3; ++i) v[i] /= n;
}

// The rows of A - lambda I.
void shifted_rows(const double* a, double lambda, double (&r)[3][3]) {
  const double m[3][3] = {{a[0], a[1], a[2]}, {a[1], a[3], a[4]}, {a[2], a[4], a[5]}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i][j] - (i == j ? lambda : 0.0);
}

// Index of the largest of three squared norms, with the solver's strict tie-breaking.
int largest(double n1, double n2, double n3) {
  if (n1 > n2) return n1 > n3 ? 0 : 2;
  return n2 > n3 ? 1 : 2;
}

// A unit vector of the kernel of A - lambda I, lambda a simple eigenvalue: the cross product
// of two rows, the best conditioned of the three pairs.
void simple_vector(const double* a, double lambda, double* v) {
  double r[3][3], c[3][3];
  shifted_rows(a, lambda, r);
  cross(r[0], r[2], c[0]);  // r1 x r3
  cross(r[0], r[1], c[1]);  // r1 x r2
  cross(r[1], r[2], c[2]);  // r2 x r3
  const double q13 = norm2(c[0]), q12 = norm2(c[1]), q23 = norm2(c[2]);
  const int pick = q13 > q12 ? (q13 > q23 ? 0 : 2) : (q12 > q23 ? 1 : 2);
  for (int i = 0; i < 3; ++i) v[i] = c[pick][i];
  normalise(v);
}

void identity(double* v) {
  for (int k = 0; k < 9; ++k) v[k] = (k % 4 == 0) ? 1.0 : 0.0;
}

void print_cubic(const char* label, const Cubic& c) {
  std::fprintf(stderr, "%s X^3 + %12.8e*X^2 + %12.8e*X + %12.8e", label, c.g, c.l, c.c0);
}

// The warning of a Newton search that ended on its best iterate without meeting the
// tolerance.
void newton_warning(const char* what, const char* indent, double best, double pbest,
                    const Cubic& c) {
  std::fprintf(stderr, "\n  ## WARNING Newton : %s\n", what);
  std::fprintf(stderr, "%sBest root = %12.8e\n", indent, best);
  std::fprintf(stderr, "%sP(X)  = ", indent);
  print_cubic("", c);
  std::fprintf(stderr, " => %12.8e\n", pbest);
}

}  // namespace

extern "C" {

int getEigVal(const double* mat, double* sol) {
  const double a11 = mat[0], a12 = mat[1], a13 = mat[2], a22 = mat[3], a23 = mat[4], a33 = mat[5];
  const double det =
      a11 * (a22 * a33 - a23 * a23) - a12 * (a12 * a33 - a23 * a13) + a13 * (a12 * a23 - a22 * a13);
  const Cubic c{-(a11 + a22 + a33),
                a11 * a22 + a11 * a33 + a22 * a33 - a12 * a12 - a13 * a13 - a23 * a23, -det};
  const double h = 2.0 * c.g;
  const double delta = h * h - 12.0 * c.l;

  if (delta <= 1e-10 * h * h) {
    if (std::fabs(delta) > 1e-10 * h * h) {
      std::fprintf(stderr, "\n  ## WARNING Newton : No real roots !\n");
      std::fprintf(stderr, "   P'(X) = %12.8e*X^2 + %12.8e*X + %12.8e\n", 3.0, h, c.l);
      std::fprintf(stderr, "   delta = %12.8e\n", delta);
      return 0;
    }
    const double m = -h / 6.0;
    sol[0] = sol[1] = sol[2] = m;
    if (std::fabs(c.p(m)) <= 1e-12) return 3;
    std::fprintf(stderr, "\n  ## WARNING Newton : Problem with triple root !\n");
    std::fprintf(stderr, "   X     = %12.8e\n", m);
    std::fprintf(stderr, "   P'(X) = %12.8e*X^2 + %12.8e*X + %12.8e => %12.8e\n", 3.0, h, c.l,
                 c.dp(m));
    print_cubic("   P(X)  = ", c);
    std::fprintf(stderr, " => %12.8e\n", c.p(m));
    return 0;
  }

  // A root of P' that is also a root of P is a double root.
  const double rplus = (std::sqrt(delta) - h) / 6.0, rminus = -(std::sqrt(delta) + h) / 6.0;
  for (double r : {rplus, rminus}) {
    if (std::fabs(c.p(r)) < 1e-15) {
      sol[0] = sol[1] = r;
      sol[2] = -c.g - 2.0 * r;
      return 2;
    }
  }

  // Newton from the inflection point, keeping the best iterate seen.
  double x = -c.g / 3.0, px = c.p(x);
  double best = x, pbest = px;
  double root = 0.0;
  bool found = false;
  for (int it = 0; it < 100 && !found; ++it) {
    if (std::fabs(px) < 1e-18) {
      root = x;
      found = true;
      break;
    }
    const double xn = x - px / c.dp(x), pn = c.p(xn);
    if (std::fabs(pn) < std::fabs(pbest)) {
      best = xn;
      pbest = pn;
    }
    const double dist = std::fabs(xn - x) / std::fabs(xn);
    x = xn;
    px = pn;
    if (dist < 1e-7) {
      root = best;
      if (std::fabs(pbest) > 1e-12) {
        newton_warning("we haven't found a root !", "   ", best, pbest, c);
        std::fprintf(stderr, "   dist = %12.8e\n", dist);
        return 0;
      }
      found = true;
    }
  }
  if (!found) {
    root = best;
    if (std::fabs(pbest) > 1e-12) {
      newton_warning("we haven't converged in 100 iterations !", "       ", best, pbest, c);
      return 0;
    }
  }

  // Deflation: P(X) = (X - root)(X^2 + b X + k).
  const double r = root, b = c.g + r, k = r * b + c.l;
  const double p2 = b * b - 4.0 * k;
  if (std::fabs(p2) < 1e-10 * b * b) {
    sol[0] = sol[1] = -b / 2.0;
    sol[2] = r;
    return 2;
  }
  if (p2 < 0.0) {
    std::fprintf(stderr, "\n  ## WARNING Newton : Only one real root !\n");
    std::fprintf(stderr, "   Root 1   = %12.8e\n", r);
    print_cubic("   P(X)   =", c);
    std::fprintf(stderr, "\n   P2(X)    = X^2 + %12.8e*X + %12.8e\n", b, k);
    std::fprintf(stderr, "   delta P2 = %12.8e  for eps = %12.8e\n", p2, 1e-10);
    return 0;
  }
  const double o = -(b + std::sqrt(p2)) / 2.0, d = (std::sqrt(p2) - b) / 2.0;
  const double po = std::fabs(c.p(o)), pr = std::fabs(c.p(r)), pd = std::fabs(c.p(d));
  if (po > 1e-12 || pd > 1e-12) {
    std::fprintf(stderr, "\n  ## WARNING Newton : Problem with obtained roots !\n");
    std::fprintf(stderr, "   Roots   = %12.8e %12.8e %12.8e\n", o, r, d);
    std::fprintf(stderr, "   P(Root) = %12.8e %12.8e %12.8e\n", c.p(o), c.p(r), c.p(d));
    print_cubic("   P(X)    =", c);
    std::fprintf(stderr, "\n");
  }

  if (same_root(o, r)) {
    const double kept = po < pr ? o : r, pk = po < pr ? po : pr;
    sol[0] = sol[1] = kept;
    sol[2] = d;
    if ((std::fabs(r) + std::fabs(d)) * 1e-5 > 2.0 * std::fabs(kept - d)) {
      if (pd > pk)
        sol[2] = kept;
      else
        sol[1] = d;
      return 3;
    }
    return 2;
  }
  if (same_root(r, d)) {
    sol[0] = sol[1] = pr < pd ? r : d;
    sol[2] = o;
    return 2;
  }
  if (same_root(o, d)) {
    sol[0] = sol[1] = po < pd ? o : d;
    sol[2] = r;
    return 2;
  }
  sol[0] = o;
  sol[1] = r;
  sol[2] = d;
  return 1;
}

int getEigVec(int cas, const double* mat, const double* eigVal, double* eigVec) {
  double* v1 = eigVec;
  double* v2 = eigVec + 3;
  double* v3 = eigVec + 6;
  switch (cas) {
    case 1:
      simple_vector(mat, eigVal[0], v1);
      simple_vector(mat, eigVal[1], v2);
      cross(v1, v2, v3);
      normalise(v3);
      break;
    case 2: {
      simple_vector(mat, eigVal[2], v3);
      // The rows of A - l3 I span the plane of the double eigenvalue.
      double r[3][3];
      shifted_rows(mat, eigVal[2], r);
      const int i = largest(norm2(r[0]), norm2(r[1]), norm2(r[2]));
      for (int j = 0; j < 3; ++j) v1[j] = r[i][j];
      normalise(v1);
      cross(v3, v1, v2);
      normalise(v2);
      break;
    }
    case 3:
      identity(eigVec);
      break;
    default:
      std::fprintf(stderr, "  ## ERROR: WRONG TYPE OF EIGENVALUES.\n");
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_METRIC);
  }
  return 1;
}

int dravik_eigen3(const double* met, double* eigVal, double* eigVec) {
  double s = 0.0;
  for (int i = 0; i < 6; ++i) s = std::fmax(s, std::fabs(met[i]));
  if (s < 1e-100) {
    eigVal[0] = eigVal[1] = eigVal[2] = 0.0;
    identity(eigVec);
    return 1;
  }
  double mat[6], sol[3];
  for (int i = 0; i < 6; ++i) mat[i] = met[i] / s;
  const int cas = getEigVal(mat, sol);
  if (cas == 0) {
    std::printf(" MET  %le %le %le %le %le %le\n", met[0], met[1], met[2], met[3], met[4], met[5]);
    std::printf(" NRM  %le\n", s);
    std::printf(" MAT  %le %le %le %le %le %le\n", mat[0], mat[1], mat[2], mat[3], mat[4], mat[5]);
    return 0;
  }
  getEigVec(cas, mat, sol, eigVec);
  for (int k = 0; k < 3; ++k) eigVal[k] = sol[k] * s;
  return 1;
}

void tst_Eig3DJacobi(const double* A, double* R, double* D) {
  const double packed[6] = {A[0], A[1], A[2], A[4], A[5], A[8]};
  double val[3], vec[9];
  eigen3(packed, val, vec);

  // Cyclic Jacobi on a copy; bounded, since an absolute threshold may be out of reach in
  // floating point for large entries.
  double d[3][3], r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      d[i][j] = A[3 * i + j];
      r[i][j] = i == j ? 1.0 : 0.0;
    }
  int k = 0;
  for (; k < 1000; ++k) {
    const double o12 = std::fabs(d[0][1]), o13 = std::fabs(d[0][2]), o23 = std::fabs(d[1][2]);
    if (!(std::fmax(o12, std::fmax(o13, o23)) > 1e-6)) break;
    int p = 0, q = 1;
    if (o23 > o12 && o23 > o13) {
      p = 1;
      q = 2;
    } else if (o13 > o12) {
      q = 2;
    }
    const double theta =
        d[p][p] == d[q][q] ? M_PI / 4.0 : 0.5 * std::atan(2.0 * d[p][q] / (d[q][q] - d[p][p]));
    double j[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    j[p][p] = j[q][q] = std::cos(theta);
    j[p][q] = std::sin(theta);
    j[q][p] = -std::sin(theta);
    double dj[3][3], nd[3][3], nr[3][3];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        dj[a][b] = d[a][0] * j[0][b] + d[a][1] * j[1][b] + d[a][2] * j[2][b];
        nr[a][b] = r[a][0] * j[0][b] + r[a][1] * j[1][b] + r[a][2] * j[2][b];
      }
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        nd[a][b] = j[0][a] * dj[0][b] + j[1][a] * dj[1][b] + j[2][a] * dj[2][b];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        d[a][b] = nd[a][b];
        r[a][b] = nr[a][b];
      }
  }
  std::printf("  Eigvalues %lg %lg %lg Jacobi %lg %lg %lg k = %d \n", val[0], val[1], val[2],
              d[0][0], d[1][1], d[2][2], k);

  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      D[3 * a + b] = a == b ? val[a] : 0.0;
      R[3 * a + b] = vec[3 * a + b];  // eigenvector a as row a
    }
}

}  // extern "C"
