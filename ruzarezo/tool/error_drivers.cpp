#include "ruzarezo/tool/error_drivers.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_mesh.h"
#include "ruzarezo/element_kernel/quadrature.h"
#include "ruzarezo/interpolation_error/interpolation_error.h"
#include "ruzarezo/tool/driver_common.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::MeshObject;

// Appends one line to a text file; a file that cannot take it ends the run naming it.
void append_line(const std::string& name, const char* fmt, int n, double x) {
  FILE* f = std::fopen(name.c_str(), "a");
  bool ok = f != nullptr && std::fprintf(f, fmt, n, x) > 0;
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  if (!ok) dravik::detail::write_failed("  ## ERROR: RUZAREZO: CANNOT WRITE %s \n", name);
}

// The files named OutNam followed by each suffix, none of them a file the run reads.
void refuse_outputs_over_inputs(const RuZarezoParser* par,
                                std::initializer_list<const char*> suffixes) {
  const std::string out = par->OutNam != nullptr ? par->OutNam : "";
  for (const char* suffix : suffixes) dravik::detail::refuse_output_over_input(par, out + suffix);
}

int error_lp(RuZarezoParser* par) {
  if (par->InpNam == nullptr) {
    dravik::detail::say_error("\n\n  ## ERROR: RUZAREZO: MISSING INPUT NAME \n");
    gpk_usage();
    return 1;
  }
  const double t0 = dravik::detail::now();
  MeshObject mesh;
  NubObject* obj = mesh.get();
  NubIntStatus st;
  dravik::detail::MeshCounts c;
  bool meshb = false;
  if (!dravik::detail::open_input(obj, par->InpNam, false, c, meshb)) return 1;
  refuse_outputs_over_inputs(par, {".meshb", ".solb", ".txt", "-P1.txt"});
  dravik::detail::print_summary(c, 2, 2);
  const int dim = c.dim;
  int ifun = 0;
  dravik::detail::CadHandles cad;
  if (par->srfMod == 0) {
    if (par->FunNam != nullptr && par->SolNam != nullptr) {
      dravik::detail::say_error(
          "  ## ERROR: RUZAREZO: IN SURFACE MODE, NO FUNCTION OR SOLUTION NAME NEEDED \n");
      return 3;
    }
    // The values of a solution file are not what this mode measures: a function is needed.
    if (par->FunNam == nullptr) {
      dravik::detail::say_error(
          "\n  ## ERROR: RUZAREZO: NO SOLUTION FILE PROVIDED OR ANALYTICAL FUNCTION  \n");
      return 1;
    }
    ifun = dravik::detail::function_of(dim, par->FunNam);
    std::printf("  Analytical function %d\n", ifun);
  } else {
    if (par->FunNam != nullptr || par->SolNam != nullptr) {
      dravik::detail::say_error(
          "  ## ERROR: RUZAREZO: IN SURFACE MODE, NO FUNCTION OR SOLUTION NAME NEEDED \n");
      return 3;
    }
    if (dim != 2) {
      dravik::detail::say_error(
          "  ## ERROR: RUZAREZO: IN SURFACE MODE, THE INPUT MESH MUST BE OF DIMENSION 2 \n");
      return 1;
    }
    if (openCAD(par->SrfNam, par->body, par->face, &cad.context, &cad.face) != 0) {
      dravik::detail::say_error(" CANNOT OPEN CAD AND ASSIGN SURFACE ID \n");
      return 2;
    }
  }
  int type = 0, nbrTetNod = 0, ordGeo = 0, nbrEnt = 0;
  if (dim == 2 && c.tri[0] > 0) type = 4, nbrTetNod = 3, ordGeo = 1, nbrEnt = c.tri[0];
  if (dim == 2 && c.tri[0] == 0 && c.tri[1] > 0)
    type = 12, nbrTetNod = 6, ordGeo = 2, nbrEnt = c.tri[1];
  if (dim == 3 && c.tet[0] > 0) type = 7, nbrTetNod = 4, ordGeo = 1, nbrEnt = c.tet[0];
  if (dim == 3 && c.tet[0] == 0 && c.tet[1] > 0)
    type = 14, nbrTetNod = 10, ordGeo = 2, nbrEnt = c.tet[1];
  if (nbrEnt == 0) {
    dravik::detail::say_error(
        dim == 3 ? "\n  ## ERROR: RUZAREZO: THE MESH HAS NOT VOLUME ELEMENTS (TET OR P2-TET) ! \n"
                 : "\n  ## ERROR: RUZAREZO: THE MESH HAS NOT SURFACE ELEMENTS (TRIANGLES OR "
                   "P2 TRIANGLES) ! \n");
    return 1;
  }
  std::printf("  reading input mesh %lg (s)\n", dravik::detail::now() - t0);
  const int k = par->pk;
  if (k < 1) {
    dravik::detail::say_errorf("  ## ERROR: RUZAREZO: INVALID SOLUTION DEGREE %d \n", k);
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  const int nbrNodSol = gpk_NbrNodePk(dim, k);
  std::printf("\n  Order of interpolation %d Nbr. Nodes/Elt. %d \n", k, nbrNodSol);
  std::vector<double> GeoTet(static_cast<size_t>(dim + 1) * nbrTetNod),
      GeoSol(static_cast<size_t>(dim + 1) * nbrNodSol);
  gpk_CreatePkGeometry(dim, ordGeo, GeoTet.data());
  gpk_CreatePkGeometry(dim, k, GeoSol.data());
  const int nbrVer = c.ver;
  std::vector<double> CrdErr(3 * static_cast<size_t>(nbrVer + 1), 0.0);
  for (int v = 1; v <= nbrVer; ++v) {
    int nbrVal = 0, ref = 0;
    nub_VertexData(obj, v, &nbrVal, &CrdErr[3 * static_cast<size_t>(v)], &ref, &st);
  }
  std::vector<int> idxTet(static_cast<size_t>(nbrEnt + 1) * nbrTetNod, 0);
  std::vector<double> pkSol(static_cast<size_t>(nbrEnt) * nbrNodSol);
  std::vector<poly3d> polTet(dim);
  for (poly3d& p : polTet) p = AllocPol(dim, ordGeo);
  int nodes[125];
  for (int e = 1; e <= nbrEnt; ++e) {
    int nbrVal = 0, ref = 0;
    nub_GetEntityData(obj, type, e, &nbrVal, nodes, &ref, &st);
    for (int j = 0; j < nbrTetNod; ++j) idxTet[static_cast<size_t>(e) * nbrTetNod + j] = nodes[j];
    MapRef2Pk(dim, ordGeo, GeoTet.data(), &CrdErr[3], nodes, polTet.data());
    for (int j = 0; j < nbrNodSol; ++j) {
      double ref3[3] = {0, 0, 0}, x[3] = {0, 0, 0}, val[3];
      for (int d = 0; d < dim; ++d) ref3[d] = GeoSol[j * (dim + 1) + 1 + d];
      for (int d = 0; d < dim; ++d) x[d] = EvalPolHorner(dim, ordGeo, polTet[d], ref3);
      pkSol[static_cast<size_t>(e - 1) * nbrNodSol + j] = gpk_anafun(dim, ifun, x, val, cad.face);
    }
  }
  for (poly3d p : polTet) FreePol(dim, ordGeo, p);
  const double t1 = dravik::detail::now();
  std::vector<int> flg(static_cast<size_t>(nbrEnt) + 1, 0);
  int P1Dof = 0;
  if (par->shkMod == 1) {
    gpk_FlagDiscontinuityMsh(dim, ifun, nbrVer, GeoTet.data(), CrdErr.data(), nbrEnt, ordGeo,
                             nbrTetNod, idxTet.data(), nbrNodSol, GeoSol.data(), flg.data(), 2);
    std::vector<char> verFlg(static_cast<size_t>(nbrVer) + 1, 0);
    for (int e = 1; e <= nbrEnt; ++e)
      if (flg[e] == 1)
        for (int j = 0; j <= dim; ++j) verFlg[idxTet[static_cast<size_t>(e) * nbrTetNod + j]] = 1;
    for (int v = 1; v <= nbrVer; ++v) P1Dof += verFlg[v];
  }
  double vol = 0, errP1 = 0, voluP1 = 0, err = 0;
  if (par->srfMod == 0)
    err =
        gpk_InterpErrorLp(dim, ifun, par->erp, ordGeo, nbrVer, nbrEnt, nbrTetNod, GeoTet.data(),
                          &idxTet[nbrTetNod], &CrdErr[3], k, nbrNodSol, GeoSol.data(), pkSol.data(),
                          5, &vol, par->shkMod, &flg[1], &errP1, &voluP1, par->OutNam);
  else
    err =
        gpk_FaceInterpErrorLp(cad.face, par->erp, nbrVer, ordGeo, nbrEnt, nbrTetNod, GeoTet.data(),
                              &idxTet[nbrTetNod], &CrdErr[3], k, nbrNodSol, GeoSol.data(), 5, &vol);
  const int dof = gpk_Dof(obj, k, par->shkMod, &flg[1]);
  std::printf("  Computing the Lp error %lg(s)\n", dravik::detail::now() - t1);
  std::printf("  Global error %lg\n", err);
  std::printf("  Number of degrees of freedom %d\n", dof);
  std::printf(dim == 2 ? "  Domain area %lg\n" : "  Domain volume %lg\n", vol);
  if (par->shkMod == 1) {
    std::printf("  P1 error %lg rate %lg\n", errP1, errP1 / err);
    std::printf("  P1 aera volume %lg rate %lg\n\n", voluP1, voluP1 / vol);
  }
  const std::string out = par->OutNam != nullptr ? par->OutNam : "";
  append_line(out + ".txt", "%d %lg\n", dof, err);
  if (par->shkMod == 1) append_line(out + "-P1.txt", "%d %lg\n", P1Dof, errP1);
  return 0;
}

[[noreturn]] void evaluation_failed(const double* uv) {
  dravik::detail::say_errorf("  ## ERROR: RUZAREZO: CANNOT EVALUATE THE CAD FACE AT %lg %lg \n",
                             uv[0], uv[1]);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void evaluate(ego face, const double* uv, double* S) {
  if (face == nullptr || EG_evaluate(face, uv, S) != CAD_SUCCESS) evaluation_failed(uv);
}

double triangle_error(ego face, int ordTri, double* GeoTri, double* Crd, int nbrGauPnt,
                      double* crdGau, double* weiGau, double Lp) {
  const int n = (ordTri + 1) * (ordTri + 2) / 2;
  std::vector<double> ref(3 * static_cast<size_t>(n), 0.0), prm(3 * static_cast<size_t>(n), 0.0);
  std::vector<double> u(n), v(n),
      X[3] = {std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  for (int j = 0; j < n; ++j) {
    ref[3 * j] = GeoTri[3 * j + 1], ref[3 * j + 1] = GeoTri[3 * j + 2];
    u[j] = Crd[3 * j], v[j] = Crd[3 * j + 1];
    prm[3 * j] = u[j], prm[3 * j + 1] = v[j];
    double S[18];
    evaluate(face, &prm[3 * j], S);
    for (int c = 0; c < 3; ++c) X[c][j] = S[c];
  }
  poly3d map[2] = {AllocPol(2, ordTri), AllocPol(2, ordTri)};
  poly3d lift[3] = {AllocPol(2, ordTri), AllocPol(2, ordTri), AllocPol(2, ordTri)};
  struct Release {
    poly3d* a;
    poly3d* b;
    int k;
    ~Release() {
      for (int i = 0; i < 2; ++i) FreePol(2, k, a[i]);
      for (int i = 0; i < 3; ++i) FreePol(2, k, b[i]);
    }
  } release{map, lift, ordTri};
  gpk_makePoly(2, ordTri, n, ref.data(), u.data(), map[0]);
  gpk_makePoly(2, ordTri, n, ref.data(), v.data(), map[1]);
  for (int c = 0; c < 3; ++c) gpk_makePoly(2, ordTri, n, prm.data(), X[c].data(), lift[c]);
  double errTri = 0;
  for (int g = 0; g < nbrGauPnt; ++g) {
    double* xi = &crdGau[2 * g];
    double uv[2] = {EvalPolHorner(2, ordTri, map[0], xi), EvalPolHorner(2, ordTri, map[1], xi)};
    double S[18];
    evaluate(face, uv, S);
    const double* Su = S + 3;
    const double* Sv = S + 6;
    const double nrm[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                           Su[0] * Sv[1] - Su[1] * Sv[0]};
    const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
    double d = 0;
    for (int c = 0; c < 3; ++c) d += (EvalPolHorner(2, ordTri, lift[c], uv) - S[c]) * nrm[c];
    d = len > 0 ? std::fabs(d / len) : 0.0;
    const double J = JacPkEntPol(2, ordTri, map, xi);
    if (J < 0) std::printf("  Negative jacobian spotted at Gauss point1 %d with value %lg\n", g, J);
    errTri += weiGau[g] * len * std::pow(d, Lp) * J;
  }
  if (errTri < 0) std::printf("  Negative value of the total error !\n  errTri %lg\n", errTri);
  return errTri;
}

double surf_error(RuZarezoParser* par) {
  double Lp = par->nrm;
  if (Lp <= 0) {
    std::printf("  Lp norm undefined, using default value 2\n");
    Lp = 2;
  }
  double Geo1[9], Geo2[18];
  gpk_CreatePkGeometry(2, 1, Geo1);
  gpk_CreateP2TriNubrelGeometry(Geo2);
  MeshObject mesh;
  NubObject* obj = mesh.get();
  NubIntStatus st;
  dravik::detail::MeshCounts c;
  bool meshb = false;
  if (!dravik::detail::open_input(obj, par->InpNam, false, c, meshb)) return -1.0;
  refuse_outputs_over_inputs(par, {"", ".meshb"});
  std::printf("  Dimension             %d\n", c.dim);
  std::printf("  Number of vertices    %d\n", c.ver);
  std::printf("  Number of triangles   %d\n", c.tri[0]);
  std::printf("  Number of P2triangles %d\n", c.tri[1]);
  // A parameter mesh is plane: the third coordinate of a 3D mesh is no parameter.
  if (c.dim != 2) {
    dravik::detail::say_error("\n  ## ERROR: gpk_SurfError: invalid parameters mesh dimension\n");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  dravik::detail::CadHandles cad;
  if (openCAD(par->SrfNam, par->body, par->face, &cad.context, &cad.face) != 0) {
    dravik::detail::say_error(" CANNOT OPEN CAD AND ASSIGN SURFACE ID \n");
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  int nbrGauPnt = 0;
  double crdGau[200], weiGau[100];
  ini_tria_prod(5, &nbrGauPnt, crdGau, weiGau);
  double err = 0, worst = 0;
  int worstTri = 0;
  std::vector<double> errP2(static_cast<size_t>(c.tri[1]) + 1, 0.0);
  for (int q = 0; q < 2; ++q) {
    const int type = q == 0 ? 4 : 12, n = q == 0 ? 3 : 6;
    for (int e = 1; e <= c.tri[q]; ++e) {
      int nodes[125], nbrVal = 0, ref = 0, refs[6];
      double crd[18];
      nub_GetEntityData(obj, type, e, &nbrVal, nodes, &ref, &st);
      nub_VertexDataList(obj, n, nodes, &nbrVal, crd, refs, &st);
      const double errTri = gpk_SurfPkTriError(cad.face, q + 1, q == 0 ? Geo1 : Geo2, crd,
                                               nbrGauPnt, crdGau, weiGau, Lp);
      err += errTri;
      if (errTri > worst) worst = errTri, worstTri = e;
      if (q == 1) errP2[e] = errTri;
    }
  }
  const int nbrTri = c.tri[0] + c.tri[1];
  std::printf("\n  --------------- Error Stats ---------------\n");
  std::printf("\n  Number of degrees of freedom    %d\n", c.ver);
  std::printf("  Interpolation error             %lg\n", std::pow(err, 1.0 / Lp));
  std::printf("  Average error                   %lg^(1/%lg)\n", nbrTri > 0 ? err / nbrTri : 0.0,
              Lp);
  std::printf("  Triangle with the largest error %d error %lg^(1/%lg)\n", worstTri, worst, Lp);
  std::printf("  Proportion of its contribution  %lg\n\n", err > 0 ? worst / err : 0.0);
  std::printf("  -------------------------------------------\n");
  const std::string out = par->OutNam != nullptr ? par->OutNam : "";
  append_line(out, "%d            %lg\n", c.ver, std::pow(err, 1.0 / Lp));
  // The lifted mesh, each second-order triangle with the class of its error.
  const std::string name = out + ".meshb";
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, 2, 3);
  bool ok = h > 0 && ZmfSetKwd(h, ZmfVertices, c.ver) == 1;
  for (int v = 1; ok && v <= c.ver; ++v) {
    double x[3] = {0, 0, 0}, S[18];
    int nbrVal = 0, ref = 0;
    nub_VertexData(obj, v, &nbrVal, x, &ref, &st);
    if (EG_evaluate(cad.face, x, S) != CAD_SUCCESS) {
      ZmfAbortMesh(h);
      evaluation_failed(x);
    }
    ok = ZmfSetLin(h, ZmfVertices, S[0], S[1], S[2], 0) == 1;
  }
  if (ok && c.tri[1] > 0) ok = ZmfSetKwd(h, ZmfTrianglesP2, c.tri[1]) == 1;
  for (int e = 1; ok && e <= c.tri[1]; ++e) {
    int nodes[125], nbrVal = 0, ref = 0;
    nub_GetEntityData(obj, 12, e, &nbrVal, nodes, &ref, &st);
    const int r =
        errP2[e] == 0 ? 0 : static_cast<int>(std::floor(std::fabs(std::log(errP2[e] / err)))) + 1;
    ok = ZmfSetLin(h, ZmfTrianglesP2, nodes[0], nodes[1], nodes[2], nodes[3], nodes[4], nodes[5],
                   r) == 1;
  }
  if (h > 0 && !ok) ZmfAbortMesh(h);
  if (!ok || ZmfCloseMesh(h) != 1)
    dravik::detail::write_failed("  ## ERROR: RUZAREZO: CANNOT WRITE %s \n", name);
  return err;
}

}  // namespace

extern "C" {

int gpk_ErrorLp(RuZarezoParser* par) {
  if (par == nullptr) return 1;
  int res = 1;
  dravik::run_entry([&] { res = error_lp(par); });
  return res;
}

double gpk_SurfError(RuZarezoParser* par) {
  if (par == nullptr) return -1.0;
  double res = -1.0;
  dravik::run_entry([&] { res = surf_error(par); });
  return res;
}

double gpk_SurfPkTriError(ego face, int ordTri, double* GeoTri, double* Crd, int nbrGauPnt,
                          double* crdGau, double* weiGau, double Lp) {
  double res = 0;
  dravik::run_entry(
      [&] { res = triangle_error(face, ordTri, GeoTri, Crd, nbrGauPnt, crdGau, weiGau, Lp); });
  return res;
}

}  // extern "C"
