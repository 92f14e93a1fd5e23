#include "core/cad/curvature_pk.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/cad/evaluate_pk.h"
#include "core/cad/taylor_expansion.h"
#include "core/cad_model/model.h"
#include "core/foundation/symmetric_eigen.h"
#include "ruzarezo/log_simplex/intersection_2d.h"
#include "ruzarezo/log_simplex/log_simplex.h"

namespace dravik::detail::curvpk {

constexpr int kMaxDer = 7;
constexpr int kUnsupported = -23;  // the CAD library's status for an unsupported kind or order
constexpr int kDegenerate = -24;

double norm3(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// 2 |c_k|^(2/k): the size scale of the Taylor term of order k (2|c_2| is the curvature).
double term_scale(double c, int k) { return 2.0 * std::pow(std::fabs(c), 2.0 / k); }

int curve(int deg, const double* eval, double* crva) {
  std::memset(crva, 0, 4 * sizeof(double));
  const double* d1 = eval + 3;
  const double* d2 = eval + 6;
  const double len = norm3(d1);
  if (len == 0.0) return kDegenerate;
  double tan[3] = {d1[0] / len, d1[1] / len, d1[2] / len};
  double bin[3], n[3];
  cross(d1, d2, bin);
  cross(d1, bin, n);
  if (norm3(n) == 0.0) {
    const double cand[3][3] = {{-tan[1], tan[0], 0}, {-tan[2], 0, tan[0]}, {0, -tan[2], tan[1]}};
    for (const auto& c : cand) {
      if (norm3(c) > 0.0) {
        std::memcpy(n, c, sizeof n);
        break;
      }
    }
  }
  const double nl = norm3(n);
  double norm1[3] = {n[0] / nl, n[1] / nl, n[2] / nl}, norm2[3];
  cross(norm1, tan, norm2);
  double result[2][8] = {};
  double work[3 * 8];
  std::memcpy(work, eval, sizeof(double) * 3 * (deg + 3));
  int top = deg + 2;
  if (dravik_ComputeFrenetExpansion3D(top, 0.0, tan, norm1, norm2, work, result) != 0) {
    top = deg + 1;
    std::memset(result, 0, sizeof result);
    if (dravik_ComputeFrenetExpansion3D(top, 0.0, tan, norm1, norm2, work, result) != 0) {
      return kDegenerate;
    }
  }
  double e = 0.0;
  for (int k = deg + 1; k <= top; ++k) {
    e = std::fmax(e, term_scale(std::hypot(result[0][k], result[1][k]), k));
  }
  crva[0] = e;
  std::memcpy(crva + 1, tan, sizeof tan);
  return 0;
}

// The metric of the Taylor term of order k of the height polynomial (log-simplex of its
// factorisation into monomial-weighted quadratic forms).
void term_metric(int k, poly3d pol, double* met) {
  poly3d red[kMaxDer];
  int3d pow[kMaxDer];
  for (int i = 0; i < k; ++i) red[i] = AllocPol(2, 2);
  int n = 0;
  gpk_PolFactor(2, k, pol, &n, red, pow);
  gpk_simplex(2, k, n, red, met, 50, 1e30, pow, 2);
  for (int i = 0; i < k; ++i) FreePol(2, 2, red[i]);
}

int surface(int deg, ego face, const double* uv, const double* eval, double* crva) {
  if (EG_curvature(face, uv, crva) == kDegenerate) return kDegenerate;
  double tan1[3], tan2[3], norm[3];
  std::memcpy(tan1, crva + 1, sizeof tan1);
  std::memcpy(tan2, crva + 5, sizeof tan2);
  cross(tan1, tan2, norm);
  const double nl = norm3(norm);
  if (nl == 0.0) return kDegenerate;
  for (double& x : norm) x /= nl;
  double work[108], uvw[2] = {uv[0], uv[1]};
  std::memcpy(work, eval, sizeof work);
  double met[3];
  const int top = deg + 2;
  poly3d pol = AllocPol(2, top);
  if (dravik_ComputeDarbouxExpansion(top, uvw, tan1, tan2, norm, work, pol) == 0) {
    double met1[3], met2[3];
    term_metric(deg + 1, pol, met1);
    term_metric(deg + 2, pol, met2);
    metIntersection(0, met1, met2, met);
  } else {
    FreePol(2, top, pol);
    pol = AllocPol(2, top);
    if (dravik_ComputeDarbouxExpansion(deg + 1, uvw, tan1, tan2, norm, work, pol) != 0) {
      FreePol(2, top, pol);
      return kDegenerate;
    }
    term_metric(deg + 1, pol, met);
  }
  FreePol(2, top, pol);
  double val[2], vec[4];
  eigen2(met, val, vec);
  crva[0] = 2.0 * val[0];
  crva[4] = 2.0 * val[1];
  double dir1[3], dir2[3];
  if (std::fabs(crva[0] - crva[4]) <= 1e-12) {
    // Isotropic: any tangent pair will do; take the parameter lines'.
    const double* su = eval + 3;
    const double* sv = eval + 6;
    const double* d = norm3(su) > 0.0 ? su : sv;
    const double dl = norm3(d);
    for (int c = 0; c < 3; ++c) dir1[c] = dl > 0.0 ? d[c] / dl : 0.0;
    cross(dir1, norm, dir2);
    if (dl == 0.0) {
      std::memcpy(crva + 1, dir1, sizeof dir1);
      return kDegenerate;
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      dir1[c] = vec[0] * tan1[c] + vec[1] * tan2[c];
      dir2[c] = vec[2] * tan1[c] + vec[3] * tan2[c];
    }
  }
  std::memcpy(crva + 1, dir1, sizeof dir1);
  std::memcpy(crva + 5, dir2, sizeof dir2);
  return 0;
}

}  // namespace dravik::detail::curvpk

namespace cpk = dravik::detail::curvpk;

extern "C" int EG_curvaturePk(int deg, ego face, double* uv, double* crva) {
  if (deg >= 5) {
    std::printf("EG_curvaturePk : degree %d is not supported\n Please increase MAXDER = %d\n",
                deg + 2, cpk::kMaxDer);
    return cpk::kUnsupported;
  }
  if (deg <= 1) return EG_curvature(face, uv, crva);
  int oclass = 0, mtype = 0, *header = nullptr;
  ego ref = nullptr;
  double* data = nullptr;
  const int st = EG_getGeometry(face, &oclass, &mtype, &ref, &header, &data);
  EG_free(header);
  EG_free(data);
  if (st != 0) return st;
  double eval[108];
  const int est = EG_evaluatePk(deg + 2, face, uv, eval);
  if (est != 0) return est;
  if (oclass == CAD_CURVE) return cpk::curve(deg, eval, crva);
  if (oclass == CAD_SURFACE) return cpk::surface(deg, face, uv, eval, crva);
  return cpk::kUnsupported;
}
