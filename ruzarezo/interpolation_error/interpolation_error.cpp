#include "ruzarezo/interpolation_error/interpolation_error.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/quadrature.h"
#include "ruzarezo/element_kernel/reference_submesh.h"
#include "trellio/trellio.h"
#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_interface.h"

namespace {

// One output file, written whole or not at all; a failure ends the run naming the file.
class Output {
 public:
  Output(const std::string& name, int dim)
      : name_(name), h_(ZmfOpenMesh(name.c_str(), ZmfWrite, 2, dim)) {
    if (h_ <= 0) fail();
  }
  ~Output() {
    if (h_ > 0) ZmfAbortMesh(h_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  int64_t h() const { return h_; }
  void check(bool ok) {
    if (!ok) fail();
  }
  void close() {
    const int64_t h = h_;
    h_ = 0;
    if (ZmfCloseMesh(h) != 1) fail();
  }

 private:
  [[noreturn]] void fail() {
    if (h_ > 0) ZmfAbortMesh(h_);
    h_ = 0;
    dravik::detail::say_errorf("  ## ERROR: unable to write %s\n", name_.c_str());
    std::fflush(stdout);
    dravik::raise_write_failure(name_.c_str());
  }
  std::string name_;
  int64_t h_;
};

// d^p over the whole numbers 1..p.
double whole_power(double d, double p) {
  double t = 1.0;
  for (int i = 1; i <= p; ++i) t *= d;
  return t;
}

std::vector<poly3d> alloc_polys(int n, int dim, int deg) {
  std::vector<poly3d> v(n);
  for (poly3d& q : v) q = AllocPol(dim, deg);
  return v;
}

void free_polys(std::vector<poly3d>& v, int dim, int deg) {
  for (poly3d q : v) FreePol(dim, deg, q);
}

// Physical places of the solution nodes under the element map (three reals each).
void map_nodes(int dim, int ord, const std::vector<poly3d>& map, int n, const double* GeoSol,
               std::vector<double>& pts) {
  pts.assign(3 * static_cast<size_t>(n), 0.0);
  for (int m = 0; m < n; ++m) {
    double ref[3] = {0, 0, 0};
    for (int c = 0; c < dim; ++c) ref[c] = GeoSol[m * (dim + 1) + 1 + c];
    for (int c = 0; c < dim; ++c) pts[3 * m + c] = EvalPolHorner(dim, ord, map[c], ref);
  }
}

}  // namespace

extern "C" {

static double gpk_InterpErrorLp_body(int dim, int ifun, double p, int ordMsh, int nbrVer,
                                     int nbrTet, int nbrTetNod, double* GeoTet, int* idxTet,
                                     double* CrdMsh, int ordSol, int nbrSolNod, double* GeoSol,
                                     double* sol, int norder, double* vol, int shkMod, int* flg,
                                     double* errP1, double* voluP1, const char* OutNam) {
  *vol = *errP1 = *voluP1 = 0.0;
  std::vector<int> flag(nbrTet, 0);
  for (int e = 0; shkMod != 0 && e < nbrTet; ++e) flag[e] = flg[e];
  std::vector<double> xyz, wgt;
  const int ng = dravik::detail::reference_rule(dim, norder, xyz, wgt);
  std::vector<poly3d> map = alloc_polys(dim, dim, ordMsh);
  poly3d high = AllocPol(dim, ordSol), low = AllocPol(dim, 1);
  std::vector<double> pts, errEle(nbrTet, 0.0);
  double E = 0, M = 0, val[3];
  int worst = 0;
  for (int e = 0; e < nbrTet; ++e) {
    int* nodes = idxTet + static_cast<size_t>(e) * nbrTetNod;
    double* s = sol + static_cast<size_t>(e) * nbrSolNod;
    MapRef2Pk(dim, ordMsh, GeoTet, CrdMsh, nodes, map.data());
    map_nodes(dim, ordMsh, map, nbrSolNod, GeoSol, pts);
    const bool flagged = flag[e] != 0;
    if (flagged)
      gpk_makePoly(dim, 1, dim + 1, pts.data(), s, low);
    else
      gpk_makePoly(dim, ordSol, nbrSolNod, pts.data(), s, high);
    double S = 0;
    for (int g = 0; g < ng; ++g) {
      double* xi = &xyz[static_cast<size_t>(g) * dim];
      double x[3] = {0, 0, 0};
      for (int c = 0; c < dim; ++c) x[c] = EvalPolHorner(dim, ordMsh, map[c], xi);
      const double u =
          flagged ? EvalPolHorner(dim, 1, low, x) : EvalPolHorner(dim, ordSol, high, x);
      const double d = std::fabs(gpk_anafun(dim, ifun, x, val, nullptr) - u);
      S += std::fabs(JacPkEntPol(dim, ordMsh, map.data(), xi)) * wgt[g] * whole_power(d, p);
    }
    errEle[e] = std::pow(S, 1.0 / p);
    const double measure = VolPkEntMsh(dim, ordMsh, GeoTet, CrdMsh, nodes);
    *vol += measure;
    if (flagged) *errP1 += S, *voluP1 += measure;
    E += S;
    if (S > M) M = S, worst = e + 1;
  }
  *errP1 = std::pow(*errP1, 1.0 / p);
  std::printf("  maxErr %lg at element %d Flg %d\n", M, worst, worst > 0 ? flag[worst - 1] : 0);
  free_polys(map, dim, ordMsh);
  FreePol(dim, ordSol, high);
  FreePol(dim, 1, low);
  if (OutNam != nullptr) {
    Output msh(std::string(OutNam) + ".meshb", dim);
    if (dim == 2) {
      msh.check(ZmfSetKwd(msh.h(), ZmfVertices, nbrVer) == 1);
      for (int v = 0; v < nbrVer; ++v)
        msh.check(ZmfSetLin(msh.h(), ZmfVertices, CrdMsh[3 * v], CrdMsh[3 * v + 1], 0) == 1);
      msh.check(ZmfSetKwd(msh.h(), ZmfTriangles, nbrTet) == 1);
      for (int e = 0; e < nbrTet; ++e) {
        const int* t = idxTet + static_cast<size_t>(e) * nbrTetNod;
        msh.check(ZmfSetLin(msh.h(), ZmfTriangles, t[0], t[1], t[2], flag[e]) == 1);
      }
    }
    msh.close();
    Output res(std::string(OutNam) + ".solb", dim);
    int type = ZmfSca;
    res.check(ZmfSetKwd(res.h(), ZmfSolAtTriangles, nbrTet, 1, &type) == 1);
    for (int e = 0; e < nbrTet; ++e)
      res.check(ZmfSetLin(res.h(), ZmfSolAtTriangles, &errEle[e]) == 1);
    res.close();
  }
  return std::pow(E, 1.0 / p);
}

double gpk_InterpErrorLp(int dim, int ifun, double p, int ordMsh, int nbrVer, int nbrTet,
                         int nbrTetNod, double* GeoTet, int* idxTet, double* CrdMsh, int ordSol,
                         int nbrSolNod, double* GeoSol, double* sol, int norder, double* vol,
                         int shkMod, int* flg, double* errP1, double* voluP1, const char* OutNam) {
  double r = 0;
  dravik::run_entry([&] {
    r = gpk_InterpErrorLp_body(dim, ifun, p, ordMsh, nbrVer, nbrTet, nbrTetNod, GeoTet, idxTet,
                               CrdMsh, ordSol, nbrSolNod, GeoSol, sol, norder, vol, shkMod, flg,
                               errP1, voluP1, OutNam);
  });
  return r;
}

static double gpk_FaceInterpErrorLp_body(ego face, double p, int nbrVer, int ordMsh, int nbrTri,
                                         int nbrTriNod, double* GeoTri, int* idxTri, double* CrdMsh,
                                         int ordSol, int nbrSolNod, double* GeoSol, int norder,
                                         double* vol) {
  (void)nbrVer;
  *vol = 0.0;
  std::vector<double> xyz, wgt;
  const int ng = dravik::detail::reference_rule(2, norder, xyz, wgt);
  std::vector<poly3d> map = alloc_polys(2, 2, ordMsh), surf = alloc_polys(3, 2, ordSol);
  std::vector<double> uv, val(3 * static_cast<size_t>(nbrSolNod));
  double E = 0, M = 0, res[18];
  int worst = 0;
  for (int t = 0; t < nbrTri; ++t) {
    MapRef2Pk(2, ordMsh, GeoTri, CrdMsh, idxTri + static_cast<size_t>(t) * nbrTriNod, map.data());
    map_nodes(2, ordMsh, map, nbrSolNod, GeoSol, uv);
    for (int m = 0; m < nbrSolNod; ++m) {
      EG_evaluate(face, &uv[3 * m], res);
      for (int c = 0; c < 3; ++c) val[static_cast<size_t>(c) * nbrSolNod + m] = res[c];
    }
    for (int c = 0; c < 3; ++c)
      gpk_makePoly(2, ordSol, nbrSolNod, uv.data(), &val[static_cast<size_t>(c) * nbrSolNod],
                   surf[c]);
    double S = 0;
    for (int g = 0; g < ng; ++g) {
      double* xi = &xyz[2 * static_cast<size_t>(g)];
      double q[2] = {EvalPolHorner(2, ordMsh, map[0], xi), EvalPolHorner(2, ordMsh, map[1], xi)};
      double P[3];
      for (int c = 0; c < 3; ++c) P[c] = EvalPolHorner(2, ordSol, surf[c], q);
      EG_evaluate(face, q, res);
      const double* Xu = res + 3;
      const double* Xv = res + 6;
      double n[3] = {Xu[1] * Xv[2] - Xu[2] * Xv[1], Xu[2] * Xv[0] - Xu[0] * Xv[2],
                     Xu[0] * Xv[1] - Xu[1] * Xv[0]};
      const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      double d = 0;
      for (int c = 0; c < 3; ++c) d += (res[c] - P[c]) * n[c] / len;
      const double J = std::fabs(JacPkEntPol(2, ordMsh, map.data(), xi));
      S += J * wgt[g] * whole_power(std::fabs(d), p);
      *vol += J * wgt[g];
    }
    E += S;
    if (S > M) M = S, worst = t + 1;
  }
  std::printf(" Global Un-normalized Error %lg Maximal local Error %lg Tri =  %d \n", E, M, worst);
  free_polys(map, 2, ordMsh);
  free_polys(surf, 2, ordSol);
  return std::pow(E, 1.0 / p);
}

double gpk_FaceInterpErrorLp(ego face, double p, int nbrVer, int ordMsh, int nbrTri, int nbrTriNod,
                             double* GeoTri, int* idxTri, double* CrdMsh, int ordSol, int nbrSolNod,
                             double* GeoSol, int norder, double* vol) {
  double r = 0;
  dravik::run_entry([&] {
    r = gpk_FaceInterpErrorLp_body(face, p, nbrVer, ordMsh, nbrTri, nbrTriNod, GeoTri, idxTri,
                                   CrdMsh, ordSol, nbrSolNod, GeoSol, norder, vol);
  });
  return r;
}

static int gpk_SolVisOnTet_body(int ifun, int ordMsh, int nbrTetNod, double* GeoTet, int* idxTet,
                                double* CrdMsh, int ordSol, int nbrSolNod, double* GeoSol,
                                int* nbrVerOut, double* CrdOut, int* nbrTetOut, int* idxTetOut,
                                double* solOut) {
  (void)nbrTetNod, (void)nbrSolNod, (void)GeoSol;
  int nv = 0, nt = 0;
  gpk_StatsRefTetMsh(ordSol, &nv, &nt);
  std::vector<double> lat(3 * static_cast<size_t>(nv > 0 ? nv : 1));
  gpk_RefTetMshTetras(ordSol, nbrVerOut, lat.data(), nbrTetOut, idxTetOut);
  std::vector<poly3d> map = alloc_polys(3, 3, ordMsh);
  MapRef2Pk(3, ordMsh, GeoTet, CrdMsh, idxTet, map.data());
  double val[3];
  for (int v = 0; v < *nbrVerOut; ++v) {
    double* x = CrdOut + 3 * v;
    for (int c = 0; c < 3; ++c) x[c] = EvalPolHorner(3, ordMsh, map[c], &lat[3 * v]);
    solOut[v] = gpk_anafun(3, ifun, x, val, nullptr);
  }
  free_polys(map, 3, ordMsh);
  return 1;
}

int gpk_SolVisOnTet(int ifun, int ordMsh, int nbrTetNod, double* GeoTet, int* idxTet,
                    double* CrdMsh, int ordSol, int nbrSolNod, double* GeoSol, int* nbrVerOut,
                    double* CrdOut, int* nbrTetOut, int* idxTetOut, double* solOut) {
  int r = 0;
  dravik::run_entry([&] {
    r = gpk_SolVisOnTet_body(ifun, ordMsh, nbrTetNod, GeoTet, idxTet, CrdMsh, ordSol, nbrSolNod,
                             GeoSol, nbrVerOut, CrdOut, nbrTetOut, idxTetOut, solOut);
  });
  return r;
}

static int gpk_WriteP1Sol_body(int ifun, NubObject* iMsh, const char* OutNam) {
  NubIntStatus st;
  int dim = 0, nv = 0, nbrVal = 0, ref = 0;
  nub_GetDimension(iMsh, &dim, &st);
  nub_GetNumberOfVertices(iMsh, &nv, &st);
  Output out(OutNam, dim);
  int type = ZmfSca;
  out.check(ZmfSetKwd(out.h(), ZmfSolAtVertices, nv, 1, &type) == 1);
  double crd[3], val[3];
  for (int v = 1; v <= nv; ++v) {
    nub_VertexData(iMsh, v, &nbrVal, crd, &ref, &st);
    double f = gpk_anafun(dim, ifun, crd, val, nullptr);
    out.check(ZmfSetLin(out.h(), ZmfSolAtVertices, &f) == 1);
  }
  out.close();
  return 1;
}

int gpk_WriteP1Sol(int ifun, NubObject* iMsh, const char* OutNam) {
  int r = 0;
  dravik::run_entry([&] { r = gpk_WriteP1Sol_body(ifun, iMsh, OutNam); });
  return r;
}

static int SquareMesh2D_body(int nbrVerx, int nbrVery, double xmin, double xmax, double ymin,
                             double ymax, const char* OutNam) {
  Output out(OutNam, 2);
  out.check(ZmfSetKwd(out.h(), ZmfVertices, nbrVerx * nbrVery) == 1);
  for (int j = 0; j < nbrVery; ++j)
    for (int k = 0; k < nbrVerx; ++k)
      out.check(ZmfSetLin(out.h(), ZmfVertices, xmin + k * (xmax - xmin) / (nbrVerx - 1),
                          ymin + j * (ymax - ymin) / (nbrVery - 1), 1) == 1);
  const int nc = nbrVerx > 1 && nbrVery > 1 ? (nbrVerx - 1) * (nbrVery - 1) : 0;
  out.check(ZmfSetKwd(out.h(), ZmfTriangles, 2 * nc) == 1);
  auto v = [&](int k, int j) { return j * nbrVerx + k + 1; };
  for (int j = 0; nc > 0 && j < nbrVery - 1; ++j)
    for (int k = 0; k < nbrVerx - 1; ++k) {
      out.check(ZmfSetLin(out.h(), ZmfTriangles, v(k, j), v(k + 1, j), v(k + 1, j + 1), 1) == 1);
      out.check(ZmfSetLin(out.h(), ZmfTriangles, v(k, j), v(k + 1, j + 1), v(k, j + 1), 1) == 1);
    }
  out.close();
  return 1;
}

int SquareMesh2D(int nbrVerx, int nbrVery, double xmin, double xmax, double ymin, double ymax,
                 const char* OutNam) {
  int r = 0;
  dravik::run_entry(
      [&] { r = SquareMesh2D_body(nbrVerx, nbrVery, xmin, xmax, ymin, ymax, OutNam); });
  return r;
}

static void gpk_WriteMesh_body(int dim, int nbrVer, double* Crd, int nbrEnt, int* Ent, int* CrdRef,
                               int* EntRef, const char* MshNam) {
  Output out(MshNam, dim);
  if (dim == 2 || dim == 3) {
    out.check(ZmfSetKwd(out.h(), ZmfVertices, nbrVer) == 1);
    for (int i = 1; i <= nbrVer; ++i) {
      const double* x = Crd + 3 * static_cast<size_t>(i);
      out.check((dim == 2 ? ZmfSetLin(out.h(), ZmfVertices, x[0], x[1], CrdRef[i])
                          : ZmfSetLin(out.h(), ZmfVertices, x[0], x[1], x[2], CrdRef[i])) == 1);
    }
    const int kwd = dim == 2 ? ZmfTriangles : ZmfTetrahedra;
    out.check(ZmfSetKwd(out.h(), kwd, nbrEnt) == 1);
    for (int k = 1; k <= nbrEnt; ++k) {
      const int* e = Ent + static_cast<size_t>(k) * (dim + 1);
      out.check((dim == 2 ? ZmfSetLin(out.h(), kwd, e[0], e[1], e[2], EntRef[k])
                          : ZmfSetLin(out.h(), kwd, e[0], e[1], e[2], e[3], EntRef[k])) == 1);
    }
  }
  out.close();
}

void gpk_WriteMesh(int dim, int nbrVer, double* Crd, int nbrEnt, int* Ent, int* CrdRef, int* EntRef,
                   const char* MshNam) {
  dravik::run_entry(
      [&] { gpk_WriteMesh_body(dim, nbrVer, Crd, nbrEnt, Ent, CrdRef, EntRef, MshNam); });
}

static void gpk_KickNodes_body(const char* InpMsh, const char* OutMsh) {
  NubObject* obj = nullptr;
  NubIntStatus st;
  nub_NewInterface(&obj);
  if (nub_OpenMesh(obj, InpMsh, &st) != 0) {
    dravik::detail::say_errorf("  ## ERROR: gpk_KickNodes: unable to open %s\n", InpMsh);
    std::fflush(stdout);
    nub_FreeInterface(&obj);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  int dim = 0, nv = 0, nbrVal = 0, ref = 0;
  nub_GetDimension(obj, &dim, &st);
  nub_GetNumberOfVertices(obj, &nv, &st);
  // Triangles then tetrahedra, linear before quadratic.
  const int kinds[4] = {nub_GetTriangleType(), nub_GetP2TriangleType(), nub_GetTetrahedronType(),
                        nub_GetP2TetrahedronType()};
  int count[4];
  nub_GetNumberOfTriangles(obj, &count[0], &st);
  nub_GetNumberOfP2Triangles(obj, &count[1], &st);
  nub_GetNumberOfTetrahedra(obj, &count[2], &st);
  nub_GetNumberOfP2Tetrahedra(obj, &count[3], &st);
  const bool quadratic = count[1] > 0 || count[3] > 0;
  std::vector<int> renum(static_cast<size_t>(nv) + 1, 0), kept;
  std::vector<int> elt[2];  // vertices and reference of triangles, then tetrahedra
  int buf[125];
  for (int q = 0; q < 4; ++q) {
    const int per = q < 2 ? 3 : 4;
    for (int e = 1; e <= count[q]; ++e) {
      nub_GetEntityData(obj, kinds[q], e, &nbrVal, buf, &ref, &st);
      for (int i = 0; i < per; ++i) {
        int v = buf[i];
        if (quadratic) {
          if (renum[v] == 0) kept.push_back(v), renum[v] = static_cast<int>(kept.size());
          v = renum[v];
        }
        elt[q / 2].push_back(v);
      }
      elt[q / 2].push_back(quadratic ? 0 : ref);
    }
  }
  if (!quadratic)
    for (int v = 1; v <= nv; ++v) kept.push_back(v);
  std::vector<double> crd(3 * (kept.size() + 1), 0.0);
  std::vector<int> crdRef(kept.size() + 1, 0);
  for (size_t i = 0; i < kept.size(); ++i) {
    nub_VertexData(obj, kept[i], &nbrVal, &crd[3 * (i + 1)], &ref, &st);
    crdRef[i + 1] = quadratic ? 0 : ref;
  }
  nub_FreeInterface(&obj);
  Output out(OutMsh, dim);
  out.check(ZmfSetKwd(out.h(), ZmfVertices, static_cast<int>(kept.size())) == 1);
  for (size_t i = 1; i <= kept.size(); ++i) {
    const double* x = &crd[3 * i];
    out.check((dim == 2 ? ZmfSetLin(out.h(), ZmfVertices, x[0], x[1], crdRef[i])
                        : ZmfSetLin(out.h(), ZmfVertices, x[0], x[1], x[2], crdRef[i])) == 1);
  }
  const int kwd[2] = {ZmfTriangles, ZmfTetrahedra};
  for (int g = 0; g < 2; ++g) {
    const int per = g == 0 ? 4 : 5;
    const int n = static_cast<int>(elt[g].size()) / per;
    if (n == 0) continue;
    out.check(ZmfSetKwd(out.h(), kwd[g], n) == 1);
    for (int e = 0; e < n; ++e) {
      const int* r = &elt[g][static_cast<size_t>(e) * per];
      out.check((g == 0 ? ZmfSetLin(out.h(), kwd[g], r[0], r[1], r[2], r[3])
                        : ZmfSetLin(out.h(), kwd[g], r[0], r[1], r[2], r[3], r[4])) == 1);
    }
  }
  out.close();
}

void gpk_KickNodes(const char* InpMsh, const char* OutMsh) {
  dravik::run_entry([&] { gpk_KickNodes_body(InpMsh, OutMsh); });
}

}  // extern "C"
