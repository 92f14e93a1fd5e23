#include "ruzarezo/optimal_metric/optimal_metric.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/vertex_differentials.h"
#include "ruzarezo/log_simplex/log_simplex.h"

namespace {

[[noreturn]] void fail(int code) {
  std::fflush(stdout);
  dravik::raise_exit(code);
}

bool usable(double f) { return f > 0 && std::isfinite(f); }

// Owns a run of polynomials of one dimension and degree.
class Polys {
 public:
  Polys(int n, int dim, int deg) : dim_(dim), deg_(deg), p_(n > 0 ? n : 0) {
    for (poly3d& q : p_) q = AllocPol(dim, deg);
  }
  ~Polys() {
    for (poly3d q : p_) FreePol(dim_, deg_, q);
  }
  Polys(const Polys&) = delete;
  Polys& operator=(const Polys&) = delete;
  poly3d* data() { return p_.data(); }
  poly3d operator[](size_t i) const { return p_[i]; }

 private:
  int dim_, deg_;
  std::vector<poly3d> p_;
};

// The eigenvalues floored at 1e-12 in absolute value, then the rebuilt metric.
void floor_eigenvalues(int dim, double* met) {
  double val[3], vec[9];
  gpk_Eigen(dim, met, val, vec);
  for (int j = 0; j < dim; ++j) val[j] = std::fmax(std::fabs(val[j]), 1e-12);
  gpk_GetMetric(dim, val, vec, met);
}

// The signed measure of every element (from 1), measured once for the complexity passes.
std::vector<double> element_measures(int dim, int ordMsh, double* GeoMsh, double* Crd, int nbrEnt,
                                     int* Ent, int nbrNodEnt) {
  std::vector<double> vol(static_cast<size_t>(nbrEnt) + 1, 0.0);
  for (int e = 1; e <= nbrEnt; ++e)
    vol[e] = VolPkEntMsh(dim, ordMsh, GeoMsh, Crd + 3, Ent + static_cast<size_t>(e) * nbrNodEnt);
  return vol;
}

// Complexity of a vertex field: the element measures shared among their vertices, each
// weighted by its density. warn: report negative measures, which then count by magnitude.
double complexity_of(int dim, int ordMsh, double* GeoMsh, const std::vector<double>& vol,
                     int nbrEnt, int* Ent, int nbrNodEnt, const double* Met, bool warn) {
  const int m = 3 * dim - 3;
  double cpx = 0;
  for (int e = 1; e <= nbrEnt; ++e) {
    int* nodes = Ent + static_cast<size_t>(e) * nbrNodEnt;
    double V = vol[e];
    if (warn && V < 0) {
      std::printf("  ## warning : negative volume for element %d\n  Volume %lg\n", e, V);
      std::printf("  indices");
      for (int i = 0; i < 6; ++i) std::printf(" %d", i < nbrNodEnt ? nodes[i] : 0);
      std::printf("\n  ordMes %d\n  Geo\n", ordMsh);
      for (int i = 0; i < 6; ++i)
        std::printf("  %lg %lg %lg\n", GeoMsh[3 * i], GeoMsh[3 * i + 1], GeoMsh[3 * i + 2]);
      V = std::fabs(V);
    }
    double dens = 0;
    for (int j = 0; j <= dim; ++j)
      dens += gpk_GetDens(dim, const_cast<double*>(Met + static_cast<size_t>(nodes[j]) * m));
    cpx += V / (dim + 1) * dens;
  }
  return cpx;
}

void print_matrix_entries(int dim, const double* met, const double* val) {
  std::printf("  Computed Metric ");
  for (int i = 0; i < 3 * dim - 3; ++i) std::printf("%lg ", met[i]);
  std::printf("\n  Eigenvalues ");
  for (int j = 0; j < dim; ++j) std::printf("%lg ", val[j]);
  std::printf("\n");
}

void print_full_matrix(int dim, const double* m, bool hessian) {
  if (dim == 2) {
    std::printf("  m = [%le %le\n       %le %le]\n ", m[0], m[1], m[1], m[2]);
  } else if (hessian) {
    std::printf("  m = [ %le %le %le\n       %le %le %le \n       %le %le %le]\n ", m[0], m[1],
                m[2], m[1], m[3], m[4], m[2], m[4], m[5]);
  } else {
    std::printf(" m = [ %le %le %le \n%le %le %le \n%le %le %le]\n ", m[0], m[1], m[2], m[1], m[3],
                m[4], m[2], m[4], m[5]);
  }
}

// The failure of the local normalisation at a vertex: what the metric and its polynomial were.
[[noreturn]] void complexity_report(int dim, int v, int flag, double f, double* met, int deg,
                                    poly3d pol, bool hessian) {
  double val[3] = {0, 0, 0}, vec[9];
  gpk_Eigen(dim, met, val, vec);
  dravik::detail::say_errorf(
      hessian ? "  ## ERROR: Invalid Hessian complexity at vertex %d verFlg %d \n"
              : "  ## ERROR: Invalid complexity at vertex %d verFlg %d \n",
      v, flag);
  std::printf("  Complexity %lg Determinant %lg \n", f, gpk_GetDet(dim, met));
  std::printf("  Computed Metric\n");
  print_full_matrix(dim, met, hessian);
  std::printf("\n  Eigenvalues ");
  for (int j = 0; j < dim; ++j) std::printf("%lg ", val[j]);
  std::printf("\n  Responsible polynomial: P(x,y) = ");
  PrintPol(dim, deg, pol);
  fail(DRAVIK_EXIT_METRIC);
}

void dump_polys(FILE* f, const char* tag, int dim, int deg, int nbrVer, const Polys& p) {
  if (f == nullptr) return;
  for (int v = 1; v <= nbrVer; ++v) {
    std::fprintf(f, "  %s %d: ", tag, v);
    fPrintPol(f, dim, deg, p[v - 1]);
  }
}

// Metric of one vertex from its (k+1)-th differential pol (degree k+1, k = ordSol): the
// isotropic fall-back when it vanishes (returns true), else the absolute Hessian (k = 1) or
// the log-simplex metric of its factored form, bounded in anisotropy.
bool vertex_metric(int dim, int ordSol, poly3d pol, double beta, double betaPow, double hmax,
                   double maxAni, double* met, Polys& red, std::vector<int3d>& pow) {
  if (gpk_EvalPol(dim, ordSol + 1, pol) < 1e-6) {
    gpk_IsoMet(dim, 1e6, met);
    return true;
  }
  const int m = 3 * dim - 3;
  if (ordSol == 1) {
    gpk_HesToMat(dim, pol, met);
    floor_eigenvalues(dim, met);
    for (int i = 0; i < m; ++i) met[i] *= beta;
  } else {
    int nbrPol = 0;
    gpk_PolFactor(dim, ordSol + 1, pol, &nbrPol, red.data(), pow.data());
    gpk_simplex(dim, ordSol + 1, nbrPol, red.data(), met, 50, hmax, pow.data(), 2);
    for (int i = 0; i < m; ++i) met[i] *= betaPow;
    floor_eigenvalues(dim, met);
  }
  gpk_boundMetAnis(dim, maxAni, met);
  return false;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double seconds_since(double t0) { return now() - t0; }

}  // namespace

namespace dravik::detail {

int compute_pk_metric(int dim, int ordMsh, int ordSol, int nbrVer, double* Crd, int nbrEnt,
                      int* Ent, double* GeoMsh, double* pkSol, double* GeoSol, double* Met,
                      double Lp, double complexity, double hmax, double maxAni, int shkMod,
                      int* shkFlg, int imprim) {
  if (dim != 2 && dim != 3) {
    dravik::detail::say_errorf("  ## ERROR: gpk_ComputePkMet: invalid dimension\n");
    fail(DRAVIK_EXIT_USAGE);
  }
  if (shkMod != 0 && shkMod != 1) {
    dravik::detail::say_errorf("  ## ERROR: gpk_ComputePkMet: invalid shock fitting mod\n");
    fail(DRAVIK_EXIT_USAGE);
  }
  const int k = ordSol, m = 3 * dim - 3;
  const int nbrNodSol = gpk_NbrNodePk(dim, k), nbrNodEnt = gpk_NbrNodePk(dim, ordMsh);
  const size_t nval = static_cast<size_t>(nbrNodSol) * nbrEnt;
  double beta = 0;
  for (size_t i = 0; i < nval; ++i) beta = std::fmax(beta, std::fabs(pkSol[i]));
  // A vanishing solution has no error to control: every vertex takes the isotropic fall-back.
  if (beta == 0) beta = 1;
  const double betaPow = std::pow(beta, 2.0 / (k + 1));
  std::vector<double> sol(nval);
  for (size_t i = 0; i < nval; ++i) sol[i] = pkSol[i] / beta;

  double t0 = now();
  // Regular elements (all of them outside shock mode) with their solution, packed from 0.
  std::vector<int> regEnt, verFlg(static_cast<size_t>(nbrVer) + 1, 0);
  std::vector<double> regSol, p1Sol;
  int nbrReg = nbrEnt;
  int* regIdx = Ent + nbrNodEnt;
  double* regVal = sol.data();
  if (shkMod == 1) {
    nbrReg = 0;
    p1Sol.resize(static_cast<size_t>(dim + 1) * nbrEnt);
    for (int e = 1; e <= nbrEnt; ++e) {
      const int* nodes = Ent + static_cast<size_t>(e) * nbrNodEnt;
      const double* s = &sol[static_cast<size_t>(e - 1) * nbrNodSol];
      for (int j = 0; j <= dim; ++j) p1Sol[static_cast<size_t>(e - 1) * (dim + 1) + j] = s[j];
      if (shkFlg[e] > 0) {
        for (int j = 0; j <= dim; ++j) verFlg[nodes[j]] = 1;
      } else if (shkFlg[e] == 0) {
        regEnt.insert(regEnt.end(), nodes, nodes + nbrNodEnt);
        regSol.insert(regSol.end(), s, s + nbrNodSol);
        ++nbrReg;
      }
    }
    regIdx = regEnt.data();
    regVal = regSol.data();
  }

  Polys polDif(nbrVer, dim, k), polGrdDif(nbrVer, dim, k + 1);
  gpk_DiffSolPkMesh(dim, ordMsh, nbrVer, nbrReg, nbrNodEnt, GeoMsh, Crd + 3, regIdx, k, nbrNodSol,
                    GeoSol, regVal, polDif.data(), 0, nullptr);
  FILE* dbg = imprim >= 3 ? std::fopen("debug.txt", "w+") : nullptr;
  if (dbg != nullptr) std::fprintf(dbg, "  polDifs\n");
  dump_polys(dbg, "ver", dim, k, nbrVer, polDif);
  Polys polGrd(shkMod == 1 ? nbrVer : 0, dim, 1), polHes(shkMod == 1 ? nbrVer : 0, dim, 2);
  std::vector<double> MetHes;
  if (shkMod == 1) {
    double geo1[16];
    gpk_CreatePkGeometry(dim, 1, geo1);
    gpk_DiffSolPkMesh(dim, ordMsh, nbrVer, nbrEnt, nbrNodEnt, GeoMsh, Crd + 3, Ent + nbrNodEnt, 1,
                      dim + 1, geo1, p1Sol.data(), polGrd.data(), 0, nullptr);
    gpk_GradDiffMsh(dim, ordMsh, nbrVer, nbrEnt, nbrNodEnt, GeoMsh, Crd + 3, Ent + nbrNodEnt, 1,
                    dim + 1, polGrd.data(), polHes.data());
    dump_polys(dbg, "grd", 2, 1, nbrVer, polGrd);
    dump_polys(dbg, "hes", 2, 2, nbrVer, polHes);
    MetHes.assign(static_cast<size_t>(nbrVer + 1) * m, 0.0);
  }
  std::printf("  Computing the k-th differential %lg (s)\n", seconds_since(t0));
  t0 = now();
  gpk_GradDiffMsh(dim, ordMsh, nbrVer, nbrReg, nbrNodEnt, GeoMsh, Crd + 3, regIdx, k, nbrNodSol,
                  polDif.data(), polGrdDif.data());
  if (dbg != nullptr) {
    std::fprintf(dbg, "  polGrdDifs\n");
    dump_polys(dbg, "ver", dim, k + 1, nbrVer, polGrdDif);
    std::fclose(dbg);
  }
  std::printf("  Computing the k+1-th differential %lg (s)\n", seconds_since(t0));

  t0 = now();
  const int nbrFac = dim == 2 ? k + 1 : (k + 2) * (k + 3) / 2;
  Polys red(nbrFac, dim, 2);
  std::vector<int3d> pow(nbrFac);
  int nbrIso = 0;
  for (int v = 1; v <= nbrVer; ++v) {
    nbrIso += vertex_metric(dim, k, polGrdDif[v - 1], beta, betaPow, hmax, maxAni,
                            Met + static_cast<size_t>(v) * m, red, pow);
    if (shkMod == 1)
      nbrIso += vertex_metric(dim, 1, polHes[v - 1], beta, beta, hmax, maxAni,
                              &MetHes[static_cast<size_t>(v) * m], red, pow);
  }
  std::printf("  Computing optimal metric field %lg (s)\n", seconds_since(t0));
  std::printf("  Proportion of isotropic metrics: %lg\n",
              nbrVer > 0 ? static_cast<double>(nbrIso) / nbrVer : 0.0);

  // The measures serve the shock report and the complexities: timed with the normalisation.
  t0 = now();
  const std::vector<double> vol =
      element_measures(dim, ordMsh, GeoMsh, Crd, nbrEnt, Ent, nbrNodEnt);
  if (shkMod == 1) {
    double V = 0, V1 = 0;
    for (int e = 1; e <= nbrEnt; ++e) {
      const double ve = vol[e];
      V += ve;
      if (shkFlg[e] > 0) V1 += ve;
    }
    std::printf("  Volume of the P1 interpolated domain %lg\n", V1);
    std::printf("  Volume of the Pk interpolated domain %lg\n", V - V1);
  }

  for (int v = 1; v <= nbrVer; ++v) {
    double* met = Met + static_cast<size_t>(v) * m;
    double val[3], vec[9];
    gpk_Eigen(dim, met, val, vec);
    if (val[0] <= 0 || val[1] <= 0 || (dim == 3 && val[2] <= 0)) {
      dravik::detail::say_errorf("  ## ERROR: Metric %d has negative eigenvalues\n", v);
      print_matrix_entries(dim, met, val);
      std::printf(dim == 2 ? "  Responsible polynomial: P(x,y) = "
                           : "  Responsible polynomial: P(x,y,z) = ");
      if (verFlg[v] != 0)
        PrintPol(dim, 2, polHes[v - 1]);
      else
        PrintPol(dim, k + 1, polGrdDif[v - 1]);
      fail(DRAVIK_EXIT_METRIC);
    }
    const double f = 1.0 / std::pow(gpk_GetDet(dim, met), 1.0 / ((k + 1) * Lp + dim));
    if (!usable(f)) complexity_report(dim, v, verFlg[v], f, met, k + 1, polGrdDif[v - 1], false);
    for (int j = 0; j < dim; ++j) val[j] = std::fabs(val[j]) * f;
    gpk_GetMetric(dim, val, vec, met);
    if (shkMod == 1) {
      double* mh = &MetHes[static_cast<size_t>(v) * m];
      const double f1 = 1.0 / std::pow(gpk_GetDet(dim, mh), 1.0 / (2 * Lp + dim));
      if (!usable(f1)) complexity_report(dim, v, verFlg[v], f1, mh, 2, polHes[v - 1], true);
      for (int i = 0; i < m; ++i) mh[i] *= f1;
    }
  }
  if (shkMod == 1)
    for (int v = 1; v <= nbrVer; ++v)
      if (verFlg[v] == 1)
        for (int i = 0; i < m; ++i)
          Met[static_cast<size_t>(v) * m + i] = MetHes[static_cast<size_t>(v) * m + i];

  double cpx = complexity_of(dim, ordMsh, GeoMsh, vol, nbrEnt, Ent, nbrNodEnt, Met, true);
  std::printf("\n  Complexity before normalization %lg \n", cpx);
  double cpxP1 = 0;
  if (shkMod == 1) {
    cpxP1 = complexity_of(dim, ordMsh, GeoMsh, vol, nbrEnt, Ent, nbrNodEnt, MetHes.data(), true);
    std::printf("  P1 complexity before normalization %lg \n", cpxP1);
  }
  const double alpha = std::pow(complexity / cpx, 2.0 / dim);
  if (!usable(alpha)) {
    dravik::detail::say_errorf(
        "  ## ERROR: gpk_ComputePkMet: the metric field has no complexity to scale\n");
    fail(DRAVIK_EXIT_METRIC);
  }
  for (int v = 1; v <= nbrVer; ++v)
    for (int i = 0; i < m; ++i) Met[static_cast<size_t>(v) * m + i] *= alpha;
  cpx = complexity_of(dim, ordMsh, GeoMsh, vol, nbrEnt, Ent, nbrNodEnt, Met, false);
  std::printf("  Normalizing the metric field %lg (s)\n", seconds_since(t0));
  std::printf("  Complexity                   %lg \n", cpx);
  // A request the doubles cannot scale to: the sizes overflow or vanish.
  if (!usable(cpx)) {
    dravik::detail::say_errorf(
        "  ## ERROR: gpk_ComputePkMet: the metric field cannot be scaled to complexity %lg\n",
        complexity);
    fail(DRAVIK_EXIT_METRIC);
  }
  if (shkMod == 1) {
    cpxP1 = complexity_of(dim, ordMsh, GeoMsh, vol, nbrEnt, Ent, nbrNodEnt, MetHes.data(), false);
    std::printf("  P1 Complexity                %lg\n", cpxP1);
  }
  return 1;
}

}  // namespace dravik::detail

extern "C" {

int gpk_ComputePkMet(int dim, int ordMsh, int ordSol, int nbrVer, double* Crd, int nbrEnt, int* Ent,
                     double* GeoMsh, double* pkSol, double* GeoSol, double* Met, double Lp,
                     double complexity, double hmax, double maxAni, int shkMod, int* shkFlg) {
  dravik::run_entry([&] {
    dravik::detail::compute_pk_metric(dim, ordMsh, ordSol, nbrVer, Crd, nbrEnt, Ent, GeoMsh, pkSol,
                                      GeoSol, Met, Lp, complexity, hmax, maxAni, shkMod, shkFlg, 0);
  });
  return 1;
}

double gpk_GetDet(int dim, double* met) {
  if (dim == 2) return met[0] * met[2] - met[1] * met[1];
  if (dim == 3)
    return met[0] * (met[3] * met[5] - met[4] * met[4]) -
           met[1] * (met[1] * met[5] - met[4] * met[2]) +
           met[2] * (met[1] * met[4] - met[3] * met[2]);
  return 0;
}

double gpk_GetDens(int dim, double* met) {
  if (dim != 2 && dim != 3) return 0;
  return std::sqrt(std::fabs(gpk_GetDet(dim, met)));
}

void gpk_IsoMet(int dim, double length, double* Met) {
  const double l = 1.0 / (length * length);
  if (dim == 2) {
    Met[0] = l, Met[1] = 0, Met[2] = l;
  } else if (dim == 3) {
    Met[0] = l, Met[1] = Met[2] = 0, Met[3] = l, Met[4] = 0, Met[5] = l;
  } else {
    std::printf("  ##ERROR: gpk_EvalPol: invalid dimension\n");
    fail(DRAVIK_EXIT_USAGE);
  }
}

void gpk_HesToMat(int dim, poly3d Hes, double* Mat) {
  if (dim == 2) {
    Mat[0] = Hes[0][2][0], Mat[1] = 0.5 * Hes[0][1][1], Mat[2] = Hes[0][0][2];
  } else if (dim == 3) {
    Mat[0] = Hes[2][0][0], Mat[1] = 0.5 * Hes[1][1][0], Mat[2] = 0.5 * Hes[1][0][1];
    Mat[3] = Hes[0][2][0], Mat[4] = 0.5 * Hes[0][1][1], Mat[5] = Hes[0][0][2];
  }
}

void gpk_boundMetAnis(int dim, double maxAni, double* Met) {
  double val[3], vec[9], h[3];
  gpk_Eigen(dim, Met, val, vec);
  double hmin = 1e300;
  for (int j = 0; j < dim; ++j) h[j] = 1.0 / std::sqrt(val[j]), hmin = std::fmin(hmin, h[j]);
  for (int j = 0; j < dim; ++j)
    if (h[j] / hmin > maxAni) h[j] = maxAni * hmin, val[j] = 1.0 / (h[j] * h[j]);
  gpk_GetMetric(dim, val, vec, Met);
}

int gpk_boundMetric(int dim, double* Met, double hmax, double maxAni) {
  double val[3], vec[9], h[2];
  gpk_Eigen(dim, Met, val, vec);
  for (int j = 0; j < dim; ++j)
    if (val[j] <= 0) {
      dravik::detail::say_errorf("  ## ERROR: gpk_boundMetric: non positive eigenvalue %lg\n",
                                 val[j]);
      fail(DRAVIK_EXIT_METRIC);
    }
  int res = 0;
  h[0] = 1.0 / std::sqrt(val[0]), h[1] = 1.0 / std::sqrt(val[1]);
  const double hmin = std::fmin(h[0], h[1]);
  for (int j = 0; j < 2; ++j)
    if (h[j] / hmin > maxAni) h[j] = maxAni * hmin, val[j] = 1.0 / (h[j] * h[j]), res = 3;
  for (int j = 0; j < 2; ++j)
    if (val[j] < 1.0 / (hmax * hmax)) val[j] = 1.0 / (hmax * hmax), res = 2;
  if (res != 0) gpk_GetMetric(dim, val, vec, Met);
  return res;
}

}  // extern "C"
