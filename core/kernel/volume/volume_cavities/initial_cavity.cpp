#include <algorithm>
#include <cmath>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/table.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"

namespace {

using dravik::detail::print_line;

inline void sub(const double* a, const double* b, double* d) {
  for (int k = 0; k < 3; ++k) d[k] = a[k] - b[k];
}

inline void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

inline double triple(const double* a, const double* b, const double* c) {
  double n[3];
  cross(b, c, n);
  return a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
}

// The report of a point found outside inear, and the dump of inear with the point.
void report_outside(int npoin, const double* coord, const int* intmat, int inear, int ipins,
                    const int* p, double u, double v, double w, double det, double eps,
                    const double* e2, const double* e3, const double* e4) {
  print_line("POINT DOES NOT SEEM TO BE IN INEAR !!!");
  print_line("ipins, inear", ipins, inear);
  print_line("intmat:", p[0], p[1], p[2], p[3]);
  print_line("u(1->2),v(1->3),w(1->4)", u, v, w);
  print_line("det, zero, one", det, eps, 1.0 + eps, 1.0 - eps, eps, 1e-10);
  print_line("u+v+w, det - ()", u + v + w, det - u - v - w);
  print_line("det 2, det 3", triple(e3, e4, e2), triple(e4, e2, e3));
  const int three = 3, one = 1;
  const char name[] = "inear.meshb";
  zmfwrtmshballmov(name, &three, &npoin, coord, intmat, &one, &inear, &ipins,
                   dravik::table<3>(coord).col(ipins), static_cast<int>(sizeof name - 1));
}

}  // namespace

extern "C" {

void inivolcav(const int* npoin, const int* nelem, const double* coord, const int* intmat_,
               const int* esuel_, int* tmark, int* mark, const int* mesup, int* nesup, int* elsup,
               int* ilsup, const int* inear, const int* ipins, const int* idiag, int* ierro) {
  const auto intmat = dravik::table<4>(intmat_);
  const auto esuel = dravik::table<4>(esuel_);
  const auto xyz = dravik::table<3>(coord);
  const int t = *inear, ip = *ipins;
  // A deleted inear has no vertices to measure against: refused as an invalid germ.
  if (ip < 1 || t < 1 || intmat(1, t) <= 0) {
    *ierro = (t < 1 || intmat(1, t) <= 0) ? 2 : 1;
    if (*idiag > 0) print_line("inivolcav given invalid ipins or inear", ip, t);
    return;
  }
  const int* p = intmat.col(t);
  const double* x = xyz.col(ip);
  double e2[3], e3[3], e4[3], d[3];
  sub(xyz.col(p[1]), xyz.col(p[0]), e2);
  sub(xyz.col(p[2]), xyz.col(p[0]), e3);
  sub(xyz.col(p[3]), xyz.col(p[0]), e4);
  const double det = triple(e2, e3, e4);
  if (det == 0.0) {
    *nesup = 0;
    *ierro = 5;
    if (*idiag > 0) {
      print_line("---------- COULD NOT INVERT MATRIX inivolcav");
      print_line("det", det);
    }
    return;
  }
  sub(x, xyz.col(p[0]), d);
  const double u = triple(d, e3, e4) / det;
  const double v = triple(e2, d, e4) / det;
  const double w = triple(e2, e3, d) / det;

  // A point just beyond face 1 but well inside the three others is taken as lying on face 1:
  // the tolerance widens to its distance from that face.
  double eps = 1e-10, sum = u + v + w;
  auto inner = [](double c) { return c > 1e-5 && c < 0.99999; };
  if (inner(u) && inner(v) && inner(w) && sum > 1.0) {
    eps = std::max(1e-10, std::fabs(1.0 - w - v - u));
    sum = w + v + u;
  }
  if (sum > 1.0 + eps || u < -eps || v <= -eps || w < -eps) {
    *nesup = 0;
    *ierro = 6;
    if (*idiag > 0) report_outside(*npoin, coord, intmat_, t, ip, p, u, v, w, det, eps, e2, e3, e4);
    return;
  }

  int faces[4], nf = 0;
  if (sum > 1.0 - eps) faces[nf++] = 1;
  if (u < eps) faces[nf++] = 2;
  if (v < eps) faces[nf++] = 3;
  if (w < eps) faces[nf++] = 4;

  switch (nf) {
    case 0:
      if (*mesup < 1) return void(*ierro = 3);
      *nesup = 1;
      elsup[0] = t;
      if (*idiag > 0) print_line("case in");
      return;
    case 1: {
      if (*mesup < 2) return void(*ierro = 3);
      const int f = faces[0];
      *nesup = 2;
      elsup[0] = t;
      elsup[1] = esuel(f, t);
      if (elsup[1] <= 0) *ierro = 12;
      if (*idiag > 0) {
        const int* fv = dravik::kernel::lnofa[f - 1];
        print_line("case fac", p[fv[0] - 1], p[fv[1] - 1], p[fv[2] - 1]);
      }
      return;
    }
    case 2: {
      // The edge two faces share joins the two vertices that are neither face's own.
      int ends[2], ne = 0;
      for (int i = 1; i <= 4; ++i)
        if (i != faces[0] && i != faces[1]) ends[ne++] = p[i - 1];
      *nesup = 0;
      int c = 0, iopen = 0, optet[2], opfac[2];
      const int diag = *idiag - 1, four = 4;
      shell3(&four, npoin, nelem, intmat_, esuel_, tmark, mark, &ends[0], &ends[1], inear, mesup,
             nesup, elsup, ilsup, &c, &diag, &iopen, optet, opfac);
      if (c >= 1) *ierro = c + 200;
      if (*idiag > 0) print_line("case edg", faces[0], faces[1]);
      return;
    }
    case 3: {
      const int centre = p[10 - faces[0] - faces[1] - faces[2] - 1];
      *nesup = 0;
      int c = 0;
      const int four = 4;
      ball3(&four, npoin, nelem, intmat_, esuel_, tmark, mark, &centre, inear, mesup, nesup, elsup,
            ilsup, &c);
      if (c >= 1) *ierro = c + 300;
      if (*idiag > 0) print_line("case ver", faces[0], faces[1], faces[2]);
      return;
    }
    default:
      *nesup = 0;
      *ierro = 11;
      return;
  }
}

void inivolcav0(const int* nnode, const int* npoin, const int* nelem, const int*, const int* intmat,
                const int* esuel, const int* ipoin, const int* ielem, int* mark, int* tmark,
                const int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro) {
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoin, ielem, mesup, nesup, elsup, ilsup,
        ierro);
  if (*ierro != 0) print_line("  ## ERROR: INIVOLCAV0: BALL3 FAILS ", *ierro);
}

void inivolcav1(const int* nnode, const int* npoin, const int* nelem, const int*, const int* intmat,
                const int* esuel, const int*, const int*, const int*, const int* ipoi1,
                const int* ipoi2, const int* ielem, int* iopen, int* mark, int* tmark, int*,
                const int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro) {
  const int germ = *ielem, diag = 0;
  int optet[2], opfac[2];
  shell3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoi1, ipoi2, &germ, mesup, nesup, elsup,
         ilsup, ierro, &diag, iopen, optet, opfac);
}

}  // extern "C"
