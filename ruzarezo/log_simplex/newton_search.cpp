#include "ruzarezo/log_simplex/newton_search.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxSphereSteps = 100;
constexpr int kMaxPatchSteps = 47;
constexpr double kFarAngle = 10000.0;

// The nine derivatives of a polynomial of three variables, first then second order.
struct SphereDerivatives {
  int deg1, deg2;
  poly3d d[9];  // x y z xx yy zz xy xz yz

  SphereDerivatives(int deg, poly3d pol) : deg1(std::max(deg - 1, 0)), deg2(std::max(deg - 2, 0)) {
    for (int k = 0; k < 9; ++k) d[k] = AllocPol3D(k < 3 ? deg1 : deg2);
    DerivPol3Dx(deg, pol, d[0]);
    DerivPol3Dy(deg, pol, d[1]);
    DerivPol3Dz(deg, pol, d[2]);
    if (deg >= 1) {
      DerivPol3Dx(deg1, d[0], d[3]);
      DerivPol3Dy(deg1, d[1], d[4]);
      DerivPol3Dz(deg1, d[2], d[5]);
      DerivPol3Dx(deg1, d[1], d[6]);
      DerivPol3Dz(deg1, d[0], d[7]);
      DerivPol3Dy(deg1, d[2], d[8]);
    }
  }
  ~SphereDerivatives() {
    for (int k = 0; k < 9; ++k) FreePol3D(k < 3 ? deg1 : deg2, d[k]);
  }
  SphereDerivatives(const SphereDerivatives&) = delete;
  SphereDerivatives& operator=(const SphereDerivatives&) = delete;

  void eval(const double ang[2], double P[9]) const {
    double x[3] = {std::cos(ang[0]) * std::cos(ang[1]), std::sin(ang[0]) * std::cos(ang[1]),
                   std::sin(ang[1])};
    for (int k = 0; k < 9; ++k) P[k] = EvalPol3DHorner(k < 3 ? deg1 : deg2, d[k], x);
  }
};

struct Angular {
  double g[2];
  double H[3];  // J11 J22 J12
};

Angular angular(const SphereDerivatives& der, const double ang[2]) {
  double P[9];
  der.eval(ang, P);
  const double Px = P[0], Py = P[1], Pz = P[2], Pxx = P[3], Pyy = P[4], Pzz = P[5], Pxy = P[6],
               Pxz = P[7], Pyz = P[8];
  const double c1 = std::cos(ang[0]), s1 = std::sin(ang[0]);
  const double c2 = std::cos(ang[1]), s2 = std::sin(ang[1]);
  const double s2t = std::sin(2 * ang[0]), c2t = std::cos(2 * ang[0]), s2p = std::sin(2 * ang[1]);
  Angular a;
  a.g[0] = (c1 * Py - s1 * Px) * c2;
  a.g[1] = -(c1 * Px + s1 * Py) * s2 + c2 * Pz;
  const double radial = (c1 * Px + s1 * Py) * c2;
  a.H[0] = (Pxx * s1 * s1 + Pyy * c1 * c1 - Pxy * s2t) * c2 * c2 - radial;
  a.H[1] = ((Pxx * c1 * c1 + Pyy * s1 * s1 + Pxy * s2t) * s2 - Pz) * s2 -
           (c1 * Pxz + s1 * Pyz) * s2p + Pzz * c2 * c2 - radial;
  a.H[2] = (0.25 * s2t * (Pxx - Pyy) - 0.5 * c2t * Pxy) * s2p + (s1 * Px - c1 * Py) * s2 +
           c2 * c2 * (c1 * Pyz - s1 * Pxz);
  return a;
}

// inv = the inverse of [[a, b], [c, d]] when its determinant is not negligible.
bool invert2(double a, double b, double c, double d, double inv[4]) {
  const double det = a * d - b * c;
  if (!(std::fabs(det) >= 1e-15)) return false;
  inv[0] = d / det;
  inv[1] = -b / det;
  inv[2] = -c / det;
  inv[3] = a / det;
  return true;
}

// out += a b, polynomials of two variables ([0][i][j]).
void add_product_2d(int da, poly3d a, int db, poly3d b, poly3d out) {
  for (int i = 0; i <= da; ++i)
    for (int j = 0; j <= da - i; ++j)
      for (int k = 0; k <= db; ++k)
        for (int l = 0; l <= db - k; ++l) out[0][i + k][j + l] += a[0][i][j] * b[0][k][l];
}

}  // namespace

extern "C" {

int Newton2D(poly3d pol, int deg, double* crdSph0, double* Zer) {
  const SphereDerivatives der(deg, pol);
  double ang[2] = {crdSph0[0], crdSph0[1]};
  Angular a = angular(der, ang);
  double nrm = std::hypot(a.g[0], a.g[1]);
  double inv[4] = {0, 0, 0, 0};
  for (int step = 0; nrm > 0.001 && std::hypot(ang[0], ang[1]) < kFarAngle; ++step) {
    const bool ok = invert2(a.H[0], a.H[2], a.H[2], a.H[1], inv);
    if (step == 0 && !ok) break;  // no inverse to step with: stay at the start
    if (step == kMaxSphereSteps) {
      Zer[0] = ang[0];
      Zer[1] = ang[1];
      return 0;
    }
    ang[0] -= inv[0] * a.g[0] + inv[1] * a.g[1];
    ang[1] -= inv[2] * a.g[0] + inv[3] * a.g[1];
    a = angular(der, ang);
    const double prv = nrm;
    nrm = std::hypot(a.g[0], a.g[1]);
    if (nrm > prv) return 0;
  }
  Zer[0] = ang[0];
  Zer[1] = ang[1];
  return nrm <= 0.001 && std::hypot(ang[0], ang[1]) < kFarAngle ? 1 : 0;
}

void gpk_CADNewton(int ordTri, int /*nbrNod*/, double* /*Crd*/, poly3d* /*polTri2*/,
                   poly3d* polTri3, double* CrdIni, double* Crd3D, double* /*nrmVec*/,
                   double* CrdSol) {
  const int d1 = std::max(ordTri - 1, 0), dg = std::max(2 * ordTri - 1, 0),
            dh = std::max(2 * ordTri - 2, 0);
  poly3d du[3], dv[3], sk[3], grad[2], dgu[2], dgv[2];
  for (int k = 0; k < 3; ++k) {
    du[k] = AllocPol(2, d1);
    dv[k] = AllocPol(2, d1);
    DerivPol(2, 0, ordTri, polTri3[k], du[k]);
    DerivPol(2, 1, ordTri, polTri3[k], dv[k]);
    // 2 S_k - 2 Crd3D[k]
    sk[k] = AllocPol(2, ordTri);
    for (int i = 0; i <= ordTri; ++i)
      for (int j = 0; j <= ordTri - i; ++j) sk[k][0][i][j] = 2 * polTri3[k][0][i][j];
    sk[k][0][0][0] -= 2 * Crd3D[k];
  }
  for (int c = 0; c < 2; ++c) {
    grad[c] = AllocPol(2, dg);
    for (int k = 0; k < 3; ++k) add_product_2d(ordTri, sk[k], d1, c == 0 ? du[k] : dv[k], grad[c]);
    dgu[c] = AllocPol(2, dh);
    dgv[c] = AllocPol(2, dh);
    DerivPol(2, 0, dg, grad[c], dgu[c]);
    DerivPol(2, 1, dg, grad[c], dgv[c]);
  }
  CrdSol[0] = CrdIni[0];
  CrdSol[1] = CrdIni[1];
  auto eval = [&](poly3d p, int deg) { return EvalPolHorner(2, deg, p, CrdSol); };
  double g[2] = {eval(grad[0], dg), eval(grad[1], dg)};
  double nrm = std::hypot(g[0], g[1]), prv = 0.0;
  double inv[4] = {0, 0, 0, 0};
  for (int step = 0; step < kMaxPatchSteps && nrm > 1e-10 && std::fabs(prv - nrm) > 1e-15; ++step) {
    const bool ok =
        invert2(eval(dgu[0], dh), eval(dgv[0], dh), eval(dgu[1], dh), eval(dgv[1], dh), inv);
    if (step == 0 && !ok) break;
    CrdSol[0] -= inv[0] * g[0] + inv[1] * g[1];
    CrdSol[1] -= inv[2] * g[0] + inv[3] * g[1];
    g[0] = eval(grad[0], dg);
    g[1] = eval(grad[1], dg);
    prv = nrm;
    nrm = std::hypot(g[0], g[1]);
  }
  for (int k = 0; k < 3; ++k) {
    FreePol(2, d1, du[k]);
    FreePol(2, d1, dv[k]);
    FreePol(2, ordTri, sk[k]);
  }
  for (int c = 0; c < 2; ++c) {
    FreePol(2, dg, grad[c]);
    FreePol(2, dh, dgu[c]);
    FreePol(2, dh, dgv[c]);
  }
}

int PolProduct3D(int deg1, poly3d pol1, int deg2, poly3d pol2, poly3d polOut) {
  const int deg = deg1 + deg2;
  for (int i = 0; i <= deg; ++i)
    for (int j = 0; j <= deg - i; ++j)
      for (int k = 0; k <= deg - i - j; ++k) polOut[i][j][k] = 0.0;
  for (int i = 0; i <= deg1; ++i)
    for (int j = 0; j <= deg1 - i; ++j)
      for (int k = 0; k <= deg1 - i - j; ++k)
        for (int l = 0; l <= deg2; ++l)
          for (int m = 0; m <= deg2 - l; ++m)
            for (int n = 0; n <= deg2 - l - m; ++n)
              polOut[i + l][j + m][k + n] += pol1[i][j][k] * pol2[l][m][n];
  return 1;
}

}  // extern "C"
