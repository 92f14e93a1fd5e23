#include "ruzarezo/element_kernel/reference_submesh.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv,
                       double* b, const int* ldb, int* info);

namespace {

int tri_index(int n, int a, int b) {
  int idx = 1 + a;
  for (int j = 0; j < b; ++j) idx += n + 1 - j;
  return idx;
}

void lattice_points(int dim, int n, double* Crd) {
  for (int c = 0; c <= (dim == 3 ? n : 0); ++c)
    for (int b = 0; b <= n - c; ++b)
      for (int a = 0; a <= n - b - c; ++a) {
        const int p = (dim == 3 ? IdxRefTetMsh(n, a, b, c) : tri_index(n, a, b)) - 1;
        Crd[3 * p] = double(a) / n;
        Crd[3 * p + 1] = double(b) / n;
        if (dim == 3) Crd[3 * p + 2] = double(c) / n;
      }
}

// Walks the cells of the tetrahedron lattice in storage order: cube(A), prisms(B, C) per row,
// corner(T) per layer, then the top tetrahedron.
template <class Cube, class Prisms, class Tet>
void walk_cells(int n, Cube cube, Prisms prisms, Tet tet) {
  auto I = [n](int a, int b, int c) { return IdxRefTetMsh(n, a, b, c); };
  for (int c = 0; c <= n - 2; ++c) {
    for (int b = 0; b <= n - 2 - c; ++b) {
      const int d = n - 2 - c - b, e = n - 1 - c - b;
      for (int a = 0; a <= n - c - b - 3; ++a) {
        const int A[8] = {
            I(a, b, c),     I(a + 1, b, c),     I(a + 1, b + 1, c),     I(a, b + 1, c),
            I(a, b, c + 1), I(a + 1, b, c + 1), I(a + 1, b + 1, c + 1), I(a, b + 1, c + 1)};
        cube(A);
      }
      const int B[6] = {I(d, b, c),     I(e, b, c),     I(d, b + 1, c),
                        I(d, b, c + 1), I(e, b, c + 1), I(d, b + 1, c + 1)};
      const int C[6] = {I(e, b, c),     I(e, b, c + 1),     I(e + 1, b, c),
                        I(d, b + 1, c), I(d, b + 1, c + 1), I(e, b + 1, c)};
      prisms(B, C);
    }
    const int m = n - 1 - c;
    const int T[4] = {I(0, m, c), I(1, m, c), I(0, m + 1, c), I(0, m, c + 1)};
    tet(T);
  }
  const int T[4] = {I(0, 0, n - 1), I(1, 0, n - 1), I(0, 1, n - 1), I(0, 0, n)};
  tet(T);
}

int lattice_round(double v) {
  const double f = std::floor(v);
  return std::fabs(1 + f - v) > std::fabs(f - v) ? static_cast<int>(f) : static_cast<int>(f) + 1;
}

}  // namespace

extern "C" {

int IdxRefTetMsh(int ordTet, int i, int j, int k) {
  const int n = ordTet;
  int idx = 1 + i;
  for (int l = 0; l < k; ++l) idx += (n - l + 1) * (n - l + 2) / 2;
  for (int r = 0; r < j; ++r) idx += n - k - r + 1;
  return idx;
}

void gpk_StatsRefTetMsh(int ordTet, int* nbrVer, int* nbrTet) {
  const int n = ordTet;
  *nbrVer = n < 0 ? 0 : (n + 1) * (n + 2) * (n + 3) / 6;
  *nbrTet = n < 2 ? 1 : n * n * n;
}

void gpk_StatsRefTriMsh(int ordTri, int* nbrVer, int* nbrTri) {
  const int n = ordTri;
  *nbrVer = n < 0 ? 0 : (n + 1) * (n + 2) / 2;
  *nbrTri = n < 0 ? 0 : n * n;
  std::printf("  nbrTri %d\n", *nbrTri);
}

int gpk_RefTriMsh(int ordTri, int* nbrVer, double* Crd, int* nbrTri, int* Tri) {
  const int n = ordTri;
  *nbrVer = *nbrTri = 0;
  if (n < 1) return 1;
  lattice_points(2, n, Crd);
  int t = 0;
  for (int b = 0; b <= n - 1; ++b)
    for (int a = 0; a <= n - b - 1; ++a) {
      int* T = Tri + 3 * t++;
      T[0] = tri_index(n, a, b), T[1] = tri_index(n, a + 1, b), T[2] = tri_index(n, a, b + 1);
      if (a <= n - b - 2) {
        T = Tri + 3 * t++;
        T[0] = tri_index(n, a + 1, b), T[1] = tri_index(n, a + 1, b + 1);
        T[2] = tri_index(n, a, b + 1);
      }
    }
  *nbrVer = (n + 1) * (n + 2) / 2;
  *nbrTri = t;
  return 1;
}

int RefTetMsh(int ordTet, int* nVer, double* Crd, int* nTet, int* Tet, int* nPri, int* Pri,
              int* nOct, int* Oct) {
  const int n = ordTet;
  *nVer = *nTet = *nPri = *nOct = 0;
  if (n < 1) return 1;
  lattice_points(3, n, Crd);
  walk_cells(
      n, [&](const int* A) { std::copy(A, A + 8, Oct + 8 * (*nOct)++); },
      [&](const int* B, const int* C) {
        std::copy(B, B + 6, Pri + 6 * (*nPri)++);
        std::copy(C, C + 6, Pri + 6 * (*nPri)++);
      },
      [&](const int* T) { std::copy(T, T + 4, Tet + 4 * (*nTet)++); });
  *nVer = (n + 1) * (n + 2) * (n + 3) / 6;
  return 1;
}

int gpk_RefTetMshTetras(int ordTet, int* nVer, double* Crd, int* nTet, int* Tet) {
  const int n = ordTet;
  *nVer = *nTet = 0;
  if (n < 1) return 1;
  lattice_points(3, n, Crd);
  auto put = [&](int p, int q, int r, int s) {
    int* t = Tet + 4 * (*nTet)++;
    t[0] = p, t[1] = q, t[2] = r, t[3] = s;
  };
  walk_cells(
      n,
      [&](const int* A) {
        put(A[0], A[1], A[3], A[4]), put(A[1], A[3], A[4], A[5]), put(A[3], A[4], A[5], A[7]);
        put(A[2], A[7], A[5], A[6]), put(A[1], A[2], A[3], A[5]), put(A[2], A[3], A[5], A[7]);
      },
      [&](const int* B, const int* C) {
        put(B[0], B[1], B[2], B[3]), put(B[1], B[2], B[3], B[4]), put(B[2], B[3], B[4], B[5]);
        put(C[0], C[2], C[5], C[1]), put(C[0], C[5], C[3], C[1]), put(C[1], C[5], C[3], C[4]);
      },
      [&](const int* T) { put(T[0], T[1], T[2], T[3]); });
  *nVer = (n + 1) * (n + 2) * (n + 3) / 6;
  return 1;
}

int gpk_RefEntVertexOrder(int dim, int ordTet, int nbrNod, double* GeoTet, double* sol,
                          double* solOut, int* idxEnt) {
  if (dim != 2 && dim != 3)
    dravik::detail::fail_operator("  ##ERROR: gpkRefEntVertexOrder: invalid dimension\n");
  const int n = ordTet;
  for (int i = 0; i < nbrNod; ++i) solOut[i] = 0.0;
  for (int i = 0; i < nbrNod; ++i) {
    int q[3] = {0, 0, 0};
    for (int c = 0; c < dim; ++c) q[c] = lattice_round(GeoTet[i * (dim + 1) + 1 + c] * n);
    const int p = (dim == 3 ? IdxRefTetMsh(n, q[0], q[1], q[2]) : tri_index(n, q[0], q[1])) - 1;
    solOut[p] = sol[i];
    idxEnt[p] = i;
  }
  return 1;
}

static int gpk_GradEntPk_body(int dim, int ordTet, int nbrTetNod, double* GeoTet, int* idxTet,
                              double* CrdTet, int ordSol, int nbrSolNod, double* GeoSol,
                              double* sol, double3d* grd, double3d* grdEle, double* volEle) {
  (void)nbrTetNod;
  if (dim != 2 && dim != 3)
    dravik::detail::fail_operator("  ##ERROR: gpk_GradEntPk: invalid dimension\n");
  const int k = ordSol;
  int nVer = 0, nSub = 0;
  gpk_StatsRefTetMsh(k, &nVer, &nSub);
  std::vector<double> lat(3 * static_cast<size_t>(std::max(nVer, 1)), 0.0);
  std::vector<int> sub(static_cast<size_t>(nSub) * (dim + 1));
  if (dim == 2)
    gpk_RefTriMsh(k, &nVer, lat.data(), &nSub, sub.data());
  else
    gpk_RefTetMshTetras(k, &nVer, lat.data(), &nSub, sub.data());
  if (nVer != nbrSolNod) {
    dravik::detail::say_errorf("## ERROR : wrong number of nodes for a P%d solution\n", ordSol);
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  std::vector<double> val(nbrSolNod);
  std::vector<int> node(nbrSolNod);
  gpk_RefEntVertexOrder(dim, k, nbrSolNod, GeoSol, sol, val.data(), node.data());
  std::vector<poly3d> map(dim);
  for (poly3d& p : map) p = AllocPol(dim, ordTet);
  MapRef2Pk(dim, ordTet, GeoTet, CrdTet, idxTet, map.data());
  std::vector<double> phys(3 * static_cast<size_t>(nVer), 0.0);
  for (int p = 0; p < nVer; ++p)
    for (int c = 0; c < dim; ++c) phys[3 * p + c] = EvalPolHorner(dim, ordTet, map[c], &lat[3 * p]);
  std::vector<double> geo1((dim + 1) * (dim + 1));
  gpk_CreatePkGeometry(dim, 1, geo1.data());
  std::vector<double> sumGrd(3 * static_cast<size_t>(nVer), 0.0), sumVol(nVer, 0.0);
  poly3d lin = AllocPol(dim, 1);
  double pts[12], vals[4];
  int local[4] = {1, 2, 3, 4};
  for (int s = 0; s < nSub; ++s) {
    const int* t = &sub[static_cast<size_t>(s) * (dim + 1)];
    for (int r = 0; r <= dim; ++r) {
      for (int c = 0; c < 3; ++c) pts[3 * r + c] = phys[3 * (t[r] - 1) + c];
      vals[r] = val[t[r] - 1];
    }
    gpk_makePoly(dim, 1, dim + 1, pts, vals, lin);
    const double g[3] = {dim == 2 ? lin[0][1][0] : lin[1][0][0],
                         dim == 2 ? lin[0][0][1] : lin[0][1][0], dim == 2 ? 0.0 : lin[0][0][1]};
    const double w = VolPkEntMsh(dim, 1, geo1.data(), pts, local);
    for (int c = 0; c < 3; ++c) grdEle[s][c] = g[c];
    volEle[s] = w;
    for (int r = 0; r <= dim; ++r) {
      for (int c = 0; c < 3; ++c) sumGrd[3 * (t[r] - 1) + c] += w * g[c];
      sumVol[t[r] - 1] += w;
    }
  }
  for (int p = 0; p < nVer; ++p)
    for (int c = 0; c < 3; ++c) grd[node[p]][c] = sumGrd[3 * p + c] / sumVol[p];
  FreePol(dim, 1, lin);
  for (poly3d p : map) FreePol(dim, ordTet, p);
  return 1;
}

int gpk_GradEntPk(int dim, int ordTet, int nbrTetNod, double* GeoTet, int* idxTet, double* CrdTet,
                  int ordSol, int nbrSolNod, double* GeoSol, double* sol, double3d* grd,
                  double3d* grdEle, double* volEle) {
  int r = 0;
  dravik::run_entry([&] {
    r = gpk_GradEntPk_body(dim, ordTet, nbrTetNod, GeoTet, idxTet, CrdTet, ordSol, nbrSolNod,
                           GeoSol, sol, grd, grdEle, volEle);
  });
  return r;
}

static int gpk_ElementDifferential_body(int dim, int ordDif, int ordTet, int nbrTetNod,
                                        double* GeoTet, int* idxTet, double* CrdMsh, int ordSol,
                                        int nbrSolNod, double* GeoSol, double* sol, poly3d DifEle) {
  if (dim != 2 && dim != 3)
    dravik::detail::fail_operator("  ##ERROR: gpk_ElementDifferential: invalid dimension\n");
  // Without a pass there are no sub-element values to average.
  if (ordDif < 1)
    dravik::detail::fail_operator("  ##ERROR: gpk_ElementDifferential: invalid order\n");
  const int q = ordDif;
  for (int i = 0; i <= q; ++i)
    for (int j = 0; j <= q - i; ++j)
      for (int l = 0; l <= (dim == 3 ? q - i - j : 0); ++l)
        (dim == 3 ? DifEle[i][j][l] : DifEle[0][i][j]) = 0.0;
  int nVer = 0, nSub = 0;
  gpk_StatsRefTetMsh(ordSol, &nVer, &nSub);
  struct Component {
    std::vector<double> val;
    int pw[3];
  };
  std::vector<Component> cur(1);
  cur[0].val.assign(sol, sol + nbrSolNod);
  cur[0].pw[0] = cur[0].pw[1] = cur[0].pw[2] = 0;
  std::vector<double3d> grd(nbrSolNod), grdEle(nSub);
  std::vector<double> volEle(nSub);
  std::vector<double> lastEle;  // per final component: nSub sub-element values
  for (int pass = 1; pass <= q; ++pass) {
    std::vector<Component> next(3 * cur.size());
    if (pass == q) lastEle.assign(next.size() * nSub, 0.0);
    for (size_t e = 0; e < cur.size(); ++e) {
      gpk_GradEntPk(dim, ordTet, nbrTetNod, GeoTet, idxTet, CrdMsh, ordSol, nbrSolNod, GeoSol,
                    cur[e].val.data(), grd.data(), grdEle.data(), volEle.data());
      for (int c = 0; c < 3; ++c) {
        Component& n = next[3 * e + c];
        n.val.resize(nbrSolNod);
        for (int m = 0; m < nbrSolNod; ++m) n.val[m] = grd[m][c];
        for (int d = 0; d < 3; ++d) n.pw[d] = cur[e].pw[d] + (d == c);
        if (pass == q)
          for (int s = 0; s < nSub; ++s) lastEle[(3 * e + c) * nSub + s] = grdEle[s][c];
      }
    }
    cur.swap(next);
  }
  double S = 0;
  for (int s = 0; s < nSub; ++s) S += volEle[s];
  for (size_t j = 0; j < cur.size(); ++j) {
    const int* pw = cur[j].pw;
    if (dim == 2 && pw[2] > 0) continue;
    double& coef = dim == 3 ? DifEle[pw[0]][pw[1]][pw[2]] : DifEle[0][pw[0]][pw[1]];
    for (int s = 0; s < nSub; ++s) coef += lastEle[j * nSub + s] * volEle[s] / S;
  }
  return 1;
}

int gpk_ElementDifferential(int dim, int ordDif, int ordTet, int nbrTetNod, double* GeoTet,
                            int* idxTet, double* CrdMsh, int ordSol, int nbrSolNod, double* GeoSol,
                            double* sol, poly3d DifEle) {
  int r = 0;
  dravik::run_entry([&] {
    r = gpk_ElementDifferential_body(dim, ordDif, ordTet, nbrTetNod, GeoTet, idxTet, CrdMsh, ordSol,
                                     nbrSolNod, GeoSol, sol, DifEle);
  });
  return r;
}

double IntegXk(int ord, double a, double b) {
  if (a > b) dravik::detail::fail_operator("## ERROR : invalid integration interval");
  return (std::pow(b, ord + 1) - std::pow(a, ord + 1)) / (ord + 1);
}

static int InterpLsquare1D_body(int deg, int nNodes, double* Crd, double* sol, double* pol) {
  const int n = deg + 1;
  std::vector<double> mat(static_cast<size_t>(n) * n, 0.0), rhs(n, 0.0);
  for (int i = 0; i + 1 < nNodes; ++i) {
    const double x0 = Crd[i], x1 = Crd[i + 1], s0 = sol[i], s1 = sol[i + 1];
    const double slope = (s1 - s0) / (x1 - x0), inter = (s0 * x1 - s1 * x0) / (x1 - x0);
    for (int m = 0; m <= deg; ++m)
      rhs[m] += slope * IntegXk(m + 1, x0, x1) + inter * IntegXk(m, x0, x1);
    for (int p = 0; p <= deg; ++p)
      for (int q = 0; q <= deg; ++q) mat[p * n + q] += IntegXk(p + q, x0, x1);
    std::printf("Mat\n");
    for (int p = 0; p <= deg; ++p) {
      for (int q = 0; q <= deg; ++q) std::printf("%lf ", mat[p * n + q]);
      std::printf("\n");
    }
    std::printf("Vec ");
    for (int m = 0; m <= deg; ++m) std::printf("%lf ", rhs[m]);
    std::printf("\n");
  }
  // The matrix is symmetric: row-major is column-major.
  std::vector<int> piv(n);
  const int one = 1;
  int info = 0;
  dgesv_(&n, &one, mat.data(), &n, piv.data(), rhs.data(), &n, &info);
  for (int m = 0; m < n; ++m) pol[m] = rhs[m];
  return 1;
}

int InterpLsquare1D(int deg, int nNodes, double* Crd, double* sol, double* pol) {
  int r = 0;
  dravik::run_entry([&] { r = InterpLsquare1D_body(deg, nNodes, Crd, sol, pol); });
  return r;
}

int gpk_libtet_test(int argc, char** argv) {
  (void)argc, (void)argv;
  return 0;
}

}  // extern "C"
