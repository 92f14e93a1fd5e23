#include "core/input/analytic_metric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/kernel/services/metric_algebra/element_metric.h"
#include "core/kernel/services/metric_algebra/intersection.h"

namespace {

// 1/(0.1*0.1) in double precision: the double just below 100.
const double kTangential = 1.0 / (0.1 * 0.1);

void set_row(double* m, double m11, double m12, double m13, double m22, double m23, double m33) {
  m[0] = m11;
  m[1] = m12;
  m[2] = m13;
  m[3] = m22;
  m[4] = m23;
  m[5] = m33;
}

// diag(d1, d2, d3) turned by the polar angle of (c, s) about z.
void polar_metric(double c, double s, double d1, double d2, double d3, double* m) {
  const double U[9] = {c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0};
  const double Ut[9] = {c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0};
  const double D[6] = {d1, 0.0, 0.0, d2, 0.0, d3};
  dravik_prodmatsymmat(U, D, Ut, m);
}

void analytic_row(int fun, double x, double y, double z, double lambda, double* m) {
  const double r = std::sqrt(x * x + y * y);
  const double t = std::atan2(y, x);
  const double c = std::cos(t), s = std::sin(t);
  switch (fun) {
    case 1: {
      const double hx = std::min(0.005 * std::exp2(20.0 * std::fabs(x - 0.5)), 0.1);
      const double hy = std::min(0.005 * std::exp2(20.0 * std::fabs(y - 0.5)), 0.1);
      set_row(m, 1.0 / (hx * hx), 0.0, 0.0, 1.0 / (hy * hy), 0.0, lambda);
      break;
    }
    case 2: {
      const double u = 10.0 * std::fabs(0.75 - r);
      const double h1 = std::min(0.002 * std::pow(5.0, u), 0.1);
      const double h2 = std::min(0.05 * std::exp2(u), 0.1);
      const double l1 = 1.0 / (h1 * h1), l2 = 1.0 / (h2 * h2);
      set_row(m, c * c * l1 + s * s * l2, c * s * (l1 - l2), 0.0, s * s * l1 + c * c * l2, 0.0,
              lambda);
      break;
    }
    case 3: {
      const double sech = 1.0 / std::cosh(10.0 * (std::sin(5.0 * y) - 2.0 * x));
      const double a = 2.0 * x * y - 200.0 * sech * sech;
      const double b = 500.0 * std::cos(5.0 * y) * sech * sech + x * x + 3.0 * y * y;
      set_row(m, a * a + 100.0, a * b, 0.0, b * b + 100.0, 0.0, lambda);
      break;
    }
    case 4:
    case 5: {
      const double hr = 0.001 + 0.198 * std::fabs(r - 0.5);
      double d2 = kTangential;
      if (fun == 5) {
        const double e = 10.0 * (0.6 - r);
        const double ht = e >= 0.0 ? 0.025 * e + 0.1 * (1.0 - e) : 0.1;
        d2 = 1.0 / (ht * ht);
      }
      polar_metric(c, s, 1.0 / (hr * hr), d2, kTangential, m);
      break;
    }
    case 6: {
      const double hz = 0.001 + 0.198 * std::fabs(z - 0.5);
      set_row(m, kTangential, 0.0, 0.0, kTangential, 0.0, 1.0 / (hz * hz));
      break;
    }
  }
}

const char* analytic_message(int fun) {
  switch (fun) {
    case 4:
      return "  *** Setting analytical polar-metric 1 from UGAWG ";
    case 5:
      return "  *** Setting analytical polar-metric (modified) from UGAWG ";
    case 6:
      return "  *** Setting analytical cube-cylinder linear metric  from UGAWG ";
    default:
      return nullptr;
  }
}

// The metric of the current mesh, from its tetrahedra, boundary triangles or line edges.
void mesh_size_metric(DravikParser* par, DravikMesh* msh, int npoin, kro_double6* usrmet1,
                      double lambda) {
  DravikMesh& m = *msh;
  int ndimn = m.ndimn, nnode = m.nnode, nnmet = 6, np = npoin, ierro = 0;
  double lbdmin = lambda;
  double* coord = &m.coord[0][0];
  double* met = &usrmet1[0][0];
  if (m.nelem > 0) {
    if (par->hmsh == 2) {
      kr_facmet0(&ndimn, &nnode, &nnmet, &np, &m.nface, coord, &m.bface[0][0], met, &lbdmin,
                 m.vpoin, &ierro);
    } else {
      kr_tetmet0(&ndimn, &nnode, &nnmet, &np, &m.nelem, &m.nface, coord, &m.intmat[0][0], met,
                 &lbdmin, m.vpoin, &ierro);
    }
    return;
  }
  if (par->hmsh == 3 || m.nface <= 0) {
    // inpoed is lent as rows of four integers: a quarter of its capacity in edges is safe.
    int medge = m.medge / 4, nedge = 0;
    kr_edgmet0(&m.imsh, &ndimn, &nnmet, &np, &medge, &nedge, coord, &m.inpoed[0][0], met, &lbdmin,
               m.vpoin, m.ledge, &ierro);
    if (ierro != 0) {
      // The line edges could not be listed: no metric was written, so give the uniform one.
      printf("  ## WARNING: DRAVIK: LINE EDGES NOT AVAILABLE, METRIC SET TO SIZE %lg \n",
             1.0 / std::sqrt(lambda));
      for (int ip = 0; ip < npoin; ++ip)
        set_row(usrmet1[ip], lambda, 0.0, 0.0, lambda, 0.0, lambda);
    }
    return;
  }
  kr_facmet0(&ndimn, &nnode, &nnmet, &np, &m.nface, coord, &m.bface[0][0], met, &lbdmin, m.vpoin,
             &ierro);
}

}  // namespace

extern "C" void dravik_setmetric1(DravikParser* par, DravikMesh* msh, double* bb, int npoin,
                                  kro_double6* usrmet1) {
  if (par == nullptr || msh == nullptr || bb == nullptr || usrmet1 == nullptr) return;
  double h = par->hmax;
  if (!(h > 0.0 && h < 1e30)) h = std::max({bb[1] - bb[0], bb[3] - bb[2], bb[5] - bb[4]});
  const double lambda = 1.0 / (h * h);

  const int fun = par->Fun;
  if (fun >= 1 && fun <= 6) {
    if (const char* msg = analytic_message(fun)) printf("%s\n ", msg);
    for (int ip = 0; ip < npoin; ++ip) {
      const double* x = msh->coord[ip];
      analytic_row(fun, x[0], x[1], x[2], lambda, usrmet1[ip]);
    }
    return;
  }
  if (par->hmsh > 0) {
    if (par->Verbose > 0) puts("  Metric set to current mesh size ");
    mesh_size_metric(par, msh, npoin, usrmet1, lambda);
    return;
  }
  if (par->Verbose > 0) printf("  Metric set to size %lg \n", h);
  for (int ip = 0; ip < npoin; ++ip) set_row(usrmet1[ip], lambda, 0.0, 0.0, lambda, 0.0, lambda);
}

extern "C" void dravik_setdirection1(DravikParser* par, DravikMesh* msh, double*, int npoin,
                                     kro_double6* dir) {
  if (par == nullptr || msh == nullptr || dir == nullptr) return;
  const int fun = par->DirFun;
  if (fun < 1 || fun > 3) return;
  for (int ip = 0; ip < npoin; ++ip) {
    const double x = msh->coord[ip][0], y = msh->coord[ip][1];
    double* d = dir[ip];
    if (fun == 2) {
      set_row(d, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0);
      continue;
    }
    if (fun == 3 && x * x + y * y <= 0.5) {
      const double t = std::atan2(y, x);
      const double c = std::cos(t), s = std::sin(t);
      set_row(d, -s, c, 0.0, c, s, 0.0);  // tangential, then radial
      continue;
    }
    // The unit square cut by both diagonals: the triangles below and above both keep the axes.
    const bool a = 1.0 - x <= y, b = x <= y;
    if (a == b) {
      set_row(d, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    } else {
      set_row(d, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0);
    }
  }
}
