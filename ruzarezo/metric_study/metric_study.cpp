#include "ruzarezo/metric_study/metric_study.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "ruzarezo/element_kernel/quadrature.h"
#include "ruzarezo/log_simplex/linear_program.h"
#include "ruzarezo/log_simplex/log_simplex.h"
#include "ruzarezo/log_simplex/visualisation_meshes.h"

namespace {

constexpr double kTwoPi = 6.2831853072;
constexpr double kHalfPi = 1.5707963268;

void unpack(const double* m, double M[3][3]) {
  M[0][0] = m[0], M[0][1] = M[1][0] = m[1], M[0][2] = M[2][0] = m[2];
  M[1][1] = m[3], M[1][2] = M[2][1] = m[4], M[2][2] = m[5];
}

// R sqrt(D) R^-1 of a symmetric matrix.
void half_power(double M[3][3], double H[3][3]) {
  double R[3][3], D[3][3], Ri[3][3], T[3][3];
  Eig3DJacobi(M, R, D);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Ri[i][j] = R[j][i];
  InvMat3D(R, Ri);
  for (int k = 0; k < 3; ++k) D[k][k] = std::sqrt(D[k][k]);
  MatProd3D(R, D, T);
  MatProd3D(T, Ri, H);
}

template <int N>
bool read_rows(FILE* f, int n, const char* fmt, std::vector<std::array<double, 3>>* real,
               std::vector<std::array<int, 3>>* ints) {
  for (int i = 0; i < n; ++i) {
    if (real != nullptr) {
      auto& r = (*real)[i];
      if (std::fscanf(f, fmt, &r[0], &r[1], &r[2]) != N) return false;
    } else {
      auto& r = (*ints)[i];
      if (std::fscanf(f, fmt, &r[0], &r[1], &r[2]) != N) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

int UnitBall(double** Met, double** x) {
  double v0[2], v1[2], e0[2], e1[2];
  double* val[2] = {v0, v1};
  double* vec[2] = {e0, e1};
  if (Eig(Met, val, vec) == 0 || !(val[0][0] > 0) || !(val[1][1] > 0)) return 0;
  const double s1 = 1.0 / std::sqrt(val[0][0]), s2 = 1.0 / std::sqrt(val[1][1]);
  for (int i = 0; i < 1000; ++i) {
    const double t = i * kTwoPi / 1000, c = std::cos(t) * s1, s = std::sin(t) * s2;
    x[i][0] = vec[0][0] * c + vec[0][1] * s;
    x[i][1] = vec[1][0] * c + vec[1][1] * s;
  }
  return 1;
}

int UnitBall3D(int npt, int ntr, double Met[3][3], double3d crd[], int3d idxTri[]) {
  if (npt < 0 || ntr < 0) return 0;
  int res = 0;
  dravik::run_entry([&] {
    std::vector<std::array<double, 3>> pts(npt);
    std::vector<std::array<int, 3>> tri(ntr);
    FILE* fp = std::fopen("dodec.txt", "r");
    FILE* ft = std::fopen("dodecind.txt", "r");
    const bool ok = fp != nullptr && ft != nullptr &&
                    read_rows<3>(fp, npt, "%lf %lf %lf \n", &pts, nullptr) &&
                    read_rows<3>(ft, ntr, "%d %d %d \n", nullptr, &tri);
    if (fp != nullptr) std::fclose(fp);
    if (ft != nullptr) std::fclose(ft);
    if (!ok) return;
    for (int i = 0; i < npt; ++i) {
      const double* p = pts[i].data();
      double q = 0.0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) q += p[a] * Met[a][b] * p[b];
      if (!(q > 0)) return;
    }
    for (int i = 0; i < npt; ++i) {
      const double* p = pts[i].data();
      double q = 0.0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) q += p[a] * Met[a][b] * p[b];
      for (int a = 0; a < 3; ++a) crd[i + 1][a] = p[a] / std::sqrt(q);
    }
    for (int i = 0; i < ntr; ++i)
      for (int a = 0; a < 3; ++a) idxTri[i + 1][a] = tri[i][a];
    res = 1;
  });
  return res;
}

int BallMesh(double3d crd[], int3d idxTri[], int* nbrVer, int* nbrTri, int nbrTheta, int nbrPhi) {
  dravik::detail::latitude_sphere(nbrTheta, nbrPhi, &crd[0][0], &idxTri[0][0], nbrVer, nbrTri);
  return 1;
}

int EvalConstraintLog(double Met[3][3], double3d crd[], int npt, double* diffCtr) {
  for (int i = 0; i < npt; ++i) {
    const double* p = crd[i];
    double q = 0.0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) q += p[a] * Met[a][b] * p[b];
    const double n2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    diffCtr[i] = q + n2 * std::log(n2);
  }
  return 1;
}

double gpk_EvalMetric(int deg, poly3d pol, double met[6]) {
  double res = 0.0;
  dravik::run_entry([&] {
    double M[3][3], R[3][3], D[3][3];
    unpack(met, M);
    Eig3DJacobi(M, R, D);
    const double s[3] = {1 / std::sqrt(D[0][0]), 1 / std::sqrt(D[1][1]), 1 / std::sqrt(D[2][2])};
    std::vector<double2d> node(4097);
    std::vector<double> w(4097);
    int n = 0;
    ini_square_prod(64, 0, kTwoPi, -kHalfPi, kHalfPi, &n, node.data(), w.data());
    auto rot = [&](const double* l, double* out) {
      for (int a = 0; a < 3; ++a) out[a] = R[a][0] * l[0] + R[a][1] * l[1] + R[a][2] * l[2];
    };
    double area = 0.0, sum = 0.0;
    for (int k = 1; k <= n; ++k) {
      const double t = node[k][0], f = node[k][1];
      const double ct = std::cos(t), st = std::sin(t), cf = std::cos(f), sf = std::sin(f);
      const double lx[3] = {ct * cf * s[0], st * cf * s[1], sf * s[2]};
      const double lt[3] = {-st * cf * s[0], ct * cf * s[1], 0.0};
      const double lf[3] = {-ct * sf * s[0], -st * sf * s[1], cf * s[2]};
      double X[3], Xt[3], Xf[3];
      rot(lx, X), rot(lt, Xt), rot(lf, Xf);
      const double c[3] = {Xt[1] * Xf[2] - Xt[2] * Xf[1], Xt[2] * Xf[0] - Xt[0] * Xf[2],
                           Xt[0] * Xf[1] - Xt[1] * Xf[0]};
      const double N = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      area += w[k] * N;
      sum += w[k] * N * std::fabs(EvalPolHorner(3, deg, pol, X));
    }
    res = sum / area;
  });
  return res;
}

double gpk_compareMetric(int nbrMet, double6d AllMet[]) {
  double tot = 0.0;
  for (int i = 0; i < nbrMet; ++i)
    for (int j = i + 1; j < nbrMet; ++j) {
      double Mi[3][3], Mj[3][3], Hi[3][3], Hj[3][3], Ii[3][3], Ij[3][3], T[3][3], A[3][3], B[3][3];
      unpack(AllMet[i], Mi);
      unpack(AllMet[j], Mj);
      half_power(Mi, Hi);
      half_power(Mj, Hj);
      InvMat3D(Hi, Ii);
      InvMat3D(Hj, Ij);
      MatProd3D(Hj, Mi, T);
      MatProd3D(T, Ij, A);
      MatProd3D(Hi, Mj, T);
      MatProd3D(T, Ii, B);
      double e = 0.0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
          const double d = 0.5 * (A[a][b] + B[a][b]) - (a == b ? 1.0 : 0.0);
          e += d * d;
        }
      tot += std::sqrt(e);
    }
  return tot / (nbrMet * (nbrMet - 1) / 2.0);
}

int comp_cont(const void* cont1, const void* cont2) {
  const double a = static_cast<const Constraint_Sort*>(cont1)->Cont;
  const double b = static_cast<const Constraint_Sort*>(cont2)->Cont;
  return a > b ? -1 : (a < b ? 1 : 0);
}

int gpk_simplex_test(int /*argc*/, char** /*argv*/) {
  poly3d pol = AllocPol(2, 3);
  pol[0][3][0] = -15.5351;
  pol[0][2][1] = -999.556;
  pol[0][1][2] = 8028.82;
  pol[0][0][3] = -12846.3;
  poly3d redPol[100];
  for (auto& q : redPol) q = AllocPol(2, 2);
  int3d powPol[100];
  int nbrPol = 0;
  double Met[6] = {0};
  auto release = [&] {
    for (auto& q : redPol) FreePol(2, 2, q);
    FreePol(2, 3, pol);
  };
  dravik::run_entry(
      [&] {
        gpk_PolFactor(2, 3, pol, &nbrPol, redPol, powPol);
        gpk_simplex(2, 3, nbrPol, redPol, Met, 50, 10000, powPol, 2);
        std::printf("  Met %d: %lg %lg %lg\n", 50, Met[0], Met[1], Met[2]);
        double val[2], vec[4];
        eigen2(Met, val, vec);
        std::printf("  Eig %lg %lg\n", val[0], val[1]);
        VisuMetSurf(2, 3, pol, 1, Met, 0, nullptr, "IsoSurf.meshb");
      },
      release);
  release();
  return 0;
}

}  // extern "C"
