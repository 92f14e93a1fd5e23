#include "ruzarezo/element_kernel/pk_geometry.h"

#include <algorithm>
#include <cstdio>

#include "core/kernel/base/highorder/bezier_tables.h"
#include "utils/nub_interface/entity_types.h"

namespace {

namespace ho = dravik::highorder;

int node_count(int dim, int k) {
  switch (dim) {
    case 1:
      return k + 1;
    case 2:
      return (k + 1) * (k + 2) / 2;
    case 3:
      return (k + 1) * (k + 2) * (k + 3) / 6;
    default:
      return 0;
  }
}

// Table rows times the double nearest 1/k: a product, so that e.g. 3 x 0.1 is what is written.
void table_geometry(int dim, int k, double* Geo) {
  const double h = 1.0 / k;
  if (dim == 1) {
    const auto e = ho::make_edge_ordering(k);
    for (int n = 0; n <= k; ++n) {
      Geo[2 * n] = (k - e[n]) * h;
      Geo[2 * n + 1] = e[n] * h;
    }
  } else if (dim == 2) {
    const ho::TriangleOrdering& t = ho::kTriangleOrderings[k];
    for (int n = 0; n < t.nodes; ++n)
      for (int c = 0; c < 3; ++c) Geo[3 * n + c] = t.index[n][c] * h;
  } else {
    const ho::TetrahedronOrdering& t = ho::kTetrahedronOrderings[k];
    for (int n = 0; n < t.nodes; ++n)
      for (int c = 0; c < 4; ++c) Geo[4 * n + c] = t.index[n][c] * h;
  }
}

// The equispaced lattice of degrees 0, 1 and above 10, in the kernel's own order.
void lattice_geometry(int dim, int k, double* Geo) {
  const int w = dim + 1;
  const int rows = std::max(node_count(dim, k), w);
  std::fill(Geo, Geo + static_cast<long>(rows) * w, 0.0);
  for (int v = 0; v < w; ++v) Geo[v * w + v] = 1.0;
  double* row = Geo + w * w;
  const double kk = k;
  if (dim == 1) {
    for (int i = 1; i < k; ++i, row += 2) row[0] = i / kk, row[1] = (k - i) / kk;
  } else if (dim == 2) {
    for (int i = 0; i < k; ++i)
      for (int j = 0; j <= k - i; ++j) {
        if (i == 0 && (j == 0 || j == k)) continue;
        row[0] = i / kk, row[1] = j / kk, row[2] = (k - i - j) / kk;
        row += 3;
      }
  } else {
    for (int i = 0; i < k; ++i)
      for (int j = 0; j <= k - i; ++j)
        for (int l = 0; l <= k - i - j; ++l) {
          if (i == 0 && (j == k || l == k || k - j - l == k)) continue;
          row[0] = i / kk, row[1] = j / kk, row[2] = l / kk, row[3] = (k - i - j - l) / kk;
          row += 4;
        }
  }
}

}  // namespace

extern "C" {

int gpk_CreatePkGeometry(int dim, int ord, double* Geo) {
  // Outside the three kinds there is no node count to size Geo by: refuse rather than guess.
  if (dim < 1 || dim > 3 || ord < 0 || Geo == nullptr) return 0;
  if (ord >= 2 && ord <= ho::kMaxTriangleDegree)
    return gpk_setGeometry(dim, ord, node_count(dim, ord), Geo);
  lattice_geometry(dim, ord, Geo);
  return 1;
}

int gpk_setGeometry(int Dim, int ordSol, int nbrNodSol, double* GeoSol) {
  const int dim = Dim == 1 || Dim == 2 ? Dim : 3;
  static const char* const kKind[4] = {"", "Edg", "Tri", "Tet"};
  if (ordSol < 0) {
    std::printf("  invalid solution degree %d ! \n", ordSol);
    return 0;
  }
  if (ordSol <= 1 || ordSol > ho::kMaxTriangleDegree) {
    // The lattice writes every node of the degree, and the dim + 1 vertices even at degree 0:
    // an array sized for fewer is refused rather than overrun.
    if (nbrNodSol < std::max(node_count(dim, ordSol), dim + 1)) {
      std::printf(" Incompatible size for P%d %s \n", ordSol, kKind[dim]);
      return 0;
    }
    if (ordSol > ho::kMaxTriangleDegree)
      std::printf(" Using pk gavrin ordering for order > 10  %d \n", ordSol);
    return gpk_CreatePkGeometry(dim, ordSol, GeoSol);
  }
  // Edge, triangle and tetrahedron codes of degrees 2 to 5 and 6 to 10.
  const int typ = (ordSol <= 5 ? 11 : 12) + 7 * (ordSol - 2) + (dim == 3 ? 3 : dim - 1);
  if (nbrNodSol != nub_Typ2Siz(typ, nullptr)) {
    std::printf(" Incompatible size for P%d %s \n", ordSol, kKind[dim]);
    return 0;
  }
  table_geometry(dim, ordSol, GeoSol);
  return 1;
}

void gpk_printGeomtry(int Dim, int nbrNodSol, double* GeoSol) {
  for (int i = 0; i < nbrNodSol; ++i) {
    std::printf("  Node %4d : ", i + 1);
    for (int c = 0; c <= Dim; ++c)
      std::printf(" %lg ", GeoSol[static_cast<long>(i) * (Dim + 1) + c]);
    std::printf("\n");
  }
}

// The viewer's node orders are those of the ordering tables.
int gpk_CreateP2TetNubrelGeometry(double* Geo) { return gpk_setGeometry(3, 2, 10, Geo); }
int gpk_CreateP2TriNubrelGeometry(double* Geo) { return gpk_setGeometry(2, 2, 6, Geo); }
int gpk_CreateP3TriNubrelGeometry(double* Geo) { return gpk_setGeometry(2, 3, 10, Geo); }
int gpk_CreateP4TriNubrelGeometry(double* Geo) { return gpk_setGeometry(2, 4, 15, Geo); }

}  // extern "C"
