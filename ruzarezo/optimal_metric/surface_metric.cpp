// The metric of a CAD face vertex and the global scaling of a vertex field, both over strided
// records.
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_polynomial.h"
#include "ruzarezo/log_simplex/log_simplex.h"
#include "ruzarezo/optimal_metric/optimal_metric.h"

namespace {

double field_complexity(int dim, int ordMsh, double* GeoMsh, int nbrVer, double* CrdIni,
                        double* CrdEnd, int nbrEnt, int* EntIni, int* EntEnd, double* MetIni,
                        double* MetEnd) {
  const int nbrNodEnt = gpk_NbrNodePk(dim, ordMsh);
  std::vector<double3d> crd(nbrNodEnt);
  std::vector<int> local(nbrNodEnt);
  for (int i = 0; i < nbrNodEnt; ++i) local[i] = i + 1;
  double cpx = 0;
  for (int e = 0; e < nbrEnt; ++e) {
    int* nodes = gpk_getIndex(nbrEnt, EntIni, EntEnd, e);
    gpk_getLocalCrd(nbrVer, CrdIni, CrdEnd, nbrNodEnt, crd.data(), nodes);
    const double V = VolPkEntMsh(dim, ordMsh, GeoMsh, &crd[0][0], local.data());
    double dens = 0;
    for (int j = 0; j <= dim; ++j)
      dens += std::sqrt(
          std::fabs(gpk_GetDet(dim, gpk_getDouble(nbrVer, MetIni, MetEnd, nodes[j] - 1))));
    cpx += V / (dim + 1) * dens;
  }
  return cpx;
}

[[noreturn]] void stop_run(int code) {
  std::fflush(stdout);
  dravik::raise_exit(code);
}

// A point of the face and its first derivatives; a face that cannot be evaluated ends the run.
void evaluate(ego face, const double uv[2], double* S) {
  if (face == nullptr || EG_evaluate(face, uv, S) != CAD_SUCCESS) {
    dravik::detail::say_errorf(
        "  ## ERROR: gpk_GetLocalPkAdapMetSurf: cannot evaluate the CAD face at %lg %lg\n", uv[0],
        uv[1]);
    stop_run(DRAVIK_EXIT_ERROR);
  }
}

double norm3(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

struct Frame {
  double O[3], U[3], V[3], N[3], inv[3][3];
  // Tangent coordinates and height of X.
  void local(const double* X, double* c) const {
    const double d[3] = {X[0] - O[0], X[1] - O[1], X[2] - O[2]};
    for (int r = 0; r < 3; ++r) c[r] = inv[r][0] * d[0] + inv[r][1] * d[1] + inv[r][2] * d[2];
  }
};

Frame frame_at(ego face, const double uv[2], double* S) {
  Frame F;
  evaluate(face, uv, S);
  for (int c = 0; c < 3; ++c) F.O[c] = S[c];
  const double* Xu = S + 3;
  const double* Xv = S + 6;
  const double nu = norm3(Xu);
  if (nu > 1e-10) {
    for (int c = 0; c < 3; ++c) F.U[c] = Xu[c] / nu;
    const double d = Xv[0] * F.U[0] + Xv[1] * F.U[1] + Xv[2] * F.U[2];
    double W[3] = {Xv[0] - d * F.U[0], Xv[1] - d * F.U[1], Xv[2] - d * F.U[2]};
    if (norm3(W) < 1e-10) {
      const double cand[3][3] = {{-F.U[1], F.U[0], 0}, {0, -F.U[2], F.U[1]}, {-F.U[2], 0, F.U[0]}};
      int i = 0;
      while (i < 2 && norm3(cand[i]) < 1e-10) ++i;
      for (int c = 0; c < 3; ++c) W[c] = cand[i][c];
    }
    const double nw = norm3(W);
    for (int c = 0; c < 3; ++c) F.V[c] = W[c] / nw;
  } else {
    F.U[0] = 1, F.U[1] = 0, F.U[2] = 0;
    F.V[0] = 0, F.V[1] = 1, F.V[2] = 0;
  }
  F.N[0] = F.U[1] * F.V[2] - F.U[2] * F.V[1];
  F.N[1] = F.U[2] * F.V[0] - F.U[0] * F.V[2];
  F.N[2] = F.U[0] * F.V[1] - F.U[1] * F.V[0];
  // Q has columns U, V, N; its inverse by cofactors.
  const double Q[3][3] = {
      {F.U[0], F.V[0], F.N[0]}, {F.U[1], F.V[1], F.N[1]}, {F.U[2], F.V[2], F.N[2]}};
  const double det = Q[0][0] * (Q[1][1] * Q[2][2] - Q[1][2] * Q[2][1]) -
                     Q[0][1] * (Q[1][0] * Q[2][2] - Q[1][2] * Q[2][0]) +
                     Q[0][2] * (Q[1][0] * Q[2][1] - Q[1][1] * Q[2][0]);
  if (std::fabs(det) < 1e-15)
    std::printf("  ## WARNING: InvMat3D: almost singular matrix. Determinant %lg\n", det);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      F.inv[r][c] = (Q[r1][c1] * Q[r2][c2] - Q[r1][c2] * Q[r2][c1]) / det;
    }
  return F;
}

// The nodes of one ball triangle, their tangent coordinates and heights, and the area of the
// projected curved triangle; the polynomial report when the interpolation fails.
double triangle_part(ego face, const Frame& F, const double* S0, int ordSol, int H, double* GeoPol,
                     int tri, int* TriIni, int* TriEnd, int nbrTri, int nbrVer, double* CrdIni,
                     double* CrdEnd, poly3d polTri, poly3d* mapTri, std::vector<double>& tan,
                     std::vector<double>& hgt) {
  const int* t = gpk_getIndex(nbrTri, TriIni, TriEnd, tri - 1);
  double uv3[9], S[18];
  for (int j = 0; j < 3; ++j) {
    const double* c = gpk_getDouble(nbrVer, CrdIni, CrdEnd, t[j] - 1);
    uv3[3 * j] = c[0], uv3[3 * j + 1] = c[1], uv3[3 * j + 2] = 0;
  }
  double geo1[9];
  gpk_CreatePkGeometry(2, 1, geo1);
  int loc[3] = {1, 2, 3};
  MapRef2Pk(2, 1, geo1, uv3, loc, mapTri);
  for (int j = 0; j < H; ++j) {
    double uv[2];
    if (j < 3) {
      uv[0] = uv3[3 * j], uv[1] = uv3[3 * j + 1];
    } else {
      double ref[2] = {GeoPol[3 * j + 1], GeoPol[3 * j + 2]};
      uv[0] = EvalPolHorner(2, 1, mapTri[0], ref);
      uv[1] = EvalPolHorner(2, 1, mapTri[1], ref);
    }
    evaluate(face, uv, S);
    double c[3];
    F.local(S, c);
    tan[3 * j] = c[0], tan[3 * j + 1] = c[1], tan[3 * j + 2] = 0;
    hgt[j] = c[2];
  }
  gpk_makePoly(2, ordSol + 1, H, tan.data(), hgt.data(), polTri);
  if (std::isnan(gpk_EvalPol(2, ordSol + 1, polTri))) {
    std::printf("  Error in polynomial computation !\n  Triangle %d\n", tri);
    std::printf("  Origin         %lg %lg %lg\n", F.O[0], F.O[1], F.O[2]);
    std::printf("  1st derivative %lg %lg %lg\n", S0[3], S0[4], S0[5]);
    std::printf("  2nd derivative %lg %lg %lg\n", S0[6], S0[7], S0[8]);
    std::printf("  Frenet Basis U %lg %lg %lg\n", F.U[0], F.U[1], F.U[2]);
    std::printf("               V %lg %lg %lg\n", F.V[0], F.V[1], F.V[2]);
    std::printf("               N %lg %lg %lg\n", F.N[0], F.N[1], F.N[2]);
    std::printf("  Origin         %lg %lg %lg\n", F.O[0], F.O[1], F.O[2]);
    std::printf("  polTri[%d](x,y) = ", tri);
    PrintPol(2, ordSol + 1, polTri);
    std::printf("\n");
    stop_run(DRAVIK_EXIT_ERROR);
  }
  return gpk_Aera3DPkTri(ordSol + 1, GeoPol, tan.data());
}

void surface_metric(ego face, int iPoi, int nbrVer, double* CrdIni, double* CrdEnd, int nbrTri,
                    int* TriIni, int* TriEnd, int nbrTriBal, int* idxTriBal, int ordSol,
                    double* Met, double Lp, double hmax, double maxAni) {
  const int k = ordSol, H = (k + 2) * (k + 3) / 2;
  std::vector<double> GeoPol(3 * static_cast<size_t>(H)), tan(3 * static_cast<size_t>(H)), hgt(H);
  gpk_CreatePkGeometry(2, k + 1, GeoPol.data());
  const double* c = gpk_getDouble(nbrVer, CrdIni, CrdEnd, iPoi);
  const double uv0[2] = {c[0], c[1]};
  double S0[18];
  const Frame F = frame_at(face, uv0, S0);
  poly3d polTri = AllocPol(2, k + 1), polSol = AllocPol(2, k + 1);
  poly3d mapTri[2] = {AllocPol(2, 1), AllocPol(2, 1)};
  std::vector<poly3d> red(k + 1);
  for (poly3d& q : red) q = AllocPol(2, 2);
  std::vector<int3d> pow(k + 1);
  struct Release {
    std::vector<poly3d>& red;
    poly3d a, b, m0, m1;
    int k;
    ~Release() {
      for (poly3d q : red) FreePol(2, 2, q);
      FreePol(2, k + 1, a), FreePol(2, k + 1, b), FreePol(2, 1, m0), FreePol(2, 1, m1);
    }
  } release{red, polTri, polSol, mapTri[0], mapTri[1], k};

  double A = 0;
  for (int i = 0; i < nbrTriBal; ++i) {
    const double aT = triangle_part(face, F, S0, k, H, GeoPol.data(), idxTriBal[i], TriIni, TriEnd,
                                    nbrTri, nbrVer, CrdIni, CrdEnd, polTri, mapTri, tan, hgt);
    for (int j = 0; j <= k + 1; ++j) polSol[0][j][k + 1 - j] += aT * polTri[0][j][k + 1 - j];
    A += aT;
  }
  double M[3];
  // A vertex of no triangle (or of no area) has no surface to follow: the largest size.
  if (A > 0)
    for (int j = 0; j <= k + 1; ++j) polSol[0][j][k + 1 - j] /= A;
  if (!(A > 0) || gpk_EvalPol(2, k + 1, polSol) < 1e-6) {
    gpk_IsoMet(2, hmax, M);
  } else if (k == 1) {
    gpk_HesToMat(2, polSol, M);
    double val[2], vec[4];
    gpk_Eigen(2, M, val, vec);
    val[0] = std::fabs(val[0]), val[1] = std::fabs(val[1]);
    gpk_GetMetric(2, val, vec, M);
    gpk_boundMetric(2, M, hmax, maxAni);
  } else {
    int nbrPol = 0;
    gpk_PolFactor(2, k + 1, polSol, &nbrPol, red.data(), pow.data());
    gpk_simplex(2, k + 1, nbrPol, red.data(), M, 50, hmax, pow.data(), 2);
    gpk_boundMetric(2, M, hmax, maxAni);
  }
  double val[2], vec[4];
  eigen2(M, val, vec);
  const double f = 1.0 / std::pow(M[0] * M[2] - M[1] * M[1], 1.0 / ((k + 1) * Lp + 2));
  if (!(f > 0) || !std::isfinite(f)) {
    dravik::detail::say_errorf("  ## ERROR: Invalid complexity at vertex %d\n  Complexity %lg\n",
                               iPoi + 1, f);
    std::printf("  Computed Metric  %lg %lg %lg\n  Eigenvalues  %lg %lg", M[0], M[1], M[2], val[0],
                val[1]);
    std::printf("\n");
    stop_run(DRAVIK_EXIT_METRIC);
  }
  val[0] = std::fabs(val[0]) * f, val[1] = std::fabs(val[1]) * f;
  getmet2(val, vec, Met);
}

}  // namespace

extern "C" {

void gpk_NormalizePkMet(int dim, int ordMsh, double* GeoMsh, int nbrVer, double* CrdIni,
                        double* CrdEnd, double complexity, double Lp, int nbrEnt, int* EntIni,
                        int* EntEnd, int ordSol, double* MetIni, double* MetEnd) {
  (void)Lp, (void)ordSol;
  dravik::run_entry([&] {
    double cpx = field_complexity(dim, ordMsh, GeoMsh, nbrVer, CrdIni, CrdEnd, nbrEnt, EntIni,
                                  EntEnd, MetIni, MetEnd);
    std::printf("  Complexity before normalization %lg \n", cpx);
    const double alpha = std::pow(complexity / cpx, 2.0 / dim);
    if (!(alpha > 0) || !std::isfinite(alpha)) {
      dravik::detail::say_errorf(
          "  ## ERROR: gpk_NormalizePkMet: the metric field has no complexity to scale\n");
      stop_run(DRAVIK_EXIT_METRIC);
    }
    const int m = 3 * dim - 3;
    for (int v = 0; v < nbrVer; ++v) {
      double* met = gpk_getDouble(nbrVer, MetIni, MetEnd, v);
      for (int i = 0; i < m; ++i) met[i] *= alpha;
    }
    cpx = field_complexity(dim, ordMsh, GeoMsh, nbrVer, CrdIni, CrdEnd, nbrEnt, EntIni, EntEnd,
                           MetIni, MetEnd);
    std::printf("  Complexity %lg \n", cpx);
    if (!(cpx > 0) || !std::isfinite(cpx)) {
      dravik::detail::say_errorf(
          "  ## ERROR: gpk_NormalizePkMet: the metric field cannot be scaled to complexity %lg\n",
          complexity);
      stop_run(DRAVIK_EXIT_METRIC);
    }
  });
}

void gpk_GetLocalPkAdapMetSurf(ego face, int iPoi, int nbrVer, double* CrdIni, double* CrdEnd,
                               int nbrTri, int* TriIni, int* TriEnd, int nbrTriBal, int* idxTriBal,
                               int ordSol, double* Met, double Lp, double hmax, double maxAni) {
  dravik::run_entry([&] {
    surface_metric(face, iPoi, nbrVer, CrdIni, CrdEnd, nbrTri, TriIni, TriEnd, nbrTriBal, idxTriBal,
                   ordSol, Met, Lp, hmax, maxAni);
  });
}

}  // extern "C"
