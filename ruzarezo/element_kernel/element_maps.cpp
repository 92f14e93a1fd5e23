#include "ruzarezo/element_kernel/element_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "ruzarezo/element_kernel/quadrature.h"

namespace {

// Every coefficient of degree <= deg in dim variables.
template <class F>
void for_each_coefficient(int dim, int deg, poly3d p, F&& f) {
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= (dim >= 2 ? deg - i : 0); ++j)
      for (int l = 0; l <= (dim == 3 ? deg - i - j : 0); ++l)
        f(dim == 1 ? p[0][0][i] : dim == 2 ? p[0][i][j] : p[i][j][l], i, j, l);
}

void clear(int dim, int deg, poly3d p) {
  for_each_coefficient(dim, deg, p, [](double& c, int, int, int) { c = 0.0; });
}

// Reference coordinates of the n nodes in the layout gpk_makePoly takes.
std::vector<double> reference_coordinates(int dim, int n, const double* Geo) {
  const int w = dim == 1 ? 1 : 3;
  std::vector<double> ref(static_cast<size_t>(n) * w, 0.0);
  for (int m = 0; m < n; ++m)
    for (int c = 0; c < dim; ++c) ref[m * w + c] = Geo[m * (dim + 1) + 1 + c];
  return ref;
}

// The map from node coordinates node(m)[c].
template <class Node>
int build_map(int dim, int k, const double* Geo, Node node, poly3d* pol) {
  const int n = gpk_NbrNodePk(dim, k);
  std::vector<double> ref = reference_coordinates(dim, n, Geo);
  std::vector<double> val(static_cast<size_t>(n) * dim);
  for (int c = 0; c < dim; ++c) {
    clear(dim, k, pol[c]);
    for (int m = 0; m < n; ++m) val[static_cast<size_t>(c) * n + m] = node(m)[c];
  }
  dravik::detail::interpolate_many(dim, k, n, ref.data(), dim, val.data(), pol);
  return 1;
}

// out[c] = sum over the nodes of shape[m] * value(m, c), three variables, degree k.
template <class Value>
void combine(int k, int n, const std::vector<poly3d>& shape, Value value, poly3d* out) {
  for (int c = 0; c < 3; ++c) {
    clear(3, k, out[c]);
    for (int m = 0; m < n; ++m) {
      const double v = value(m, c);
      for_each_coefficient(3, k, shape[m],
                           [&](double& s, int i, int j, int l) { out[c][i][j][l] += s * v; });
    }
  }
}

// Shape functions of the tetrahedral node set crd (three reals per node), freshly allocated.
std::vector<poly3d> shape_functions(int k, double* crd) {
  const int n = gpk_NbrNodePk(3, k);
  std::vector<poly3d> shape(n);
  for (poly3d& p : shape) p = AllocPol(3, k);
  FuncFormPk(k, crd, shape.data());
  return shape;
}

void release(int k, std::vector<poly3d>& shape) {
  for (poly3d p : shape) FreePol(3, k, p);
}

// The partial derivatives d map_l / d x_m of a degree-k map (k >= 1), kept for many points.
struct MapSlopes {
  int dim, k;
  poly3d d[3][3];
  MapSlopes(int dim_, int k_, poly3d* pol) : dim(dim_), k(k_) {
    for (int l = 0; l < dim; ++l)
      for (int m = 0; m < dim; ++m) {
        d[l][m] = AllocPol(dim, k - 1);
        DerivPol(dim, m, k, pol[l], d[l][m]);
      }
  }
  ~MapSlopes() {
    for (int l = 0; l < dim; ++l)
      for (int m = 0; m < dim; ++m) FreePol(dim, k - 1, d[l][m]);
  }
  MapSlopes(const MapSlopes&) = delete;
  MapSlopes& operator=(const MapSlopes&) = delete;
  double slope(int l, int m, double* crd) const { return EvalPolHorner(dim, k - 1, d[l][m], crd); }
  double jacobian(double* crd) const {
    double J[3][3];
    for (int l = 0; l < dim; ++l)
      for (int m = 0; m < dim; ++m) J[l][m] = slope(l, m, crd);
    if (dim == 2) return J[0][0] * J[1][1] - J[0][1] * J[1][0];
    return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
           J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
           J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
  }
};

// The Gauss rule for a measure integrand of the given polynomial degree: order n is exact up
// to degree 2n - 1. The tables stop at order 9; beyond it the plain k / 2 + 1 order is kept, so
// that degrees past 17 are still refused by the rule.
int rule_order(int k, int degree) {
  const int exact = std::min(degree / 2 + 1, 9);
  return std::max(k / 2 + 1, exact);
}

}  // namespace

extern "C" {

int MapRef2Pk(int dim, int ordTet, double* Geo, double* CrdMsh, int* Tet, poly3d* polTet) {
  return build_map(
      dim, ordTet, Geo, [&](int m) { return CrdMsh + 3 * static_cast<long>(Tet[m] - 1); }, polTet);
}

int gpk_MapRef2Pk(int dim, int ordEnt, double* Geo, double* CrdEnt, poly3d* polEnt) {
  return build_map(
      dim, ordEnt, Geo, [&](int m) { return CrdEnt + 3 * m; }, polEnt);
}

int FuncFormPk(int deg, double* Crd, poly3d* polFrm) {
  const int n = gpk_NbrNodePk(3, deg);
  std::vector<double> id(static_cast<size_t>(n) * n, 0.0);
  for (int m = 0; m < n; ++m) id[static_cast<size_t>(m) * n + m] = 1.0;
  for (int m = 0; m < n; ++m) clear(3, deg, polFrm[m]);
  dravik::detail::interpolate_many(3, deg, n, Crd, n, id.data(), polFrm);
  return 1;
}

int MapTetRefTetPk(int ordTet, double* Geo, double* CrdLag, poly3d* polTet) {
  const int n = gpk_NbrNodePk(3, ordTet);
  std::vector<double> ref = reference_coordinates(3, n, Geo);
  std::vector<poly3d> shape = shape_functions(ordTet, ref.data());
  combine(
      ordTet, n, shape, [&](int m, int c) { return CrdLag[3 * m + c]; }, polTet);
  release(ordTet, shape);
  return 1;
}

int MapTetPkTetRef(int ordTet, double* Geo, double* CrdLag, poly3d* polOut) {
  const int n = gpk_NbrNodePk(3, ordTet);
  std::vector<poly3d> shape = shape_functions(ordTet, CrdLag);
  combine(
      ordTet, n, shape, [&](int m, int c) { return Geo[4 * m + 1 + c]; }, polOut);
  release(ordTet, shape);
  return 1;
}

int MapTetPkTetRefMsh(int ordTet, double* Geo, double* CrdMsh, int* Tet, poly3d* polOut) {
  const int n = gpk_NbrNodePk(3, ordTet);
  std::vector<double> crd(3 * static_cast<size_t>(n));
  for (int m = 0; m < n; ++m)
    for (int c = 0; c < 3; ++c) crd[3 * m + c] = CrdMsh[3 * static_cast<long>(Tet[m] - 1) + c];
  return MapTetPkTetRef(ordTet, Geo, crd.data(), polOut);
}

double JacPkEntPol(int dim, int k, poly3d* pol, double* crd) {
  if (dim != 2 && dim != 3) {
    std::printf("  ##ERROR : JacPkEntPol : invalid dimension\n");
    return 0.0;
  }
  if (k <= 0) return 0.0;  // a constant map squashes the element to a point
  return MapSlopes(dim, k, pol).jacobian(crd);
}

static double VolPkEntMsh_body(int dim, int order, double* GeoTet, double* CrdMsh, int* idxTet) {
  if (dim != 2 && dim != 3) {
    std::printf("  ##ERROR : VolPkEntMsh : invalid dimension\n");
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  std::vector<double> xyz, wgt;
  const int nbrGauPnt =
      dravik::detail::reference_rule(dim, rule_order(order, dim * (order - 1)), xyz, wgt);
  if (order <= 0) return 0.0;
  std::vector<poly3d> map(dim);
  for (poly3d& p : map) p = AllocPol(dim, order);
  MapRef2Pk(dim, order, GeoTet, CrdMsh, idxTet, map.data());
  double vol = 0.0;
  {
    const MapSlopes slopes(dim, order, map.data());
    for (int p = 0; p < nbrGauPnt; ++p) vol += wgt[p] * slopes.jacobian(&xyz[dim * p]);
  }
  for (poly3d p : map) FreePol(dim, order, p);
  return vol;
}

double VolPkEntMsh(int dim, int order, double* GeoTet, double* CrdMsh, int* idxTet) {
  double r = 0;
  dravik::run_entry([&] { r = VolPkEntMsh_body(dim, order, GeoTet, CrdMsh, idxTet); });
  return r;
}

static double gpk_Aera3DPkTri_body(int order, double* Geo, double* Crd) {
  if (order <= 0) return 0.0;
  std::vector<double> xy, wgt;
  const int nbrGauPnt =
      dravik::detail::reference_rule(2, rule_order(order, 2 * (order - 1)), xy, wgt);
  const int n = gpk_NbrNodePk(2, order);
  std::vector<double> ref = reference_coordinates(2, n, Geo);
  std::vector<double> val(3 * static_cast<size_t>(n));
  for (int c = 0; c < 3; ++c)
    for (int m = 0; m < n; ++m) val[static_cast<size_t>(c) * n + m] = Crd[3 * m + c];
  poly3d polTri[3], dxPolTri[3], dyPolTri[3];
  for (int c = 0; c < 3; ++c) {
    polTri[c] = AllocPol(2, order);
    dxPolTri[c] = AllocPol(2, order - 1);
    dyPolTri[c] = AllocPol(2, order - 1);
  }
  dravik::detail::interpolate_many(2, order, n, ref.data(), 3, val.data(), polTri);
  for (int c = 0; c < 3; ++c) {
    DerivPol(2, 0, order, polTri[c], dxPolTri[c]);
    DerivPol(2, 1, order, polTri[c], dyPolTri[c]);
  }
  double aer = 0.0;
  for (int p = 0; p < nbrGauPnt; ++p) {
    double vecx[3], vecy[3];
    for (int c = 0; c < 3; ++c) {
      vecx[c] = EvalPolHorner(2, order - 1, dxPolTri[c], &xy[2 * p]);
      vecy[c] = EvalPolHorner(2, order - 1, dyPolTri[c], &xy[2 * p]);
    }
    const double nx = vecx[1] * vecy[2] - vecx[2] * vecy[1];
    const double ny = vecx[2] * vecy[0] - vecx[0] * vecy[2];
    const double nz = vecx[0] * vecy[1] - vecx[1] * vecy[0];
    aer += wgt[p] * std::sqrt(nx * nx + ny * ny + nz * nz);
  }
  for (int c = 0; c < 3; ++c) {
    FreePol(2, order, polTri[c]);
    FreePol(2, order - 1, dxPolTri[c]);
    FreePol(2, order - 1, dyPolTri[c]);
  }
  return aer;
}

double gpk_Aera3DPkTri(int order, double* Geo, double* Crd) {
  double r = 0;
  dravik::run_entry([&] { r = gpk_Aera3DPkTri_body(order, Geo, Crd); });
  return r;
}

}  // extern "C"
