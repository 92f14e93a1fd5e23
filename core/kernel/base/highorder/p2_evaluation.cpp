#include "core/kernel/base/highorder/p2_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "core/foundation/table.h"

namespace dravik::detail {

void face_control_points(int ndimn, int nnode, int nnodh, const int* bface, const int* bfaho,
                         const double* coord, int iface, bool lagrange, double cp[6][3]) {
  const auto face = table(bface, nnode);
  const auto nodes = table(bfaho, nnodh);
  const auto crd = table(coord, ndimn);
  const int nd = std::min(ndimn, 3);
  for (int k = 0; k < 6; ++k) {
    const double* p = crd.col(k < 3 ? face(k + 1, iface) : nodes(k - 2, iface));
    for (int c = 0; c < 3; ++c) cp[k][c] = c < nd ? p[c] : 0.0;
  }
  if (!lagrange) return;
  // The curve through node Q at the parameter midpoint has the control point (4Q - Pa - Pb)/2.
  static constexpr int ends[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int e = 0; e < 3; ++e)
    for (int c = 0; c < 3; ++c)
      cp[3 + e][c] = (4 * cp[3 + e][c] - cp[ends[e][0]][c] - cp[ends[e][1]][c]) / 2;
}

void p2_tangents(const double cp[6][3], double u, double v, double w, double du[3], double dv[3]) {
  for (int c = 0; c < 3; ++c) {
    du[c] = 2 * ((cp[0][c] - cp[5][c]) * u + (cp[3][c] - cp[4][c]) * v + (cp[5][c] - cp[2][c]) * w);
    dv[c] = 2 * ((cp[3][c] - cp[5][c]) * u + (cp[1][c] - cp[4][c]) * v + (cp[4][c] - cp[2][c]) * w);
  }
}

}  // namespace dravik::detail

namespace {

// Point of the Bezier triangle whose control points are p[0..5], component c.
double bezier_point(const double* const p[6], int c, double u, double v, double w) {
  return u * u * p[0][c] + v * v * p[1][c] + w * w * p[2][c] +
         2 * (u * v * p[3][c] + v * w * p[4][c] + w * u * p[5][c]);
}

}  // namespace

extern "C" {

void tritobez(const int* ndimn, const int* nnode, const int* nnodh, const int* /*npoin*/,
              const int* /*nface*/, const int* bface, const int* bfaho, const double* coord,
              const int* ndimw, const int* iface, double* crdbez) {
  if (dravik::table(bface, *nnode)(1, *iface) <= 0) return;
  double cp[6][3];
  dravik::detail::face_control_points(*ndimn, *nnode, *nnodh, bface, bfaho, coord, *iface, true,
                                      cp);
  for (int k = 0; k < 6; ++k)
    for (int c = 0; c < *ndimw; ++c) crdbez[k * *ndimw + c] = c < 3 ? cp[k][c] : 0.0;
}

double eval_polyp2(const double* list, const double* u, const double* v, const double* w,
                   const int* iorder) {
  // Slots of c200, c020, c002, c110, c011, c101 in list.
  static constexpr int control[6] = {0, 1, 2, 3, 4, 5}, reversed[6] = {5, 2, 0, 3, 1, 4};
  const int* s = *iorder > 0 ? control : reversed;
  const double a = *u, b = *v, c = *w;
  return list[s[0]] * a * a + list[s[1]] * b * b + list[s[2]] * c * c +
         2 * (list[s[3]] * a * b + list[s[4]] * b * c + list[s[5]] * a * c);
}

void evalp2topo(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                const int* /*nface*/, const int* /*npoin*/, const double* coord, const int* bface,
                const int* bfaho, const int* iface, const int* ilag, const double* bary,
                double* coop) {
  const auto face = dravik::table(bface, *nnode);
  const auto nodes = dravik::table(bfaho, *nnodh);
  const auto crd = dravik::table(coord, *ndimn);
  const double* p[6];
  for (int k = 0; k < 3; ++k)
    p[k] = crd.col(face(k + 1, *iface)), p[k + 3] = crd.col(nodes(k + 1, *iface));
  const double u = bary[0], v = bary[1], w = bary[2];
  for (int c = 0; c < *ndimw; ++c) {
    if (*ilag < 1) {
      coop[c] = bezier_point(p, c, u, v, w);
    } else {
      coop[c] = u * (u - v - w) * p[0][c] + v * (v - u - w) * p[1][c] + w * (w - u - v) * p[2][c] +
                4 * (u * v * p[3][c] + v * w * p[4][c] + w * u * p[5][c]);
    }
  }
}

void evalp2nortopo(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                   const int* nface, const int* npoin, const double* coord, const int* bface,
                   const int* bfaho, const int* iface, const int* ilag, const double* bary,
                   double* coop, double* norp) {
  evalp2topo(ndimn, ndimw, nnode, nnodh, nface, npoin, coord, bface, bfaho, iface, ilag, bary,
             coop);
  if (*ndimw == 2) norp[0] = 0, norp[1] = 0, norp[2] = 1;
}

void evalp2geo(const int* ndimw, const double* bez200, const double* bez020, const double* bez002,
               const double* bez110, const double* bez011, const double* bez101, const double* bary,
               double* coop) {
  const double* p[6] = {bez200, bez020, bez002, bez110, bez011, bez101};
  for (int c = 0; c < *ndimw; ++c) coop[c] = bezier_point(p, c, bary[0], bary[1], bary[2]);
}

void evalp2deriv(const int* ndimw, const double* bez200, const double* bez020, const double* bez002,
                 const double* bez110, const double* bez011, const double* bez101,
                 const double* bary, double* coop, double* du, double* dv, double* duu, double* duv,
                 double* dvv) {
  const double* p[6] = {bez200, bez020, bez002, bez110, bez011, bez101};
  const double u = bary[0], v = bary[1], w = bary[2];
  for (int c = 0; c < *ndimw; ++c) {
    const double p200 = bez200[c], p020 = bez020[c], p002 = bez002[c], b110 = bez110[c],
                 b011 = bez011[c], b101 = bez101[c];
    coop[c] = bezier_point(p, c, u, v, w);
    du[c] = 2 * ((p200 - b101) * u + (b110 - b011) * v + (b101 - p002) * w);
    dv[c] = 2 * ((b110 - b101) * u + (p020 - b011) * v + (b011 - p002) * w);
    duu[c] = 2 * (p200 - 2 * b101 + p002);
    duv[c] = 2 * (b110 - b011 - b101 + p002);
    dvv[c] = 2 * (p020 - 2 * b011 + p002);
  }
}

void evalp2derivedge(const int* ndimw, const double* bez200, const double* bez110,
                     const double* bez020, const double* bary, double* coop, double* du,
                     double* duu) {
  const double u = bary[0], v = bary[1];
  for (int c = 0; c < *ndimw; ++c) {
    const double a = bez200[c], b = bez110[c], e = bez020[c];
    coop[c] = u * u * a + 2 * u * v * b + v * v * e;
    du[c] = 2 * ((a - b) * u + (b - e) * v);
    duu[c] = 2 * (a - 2 * b + e);
  }
}

void genbarysample(const int* nsamp, double* bary) {
  const int total = *nsamp;
  if (total <= 0) return;
  int n = static_cast<int>(std::floor((std::sqrt(8.0 * total + 1) - 1) / 2));
  while ((n + 1) * (n + 2) / 2 <= total) ++n;  // guard the square root's rounding
  while (n * (n + 1) / 2 > total) --n;
  int k = 0;
  auto put = [&](double u, double v, double w) {
    bary[3 * k] = u, bary[3 * k + 1] = v, bary[3 * k + 2] = w;
    ++k;
  };
  if (n == 1) {
    put(1.0 / 3, 1.0 / 3, 1.0 / 3);  // a lattice of one point has no step: its centre
  } else if (n > 1) {
    const double h = 1.0 / (n - 1);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n - i; ++j) put(i * h, j * h, 1 - i * h - j * h);
  }
  std::mt19937_64 rng(20211);
  std::uniform_real_distribution<double> r(0.0, 1.0);
  while (k < total) {
    double a = r(rng), b = r(rng), c = r(rng);
    const double s = a + b + c;
    if (s <= 0) continue;
    put(a / s, b / s, c / s);
  }
}

void aux_permute_lowmem(const int* n, const int* m, int* arr, const int* offs, const int* ord,
                        int* mark, int* lmrk) {
  const int stamp = ++*mark, first = *offs, last = *offs + *n - 1, rows = *m;
  if (*n <= 0 || first < 1) return;
  const auto col = [&](int c) { return arr + static_cast<std::ptrdiff_t>(c - 1) * rows; };
  int buffer_small[24];
  int* buffer = rows <= 24 ? buffer_small : new int[rows];
  int counted = 0;
  for (int c0 = first; c0 <= last && counted < *n; ++c0) {
    if (lmrk[c0 - 1] == stamp) continue;
    std::memcpy(buffer, col(c0), sizeof(int) * rows);
    int c = c0;
    for (;;) {
      lmrk[c - 1] = stamp;
      ++counted;
      const int j = ord[c - 1] + *offs;
      // A column outside the range or met twice is no permutation: close the cycle there.
      if (j == c0 || j < first || j > last || lmrk[j - 1] == stamp) break;
      std::memcpy(col(c), col(j), sizeof(int) * rows);
      c = j;
    }
    std::memcpy(col(c), buffer, sizeof(int) * rows);
  }
  if (buffer != buffer_small) delete[] buffer;
}

}  // extern "C"
