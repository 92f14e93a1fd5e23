#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/foundation/exit.h"
#include "core/input/mesh_input_steps.h"
#include "core/io/mesh_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/generation/field_features/critical_points.h"
#include "core/kernel/generation/field_features/iso_lines.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "core/run/library_drivers.h"
#include "sulvane/sulvane.h"

namespace {

using dravik::detail::FieldSurface;
using dravik::detail::IsoEdges;

// The kernel's surface over a mesh record.
FieldSurface field_surface(DravikMesh& m) {
  return {
      .mesh = dravik::detail::volume_mesh_of(&m),
      .bnd = dravik::detail::boundary_of(&m),
      .st = {.base = m.base, .lpoin = m.lpoin, .pmark = m.pmark, .fmark = m.fmark, .mark = &m.mark},
      .field = m.field};
}

// The record's edge rows (two integers each) taken four at a time, as the level-set tracers
// keep their edges: half as many.
IsoEdges iso_edges(DravikMesh& m, int* nedge) {
  return {.medge = m.medge / 2,
          .nedge = nedge,
          .inpoed = reinterpret_cast<int*>(m.inpoed),
          .ledge = m.ledge};
}

bool loaded(const Sulvane_Options& o, const char* routine) {
  const DravikMesh& m = o.msh;
  if (m.coord != nullptr && m.field != nullptr && m.inpoed != nullptr && o.lpxmx != nullptr &&
      o.ltxmx != nullptr)
    return true;
  std::printf("  ## ERROR: %s: NO MESH AND SOLUTION LOADED \n", routine);
  return false;
}

// Room of the line mesh, per iso-line edge.
struct LineRoom {
  int vertices, triangles, edges;
  bool verbose;
};

// reebMsh emptied and sized for nedge iso-line edges, its edge hash ready.
void size_line_mesh(DravikMesh& r, int nedge, const LineRoom& room) {
  dravik_FreeMesh(&r);
  dravik_NullifyMesh(&r);
  const int64_t n = nedge;
  if (room.edges * n > INT_MAX) {
    std::printf("  ## ERROR: SULVANE: %d ISO-LINE EDGES NEED MORE ROOM THAN A MESH HOLDS \n",
                nedge);
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  r.mpoin = r.mboun = room.vertices * nedge;
  r.mface = r.melem = room.triangles * nedge;
  r.medge = room.edges * nedge;
  if (room.verbose) std::printf(" *** msh %p \n", static_cast<void*>(&r));
  dravik_IniMesh(nullptr, &r);
  int size = 3 * r.mface, nbobj = r.mface / 10 + 1;
  if (room.verbose) std::printf(" hash tab initialization nbrobj %d \n", nbobj);
  gloinihashefr(&r.imsh, &size, &nbobj);
}

// Copies vertex v of the input into the line mesh once (the stamp of this gathering), its new
// number in lpoin; a refusal is reported and leaves v unstamped.
void copy_vertex(DravikMesh& in, DravikMesh& r, int v, int kind, int ref, int nedge, bool blank) {
  if (in.pmark[v - 1] == in.mark) return;
  if (sulvane_addmshpoint(&r, in.coord[v - 1], kind, ref) == 1) {
    in.pmark[v - 1] = in.mark;
    in.lpoin[v - 1] = r.npoin;
    return;
  }
  std::printf(
      " ## error : sulvane_addmshpoint fails in sulvane_XtremalPoints mpoin = %d nedge = %d%s\n",
      r.mpoin, nedge, blank ? " " : "");
}

// The number of input vertex v in the line mesh, 0 when it could not be copied.
int copied(const DravikMesh& in, int v) { return in.pmark[v - 1] == in.mark ? in.lpoin[v - 1] : 0; }

void add_edge(const DravikMesh& in, DravikMesh& r, int a, int b, int ref, int rank, int nedge) {
  const int p = copied(in, a), q = copied(in, b);
  if (sulvane_addmshedge(&r, p, q, ref) == 1) return;
  std::printf(
      " ## warning : sulvane_addmshedge fails in sulvane_XtremalPoints iedge = %d nedge = %d "
      "iref = %d ipoi1,ipoi2 = %d %d npoin %d\n",
      rank, nedge, ref, p, q, r.npoin);
}

// Both ends of every iso-line edge whose first end is set (kind 1, the edge's reference), then
// the edges.
void gather_iso_edges(DravikMesh& in, DravikMesh& r, int nedge) {
  const auto* e = reinterpret_cast<const kro_int4*>(in.inpoed);
  for (int k = 0; k < nedge; ++k) {
    if (e[k][0] < 1) continue;
    copy_vertex(in, r, e[k][0], 1, in.ledge[k], nedge, false);
    copy_vertex(in, r, e[k][1], 1, in.ledge[k], nedge, false);
  }
  // Ends merged into one point leave no edge.
  for (int k = 0; k < nedge; ++k)
    if (e[k][0] >= 1 && e[k][0] != e[k][1])
      add_edge(in, r, e[k][0], e[k][1], in.ledge[k], k + 1, nedge);
}

[[noreturn]] void write_failed() { dravik::raise_exit(DRAVIK_EXIT_IO); }

void write_line_mesh(DravikMesh& r, const char* name) {
  const int two = 2;
  if (zmfwrtmshgeo(&r.imsh, name, &two, &r.npoin, &r.nelem, &r.nface, &r.coord[0][0],
                   &r.intmat[0][0], &r.esuel[0][0], &r.bface[0][0], &r.fsufa[0][0], r.lfasu,
                   &r.nboun, &r.bconi[0][0], &r.bconr[0][0],
                   static_cast<int>(std::strlen(name))) != DRAVIK_WRITE_OK)
    write_failed();
}

// The line mesh written, the domain it bounds meshed in the record and written.
void mesh_domain(DravikMesh& r) {
  write_line_mesh(r, "reeb-bdry.meshb");
  int nlines = 0;
  glosizhashefr(&r.imsh, &nlines);
  if (nlines < 3) {
    std::printf("  ## ERROR: SULVANE: THE LINE MESH BOUNDS NO DOMAIN (%d EDGES) \n", nlines);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  int ierro = 0, imem = 0;
  kro_gensurfacemesh(&r, &ierro, &imem);
  if (imem != 0 || ierro != 0) {
    std::printf(
        "  ## ERROR: SULVANE: THE DOMAIN OF THE LINE MESH CANNOT BE MESHED ierro %d imem %d \n",
        ierro, imem);
    dravik::raise_exit(imem != 0 ? DRAVIK_EXIT_MEMORY : DRAVIK_EXIT_ERROR);
  }
  r.iodim = 2;
  write_line_mesh(r, "reeb-domain.meshb");
}

// A meshing operation: 1 when done, else the code it ended with.
template <class Body>
int operation(Body&& body) {
  const int code = dravik::catch_exit(std::forward<Body>(body));
  return code != 0 ? code : 1;
}

}  // namespace

extern "C" {

int sulvane_XtremalPoints(Sulvane_Options* Opt, double isomn, double isomx) {
  if (Opt == nullptr) return 1;
  if (!loaded(*Opt, "SULVANE_XTREMALPOINTS")) return DRAVIK_EXIT_USAGE;
  Sulvane_Options& o = *Opt;
  DravikMesh& in = o.msh;
  return operation([&] {
    const FieldSurface s = field_surface(in);
    dravik::detail::find_critical_points(s.mesh, s.bnd, s.st, in.field,
                                         {.isomn = isomn,
                                          .isomx = isomx,
                                          .mpxmx = o.mpxmx,
                                          .npxmx = &o.npxmx,
                                          .lpxmx = o.lpxmx,
                                          .ltxmx = o.ltxmx});
    if (o.ipBorder >= 1 && o.ipBorder <= in.npoin) {
      o.lpxmx[o.npxmx] = o.ipBorder;
      o.ltxmx[o.npxmx] = -1;
      ++o.npxmx;
    }
    int nedge = 0, npedg = 0;
    dravik::detail::reeb_iso_lines(s, iso_edges(in, &nedge), &npedg,
                                   {.npxmx = &o.npxmx, .lpxmx = o.lpxmx, .ltxmx = o.ltxmx},
                                   in.ledg1);
    DravikMesh& r = o.reebMsh;
    size_line_mesh(r, nedge, {.vertices = 2, .triangles = 12, .edges = 20, .verbose = true});
    ++in.mark;
    for (int i = 1; i <= o.npxmx; ++i)
      if (o.ltxmx[i - 1] == 0 || o.ltxmx[i - 1] == 2)
        copy_vertex(in, r, o.lpxmx[i - 1], 0, i, nedge, false);
    gather_iso_edges(in, r, nedge);
    mesh_domain(r);
  });
}

int sulvane_getisoLines(Sulvane_Options* Opt) {
  if (Opt == nullptr) return 1;
  if (!loaded(*Opt, "SULVANE_GETISOLINES")) return DRAVIK_EXIT_USAGE;
  DravikMesh& in = Opt->msh;
  return operation([&] {
    double levels[] = {1.0, -100.0, -300.0, -500.0, -700.0};
    int nedge = 0, npedg = 0;
    dravik::detail::listed_level_sets(field_surface(in), iso_edges(in, &nedge), &npedg, 5, levels,
                                      0.01);
    DravikMesh& r = Opt->reebMsh;
    size_line_mesh(r, nedge, {.vertices = 20, .triangles = 120, .edges = 200, .verbose = false});
    ++in.mark;
    gather_iso_edges(in, r, nedge);
    // The outer border: every triangle side without a neighbour.
    int rank = nedge;
    for (int f = 0; f < in.nface; ++f) {
      const int* t = in.bface[f];
      if (t[0] <= 0) continue;
      for (int j = 0; j < 3; ++j) {
        if (in.fsufa[f][j] >= 1) continue;
        const int a = t[(j + 1) % 3], b = t[(j + 2) % 3];
        copy_vertex(in, r, a, 1, 1, nedge, true);
        copy_vertex(in, r, b, 1, 1, nedge, true);
        add_edge(in, r, a, b, 1000, ++rank, nedge);
      }
    }
    mesh_domain(r);
  });
}

int sulvane_addmshpoint(DravikMesh* msh, const double* xyz, int iconi, int iref) {
  if (msh == nullptr || xyz == nullptr) return 0;
  DravikMesh& m = *msh;
  // The last slot of each array is never filled.
  if (m.nboun + 1 >= m.mboun || m.npoin + 1 >= m.mpoin) return 0;
  const int p = ++m.npoin, ib = ++m.nboun;
  for (int k = 0; k < 3; ++k) m.coord[p - 1][k] = xyz[k];
  m.lpoib[p - 1] = ib;
  int* bi = m.bconi[ib - 1];
  bi[0] = p, bi[1] = 0, bi[2] = 0, bi[3] = iconi, bi[4] = iref, bi[5] = 0;
  for (double& x : m.bconr[ib - 1]) x = 0.0;
  return 1;
}

int sulvane_addmshedge(DravikMesh* msh, int ipoi1, int ipoi2, int iref) {
  if (msh == nullptr) return 0;
  if (ipoi1 < 1 || ipoi1 > msh->npoin || ipoi2 < 1 || ipoi2 > msh->npoin) return 0;
  // The handle follows the record, wherever the driver keeps it.
  msh->imsh = reinterpret_cast<lint>(msh);
  int edge[4] = {ipoi1 < ipoi2 ? ipoi1 : ipoi2, ipoi1 < ipoi2 ? ipoi2 : ipoi1, 1, iref};
  int ierro = 0;
  glovaddhashefr(&msh->imsh, edge, &ierro);
  if (ierro == 0) return 1;
  std::printf(" glovaddhashefr: ierro %d (2 == duplicated) \n", ierro);
  return 0;
}

}  // extern "C"
