#include "ruzarezo/element_kernel/pk_geometry.h"

#include <algorithm>

#include "core/kernel/highorder/bezier_tables.h"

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

extern "C" int gpk_CreatePkGeometry(int dim, int ord, double* Geo) {
  // Outside the three kinds there is no node count to size Geo by: refuse rather than guess.
  if (dim < 1 || dim > 3 || ord < 0 || Geo == nullptr) return 0;
  if (ord >= 2 && ord <= ho::kMaxTriangleDegree)
    table_geometry(dim, ord, Geo);
  else
    lattice_geometry(dim, ord, Geo);
  return 1;
}
