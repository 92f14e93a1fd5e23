// High-order solution values given at arbitrary node positions, converted to the values at
// the uniform nodes of the library's node order: the file values s satisfy s = A c with
// A(i, j) the uniform Lagrange function of node j at position i, so c = inverse(A) s. One
// matrix per keyword, applied to every entity and component.
#include "utils/nub_interface/solution_conversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/foundation/factorial.h"
#include "core/kernel/base/highorder/solid_orderings.h"
#include "trellio/trellio.h"
#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
}

namespace {

namespace ho = dravik::highorder;
namespace nub = dravik::detail::nub;

constexpr int kFirstPositions = ZmfHOSolAtEdgesP1NodesPositions;
constexpr int kLastPositions = ZmfHOSolAtHexahedraQ4NodesPositions;

enum { kEdge, kTriangle, kQuadrilateral, kTetrahedron, kPyramid, kPrism, kHexahedron };

int shape_of(int code) { return (code - kFirstPositions) / 4; }

// Reals per node position: barycentric pairs for edges, (u, v) for quadrilaterals, ...
int position_width(int shape) {
  static const int kWidth[7] = {2, 3, 2, 4, 3, 4, 3};
  return kWidth[shape];
}

// Lattice entry of node j of the shape at degree k (1 to 10); edges give one integer.
const int* lattice(int shape, int k, int j) {
  switch (shape) {
    case kEdge:
      return &ho::kEdgeOrderings[k][j];
    case kTriangle:
      return ho::kTriangleOrderings[k].index[j].data();
    case kQuadrilateral:
      return ho::kQuadrilateralOrderings[k].index[j].data();
    case kTetrahedron:
      return ho::kTetrahedronOrderings[k].index[j].data();
    case kPyramid:
      return ho::kPyramidOrderings[k].index[j].data();
    case kPrism:
      return ho::kPrismOrderings[k].index[j].data();
    default:
      return ho::kHexahedronOrderings[k].index[j].data();
  }
}

int shape_nodes(int shape, int k) { return nub_SolTyp2NbrNod(100 + shape, k); }

// Product over q < m of (k lambda - q), over m!.
double simplex_factor(int k, int m, double lambda) {
  double p = 1.0;
  for (int q = 0; q < m; ++q) p *= k * lambda - q;
  return p / factorial(m);
}

// The degree-k Lagrange polynomial of the point m/k among the points q/k, q = 0..k.
double line_factor(int k, int m, double t) {
  double p = 1.0;
  for (int q = 0; q <= k; ++q)
    if (q != m) p *= (k * t - q) / (m - q);
  return p;
}

// The rational pyramid basis function of lattice entry (p, q, r) at (x, y, z). At the apex
// the ratios x/(1 - z) and y/(1 - z) take their limit along the axis, 0.
double pyramid_basis(const int* e, const double* X) {
  const double h = 1.0 - X[2];
  const double u = h == 0.0 ? 0.0 : X[0] / h, v = h == 0.0 ? 0.0 : X[1] / h;
  return std::pow(u, e[0]) * std::pow(v, e[1]) * std::pow(h, e[2]);
}

// In-place inverse of the n x n matrix a; false when LAPACK finds it singular.
bool invert(std::vector<double>& a, int n) {
  std::vector<int> pivots(static_cast<size_t>(n));
  std::vector<double> work(static_cast<size_t>(n));
  int info = 0;
  dgetrf_(&n, &n, a.data(), &n, pivots.data(), &info);
  if (info == 0) dgetri_(&n, a.data(), &n, pivots.data(), work.data(), &n, &info);
  return info == 0;
}

// Every component of every entity of the nbrSol fields from sol: s <- post (inv s), post the
// identity when null. All matrices row-major, n x n.
void apply(nub_solution* sol, int nbrSol, int n, const std::vector<double>& inv,
           const std::vector<double>* post) {
  std::vector<double> s(static_cast<size_t>(n)), w(static_cast<size_t>(n));
  for (int f = 0; f < nbrSol && sol != nullptr; ++f, sol = sol->nxt) {
    const int b = nub::field_width(sol->SolTyp, sol->Dim);
    for (int e = 1; e <= sol->NbrSol; ++e) {
      double* base = sol->Sol + static_cast<size_t>(e) * n * b;
      for (int c = 0; c < b; ++c) {
        for (int k = 0; k < n; ++k) s[k] = base[static_cast<size_t>(k) * b + c];
        for (int m = 0; m < n; ++m) {
          double acc = 0.0;
          for (int k = 0; k < n; ++k) acc += inv[static_cast<size_t>(m) * n + k] * s[k];
          w[m] = acc;
        }
        for (int m = 0; m < n; ++m) {
          double v = w[m];
          if (post != nullptr) {
            v = 0.0;
            for (int j = 0; j < n; ++j) v += (*post)[static_cast<size_t>(m) * n + j] * w[j];
          }
          base[static_cast<size_t>(m) * b + c] = v;
        }
      }
    }
  }
}

}  // namespace

namespace dravik::detail::nub {

int convert_to_uniform(int64_t InpSol, int code, nub_solution* sol, int nbrSol) {
  if (sol == nullptr) return 0;
  const int deg = sol->Deg, n = sol->NbrNod;
  if (deg < 1 || deg > 10) return 0;
  if (code < kFirstPositions || code > kLastPositions) {
    std::printf("Wrong keyword for HO solution Nodes positions conversion");
    return 0;
  }
  const int shape = shape_of(code), w = position_width(shape);
  // The node count sizes every table below and indexes the degree's ordering: it must be the
  // shape's own.
  if (n != shape_nodes(shape, deg) || (shape == kPyramid && deg > 4)) return 0;
  try {
    std::vector<double> X(static_cast<size_t>(n) * w);
    if (ZmfGetBlock(InpSol, code, 1, n, 0, nullptr, nullptr, ZmfDoubleVec, w, &X[0],
                    &X[static_cast<size_t>(n - 1) * w]) != 1)
      return 0;
    std::vector<double> A(static_cast<size_t>(n) * n);
    if (shape != kPyramid) {
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          A[static_cast<size_t>(i) * n + j] =
              nub_UniformShapeFunctionEvaluation(code, deg, j, &X[static_cast<size_t>(i) * w]);
      // Row-major A is its transpose to LAPACK, whose inverse is then inverse(A) row-major.
      if (!invert(A, n)) {
        std::printf(
            "HO solution Nodes positions conversion failed as the matrix cannot be inverted. "
            "Display of the nodes in nubrel uniform nodes distribution ");
        return 0;
      }
      apply(sol, nbrSol, n, A, nullptr);
      return 0;
    }
    double* R = GetCrdNodRef(code, deg);
    if (R == nullptr) throw std::bad_alloc();
    std::vector<double> M2(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const int* e = lattice(shape, deg, j);
        A[static_cast<size_t>(i) * n + j] = pyramid_basis(e, &X[static_cast<size_t>(i) * w]);
        M2[static_cast<size_t>(i) * n + j] = pyramid_basis(e, &R[static_cast<size_t>(i) * w]);
      }
    std::free(R);
    if (!invert(A, n)) {
      std::printf(
          "HO solution Nodes positions conversion failed for pyramid as the matrix cannot be "
          "inverted. Display of the nodes in nubrel uniform nodes distribution ");
      return 0;
    }
    apply(sol, nbrSol, n, A, &M2);
    return 0;
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

}  // namespace dravik::detail::nub

extern "C" {

void nub_ConvertHOSolutionInNubrelBasis(int64_t InpSol, int SolAtNodesPositions, nub_solution* sol,
                                        int nbrSol) {
  if (dravik::detail::nub::convert_to_uniform(InpSol, SolAtNodesPositions, sol, nbrSol) != 0)
    std::printf("Allocation failed for the HO solution Nodes positions conversion\n");
}

double nub_UniformShapeFunctionEvaluation(int SolAtNodesPositions, int Deg, int idxNod,
                                          double* CrdEval) {
  const int code = SolAtNodesPositions;
  if (code < kFirstPositions || code > kLastPositions || Deg < 1 || Deg > 10) return 0.0;
  const int shape = shape_of(code), k = Deg;
  if (shape == kPyramid) {
    std::printf(" ##ERROR, no proper definition of Pyramids HO shape functions");
    return 1.0;
  }
  if (idxNod < 0 || idxNod >= shape_nodes(shape, k)) return 0.0;
  const int* a = lattice(shape, k, idxNod);
  const double* X = CrdEval;
  switch (shape) {
    case kEdge:
      return simplex_factor(k, k - a[0], X[0]) * simplex_factor(k, a[0], X[1]);
    case kTriangle:
      return simplex_factor(k, a[0], X[0]) * simplex_factor(k, a[1], X[1]) *
             simplex_factor(k, a[2], X[2]);
    case kTetrahedron:
      return simplex_factor(k, a[0], X[0]) * simplex_factor(k, a[1], X[1]) *
             simplex_factor(k, a[2], X[2]) * simplex_factor(k, a[3], X[3]);
    case kQuadrilateral:
      return line_factor(k, a[0], X[0]) * line_factor(k, a[1], X[1]);
    case kHexahedron:
      return line_factor(k, a[0], X[0]) * line_factor(k, a[1], X[1]) * line_factor(k, a[2], X[2]);
    case kPrism:
      return simplex_factor(k, a[0], X[0]) * simplex_factor(k, a[1], X[1]) *
             simplex_factor(k, a[2], X[2]) * line_factor(k, a[3], X[3]);
    default:
      return 0.0;
  }
}

double* GetCrdNodRef(int SolAtNodesPositions, int deg) {
  const int code = SolAtNodesPositions;
  if (code < kFirstPositions || code > kLastPositions || deg < 1 || deg > 4) return nullptr;
  const int shape = shape_of(code), w = position_width(shape), n = shape_nodes(shape, deg);
  auto* R = static_cast<double*>(std::malloc(sizeof(double) * n * w));
  if (R == nullptr) return nullptr;
  for (int j = 0; j < n; ++j) {
    const int* e = lattice(shape, deg, j);
    double* r = R + static_cast<size_t>(j) * w;
    if (shape == kEdge) {
      r[0] = static_cast<double>(deg - e[0]) / deg;
      r[1] = static_cast<double>(e[0]) / deg;
    } else {
      for (int d = 0; d < w; ++d) r[d] = static_cast<double>(e[d]) / deg;
    }
  }
  return R;
}

}  // extern "C"
