#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/background/background_record.h"
#include "core/cad/cad_mesh_points.h"
#include "core/cad/cad_model.h"
#include "core/cad/cad_queries.h"
#include "core/cad_model/model.h"
#include "core/foundation/exit.h"
#include "core/foundation/memory.h"
#include "core/input/parser_to_kernel.h"
#include "core/input/periodic_input.h"
#include "core/kernel/base/highorder/pk_face_validity.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/generation/cad_meshing/entity_selection.h"
#include "core/kernel/generation/cad_meshing/face_metrics.h"
#include "core/kernel/generation/cad_meshing/high_order_nodes.h"
#include "core/kernel/generation/meshers/front_mesh.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/run/cad_surface_mesher.h"
#include "core/run/kernel_view.h"
#include "core/run/run_entries.h"

namespace dravik::detail::cadtask {

constexpr int kMaxFaceVertices = 1000000;
// Why a face task failed (its fail field).
constexpr int kFailMesh = 1, kFailRoom = 2;

double box_extent(ego topo, double* diagonal) {
  double b[6] = {0, 0, 0, 0, 0, 0};
  EG_getBoundingBox(topo, b);
  const double d[3] = {b[3] - b[0], b[4] - b[1], b[5] - b[2]};
  if (diagonal != nullptr) *diagonal = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double e[3] = {std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])};
  std::sort(e, e + 3);
  return e[2];
}

// Room for the face: what its boundary and tessellation bring, and the vertices its area takes
// at size hmax, with a margin for adaptation; never more than the fixed face capacity.
int face_capacity(ego face, int nbound, int ntess, double hmax) {
  double b[6] = {0, 0, 0, 0, 0, 0};
  EG_getBoundingBox(face, b);
  double e[3] = {std::fabs(b[3] - b[0]), std::fabs(b[4] - b[1]), std::fabs(b[5] - b[2])};
  std::sort(e, e + 3);
  const double area = e[1] * e[2];
  const double byarea = hmax > 0 ? 4.0 * area / (hmax * hmax) : 0.0;
  const double want = 4.0 * (nbound + ntess) + 4.0 * std::min(byarea, 1e7) + 2000.0;
  return static_cast<int>(std::min<double>(want, kMaxFaceVertices));
}

// The body-mesh vertices an edge brings to a face: its discretisation's vertex count.
int boundary_estimate(const Dravik_GenCadFaceOptions& o, ego face) {
  int n = 0;
  for_each_loop_edge(face, [&](ego edge, int) {
    const int* e = dravik_findHashCadTable(o.hshEdg, edge);
    if (e != nullptr) n += o.edgMsh[e[0]].nlina;
  });
  return n;
}

void memory_report(const DravikParser& par, const char* what) {
  if (par.Verbose < 1) return;
  std::printf("%s", what);
  kr_printmemory();
}

// tes sized for the face, its option block from the run's record, and its ridge hash.
bool prepare_face_record(const Dravik_GenCadFaceOptions& o, DravikCadFaceMesh& fm, int cap) {
  DravikMesh& tes = *fm.tes;
  tes.mpoin = tes.mboun = cap;
  tes.mface = 2 * cap;
  tes.medge = 2 * tes.mface + 1;
  tes.melem = 1;
  dravik_IniMesh(nullptr, &tes);
  tes.imsh = reinterpret_cast<lint>(&tes);
  if (o.nnodh > 0) {
    fm.bfaho = static_cast<int*>(
        std::calloc(static_cast<size_t>(o.nnodh) * static_cast<size_t>(tes.mface), sizeof(int)));
    if (fm.bfaho == nullptr) return false;
  }
  int isrf = 1, zero = 0;
  kr_setopt(&tes.ndimn, &tes.npoin, &tes.coord[0][0], &tes.nopt, tes.iopt, tes.dopt, &isrf);
  dravik_Parser2Opt(o.optPar, &tes, tes.nopt, tes.iopt, tes.dopt);
  kr_setverbosity(&tes.nopt, tes.iopt, tes.dopt, &zero);
  int size = 3 * tes.mface, nbobj = tes.mface / 10 + 1;
  gloinihashefr(&tes.imsh, &size, &nbobj);
  return true;
}

struct LineLists {
  std::vector<double> ulin, uvlin;
  std::vector<int> linep;
  int mlinp = 0;
};

enum class Bound { kDone, kFull, kMissingEdge };

// The boundary loops of the face in its (u, v) plane: the vertices of the edges' lines, each
// standing for its body-mesh vertex (colpoi), and the loop segments in the ridge hash.
Bound build_boundary(const Dravik_GenCadFaceOptions& o, Dravik_GenCadFaceMesh& f, int nloop,
                     ego* loops, LineLists& w) {
  DravikMesh& tes = *f.facMsh->tes;
  const DravikMesh& body = *o.bodMsh;
  for (int l = 0; l < nloop; ++l) {
    int ne = 0;
    ego* edges = nullptr;
    int* esens = nullptr;
    if (EG_getTopology(loops[l], nullptr, nullptr, nullptr, nullptr, &ne, &edges, &esens) != 0)
      continue;
    int* valid = nullptr;
    const int nval = dravik_getValidEdgesInLoop(ne, edges, &valid);
    int ip0loop = 0;
    for (int k = 0; k < nval; ++k) {
      ego ed = edges[valid[k]];
      const int sense = esens != nullptr ? esens[valid[k]] : 1;
      const int* obj = dravik_findHashCadTable(o.hshEdg, ed);
      if (obj == nullptr) {
        // Without its vertices the loop cannot close: the face fails.
        std::printf(" ## ERROR : MISSING AN EDGE \n");
        std::free(valid);
        return Bound::kMissingEdge;
      }
      const int e = obj[0], iedg = e + 1;
      int mtype = 0, nnode = 0;
      double urange[2] = {0, 0}, xyz[30];
      ego nodes[10];
      cad_getedgenodes(ed, &mtype, &nnode, urange, nodes, xyz);
      int nlinp = 0, iclos = 0;
      if (o.linBas[e] > 0)
        kr_getlinenm(&o.nledg, o.inpoed, &o.linBas[e], &w.mlinp, &nlinp, w.linep.data(), &iclos);
      nlinp = std::min(nlinp, w.mlinp);
      if (nlinp < 2) {
        // An edge left uncut leaves a gap in the loop: the face cannot be closed.
        std::printf(" ## ERROR : EDGE %d OF THE FACE HAS NO VERTICES \n", iedg);
        std::free(valid);
        return Bound::kMissingEdge;
      }
      cad_getuedge(urange, ed, sense, mtype, &o.edgMsh[e], body.npoin, &body.coord[0][0],
                   body.lpoib, &body.bconr[0][0], nlinp, w.linep.data(), w.ulin.data());
      cad_getuvedge(ed, f.face, sense, nlinp, w.ulin.data(), w.uvlin.data());
      cad_reorderline(nlinp, w.linep.data(), w.ulin.data(), w.uvlin.data(), sense);
      for (int i = 0; i + 1 < nlinp; ++i) {
        double x[3] = {w.uvlin[2 * i], w.uvlin[2 * i + 1], 0.0};
        if (cad_addmshpoint(&tes, x, 1, iedg) == 0) {
          std::printf(" ## ERROR: CAD_MESHMODEL: NOT ENOUGH MEMORY : RE RUN WITH -m OPTION \n");
          std::printf(" MAXIMAL NUMBER OF NODES %d (TESSELATION)\n", tes.mpoin);
          std::free(valid);
          return Bound::kFull;
        }
        const int v = tes.npoin;
        tes.colpoi[v - 1] = w.linep[i];
        if (ip0loop == 0) ip0loop = v;
        const bool closes = k == nval - 1 && i + 2 == nlinp;
        int seg[4] = {v, closes ? ip0loop : v + 1, 1, iedg}, ierro = 0;
        glovaddhashefr(&tes.imsh, seg, &ierro);
      }
    }
    std::free(valid);
  }
  return Bound::kDone;
}

// A record holding exact-size copies of the arrays the gluing reads, in place of tes, with room
// for `extra` more vertices (the curved nodes); then tes's edge hash and one-face model go with
// it, for the curving.
template <class T>
T* exact_copy(const T* src, int n, int room) {
  if (src == nullptr) return nullptr;
  T* p = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(std::max(room, 1))));
  if (p == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  if (n > 0) std::memcpy(p, src, sizeof(T) * static_cast<size_t>(n));
  return p;
}

void compact_face_record(const DravikParser& par, DravikCadFaceMesh& fm, int extra) {
  DravikMesh& t = *fm.tes;
  auto* c = static_cast<DravikMesh*>(std::calloc(1, sizeof(DravikMesh)));
  if (c == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  dravik_NullifyMesh(c);
  c->imsh = reinterpret_cast<lint>(c);
  c->ndimn = t.ndimn, c->nnode = t.nnode, c->nnmet = t.nnmet, c->nconi = t.nconi;
  c->nconr = t.nconr;
  c->npoin = t.npoin, c->mpoin = t.npoin + extra;
  c->nface = c->mface = t.nface;
  c->nboun = t.nboun, c->mboun = t.nboun + extra;
  c->nsurf = t.nsurf, c->nline = t.nline;
  const int np = t.npoin, nf = t.nface, nb = t.nboun, mp = c->mpoin, mb = c->mboun;
  c->coord = exact_copy(t.coord, np, mp);
  c->usrmet1 = exact_copy(t.usrmet1, np, mp);
  c->usrmet2 = exact_copy(t.usrmet2, np, mp);
  c->colpoi = exact_copy(t.colpoi, np, mp);
  c->lpoib = exact_copy(t.lpoib, np, mp);
  c->lpoin = exact_copy(t.lpoin, np, mp);
  c->pmark = exact_copy(t.pmark, np, mp);
  c->bface = exact_copy(t.bface, nf, nf);
  c->fsufa = exact_copy(t.fsufa, nf, nf);
  c->lfasu = exact_copy(t.lfasu, nf, nf);
  c->fmark = exact_copy(t.fmark, nf, nf);
  c->bconi = exact_copy(t.bconi, nb, mb);
  c->bconr = exact_copy(t.bconr, nb, mb);
  if (extra > 0) {
    c->mark = t.mark;
    std::swap(c->hshefr, t.hshefr);
    std::swap(c->cadsrf, t.cadsrf);
    std::swap(c->cadori, t.cadori);
    c->ncadsrf = t.ncadsrf;
  }
  if (par.Verbose >= 1)
    std::printf(" store mesh size %lf Mb\n", (132.0 * np + 40.0 * nf + 64.0 * nb) / 1048576.0);
  dravik_FreeMesh(&t);
  std::free(fm.tes);
  fm.tes = c;
}

// The points the curving adds at degree k: k - 1 on every edge, (k - 1)(k - 2)/2 inside every
// triangle.
int curving_room(const DravikMesh& t, int k) {
  std::vector<int64_t> keys;
  keys.reserve(3 * static_cast<size_t>(t.nface));
  for (int f = 0; f < t.nface; ++f) {
    const int* tri = t.bface[f];
    if (tri[0] <= 0) continue;
    for (int j = 0; j < 3; ++j) {
      const int a = tri[j], b = tri[(j + 1) % 3];
      keys.push_back((static_cast<int64_t>(std::min(a, b)) << 32) | std::max(a, b));
    }
  }
  std::sort(keys.begin(), keys.end());
  const auto nedge = std::unique(keys.begin(), keys.end()) - keys.begin();
  return static_cast<int>((k - 1) * nedge + (k - 1) * (k - 2) / 2 * t.nface);
}

// The nodes of a curved triangle placed between its corners in (u, v) fold it where a line in
// (u, v) bends away from the straight side: near a pole, or across a seam that a swap crossed
// (on a sphere at degree 4 the nodes of an edge at its pole circled it). The nodes of such a
// triangle are put where their places on the straight triangle project on the face, and its
// neighbours, whose edge nodes moved with them, are looked at again. Triangles that do not fold
// keep their nodes.
void unfold_curved_triangles(int deg, int nnodh, Dravik_GenCadFaceMesh& f, int np0) {
  DravikMesh& t = *f.facMsh->tes;
  double geom_edge[2 * 16], geom_tri[3 * 16];
  int tri2edg[3 * 16];
  kr_inithogeom(&deg, geom_edge, geom_tri, tri2edg);
  const int nnode = 4;  // the row width of bface
  for (int pass = 0; pass < 3; ++pass) {
    bool moved = false;
    for (int k = 0; k < t.nface; ++k) {
      const int* tri = t.bface[k];
      int* ho = f.facMsh->bfaho + static_cast<size_t>(nnodh) * k;
      double ratio = 0;
      if (tri[0] <= 0 ||
          first_folded_face(deg, 1, nnode, nnodh, &t.coord[0][0], tri, ho, &ratio) == 0)
        continue;
      const double* x[3] = {t.coord[tri[0] - 1], t.coord[tri[1] - 1], t.coord[tri[2] - 1]};
      double corner[3][3];
      for (int j = 0; j < 3; ++j) std::copy(x[j], x[j] + 3, corner[j]);
      for (int s = 1; s <= nnodh; ++s) {
        const int node = ho[s - 1];
        const int ib = node > np0 && node <= t.npoin ? t.lpoib[node - 1] : 0;
        if (ib < 1) continue;
        const double* lam = geom_tri + 3 * (s + 2);
        double straight[3], near[3], at[2] = {t.bconr[ib - 1][0], t.bconr[ib - 1][1]};
        for (int c = 0; c < 3; ++c)
          straight[c] = lam[0] * corner[0][c] + lam[1] * corner[1][c] + lam[2] * corner[2][c];
        if (EG_invEvaluate(f.face, straight, at, near) != CAD_SUCCESS) continue;
        t.coord[node - 1][0] = at[0];
        t.coord[node - 1][1] = at[1];
        dravik::detail::map_face_to_space(f.face, f.uvlim, t, node, node);
        moved = true;
      }
    }
    if (!moved) break;
  }
}

// The curved nodes of every triangle (bfaho), placed on the face through its (u, v): the
// curving works in the parameter plane, so the vertices lend it their (u, v) and the new nodes
// are mapped to space after. False when it could not place them.
bool curve_face(const Dravik_GenCadFaceOptions& o, Dravik_GenCadFaceMesh& f) {
  DravikMesh& t = *f.facMsh->tes;
  const int np0 = t.npoin;
  std::vector<double> uv(3 * static_cast<size_t>(std::max(t.mpoin, 1)), 0.0);
  for (int ip = 1; ip <= np0; ++ip) {
    const int ib = t.lpoib[ip - 1];
    if (ib < 1) continue;
    uv[3 * (ip - 1)] = t.bconr[ib - 1][0];
    uv[3 * (ip - 1) + 1] = t.bconr[ib - 1][1];
  }
  // Every edge in the hash, so that a node inside the face is told from one on its lines.
  for (int k = 0; k < t.nface; ++k) {
    const int* tri = t.bface[k];
    if (tri[0] <= 0) continue;
    for (int j = 0; j < 3; ++j) {
      int lo = std::min(tri[j], tri[(j + 1) % 3]), hi = std::max(tri[j], tri[(j + 1) % 3]);
      int fnd = 0, typ = 0, err = 0;
      glofndhashefr(&t.imsh, &lo, &hi, &fnd, &typ);
      int seg[4] = {lo, hi, 0, 0};
      if (fnd == 0) glovaddhashefr(&t.imsh, seg, &err);
    }
  }
  int medge = 3 * t.nface + 3, ierro = 0;
  std::vector<int> inpoed(2 * static_cast<size_t>(medge)), ledge(static_cast<size_t>(medge));
  std::vector<int> ledg(static_cast<size_t>(medge));
  // Row widths of the record's arrays: bface 4, bconi 6, bconr 5.
  const int nnode = 4, nconi = 6, nconr = 5, nnoeh = o.deg - 1, isurf = 1;
  // tes holds its own one-face model (the face as surface 1), so it places its nodes itself.
  kr_curvetripk(&t.imsh, &t.imsh, &o.deg, &t.ndimn, &nnode, &o.nnodh, &nnoeh, &nconi, &nconr,
                &t.mpoin, &t.mboun, &t.mface, &t.npoin, &t.nboun, &t.nface, uv.data(),
                &t.usrmet1[0][0], t.lpoib, &t.bconi[0][0], &t.bconr[0][0], &t.bface[0][0],
                &t.fsufa[0][0], t.lfasu, f.facMsh->bfaho, &isurf, &t.mark, t.pmark, t.fmark, &medge,
                inpoed.data(), ledge.data(), ledg.data(), ledg.data(), &ierro);
  // The gluing reads none of it.
  glofreehashefr(&t.imsh);
  if (ierro != 0) return false;
  const double unit[6] = {1, 0, 0, 1, 0, 1};
  for (int ip = np0 + 1; ip <= t.npoin; ++ip) {
    double* x = t.coord[ip - 1];
    x[0] = uv[3 * (ip - 1)], x[1] = uv[3 * (ip - 1) + 1], x[2] = 0.0;
    std::memcpy(t.usrmet1[ip - 1], unit, sizeof unit);
    t.colpoi[ip - 1] = 0;
  }
  dravik::detail::map_face_to_space(f.face, f.uvlim, t, np0 + 1);
  unfold_curved_triangles(o.deg, o.nnodh, f, np0);
  return true;
}

struct TaskState {
  LineLists lists;
  DravikParser local;
  bool local_made = false;
  Dravik_CadFaceTess* tess = nullptr;
  ~TaskState() {
    if (local_made) dravik_FreeParser(&local);
    if (tess != nullptr) dravik_FreeCadTess(tess);
  }
};

int mesh_face(Dravik_GenCadFaceOptions& o, Dravik_GenCadFaceMesh& f) {
  const DravikParser& run = *o.optPar;
  if (f.skip == 1) return 1;
  // The tie-breaking draws restart for every face, so a face meshes alike on any thread.
  seed_walk_random(static_cast<std::uint64_t>(f.iface) + 1);
  if (run.Verbose >= 1) {
    std::printf("\n  --------------------------- \n");
    std::printf(
        " Meshing face %6d/%d reference %d geoTol %lg geoDev  %lg deg %d typ  %d  memory used "
        "%3.3lf Gb peak %3.3lf \n",
        f.iface + 1, o.nface, f.isurf, dravik::detail::cad_face_tolerance(o, f), o.geoDev, o.deg,
        o.typ, static_cast<double>(getCurrentRSS()) / 1073741824.0,
        static_cast<double>(getPeakRSS()) / 1073741824.0);
    std::printf("\n  --------------------------- \n");
  }
  const double tol = dravik::detail::cad_face_tolerance(o, f);
  const double eps = o.deg == 1 ? tol : std::pow(tol, 2.0 / (o.deg + 1));
  const int tdeg = o.typ != 0 ? o.deg : 1;
  double diagonal = 0;
  const double extent = box_extent(f.face, &diagonal);
  const double sag = 2e-4 * diagonal;
  const double tsize = std::min(extent / 10.0, o.hmax);

  TaskState st;
  st.tess = &f.facTes;
  std::memset(static_cast<void*>(&f.facTes), 0, sizeof f.facTes);
  if (dravik_CadTess(tdeg, f.face, sag, eps, o.hmin, tsize, o.rmax, run.Aniso, &f.facTes) != 0 ||
      dravik_GenTessMesh(&f.facTes) != 0) {
    std::printf("%s\n  ## ERROR : PATCH %5d FAILED ## \n%s ", cad_log_red(), f.isurf,
                cad_log_plain());
    f.fail = kFailMesh;
    return 1;
  }
  memory_report(run, " Size of local tesselation ");

  const int cap = face_capacity(f.face, boundary_estimate(o, f.face), f.facTes.npoin, o.hmax);
  if (!prepare_face_record(o, *f.facMsh, cap)) {
    f.fail = kFailMesh;
    return 1;
  }
  DravikMesh* tes = f.facMsh->tes;
  st.lists.mlinp = std::max(o.bodMsh->npoin, 1024);
  st.lists.ulin.assign(static_cast<size_t>(st.lists.mlinp), 0.0);
  st.lists.uvlin.assign(2 * static_cast<size_t>(st.lists.mlinp), 0.0);
  st.lists.linep.assign(static_cast<size_t>(st.lists.mlinp), 0);

  int mtype = 0, nloop = 0;
  ego* loops = nullptr;
  EG_getTopology(f.face, nullptr, nullptr, &mtype, f.uvlim, &nloop, &loops, nullptr);
  if (run.Verbose >= 1) std::printf(" -- getting topology : loops/edges nloops = %d  \n", nloop);
  f.sens = mtype == CAD_FORWARD ? 1 : -1;
  const Bound b = build_boundary(o, f, nloop, loops, st.lists);
  if (b != Bound::kDone) {
    f.fail = b == Bound::kFull ? kFailRoom : kFailMesh;
    return 1;
  }
  // A face without a boundary vertex would go out as no triangle at all.
  if (tes->npoin == 0) {
    f.fail = kFailMesh;
    return 1;
  }

  dravik_IniParser(&st.local);
  st.local_made = true;
  st.local.GeoTol = run.GeoTol;
  st.local.GeoDev = run.GeoDev;
  st.local.rmax = run.rmax;
  st.local.Verbose = 0;
  st.local.SurfTyp = 0;
  st.local.SurfMet = 0;
  st.local.P3Proj = 0;
  int zero = 0;
  kr_setverbosity(&tes->nopt, tes->iopt, tes->dopt, &zero);
  kro_updateadapsurf(&st.local, tes, 0, 0);
  kro_updateperiodiccdt(&st.local, tes);
  dravik_iniBakVol(&st.local, tes, nullptr);
  dravik_compressMesh(tes);
  memory_report(run, " Size of local mesh ");

  int ierro = 0, imem = 0;
  dravik_genSurfMesh(tes, &ierro, &imem);
  if (imem != 0) {
    std::printf("  ## ERROR: FACE %d: NOT ENOUGH ROOM FOR ITS MESH (%d VERTICES, %d TRIANGLES)\n",
                f.isurf, tes->mpoin, tes->mface);
    f.fail = kFailRoom;
    return 1;
  }
  if (ierro != 0) {
    char name[64];
    std::snprintf(name, sizeof name, "dbg_face.%d.iges", f.isurf);
    cad_saveEgoFace(name, o.context, f.face);
    std::printf("%s\n  ## ERROR : PATCH %5d FAILED ## \n%s ", cad_log_red(), f.isurf,
                cad_log_plain());
    f.fail = kFailMesh;
    return 1;
  }
  if (o.typ == 0) {
    dravik_CadTessUVFilter(1, eps, o.hmin, o.hmax, o.rmax, run.Aniso, tes, &f.facTes);
  } else {
    dravik_CadTessUVFilter(o.deg, eps, o.hmin, o.hmax, o.rmax, run.Aniso, tes, &f.facTes);
    if (o.deg > 1) {
      if (run.Verbose >= 1) std::printf("   writing higher-order metric\n");
      dravik_setMetric(f.face, o.deg, eps, o.hmin, o.hmax, o.rmax, run.Aniso, tes);
      dravik_setTessMetric(o.deg, eps, o.hmin, o.hmax, o.rmax, run.Aniso, &f.facTes);
    }
  }
  dravik_compressMesh(tes);
  kro_updateadapsurf(&st.local, tes, 0, 0);
  kro_updateperiodiccdt(&st.local, tes);
  // A face its passes cannot adapt is a face not meshed, named at the gluing: the rest of the
  // model meshes and is written as the partial surface.
  const int code = dravik::catch_exit([&] { dravik_swapSurfMesh(&o, &f); });
  if (code == DRAVIK_EXIT_ERROR || code == DRAVIK_EXIT_TOPOLOGY || code == DRAVIK_EXIT_MEMORY) {
    std::printf("%s\n  ## ERROR : PATCH %5d FAILED ## \n%s ", cad_log_red(), f.isurf,
                cad_log_plain());
    f.fail = code == DRAVIK_EXIT_MEMORY ? kFailRoom : kFailMesh;
    return 1;
  }
  if (code != 0) dravik::raise_exit(code);
  memory_report(run, " Size of adapted mesh ");
  const bool curved = o.deg >= 2 && o.deg <= 4;
  compact_face_record(run, *f.facMsh, curved ? curving_room(*tes, o.deg) : 0);
  if (curved && !curve_face(o, f)) {
    std::printf("%s\n  ## ERROR : PATCH %5d FAILED ## \n%s ", cad_log_red(), f.isurf,
                cad_log_plain());
    f.fail = kFailMesh;
  }
  return 1;
}

}  // namespace dravik::detail::cadtask

using namespace dravik::detail::cadtask;

extern "C" int dravik_getValidEdgesInLoop(int neloop, ego* edloop, int** valedloop) {
  *valedloop = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(neloop + 1)));
  if (*valedloop == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  int n = 0;
  for (int k = 0; k < neloop; ++k) {
    int nnode = 0;
    double range[2] = {0, 0};
    if (EG_getTopology(edloop[k], nullptr, nullptr, nullptr, range, &nnode, nullptr, nullptr) != 0)
      continue;
    bool counts = nnode >= 2;
    if (nnode == 1) {
      double len = 0;
      counts = EG_arcLength(edloop[k], range[0], range[1], &len) == CAD_SUCCESS && len > 0;
    }
    if (counts) (*valedloop)[n++] = k;
  }
  return n;
}

extern "C" int cad_getuedge(double* urange, ego /*edge*/, int /*sens*/, int mtype,
                            DravikCadEdgeMesh* edgMsh, int /*npoin*/, double* /*coord*/,
                            int* /*lpoib*/, double* /*bconr*/, int nlinp, int* /*linep*/,
                            double* ulin) {
  if (nlinp <= 0) {
    std::printf("   ## WARNING: cad_getuedge: no points in line, nlinp = %d \n", nlinp);
    ulin[0] = urange[0];
    ulin[1] = urange[1];
    return 1;
  }
  if (mtype != CAD_TWONODE && mtype != CAD_ONENODE) {
    std::printf("  ## ERROR: cad_getuedge: degenerate edge\n");
    return 0;
  }
  // The line walked in the body mesh and the edge's own vertices must be one list; otherwise
  // the parameters would go to the wrong vertices.
  if (nlinp != edgMsh->nlina) {
    std::printf(".  BIG ERROR \n");
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  std::copy(edgMsh->param, edgMsh->param + edgMsh->nlina, ulin);
  return 1;
}

extern "C" int cad_getuvedge(ego edge, ego face, int sense, int nlinp, double* ulin,
                             double* uvlin) {
  for (int k = 0; k < nlinp; ++k) EG_getEdgeUV(face, edge, sense, ulin[k], uvlin + 2 * k);
  return 1;
}

extern "C" int cad_reorderline(int nlinp, int* linep, double* ulin, double* uvlin, int sens) {
  if (nlinp < 2) return 0;
  const double first = ulin[0], last = ulin[nlinp - 1];
  if (!((last < first && sens == 1) || (last > first && sens == -1))) return 0;
  std::reverse(linep, linep + nlinp);
  std::reverse(ulin, ulin + nlinp);
  for (int i = 0, j = nlinp - 1; i < j; ++i, --j) {
    std::swap(uvlin[2 * i], uvlin[2 * j]);
    std::swap(uvlin[2 * i + 1], uvlin[2 * j + 1]);
  }
  return 1;
}

extern "C" int dravik_genSurfMesh(DravikMesh* msh, int* ierro, int* imem) {
  if (msh == nullptr) return 0;
  DravikParser par;
  dravik_IniParser(&par);
  DravikBackMesh bak;
  DravikOctree oct;
  std::memset(static_cast<void*>(&bak), 0, sizeof bak);
  std::memset(static_cast<void*>(&oct), 0, sizeof oct);
  *ierro = 0;
  *imem = 0;
  dravik::detail::with_kernel_view(
      par, *msh, bak, oct,
      [&](const dravik::detail::MeshView& v, const dravik::detail::LinesSurfaces& lines,
          const dravik::detail::BackgroundMesh&) {
        // The plane domain is meshed from its lines alone: no background surface.
        int iback = 0;
        dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> none = *v.back;
        none.iback = &iback;
        dravik::detail::mesh_front(v.opt, v.mesh, v.bnd, lines, v.stamps, v.metric, v.meas, v.edges,
                                   none, *v.bkm, ierro, imem);
      });
  dravik_FreeParser(&par);
  if (msh->npoin == 0) *ierro = 1;
  return 1;
}

extern "C" int dravik_GenCadFaceMesh(Dravik_GenCadFaceOptions* cadFacOpt,
                                     Dravik_GenCadFaceMesh* cadFacMsh) {
  return mesh_face(*cadFacOpt, *cadFacMsh);
}
