#include "ruzarezo/tool/builders.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_mesh.h"
#include "ruzarezo/tool/driver_common.h"
#include "trellio/trellio.h"
#include "utils/nub_interface/nub_topology.h"

namespace {

using dravik::detail::MeshObject;

[[noreturn]] void end_run(int code, const char* message) {
  dravik::detail::say_error(std::string(message) + "\n");
  dravik::raise_exit(code);
}

int build_solution(RuZarezoParser* par) {
  double t0 = dravik::detail::now();
  MeshObject mesh;
  NubObject* obj = mesh.get();
  NubIntStatus st;
  dravik::detail::MeshCounts c;
  bool meshb = false;
  if (!dravik::detail::open_input(obj, par->InpNam, true, c, meshb)) return 1;
  const std::string name = dravik::detail::solution_name(par->OutNam, meshb);
  dravik::detail::refuse_output_over_input(par, name);
  dravik::detail::print_summary(c, 3, 2);
  if (par->FunNam == nullptr) {
    std::printf("  No function id provided \n");
    return 1;
  }
  const int Dim = c.dim;
  const int ifun = dravik::detail::function_of(Dim, par->FunNam);
  std::printf("  Analytical function %d\n", ifun);
  std::printf("  reading input mesh %lg (s)\n", dravik::detail::now() - t0);
  t0 = dravik::detail::now();
  const int pk = par->pk;
  if (pk < 1) {
    dravik::detail::say_errorf("  ## ERROR: RUZAREZO: INVALID SOLUTION DEGREE %d \n", pk);
    end_run(DRAVIK_EXIT_USAGE, "");
  }
  const int type = Dim == 3 ? 7 : 4, NbrEnt = Dim == 3 ? c.tet[0] : c.tri[0];
  if ((Dim != 2 && Dim != 3) || NbrEnt == 0) {
    std::printf("\n  ## ERROR: RUZAREZO: THE MESH HAS NO LINEAR %s ! \n",
                Dim == 3 ? "TETRAHEDRA" : "TRIANGLES");
    return 1;
  }
  const int nbrNodSol = gpk_NbrNodePk(Dim, pk), nbrNodEnt = Dim + 1;
  std::printf("\n  Order of interpolation %d Nbr. Nodes/Elt. %d \n", pk, nbrNodSol);
  std::vector<double> GeoSol(static_cast<size_t>(Dim + 1) * nbrNodSol),
      GeoEnt(static_cast<size_t>(Dim + 1) * nbrNodEnt);
  gpk_setGeometry(Dim, pk, nbrNodSol, GeoSol.data());
  gpk_setGeometry(Dim, 1, nbrNodEnt, GeoEnt.data());
  std::printf("  Geometry of the solution : \n");
  gpk_printGeomtry(Dim, nbrNodSol, GeoSol.data());
  std::printf("  Geometry of the entities : \n");
  gpk_printGeomtry(Dim, nbrNodEnt, GeoEnt.data());
  std::vector<double> pkSol(static_cast<size_t>(NbrEnt + 1) * nbrNodSol, 0.0);
  std::vector<poly3d> map(Dim);
  for (poly3d& p : map) p = AllocPol(Dim, 1);
  int loc[4] = {1, 2, 3, 4}, nodes[125], refs[4];
  double crd[12];
  for (int e = 1; e <= NbrEnt; ++e) {
    int nbrVal = 0, ref = 0;
    nub_GetEntityData(obj, type, e, &nbrVal, nodes, &ref, &st);
    nub_VertexDataList(obj, nbrNodEnt, nodes, &nbrVal, crd, refs, &st);
    MapRef2Pk(Dim, 1, GeoEnt.data(), crd, loc, map.data());
    for (int i = 0; i < nbrNodSol; ++i) {
      double r[3] = {0, 0, 0}, x[3] = {0, 0, 0};
      for (int d = 0; d < Dim; ++d) r[d] = GeoSol[i * (Dim + 1) + 1 + d];
      for (int d = 0; d < Dim; ++d) x[d] = EvalPolHorner(Dim, 1, map[d], r);
      pkSol[static_cast<size_t>(e) * nbrNodSol + i] = gpk_anafun(Dim, ifun, x, nullptr, nullptr);
    }
  }
  for (poly3d p : map) FreePol(Dim, 1, p);
  std::printf("  creating solution %lg (s)\n", dravik::detail::now() - t0);
  std::printf("  Attach solution array deg = %d \n", pk);
  if (nub_AttachSolution(obj, type, 1, NbrEnt, pk, nbrNodSol, nbrNodSol, 0, 0.0, pkSol.data(),
                         &st) != 0) {
    std::printf(" cannot attach solution : %s \n", st.ErrMsg);
    end_run(DRAVIK_EXIT_ERROR, "");
  }
  if (nub_WriteSolution(obj, name.c_str(), pk, &st) != 0)
    dravik::detail::write_failed(" cannot write solution : %s \n", name);
  std::printf("\n  %% %s CREATED \n", name.c_str());
  return 0;
}

// The nodes of the face at their parameters and the triangles of one keyword.
std::string shape_name(const char* FilNam) {
  return std::string(FilNam != nullptr ? FilNam : "") + ".meshb";
}

void write_shape(ego face, int ord, int nbrVer, int nbrTri, const double* CrdTot,
                 const int* idxTriTot, const char* FilNam) {
  const std::string name = shape_name(FilNam);
  std::printf("  Name of the high order surface mesh : %s\n", name.c_str());
  const int kwd = ord == 1 ? ZmfTriangles : ord == 2 ? ZmfTrianglesP2 : ZmfTrianglesP3;
  const int nn = (ord + 1) * (ord + 2) / 2;
  if (ord < 1 || ord > 3) {
    std::fprintf(stderr, "##ERROR gpk_writeShape : wrong order in input : %d\n", ord);
    end_run(DRAVIK_EXIT_USAGE, "");
  }
  // Every point first: a face that cannot be evaluated leaves no file behind.
  std::vector<double> xyz(3 * static_cast<size_t>(nbrVer));
  for (int v = 1; v <= nbrVer; ++v) {
    double S[18];
    const double uv[2] = {CrdTot[3 * v], CrdTot[3 * v + 1]};
    if (face == nullptr || EG_evaluate(face, uv, S) != CAD_SUCCESS) {
      dravik::detail::say_errorf(
          "  ## ERROR: gpk_writeShape: cannot evaluate the CAD face at %lg %lg\n", uv[0], uv[1]);
      end_run(DRAVIK_EXIT_ERROR, "");
    }
    for (int k = 0; k < 3; ++k) xyz[3 * (v - 1) + k] = S[k];
  }
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, 2, 3);
  bool ok = h > 0 && ZmfSetKwd(h, ZmfVertices, nbrVer) == 1;
  for (int v = 0; ok && v < nbrVer; ++v)
    ok = ZmfSetLin(h, ZmfVertices, xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2], 0) == 1;
  ok = ok && ZmfSetKwd(h, kwd, nbrTri) == 1;
  for (int t = 1; ok && t <= nbrTri; ++t) {
    const int* n = idxTriTot + static_cast<size_t>(t) * nn;
    if (ord == 1) ok = ZmfSetLin(h, kwd, n[0], n[1], n[2], 0) == 1;
    if (ord == 2) ok = ZmfSetLin(h, kwd, n[0], n[1], n[2], n[3], n[4], n[5], 0) == 1;
    if (ord == 3)
      ok = ZmfSetLin(h, kwd, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], 0) == 1;
  }
  if (h > 0 && !ok) ZmfAbortMesh(h);
  if (!ok || ZmfCloseMesh(h) != 1)
    dravik::detail::write_failed("  ## ERROR: RUZAREZO: CANNOT WRITE %s \n", name);
}

// The curved parameter mesh, nodes (u, v) and triangles of degree k (2 or 3).
void write_parameter_mesh(const std::string& name, int k, int nbrVerTot, int nbrTri,
                          const std::vector<double>& CrdTot, const std::vector<int>& idxTriTot) {
  std::printf("\n  Name of the parameters space mesh %s \n", name.c_str());
  const int nn = (k + 1) * (k + 2) / 2, kwd = k == 2 ? ZmfTrianglesP2 : ZmfTrianglesP3;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, 2, 2);
  bool ok = h > 0 && ZmfSetKwd(h, ZmfVertices, nbrVerTot) == 1;
  for (int v = 1; ok && v <= nbrVerTot; ++v)
    ok = ZmfSetLin(h, ZmfVertices, CrdTot[3 * v], CrdTot[3 * v + 1], 0) == 1;
  ok = ok && ZmfSetKwd(h, kwd, nbrTri) == 1;
  for (int t = 1; ok && t <= nbrTri; ++t) {
    const int* n = &idxTriTot[static_cast<size_t>(t) * nn];
    ok = k == 2 ? ZmfSetLin(h, kwd, n[0], n[1], n[2], n[3], n[4], n[5], 0) == 1
                : ZmfSetLin(h, kwd, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9],
                            0) == 1;
  }
  if (h > 0 && !ok) ZmfAbortMesh(h);
  if (!ok || ZmfCloseMesh(h) != 1)
    dravik::detail::write_failed("  ## ERROR: RUZAREZO: CANNOT WRITE %s \n", name);
}

int build_surface(RuZarezoParser* par) {
  const int k = par->pk;
  if (par->InpNam == nullptr) {
    dravik::detail::say_error("\n\n  ## ERROR: RUZAREZO: MISSING INPUT NAME \n");
    gpk_usage();
    return 1;
  }
  // The node rows of the curved triangles are those of degrees 2 and 3.
  if (k < 1 || k > 3) {
    dravik::detail::say_errorf(
        "  ## ERROR: RUZAREZO: CURVED SURFACES ARE BUILT AT DEGREE 1, 2 OR 3, NOT %d \n", k);
    end_run(DRAVIK_EXIT_USAGE, "");
  }
  const int nbrTriNod = (k + 1) * (k + 2) / 2;
  MeshObject mesh;
  NubObject* obj = mesh.get();
  NubIntStatus st;
  dravik::detail::MeshCounts c;
  bool meshb = false;
  if (!dravik::detail::open_input(obj, par->InpNam, false, c, meshb)) return 1;
  dravik::detail::refuse_output_over_input(par, shape_name(par->OutNam));
  if (k > 1 && par->ParNam != nullptr)
    dravik::detail::refuse_output_over_input(par, std::string(par->ParNam) + ".meshb");
  if (c.dim != 2) {
    dravik::detail::say_error(
        "  ## ERROR: RUZAREZO: IN SURFACE COMPUTING MODE, THE INPUT MESH MUST BE OF "
        "DIMENSION 2\n");
    return 1;
  }
  std::printf("  Dimension %d  \n", c.dim);
  std::printf("  Number Of Vertices            %12d \n", c.ver);
  std::printf("  Number Of Triangles           %12d \n", c.tri[0]);
  std::printf("  Nodes per Triangle            %12d\n", nbrTriNod);
  std::printf("  Number Of P2 Triangles        %12d \n", c.tri[1]);
  if (c.box) std::printf("  x:[%lg %lg] y:[%lg %lg]\n", c.bbox[0], c.bbox[1], c.bbox[2], c.bbox[3]);
  const int NbrVer = c.ver, NbrTri = c.tri[0];
  if (NbrTri == 0) {
    dravik::detail::say_error("  ## ERROR: RUZAREZO: THE PARAMETER MESH HAS NO TRIANGLES \n");
    return 1;
  }
  std::vector<double> GeoMsh(3 * static_cast<size_t>(nbrTriNod), 0.0);
  static const double rows2[3][3] = {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
  static const double rows3[7][3] = {
      {2. / 3, 1. / 3, 0}, {1. / 3, 2. / 3, 0}, {0, 2. / 3, 1. / 3},     {0, 1. / 3, 2. / 3},
      {1. / 3, 0, 2. / 3}, {2. / 3, 0, 1. / 3}, {1. / 3, 1. / 3, 1. / 3}};
  for (int r = 3; r < nbrTriNod; ++r)
    for (int j = 0; j < 3; ++j) GeoMsh[3 * r + j] = k == 2 ? rows2[r - 3][j] : rows3[r - 3][j];
  std::vector<double> CrdMsh(3 * static_cast<size_t>(NbrVer + 1), 0.0);
  std::vector<int> idxTri(3 * static_cast<size_t>(NbrTri + 1), 0);
  for (int v = 1; v <= NbrVer; ++v) {
    int nbrVal = 0, ref = 0;
    nub_VertexData(obj, v, &nbrVal, &CrdMsh[3 * static_cast<size_t>(v)], &ref, &st);
    CrdMsh[3 * static_cast<size_t>(v) + 2] = 0;
  }
  for (int t = 1; t <= NbrTri; ++t) {
    int nbrVal = 0, ref = 0, nodes[125];
    nub_GetTriangleData(obj, t, &nbrVal, nodes, &ref, &st);
    for (int j = 0; j < 3; ++j) idxTri[3 * static_cast<size_t>(t) + j] = nodes[j];
  }
  double t0 = dravik::detail::now();
  std::printf("  par %d\n", k);
  const size_t room = static_cast<size_t>(NbrVer) + static_cast<size_t>(nbrTriNod - 3) * NbrTri + 1;
  std::vector<double> CrdTot(3 * room, 0.0);
  std::vector<int> idxTriTot(static_cast<size_t>(NbrTri + 1) * nbrTriNod, 0);
  int NbrVerTot = NbrVer;
  if (k == 1) {
    std::copy(CrdMsh.begin(), CrdMsh.end(), CrdTot.begin());
    std::copy(idxTri.begin(), idxTri.end(), idxTriTot.begin());
  } else {
    gpk_WritePkMesh2D(NbrVer, CrdMsh.data(), NbrTri, idxTri.data(), k, nbrTriNod, GeoMsh.data(),
                      CrdTot.data(), idxTriTot.data(), &NbrVerTot);
    if (par->ParNam != nullptr)
      write_parameter_mesh(std::string(par->ParNam) + ".meshb", k, NbrVerTot, NbrTri, CrdTot,
                           idxTriTot);
  }
  std::printf("\n  Writting the P%d mesh %lg s\n", k, dravik::detail::now() - t0);
  dravik::detail::CadHandles cad;
  if (openCAD(par->SrfNam, par->body, par->face, &cad.context, &cad.face) != 0)
    end_run(DRAVIK_EXIT_IO, " CANNOT OPEN CAD AND ASSIGN SURFACE ID ");
  t0 = dravik::detail::now();
  write_shape(cad.face, k, NbrVerTot, NbrTri, CrdTot.data(), idxTriTot.data(), par->OutNam);
  std::printf("\n  Writting the P%d shape %lg s\n\n", k, dravik::detail::now() - t0);
  return 0;
}

void self_test() {
  MeshObject mesh;
  NubIntStatus st;
  if (nub_OpenMesh(mesh.get(), "CarreP2.mesh", &st) != 0)
    end_run(DRAVIK_EXIT_IO, "  ## ERROR: gpk_buildpkmet: unable to open Carre2.meshb");
  const dravik::detail::MeshCounts c = dravik::detail::mesh_counts(mesh.get());
  // An empty object has no dimension to read a solution in: it joins its mesh.
  if (nub_OpenSolution(mesh.get(), "CarreP2.sol", &st) != 0)
    end_run(DRAVIK_EXIT_IO, "  ## ERROR: gpk_buildpkmet: unable to open solution file Carre.solb");
  std::printf("NbrVEr %d\n", c.ver);
  double Geo[18];
  gpk_CreateP2TriNubrelGeometry(Geo);
  for (int i = 0; i < 6; ++i)
    std::printf("  %lg %lg %lg\n", Geo[3 * i], Geo[3 * i + 1], Geo[3 * i + 2]);
  int n = 0, siz = 0;
  double* Crd = static_cast<double*>(nub_GetIndicesArray(mesh.get(), 1, &n, &siz, &st));
  double total = 0;
  for (int e = 1; e <= c.tri[1]; ++e) {
    int nodes[125], nbrVal = 0, ref = 0;
    nub_GetEntityData(mesh.get(), 12, e, &nbrVal, nodes, &ref, &st);
    std::printf("\n  Triangle %d: %d %d %d %d %d %d\n", e, nodes[0], nodes[1], nodes[2], nodes[3],
                nodes[4], nodes[5]);
    const double a = VolPkEntMsh(c.dim, 2, Geo, Crd + 3, nodes);
    std::printf("  volume %lg\n", a);
    total += a;
  }
  std::printf("  Total volume %lg\n", total);
}

}  // namespace

extern "C" {

int gpk_WriteSol(RuZarezoParser* par) { return gpk_buildpksol(par); }

int gpk_buildpksol(RuZarezoParser* par) {
  if (par == nullptr) return 1;
  int res = 1;
  dravik::run_entry([&] { res = build_solution(par); });
  return res;
}

int gpk_BuildPkSurf(RuZarezoParser* par) {
  if (par == nullptr) return 1;
  int res = 1;
  dravik::run_entry([&] { res = build_surface(par); });
  return res;
}

int gpk_writeShape(ego face, int ord, int nbrVer, int nbrTri, double* CrdTot, int* idxTriTot,
                   char* FilNam) {
  dravik::run_entry([&] { write_shape(face, ord, nbrVer, nbrTri, CrdTot, idxTriTot, FilNam); });
  return 1;
}

int gpk_tests(int argc, char** argv) {
  (void)argc, (void)argv;
  dravik::run_entry([] { self_test(); });
  return 1;
}

}  // extern "C"
