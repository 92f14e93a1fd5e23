#include "core/kernel/base/highorder/p2_validity.h"

#include <algorithm>

#include "core/kernel/base/highorder/bezier_subdivision.h"
#include "core/kernel/base/highorder/bezier_tables.h"
#include "core/kernel/base/highorder/control_coefficients.h"
#include "core/kernel/base/highorder/p2_coefficients.h"

namespace {

template <int D>
int position(int d, const int (&g)[D]) {
  if constexpr (D == 3) return posTri(d, g[0], g[1], g[2]);
  return posTet(d, g[0], g[1], g[2], g[3]);
}

// Vertex and edge stages shared by both kinds: -1 when undecided, else the verdict.
template <int D, int E>
int vertices_and_edges(int J, const double* N, double* Nedg, short refine,
                       const int (&edges)[E][2]) {
  for (int v = 0; v < D; ++v) {
    int g[D] = {};
    g[v] = J;
    if (N[position(J, g)] <= 0) return 1;
  }
  if (J < 2) return -1;
  auto at = [&](const int* e, int m) {
    int g[D] = {};
    g[e[0]] = J - m, g[e[1]] = m;
    return N[position(J, g)];
  };
  for (const auto& e : edges)
    for (int m = 1; m < J; ++m) {
      if (at(e, m) >= 0) continue;
      if (refine != 1) return 1;
      for (int k = 0; k <= J; ++k) Nedg[k] = at(e, k);
      if (CheckJacobianOnEdge(Nedg, J, 4, 0.5, 0.5) <= 0) return 1;
      break;
    }
  return -1;
}

}  // namespace

extern "C" {

int CheckTriangleValidity(int deg, double* N, double* Nedg, short refine) {
  const int J = 2 * deg - 2;
  if (const int verdict = vertices_and_edges<3>(J, N, Nedg, refine, dravik::highorder::lnoed_tri);
      verdict >= 0)
    return verdict;
  for (int i = 1; i < J; ++i)
    for (int j = 1; j < J - i; ++j) {
      if (N[posTri(J, i, j, J - i - j)] >= 0) continue;
      if (refine != 1) return 1;
      return CheckJacobianOnTriangle(4, N, J, 1.0 / 3, 1.0 / 3, 1.0 / 3, 4) <= 0 ? 1 : 0;
    }
  return 0;
}

int CheckTetraValidity(int deg, double* N, double* Nedg, double* Ntri, short refine) {
  const int J = 3 * deg - 3;
  if (const int verdict = vertices_and_edges<4>(J, N, Nedg, refine, dravik::highorder::lnoed_tet);
      verdict >= 0)
    return verdict;
  if (J >= 3)
    for (const auto& f : dravik::highorder::lnofa_tet) {
      auto at = [&](int i, int j, int k) {
        int g[4] = {0, 0, 0, 0};
        g[f[0]] = i, g[f[1]] = j, g[f[2]] = k;
        return N[position(J, g)];
      };
      bool doubtful = false;
      for (int i = 1; i < J && !doubtful; ++i)
        for (int j = 1; j < J - i && !doubtful; ++j) doubtful = at(i, j, J - i - j) < 0;
      if (!doubtful) continue;
      if (refine != 1) return 1;
      for (int i = 0; i <= J; ++i)
        for (int j = 0; j <= J - i; ++j) Ntri[posTri(J, i, j, J - i - j)] = at(i, j, J - i - j);
      if (CheckJacobianOnTriangle(4, Ntri, J, 1.0 / 3, 1.0 / 3, 1.0 / 3, 4) <= 0) return 1;
    }
  for (int i = 1; i < J; ++i)
    for (int j = 1; j < J - i; ++j)
      for (int k = 1; k < J - i - j; ++k) {
        if (N[posTet(J, i, j, k, J - i - j - k)] >= 0) continue;
        if (refine != 1) return 1;
        return CheckJacobianOnTetra(8, N, J, 0.25, 0.25, 0.25, 0.25, 4) <= 0 ? 1 : 0;
      }
  return 0;
}

void kr_checkval_p2tri(const double (*Crd)[3], const int* Tri, const int* P2Tri,
                       const short* refine, int* val) {
  double LagCrd[6][3], BezCrd[6][3], N[6], Nedg[3];
  dravik::detail::gather_p2_triangle(Crd, Tri, P2Tri, LagCrd, BezCrd);
  ComputeP2TriangleControlCoefficients(BezCrd, N);
  *val = CheckTriangleValidity(2, N, Nedg, *refine);
}

void kr_checkval_p2tet(const double (*Crd)[3], const int* Tet, const int* P2Tet,
                       const short* refine, int* val) {
  double LagCrd[10][3], BezCrd[10][3], N[20], Nedg[4], Ntri[10];
  for (int k = 0; k < 4; ++k) std::copy(Crd[Tet[k] - 1], Crd[Tet[k] - 1] + 3, LagCrd[k]);
  for (int k = 0; k < 6; ++k) std::copy(Crd[P2Tet[k] - 1], Crd[P2Tet[k] - 1] + 3, LagCrd[4 + k]);
  P2TetrahedronLagrangeToBezier(3, LagCrd[0], BezCrd[0]);
  ComputeP2TetraControlCoefficients(BezCrd, N);
  *val = CheckTetraValidity(2, N, Nedg, Ntri, *refine);
}

}  // extern "C"
