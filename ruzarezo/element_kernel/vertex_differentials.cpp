#include "ruzarezo/element_kernel/vertex_differentials.h"

#include <array>
#include <cmath>
#include <vector>

#include "ruzarezo/element_kernel/element_maps.h"

namespace {

// One element as both forms see it: its node coordinates copied in local order (reached through
// the local numbers 1..n) and the global numbers of its nodes.
struct LocalElement {
  int n = 0;
  std::vector<double> crd;
  std::vector<int> local, global;
  explicit LocalElement(int nodes) : n(nodes), crd(3 * nodes), local(nodes), global(nodes) {
    for (int m = 0; m < nodes; ++m) local[m] = m + 1;
  }
  void from_flat(const double* CrdMsh, const int* idx) {
    for (int m = 0; m < n; ++m) {
      global[m] = idx[m];
      for (int c = 0; c < 3; ++c) crd[3 * m + c] = CrdMsh[3 * static_cast<long>(idx[m] - 1) + c];
    }
  }
  void from_records(int nbrVer, double* CrdIni, double* CrdEnd, int* idx) {
    for (int m = 0; m < n; ++m) global[m] = idx[m];
    gpk_getLocalCrd(nbrVer, CrdIni, CrdEnd, n, reinterpret_cast<double3d*>(crd.data()), idx);
  }
};

// The coefficients of degree exactly k, in the order i outermost, then j (x^i y^j z^(k-i-j) in
// three variables, x^i y^(k-i) in two).
template <class F>
void for_each_top(int dim, int k, F&& f) {
  if (dim == 2)
    for (int i = 0; i <= k; ++i) f(0, i, k - i);
  else
    for (int i = 0; i <= k; ++i)
      for (int j = 0; j <= k - i; ++j) f(i, j, k - i - j);
}

double& top(int dim, poly3d p, int i, int j, int l) { return dim == 2 ? p[0][j][l] : p[i][j][l]; }

int element_differential(int dim, int ordTet, double* GeoTet, double* crd, int* idx, int ordSol,
                         int nbrSolNod, double* GeoSol, double* sol, poly3d polDif) {
  if ((dim != 2 && dim != 3) || ordSol < 0) return 1;
  std::vector<poly3d> map(dim);
  for (poly3d& p : map) p = AllocPol(dim, ordTet);
  MapRef2Pk(dim, ordTet, GeoTet, crd, idx, map.data());
  std::vector<double> pts(3 * static_cast<size_t>(nbrSolNod), 0.0);
  for (int m = 0; m < nbrSolNod; ++m) {
    double ref[3] = {0, 0, 0};
    for (int c = 0; c < dim; ++c) ref[c] = GeoSol[m * (dim + 1) + 1 + c];
    for (int c = 0; c < dim; ++c) pts[3 * m + c] = EvalPolHorner(dim, ordTet, map[c], ref);
  }
  poly3d interp = AllocPol(dim, ordSol);
  gpk_makePoly(dim, ordSol, nbrSolNod, pts.data(), sol, interp);
  for (int i = 0; i <= ordSol; ++i)
    for (int j = 0; j <= ordSol - i; ++j) {
      if (dim == 2) polDif[0][i][j] = i + j == ordSol ? interp[0][i][j] : 0.0;
      if (dim == 3)
        for (int l = 0; l <= ordSol - i - j; ++l)
          polDif[i][j][l] = i + j + l == ordSol ? interp[i][j][l] : 0.0;
    }
  FreePol(dim, ordSol, interp);
  for (poly3d p : map) FreePol(dim, ordTet, p);
  return 1;
}

// The vertex average shared by both forms; element(e, el) fills el and returns its values.
template <class Element>
void average_differentials(int dim, int ordMsh, int nbrVer, int nbrEnt, int nbrNodEnt,
                           double* GeoMsh, int ordSol, int nbrSolNod, double* GeoSol,
                           poly3d* polDif, Element element, bool (*skip)(const int*, int),
                           const int* flg) {
  if ((dim != 2 && dim != 3) || ordSol < 0) return;
  std::vector<double> volNei(static_cast<size_t>(nbrVer) + 1, 0.0);
  poly3d dif = AllocPol(dim, ordSol);
  LocalElement el(nbrNodEnt);
  for (int e = 0; e < nbrEnt; ++e) {
    if (skip(flg, e)) continue;
    double* sol = element(e, el);
    element_differential(dim, ordMsh, GeoMsh, el.crd.data(), el.local.data(), ordSol, nbrSolNod,
                         GeoSol, sol, dif);
    const double w = std::fabs(VolPkEntMsh(dim, ordMsh, GeoMsh, el.crd.data(), el.local.data()));
    for (int r = 0; r <= dim; ++r) {
      const int v = el.global[r];
      for_each_top(dim, ordSol, [&](int i, int j, int l) {
        top(dim, polDif[v - 1], i, j, l) += w * top(dim, dif, i, j, l);
      });
      volNei[v] += w;
    }
  }
  for (int v = 1; v <= nbrVer; ++v)
    if (volNei[v] > 0)
      for_each_top(dim, ordSol,
                   [&](int i, int j, int l) { top(dim, polDif[v - 1], i, j, l) /= volNei[v]; });
  FreePol(dim, ordSol, dif);
}

bool never(const int*, int) { return false; }

// The vertex gradients shared by both forms; values(e, r, s) is field s at vertex r of e.
template <class Element, class Values>
void vertex_gradients(int dim, int ordMsh, int nbrVer, int nbrEnt, int nbrNodEnt, double* GeoMsh,
                      int nbrSol, double3d* Grd, double tol, Element element, Values values) {
  if (dim != 2 && dim != 3) return;
  for (size_t g = 0; g < static_cast<size_t>(nbrVer) * nbrSol; ++g)
    Grd[g][0] = Grd[g][1] = Grd[g][2] = 0.0;
  std::vector<double> volNei(static_cast<size_t>(nbrVer) + 1, 0.0);
  std::vector<poly3d> lin(nbrSol);
  for (poly3d& p : lin) p = AllocPol(dim, 1);
  std::vector<double> rhs(static_cast<size_t>(nbrSol) * (dim + 1));
  LocalElement el(nbrNodEnt);
  for (int e = 0; e < nbrEnt; ++e) {
    element(e, el);
    const double w = VolPkEntMsh(dim, ordMsh, GeoMsh, el.crd.data(), el.local.data());
    for (int r = 0; r <= dim; ++r) volNei[el.global[r]] += w;
    for (int s = 0; s < nbrSol; ++s)
      for (int r = 0; r <= dim; ++r) rhs[static_cast<size_t>(s) * (dim + 1) + r] = values(e, r, s);
    dravik::detail::interpolate_many(dim, 1, dim + 1, el.crd.data(), nbrSol, rhs.data(),
                                     lin.data());
    for (int s = 0; s < nbrSol; ++s) {
      const double a[3] = {dim == 2 ? lin[s][0][1][0] : lin[s][1][0][0],
                           dim == 2 ? lin[s][0][0][1] : lin[s][0][1][0],
                           dim == 2 ? 0.0 : lin[s][0][0][1]};
      for (int r = 0; r <= dim; ++r)
        for (int c = 0; c < dim; ++c)
          if (std::fabs(a[c]) > tol)
            Grd[static_cast<size_t>(el.global[r] - 1) * nbrSol + s][c] += w * a[c];
    }
  }
  for (int v = 1; v <= nbrVer; ++v)
    if (volNei[v] != 0)
      for (int s = 0; s < nbrSol; ++s)
        for (int c = 0; c < dim; ++c) Grd[static_cast<size_t>(v - 1) * nbrSol + s][c] /= volNei[v];
  for (poly3d p : lin) FreePol(dim, 1, p);
}

// The (k+1)-th differential from the vertex k-th ones, both forms: slots element slots per
// element, grad(solDif, Grd) the gradient step.
template <class Vertex, class Grad>
void gradient_of_differentials(int dim, int nbrVer, int nbrEnt, int slots, int ordSol,
                               poly3d* polDif, poly3d* polGrdDif, Vertex vertex, Grad grad) {
  if ((dim != 2 && dim != 3) || ordSol < 0) return;
  std::vector<std::array<int, 3>> pow;
  for_each_top(dim, ordSol, [&](int i, int j, int l) {
    // In two variables the exponents are (j, l) of the layout: x^j y^l.
    pow.push_back(dim == 2 ? std::array<int, 3>{j, l, 0} : std::array<int, 3>{i, j, l});
  });
  const int nbrSolDif = static_cast<int>(pow.size());
  std::vector<double> solDif(static_cast<size_t>(nbrEnt) * slots * nbrSolDif, 0.0);
  for (int e = 0; e < nbrEnt; ++e)
    for (int r = 0; r <= dim; ++r) {
      const int v = vertex(e, r);
      for (int m = 0; m < nbrSolDif; ++m)
        solDif[(static_cast<size_t>(e) * slots + r) * nbrSolDif + m] =
            dim == 2 ? polDif[v - 1][0][pow[m][0]][pow[m][1]]
                     : polDif[v - 1][pow[m][0]][pow[m][1]][pow[m][2]];
    }
  std::vector<double3d> GrdDif(static_cast<size_t>(nbrVer) * nbrSolDif);
  grad(solDif.data(), nbrSolDif, GrdDif.data());
  const int k1 = ordSol + 1;
  for (int v = 1; v <= nbrVer; ++v) {
    poly3d q = polGrdDif[v - 1];
    for (int i = 0; i <= k1; ++i)
      for (int j = 0; j <= k1 - i; ++j)
        for (int l = 0; l <= (dim == 3 ? k1 - i - j : 0); ++l)
          (dim == 3 ? q[i][j][l] : q[0][i][j]) = 0.0;
    for (int m = 0; m < nbrSolDif; ++m) {
      const double* g = GrdDif[static_cast<size_t>(v - 1) * nbrSolDif + m];
      const int i = pow[m][0], j = pow[m][1], l = pow[m][2];
      if (dim == 2) {
        q[0][i + 1][j] += g[0];
        q[0][i][j + 1] += g[1];
      } else {
        q[i + 1][j][l] += g[0];
        q[i][j + 1][l] += g[1];
        q[i][j][l + 1] += g[2];
      }
    }
  }
}

}  // namespace

extern "C" {

int DiffTetMsh(int dim, int ordTet, int nbrTetNod, double* GeoTet, double* CrdMsh, int* idxTet,
               int ordSol, int nbrSolNod, double* GeoSol, double* sol, poly3d polDif) {
  (void)nbrTetNod;
  return element_differential(dim, ordTet, GeoTet, CrdMsh, idxTet, ordSol, nbrSolNod, GeoSol, sol,
                              polDif);
}

int DiffTetMsh2(int dim, int ordTet, int nbrTetNod, double* GeoTet, double* CrdMsh, int* idxTet,
                int ordSol, int nbrSolNod, double* GeoSol, double* sol, poly3d polDif) {
  return DiffTetMsh(dim, ordTet, nbrTetNod, GeoTet, CrdMsh, idxTet, ordSol, nbrSolNod, GeoSol, sol,
                    polDif);
}

int gpk_DiffSolPkMesh(int dim, int ordMsh, int nbrVer, int nbrTet, int nbrTetNod, double* GeoMsh,
                      double* CrdMsh, int* idxTet, int ordSol, int nbrSolNod, double* GeoSol,
                      double* sol, poly3d* polDif, int Shk, int* flgTet) {
  bool (*skip)(const int*, int) = never;
  if (Shk == 1)
    skip = [](const int* f, int e) { return f[e] != 0; };
  else if (Shk != 0)
    skip = [](const int*, int) { return true; };
  average_differentials(
      dim, ordMsh, nbrVer, nbrTet, nbrTetNod, GeoMsh, ordSol, nbrSolNod, GeoSol, polDif,
      [&](int e, LocalElement& el) {
        el.from_flat(CrdMsh, idxTet + static_cast<size_t>(e) * nbrTetNod);
        return sol + static_cast<size_t>(e) * nbrSolNod;
      },
      skip, flgTet);
  return 1;
}

int gpk2_DiffSolPkMesh(int dim, int ordMsh, int nbrVer, double* CrdIni, double* CrdEnd, int nbrEnt,
                       int* EntIni, int* EntEnd, int nbrNodEnt, double* GeoMsh, int ordSol,
                       int nbrNodSol, double* solIni, double* solEnd, double* GeoSol,
                       poly3d* polDif) {
  average_differentials(
      dim, ordMsh, nbrVer, nbrEnt, nbrNodEnt, GeoMsh, ordSol, nbrNodSol, GeoSol, polDif,
      [&](int e, LocalElement& el) {
        el.from_records(nbrVer, CrdIni, CrdEnd, gpk_getIndex(nbrEnt, EntIni, EntEnd, e));
        return gpk_getDouble(nbrEnt, solIni, solEnd, e);
      },
      never, nullptr);
  return 1;
}

int GradMshPk(int dim, int ordMsh, int nbrVer, int nbrTet, int nbrTetNod, double* GeoMsh,
              double* CrdMsh, int* idxTet, int nbrSolNod, int nbrSol, double* sol, double3d* Grd) {
  vertex_gradients(
      dim, ordMsh, nbrVer, nbrTet, nbrTetNod, GeoMsh, nbrSol, Grd, 0.0001,
      [&](int e, LocalElement& el) {
        el.from_flat(CrdMsh, idxTet + static_cast<size_t>(e) * nbrTetNod);
      },
      [&](int e, int r, int s) {
        return sol[(static_cast<size_t>(e) * nbrSolNod + r) * nbrSol + s];
      });
  return 1;
}

int gpk_GradMshPk(int dim, int ordMsh, int nbrVer, int nbrEnt, int nbrNodEnt, double* GeoMsh,
                  double* CrdIni, double* CrdEnd, int* EntIni, int* EntEnd, int nbrNodSol,
                  int nbrSol, double* sol, double3d* Grd, double tol) {
  vertex_gradients(
      dim, ordMsh, nbrVer, nbrEnt, nbrNodEnt, GeoMsh, nbrSol, Grd, tol,
      [&](int e, LocalElement& el) {
        el.from_records(nbrVer, CrdIni, CrdEnd, gpk_getIndex(nbrEnt, EntIni, EntEnd, e));
      },
      [&](int e, int r, int s) {
        return sol[(static_cast<size_t>(e) * nbrNodSol + r) * nbrSol + s];
      });
  return 1;
}

int gpk_GradDiffMsh(int dim, int ordMsh, int nbrVer, int nbrTet, int nbrTetNod, double* GeoMsh,
                    double* CrdMsh, int* idxTet, int ordSol, int nbrSolNod, poly3d* polDif,
                    poly3d* polGrdDif) {
  gradient_of_differentials(
      dim, nbrVer, nbrTet, nbrSolNod, ordSol, polDif, polGrdDif,
      [&](int e, int r) { return idxTet[static_cast<size_t>(e) * nbrTetNod + r]; },
      [&](double* solDif, int nbrSolDif, double3d* GrdDif) {
        GradMshPk(dim, ordMsh, nbrVer, nbrTet, nbrTetNod, GeoMsh, CrdMsh, idxTet, nbrSolNod,
                  nbrSolDif, solDif, GrdDif);
      });
  return 1;
}

int gpk2_GradDiffMsh(int dim, int ordMsh, int nbrVer, int nbrEnt, int nbrNodEnt, double* GeoMsh,
                     double* CrdIni, double* CrdEnd, int* EntIni, int* EntEnd, int ordSol,
                     poly3d* polDif, poly3d* polGrdDif, double tol) {
  const int slots = gpk_NbrNodePk(dim, ordSol);
  gradient_of_differentials(
      dim, nbrVer, nbrEnt, slots, ordSol, polDif, polGrdDif,
      [&](int e, int r) { return gpk_getIndex(nbrEnt, EntIni, EntEnd, e)[r]; },
      [&](double* solDif, int nbrSolDif, double3d* GrdDif) {
        gpk_GradMshPk(dim, ordMsh, nbrVer, nbrEnt, nbrNodEnt, GeoMsh, CrdIni, CrdEnd, EntIni,
                      EntEnd, slots, nbrSolDif, solDif, GrdDif, tol);
      });
  return 1;
}

}  // extern "C"
