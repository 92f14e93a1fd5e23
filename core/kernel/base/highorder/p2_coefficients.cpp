#include "core/kernel/base/highorder/p2_coefficients.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/highorder/bezier_tables.h"
#include "core/kernel/base/highorder/control_coefficients.h"

namespace {

namespace ho = dravik::highorder;

// Edge control points of the edges (a, b) of `ends`, nodes from `vertices` on.
template <int E>
void lagrange_to_bezier(int dim, const double* lag, double* bez, int vertices,
                        const int (&ends)[E][2]) {
  std::copy(lag, lag + dim * (vertices + E), bez);
  for (int e = 0; e < E; ++e)
    for (int c = 0; c < dim; ++c)
      bez[(vertices + e) * dim + c] = 2 * lag[(vertices + e) * dim + c] -
                                      0.5 * lag[ends[e][0] * dim + c] -
                                      0.5 * lag[ends[e][1] * dim + c];
}

}  // namespace

namespace dravik::detail {

void gather_p2_triangle(const double (*Crd)[3], const int* Tri, const int* P2Tri,
                        double LagCrd[6][3], double BezCrd[6][3]) {
  for (int k = 0; k < 3; ++k) {
    std::copy(Crd[Tri[k] - 1], Crd[Tri[k] - 1] + 3, LagCrd[k]);
    std::copy(Crd[P2Tri[k] - 1], Crd[P2Tri[k] - 1] + 3, LagCrd[3 + k]);
  }
  P2TriangleLagrangeToBezier(3, LagCrd[0], BezCrd[0]);
}

}  // namespace dravik::detail

extern "C" {

void P2TriangleLagrangeToBezier(int Dim, const double* CrdLag, double* CrdBez) {
  lagrange_to_bezier(Dim, CrdLag, CrdBez, 3, dravik::highorder::lnoed_tri);
}

void P2TetrahedronLagrangeToBezier(int Dim, const double* CrdLag, double* CrdBez) {
  lagrange_to_bezier(Dim, CrdLag, CrdBez, 4, dravik::highorder::lnoed_tet);
}

void ComputeP2TriangleControlCoefficients(const double (*BezCrd)[3], double* N) {
  std::fill(N, N + 6, 0.0);
  ComputeTriangleControlCoefficients(2, N, BezCrd, ho::P2TriVec, ho::P2TriCrs, 9, ho::P2TriDot,
                                     ho::P2TriDotCof, ho::P2TriBez2Lag.data());
}

void ComputeP2TetraControlCoefficients(const double (*BezCrd)[3], double* N) {
  std::fill(N, N + 20, 0.0);
  ComputeTetraControlCoefficients(2, N, BezCrd, ho::P2TetVec, ho::P2TetCrs, 64, ho::P2TetDot,
                                  ho::P2TetDotCof, ho::P2TetBez2Lag.data());
}

void compute_p2_triangle_froebenius_coefficients(const double (*BezCrd)[3], double* N) {
  std::fill(N, N + 6, 0.0);
  ComputeTriangleFroebeniusCoefficients(2, N, BezCrd, ho::fro_P2TriVec, 27, ho::fro_P2TriDot,
                                        ho::fro_P2TriDotCof, ho::P2TriBez2Lag.data());
}

void compute_p2_triangle_froebenius_coefficients_aniso(const double (*BezCrd)[3], const double* Met,
                                                       double* N) {
  std::fill(N, N + 6, 0.0);
  ComputeTriangleFroebeniusCoefficientsAniso(2, N, BezCrd, Met, ho::fro_P2TriVec, 27,
                                             ho::fro_P2TriDot, ho::fro_P2TriDotCof,
                                             ho::P2TriBez2Lag.data());
}

void kr_quality_p2tri(const double (*Crd)[3], const int* Tri, const int* P2Tri, double* val) {
  double LagCrd[6][3], BezCrd[6][3], Nfro[6], Njac[6];
  dravik::detail::gather_p2_triangle(Crd, Tri, P2Tri, LagCrd, BezCrd);
  compute_p2_triangle_froebenius_coefficients(BezCrd, Nfro);
  ComputeP2TriangleControlCoefficients(BezCrd, Njac);
  double maxfro = -1e30, minjac = 1e30;
  for (int k = 0; k < 6; ++k)
    maxfro = std::max(maxfro, Nfro[k]), minjac = std::min(minjac, Njac[k]);
  if (std::fabs(minjac) < 1e-15) minjac = minjac < 0 ? -1e-15 : 1e-15;
  *val = 0.28867513459481287 * maxfro / minjac;
}

}  // extern "C"
