#include "ruzarezo/tool/metric_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/kernel/services/search/octree_wrappers.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_mesh.h"
#include "ruzarezo/optimal_metric/optimal_metric.h"
#include "ruzarezo/tool/driver_common.h"
#include "trellio/trellio.h"
#include "utils/nub_interface/nub_topology.h"

namespace {

using dravik::detail::MeshObject;

// A mesh of this name in the folder receives a copy of the metric under the second name.
constexpr const char* kCurrentMesh = "currentP1.mesh";
constexpr const char* kCurrentMetric = "met.p1.sol";

[[noreturn]] void refuse(int code, const char* message, bool usage = false) {
  if (*message != '\0')
    dravik::detail::say_error(std::string(message) + "\n");
  else
    std::printf("\n");
  if (usage) gpk_usage();
  std::fflush(stdout);
  dravik::raise_exit(code);
}

// The element kind of the run: the first of the mesh's dimension that has elements.
struct Kind {
  int type = 0, solKind = 0, ordGeo = 0, count = 0;
};

Kind element_kind(const dravik::detail::MeshCounts& c) {
  const int triType[4] = {4, 12, 19, 26}, tetType[3] = {7, 14, 21};
  const int triSol[4] = {101, 108, 115, 122}, tetSol[3] = {103, 110, 117};
  Kind k;
  if (c.dim == 2) {
    for (int i = 0; i < 4 && k.count == 0; ++i)
      if (c.tri[i] > 0) k = {triType[i], triSol[i], i + 1, c.tri[i]};
  } else if (c.dim == 3) {
    for (int i = 0; i < 3 && k.count == 0; ++i)
      if (c.tet[i] > 0) k = {tetType[i], tetSol[i], i + 1, c.tet[i]};
  }
  return k;
}

// The solution values of every element (e from 1 at e nbrNodSol), from the file SolNam.
double* solution_from_file(NubObject* obj, const RuZarezoParser* par, const Kind& kind, int pk,
                           int nbrNodSol, int nbrNodEnt, std::vector<double>& own) {
  NubIntStatus st;
  std::printf("  opening solution name %s \n", par->SolNam);
  if (nub_OpenSolution(obj, par->SolNam, &st) != 0) {
    dravik::detail::say_errorf("  ## ERROR: gpk_buildpkmet: unable to open solution file %s\n",
                               par->SolNam);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  std::printf("  %%%% solution %s opened \n ", st.InfoMsg);
  int nbrEnt = 0, typ = 0, ite = 0, deg = 0, nbrNod = 0, siz = 0;
  double tim = 0;
  double* ver = nub_GetSolutionsArray(obj, 99, 1, &nbrEnt, &typ, &ite, &tim, &deg, &nbrNod, &st);
  const dravik::detail::MeshCounts c = dravik::detail::mesh_counts(obj);
  if (ver != nullptr) {
    std::printf("  ... using solution at vertices for adaptation \n");
    nub_GetSolutionsInfo(obj, 99, 1, &nbrEnt, &siz, &ite, &tim, &deg, &nbrNod, &st);
    if (siz != 1)
      refuse(DRAVIK_EXIT_IO, " ## ERROR: THE SOLUTION AT VERTICES IS NOT A SCALAR FIELD ");
    if (nbrEnt != c.ver)
      refuse(DRAVIK_EXIT_IO, " ## ERROR: THE SOLUTION AT VERTICES DOES NOT MATCH THE MESH ");
    // Node i of the solution element is node i of the mesh element: the solution cannot be of
    // a higher degree than the mesh.
    if (pk > kind.ordGeo) {
      dravik::detail::say_errorf(
          " ## ERROR: A SOLUTION AT VERTICES CANNOT BE OF DEGREE %d ON A MESH OF DEGREE %d \n", pk,
          kind.ordGeo);
      refuse(DRAVIK_EXIT_USAGE, "");
    }
    own.assign(static_cast<size_t>(kind.count + 1) * nbrNodSol, 0.0);
    std::vector<int> nodes(nbrNodEnt > 125 ? nbrNodEnt : 125);
    for (int e = 1; e <= kind.count; ++e) {
      int nbrVal = 0, ref = 0;
      nub_GetEntityData(obj, kind.type, e, &nbrVal, nodes.data(), &ref, &st);
      for (int i = 0; i < nbrNodSol; ++i)
        own[static_cast<size_t>(e) * nbrNodSol + i] = ver[nodes[i]];
    }
    return own.data();
  }
  std::printf("  ... using solution at elements for adaptation \n");
  double* sol =
      nub_GetSolutionsArray(obj, kind.solKind, 1, &nbrEnt, &typ, &ite, &tim, &deg, &nbrNod, &st);
  if (sol == nullptr) refuse(DRAVIK_EXIT_IO, " ## ERROR: NO SOLUTION AT ELEMENTS PROVIDED ");
  nub_GetSolutionsInfo(obj, kind.solKind, 1, &nbrEnt, &siz, &ite, &tim, &deg, &nbrNod, &st);
  if (nbrEnt != kind.count) {
    dravik::detail::say_errorf(
        " ## ERROR: INVALID NUMBER OF SOLUTIONS, PROVIDED IN MESH FILE %d, READ IN SOLUTION FILE "
        "%d \n",
        kind.count, nbrEnt);
    refuse(DRAVIK_EXIT_IO, "");
  }
  if (nbrNod != nbrNodSol) {
    // Degrees, not the node counts they give (286 at degree 10 on a tetrahedron).
    dravik::detail::say_errorf(
        " ## ERROR: INVALID DEGREE OF SOLUTION, PROVIDED %d, READ IN SOLUTION FILE %d \n", pk, deg);
    refuse(DRAVIK_EXIT_USAGE, "");
  }
  if (siz != 1)
    refuse(DRAVIK_EXIT_IO, " ## ERROR: THE SOLUTION AT ELEMENTS IS NOT A SCALAR FIELD ");
  return sol;
}

// The function at the solution nodes of every element.
void solution_from_function(int dim, int ifun, const Kind& kind, int nbrNodEnt, int nbrNodSol,
                            double* GeoEnt, const double* GeoSol, double* Crd, const int* Ent,
                            std::vector<double>& sol) {
  sol.assign(static_cast<size_t>(kind.count + 1) * nbrNodSol, 0.0);
  std::vector<poly3d> map(dim);
  for (poly3d& p : map) p = AllocPol(dim, kind.ordGeo);
  for (int e = 1; e <= kind.count; ++e) {
    MapRef2Pk(dim, kind.ordGeo, GeoEnt, Crd + 3,
              const_cast<int*>(Ent + static_cast<size_t>(e) * nbrNodEnt), map.data());
    for (int i = 0; i < nbrNodSol; ++i) {
      double ref[3] = {0, 0, 0}, x[3] = {0, 0, 0};
      for (int d = 0; d < dim; ++d) ref[d] = GeoSol[i * (dim + 1) + 1 + d];
      for (int d = 0; d < dim; ++d) x[d] = EvalPolHorner(dim, kind.ordGeo, map[d], ref);
      sol[static_cast<size_t>(e) * nbrNodSol + i] = gpk_anafun(dim, ifun, x, nullptr, nullptr);
    }
  }
  for (poly3d p : map) FreePol(dim, kind.ordGeo, p);
}

// Every vertex metric positive definite, else the report and the run ends (invalid metric);
// repacked in the file order.
void check_and_repack(int dim, int nbrVer, const std::vector<double>& Met,
                      std::vector<double>& MetIO) {
  const int m = 3 * dim - 3;
  MetIO.assign(static_cast<size_t>(nbrVer) * m, 0.0);
  for (int v = 1; v <= nbrVer; ++v) {
    const double* met = &Met[static_cast<size_t>(v) * m];
    double val[3] = {0, 0, 0}, vec[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (dim == 2)
      eigen2(met, val, vec);
    else
      eigen3(met, val, vec);
    const bool ok = val[0] > 0 && val[1] > 0 && (dim == 2 || val[2] > 0) && std::isfinite(val[0]) &&
                    std::isfinite(val[dim - 1]);
    if (!ok) {
      dravik::detail::say_errorf(
          "  ## ERROR: INVALID METRIC AT POINT %d NEGATIVE OR NULL EIGENVALUES \n", v);
      std::printf("  Met %d ", v);
      std::printf("  eigenvalues %lg %lg", val[0], val[1]);
      if (dim == 3)
        std::printf(" %lg\n", val[2]);
      else
        std::printf("\n");
      std::printf("\n  Vectors");
      if (dim == 2) {
        std::printf("  %lg   %lg\n  %lg   %lg\n\n", vec[0], vec[2], vec[1], vec[3]);
        std::printf("  Metric");
        std::printf("  %lg %lg\n  %lg %lg\n", met[0], met[1], met[1], met[2]);
      } else {
        std::printf("  %lg   %lg   %lg\n  %lg   %lg   %lg\n  %lg   %lg   %lg\n\n", vec[0], vec[3],
                    vec[6], vec[1], vec[4], vec[7], vec[2], vec[5], vec[8]);
        std::printf("  Metric");
        std::printf("  %lg %lg %lg\n  %lg %lg %g\n  %lg %lg %lg\n", met[0], met[1], met[2], met[1],
                    met[3], met[4], met[2], met[4], met[5]);
      }
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_METRIC);
    }
    double* out = &MetIO[static_cast<size_t>(v - 1) * m];
    for (int i = 0; i < m; ++i) out[i] = met[i];
    if (dim == 3) out[2] = met[3], out[3] = met[2];
  }
}

void write_metric(const std::string& name, int dim, int nbrVer, std::vector<double>& MetIO,
                  const char* message, const char* shown) {
  NubIntStatus st;
  int typ = ZmfSymMat;
  double none = 0;
  if (nub_WriteSolutionFromArray(name.c_str(), dim, 1, &typ, ZmfSolAtVertices, nbrVer, 1, 1, 1,
                                 MetIO.empty() ? &none : MetIO.data(), &st) != 0)
    dravik::detail::write_failed(message, shown != nullptr ? shown : name);
}

// The field copied, vertex by nearest vertex, onto "currentP1.mesh" when that mesh is there.
void copy_to_current_mesh(int dim, int nbrVer, double* Crd, const std::vector<double>& MetIO) {
  if (access(kCurrentMesh, F_OK) != 0) return;
  MeshObject p1;
  NubIntStatus st;
  if (nub_OpenMesh(p1.get(), kCurrentMesh, &st) != 0) {
    dravik::detail::say_errorf("  ## ERROR: RUZAREZO: %s \n", st.ErrMsg);
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  int nbrVerP1 = 0;
  nub_GetNumberOfVertices(p1.get(), &nbrVerP1, &st);
  const int m = 3 * dim - 3;
  std::vector<double> copy(static_cast<size_t>(nbrVerP1) * m);
  int64_t oct = 0;
  qtl_pointoctree(&oct, &nbrVer, Crd + 3);
  struct Free {
    int64_t* o;
    ~Free() { qtl_freeoctree(o); }
  } release{&oct};
  for (int w = 1; w <= nbrVerP1; ++w) {
    double x[3] = {0, 0, 0}, dist = 0;
    int nbrVal = 0, ref = 0, iclose = 0;
    nub_VertexData(p1.get(), w, &nbrVal, x, &ref, &st);
    qtl_nearoctree(&oct, x, &dist, &iclose);
    if (iclose < 1) {
      dravik::detail::say_errorf("  ## ERROR: PK-GAVRIN: INVALID ICLOSE %d DMIN %lg\n", iclose,
                                 dist);
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    for (int i = 0; i < m; ++i)
      copy[static_cast<size_t>(w - 1) * m + i] = MetIO[static_cast<size_t>(iclose - 1) * m + i];
  }
  write_metric(kCurrentMetric, dim, nbrVerP1, copy,
               "\n  ## ERROR: RUZAREZO: CANNOT WRITE SOLUTION FILE  %s \n", nullptr);
}

int build_metric(RuZarezoParser* par) {
  double t0 = dravik::detail::now();
  MeshObject mesh;
  NubObject* obj = mesh.get();
  NubIntStatus st;
  dravik::detail::MeshCounts c;
  bool meshb = false;
  if (!dravik::detail::open_input(obj, par->InpNam, true, c, meshb)) return 1;
  const std::string MetNam = dravik::detail::metric_name(par, meshb);
  dravik::detail::refuse_output_over_input(par, MetNam);
  if (access(kCurrentMesh, F_OK) == 0)
    dravik::detail::refuse_output_over_input(par, kCurrentMetric);
  dravik::detail::print_summary(c, 4, 3);
  const int Dim = c.dim;
  const Kind kind = element_kind(c);
  if (kind.count == 0) {
    dravik::detail::say_error(Dim == 3
                                  ? "\n  ## ERROR: RUZAREZO: THE MESH HAS NOT VOLUME ELEMENTS (TET "
                                    "OR P2-TET or P3-TET or P4-TET) ! \n"
                                  : "\n  ## ERROR: RUZAREZO: THE MESH HAS NOT SURFACE ELEMENTS "
                                    "(TRIANGLES OR P2, P3 OR P4 TRIANGLES) ! \n");
    return 1;
  }
  int ifun = 0;
  dravik::detail::CadHandles cad;
  if (par->srfMod == 0) {
    if (par->FunNam != nullptr && par->SolNam != nullptr)
      refuse(DRAVIK_EXIT_USAGE,
             "  ## ERROR: RUZAREZO: IN SURFACE MODE, NO FUNCTION OR SOLUTION NAME NEEDED ", true);
    if (par->FunNam == nullptr && par->SolNam == nullptr) {
      dravik::detail::say_error(
          "\n  ## ERROR: RUZAREZO: NO SOLUTION FILE PROVIDED OR ANALYTICAL FUNCTION  \n");
      gpk_usage();
      return 1;
    }
    if (par->FunNam != nullptr) {
      ifun = dravik::detail::function_of(Dim, par->FunNam);
      std::printf("  Analytical function %d\n", ifun);
    }
  } else {
    if (par->FunNam != nullptr || par->SolNam != nullptr)
      refuse(DRAVIK_EXIT_USAGE,
             "  ## ERROR: RUZAREZO: IN SURFACE MODE, NO FUNCTION OR SOLUTION NAME NEEDED ", true);
    // The surface metric reads a plane parameter mesh of straight triangles.
    if (Dim != 2 || kind.type != 4)
      refuse(DRAVIK_EXIT_USAGE,
             "  ## ERROR: RUZAREZO: IN SURFACE MODE, THE INPUT MESH MUST BE A PARAMETER MESH OF "
             "STRAIGHT TRIANGLES IN DIMENSION 2 ");
    if (openCAD(par->SrfNam, par->body, par->face, &cad.context, &cad.face) != 0)
      refuse(DRAVIK_EXIT_IO, " CANNOT OPEN CAD AND ASSIGN SURFACE ID ");
  }
  const int pk = par->pk;
  if (pk < 1) {
    dravik::detail::say_errorf("  ## ERROR: RUZAREZO: INVALID SOLUTION DEGREE %d \n", pk);
    refuse(DRAVIK_EXIT_USAGE, "");
  }
  // Shock mode swaps in a P1 metric where the solution jumps: a P1 run has nothing to swap.
  if (pk == 1 && par->shkMod == 1)
    refuse(DRAVIK_EXIT_USAGE,
           "  ## ERROR: RUZAREZO: -shkMod 1 REPLACES THE Pk METRIC BY A P1 ONE ACROSS SHOCKS: IT "
           "NEEDS A SOLUTION OF DEGREE 2 OR MORE (-pk) ");
  std::printf("  reading input mesh %lg (s)\n", dravik::detail::now() - t0);

  const int nbrNodSol = gpk_NbrNodePk(Dim, pk), nbrNodEnt = gpk_NbrNodePk(Dim, kind.ordGeo);
  std::printf("\n  Order of interpolation %d Nbr. Nodes/Elt. %d \n", pk, nbrNodSol);
  std::vector<double> GeoSol(static_cast<size_t>(Dim + 1) * nbrNodSol),
      GeoEnt(static_cast<size_t>(Dim + 1) * nbrNodEnt);
  gpk_setGeometry(Dim, pk, nbrNodSol, GeoSol.data());
  gpk_setGeometry(Dim, kind.ordGeo, nbrNodEnt, GeoEnt.data());
  std::printf("  Geometry of the solution : \n");
  gpk_printGeomtry(Dim, nbrNodSol, GeoSol.data());
  std::printf("  Geometry of the entities : \n");
  gpk_printGeomtry(Dim, nbrNodEnt, GeoEnt.data());
  std::printf("  mesh geometry done \n");

  int n = 0, siz = 0;
  double* Crd = static_cast<double*>(nub_GetIndicesArray(obj, 1, &n, &siz, &st));
  int* Ent = static_cast<int*>(nub_GetIndicesArray(obj, kind.type, &n, &siz, &st));
  std::vector<double> own;
  double* pkSol = nullptr;
  if (par->srfMod == 0) {
    if (par->SolNam != nullptr) {
      pkSol = solution_from_file(obj, par, kind, pk, nbrNodSol, nbrNodEnt, own);
    } else {
      solution_from_function(Dim, ifun, kind, nbrNodEnt, nbrNodSol, GeoEnt.data(), GeoSol.data(),
                             Crd, Ent, own);
      pkSol = own.data();
    }
  }
  std::printf("  reading solution done \n");

  const int NbrVer = c.ver, m = 3 * Dim - 3;
  std::vector<double> Met(static_cast<size_t>(NbrVer + 1) * m, 0.0);
  std::vector<int> EntFlg(static_cast<size_t>(kind.count) + 1, 0);
  if (par->srfMod == 1) {
    std::vector<int> ptr(NbrVer + 1), bal(3 * static_cast<size_t>(kind.count));
    int* tri1 = Ent + 3;
    int* triN = Ent + 3 * static_cast<size_t>(kind.count);
    gpk_GetVer2Tri(NbrVer, kind.count, tri1, triN, ptr.data(), bal.data());
    for (int i = 0; i < NbrVer; ++i)
      gpk_GetLocalPkAdapMetSurf(cad.face, i, NbrVer, Crd + 3, Crd + 3 * NbrVer, kind.count, tri1,
                                triN, ptr[i + 1] - ptr[i], bal.data() + ptr[i], pk,
                                &Met[static_cast<size_t>(i + 1) * m], par->nrm, par->hmax, 1e6);
    gpk_NormalizePkMet(Dim, kind.ordGeo, GeoEnt.data(), NbrVer, Crd + 3, Crd + 3 * NbrVer, par->cmp,
                       par->nrm, kind.count, tri1, triN, pk, &Met[m],
                       &Met[static_cast<size_t>(NbrVer) * m]);
  } else {
    if (par->shkMod == 1) {
      gpk_FlagDiscontinuityMsh(Dim, ifun, NbrVer, GeoEnt.data(), Crd, kind.count, kind.ordGeo,
                               nbrNodEnt, Ent, nbrNodSol, GeoSol.data(), EntFlg.data(), 2);
      // The shocks are those of the analytic functions that have one: with none found the
      // metric would be the one without -shkMod.
      if (std::none_of(EntFlg.begin() + 1, EntFlg.end(), [](int f) { return f > 0; }))
        refuse(DRAVIK_EXIT_USAGE,
               "  ## ERROR: RUZAREZO: -shkMod 1 FINDS NO SHOCK IN THE MESH: IT KNOWS THE "
               "DISCONTINUITIES OF THE ANALYTIC FUNCTIONS 4 AND 7 IN 2D, 2, 3 AND 13 IN 3D, "
               "NOT THOSE OF A SOLUTION FILE ");
    }
    dravik::detail::compute_pk_metric(Dim, kind.ordGeo, pk, NbrVer, Crd, kind.count, Ent,
                                      GeoEnt.data(), pkSol + nbrNodSol, GeoSol.data(), Met.data(),
                                      par->nrm, par->cmp, par->hmax, 1e6, par->shkMod,
                                      EntFlg.data(), 0);
  }
  std::vector<double> MetIO;
  check_and_repack(Dim, NbrVer, Met, MetIO);
  copy_to_current_mesh(Dim, NbrVer, Crd, MetIO);
  write_metric(MetNam, Dim, NbrVer, MetIO,
               "\n  ## ERROR: RUZAREZO: CANNOT WRITE SOLUTION FILE  %s \n", par->OutNam);
  std::printf("\n  %% %s CREATED \n", MetNam.c_str());
  return 0;
}

void load_metric(char* FilNam, int NbrVer, double* Met) {
  const std::string name = FilNam != nullptr ? FilNam : "";
  auto missing = [](const char* fmt, const std::string& n) {
    std::fprintf(stderr, fmt, n.c_str());
    dravik::raise_exit(DRAVIK_EXIT_IO);
  };
  int ver = 0, dim = 0;
  int64_t h = 0;
  std::string opened;
  const size_t dot = name.find(".sol");
  if (dot != std::string::npos && (name.compare(dot, std::string::npos, ".sol") == 0 ||
                                   name.compare(dot, std::string::npos, ".solb") == 0)) {
    h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim);
    if (h <= 0) missing(" Metric data file %s not found ! \n", name);
    opened = name;
  } else {
    for (const char* ext : {".solb", ".sol"}) {
      opened = name + ext;
      h = ZmfOpenMesh(opened.c_str(), ZmfRead, &ver, &dim);
      if (h > 0) break;
    }
    if (h <= 0) missing(" Metric data file %s.sol[b] not found ! \n", name);
  }
  std::printf("  %% %s OPENED\n", opened.c_str());
  struct Close {
    int64_t h;
    ~Close() {
      if (h > 0) ZmfCloseMesh(h);
    }
  } file{h};
  auto bad = [](const char* text) {
    std::fprintf(stderr, "%s", text);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  };
  int nbrTyp = 0, siz = 0, typ[ZmfMaxTyp];
  const int64_t nbrLin = ZmfStatKwd(h, ZmfSolAtVertices, &nbrTyp, &siz, typ);
  if (nbrLin <= 0) bad("  ## ERROR: No SolAtVertices in the solution file !\n");
  if (dim != 3) bad("  ## ERROR: WRONG DIMENSION NUMBER. IGNORED\n");
  if (nbrLin != NbrVer) bad("  ## ERROR: WRONG SOLUTION NUMBER. IGNORED\n");
  if (nbrTyp != 1) bad("  ## ERROR: METRIC FILE CONTAINS MORE THAN A METRIC. IGNORED\n");
  if (typ[0] != ZmfSca && typ[0] != ZmfSymMat)
    bad("  ## ERROR: METRIC FILE IS NOT CONTAINING A METRIC. IGNORED\n");
  if (siz != 1 && siz != 6) bad("  ## ERROR: METRIC FILE CONTAINS MORE THAN A METRIC. IGNORED\n");
  if (ver < 1) bad("\n  ## ERROR: WRONG MESH FORMAT VERSION. IGNORED\n");
  if (ZmfGotoKwd(h, ZmfSolAtVertices) != 1) bad("  ## ERROR: WRONG SOLUTION NUMBER. IGNORED\n");
  for (int v = 0; v < NbrVer; ++v) {
    double* rec = Met + static_cast<size_t>(v) * siz;
    int ok = 0;
    if (ver == 1) {
      float f[6];
      ok = ZmfGetLin(h, ZmfSolAtVertices, f);
      for (int i = 0; i < siz; ++i) rec[i] = f[i];
    } else {
      ok = ZmfGetLin(h, ZmfSolAtVertices, rec);
    }
    if (ok != 1) bad("  ## ERROR: WRONG SOLUTION NUMBER. IGNORED\n");
    if (siz == 6) std::swap(rec[2], rec[3]);
  }
  file.h = 0;
  if (ZmfCloseMesh(h) != 1) {
    std::fprintf(stderr, "  ## ERROR: Cannot close solution file %s ! \n", opened.c_str());
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
}

}  // namespace

extern "C" {

int gpk_buildpkmet(RuZarezoParser* par) {
  int res = 1;
  if (par == nullptr) return res;
  dravik::run_entry([&] { res = build_metric(par); });
  return res;
}

int gpk_loadMetTab3(char* FilNam, int NbrVer, double* Met) {
  dravik::run_entry([&] { load_metric(FilNam, NbrVer, Met); });
  return 1;
}

}  // extern "C"
