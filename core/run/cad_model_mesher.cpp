#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/cad/cad_mesh_points.h"
#include "core/cad/cad_model.h"
#include "core/cad/cad_queries.h"
#include "core/cad/cad_services.h"
#include "core/cad_model/model.h"
#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "core/input/analytic_metric.h"
#include "core/input/option_ranges.h"
#include "core/input/output_checks.h"
#include "core/io/high_order_writers.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/highorder/pk_face_validity.h"
#include "core/kernel/base/highorder/triangle_orderings.h"
#include "core/kernel/generation/cad_meshing/entity_selection.h"
#include "core/kernel/metric/surface_metric/surface_metric_driver.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/volume/volume_services/filter_record.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/line_topology.h"
#include "core/run/cad_surface_mesher.h"
#include "kovala/kovala.h"
#include "trellio/file_names.h"
#include "trellio/output_file.h"

namespace dravik::detail::cadmodel {

// Read errors of one kind: the first 14 are printed, then one line, then a total past 15.
struct ReadErrors {
  const char* what;
  const char* total;
  int count = 0;
  void add(int i, int n, int status) {
    ++count;
    if (count < 15)
      std::printf(what, i, n, status);
    else if (count == 15)
      std::printf("  --- NO MORE ERRORS PRINTED \n");
  }
  void finish() const {
    if (count > 15) std::printf(total, count);
  }
};

[[noreturn]] void body_full(const DravikMesh& m, int nnode, bool at_node) {
  std::printf(" ## ERROR: CAD_MESHMODEL: NOT ENOUGH MEMORY : RE RUN WITH -m OPTION \n");
  if (at_node)
    std::printf(" MAXIMAL NUMBER OF NODES %d (BODY) %d CAD NODES %d \n", m.mpoin, m.mboun, nnode);
  else
    std::printf(" MAXIMAL NUMBER OF NODES %d (BODY) %d \n", m.mpoin, m.mboun);
  raise_exit(DRAVIK_EXIT_MEMORY);
}

// The reference of a face's triangles: its "SurfId", else its 1-based position.
int face_reference(ego face, int iface) {
  int atype = 0, len = 0;
  const int* ints = nullptr;
  if (EG_attributeRet(face, "SurfId", &atype, &len, &ints, nullptr, nullptr) == CAD_SUCCESS &&
      atype == CAD_ATTRINT && len >= 1 && ints != nullptr)
    return ints[0];
  return iface + 1;
}

// Everything the mesher builds for one model and releases at its end, whatever the way out.
struct MesherState {
  DravikHashCadTable* hshNod = nullptr;
  DravikHashCadTable* hshEdg = nullptr;
  DravikOctree filter{};
  bool filter_made = false;
  int64_t pool = 0;
  ~MesherState() {
    dravik_freeHashCadTable(hshNod);
    dravik_freeHashCadTable(hshEdg);
    if (filter_made) dravik_freeoctree(&filter);
    if (pool != 0) StopParallel(pool);
  }
};

struct Derived {
  int deg = 1, typ = 0;
  double tol = 0, ang = 30, tolpk = 0, hmax = 0, hmin = 0, rmax = 0;
};

Derived derive(const DravikParser& par) {
  Derived d;
  d.deg = std::max(par.GenPk, 1);
  d.typ = par.FullPk;
  // The relative sagitta itself, as on the mesh road (its square asked for millions of points),
  // at the mesh road's default: unbounded, a curved face was sized by the 30 degree angle
  // alone, and a thin hull folded at its ends. -no-geoapp-surf leaves the angle alone.
  d.tol = par.GeoTol > 0          ? std::min(1.0, par.GeoTol)
          : par.AllGeoMetSurf < 0 ? 1.0
                                  : dravik::detail::kDefaultSurfaceTolerance;
  if (par.GeoDev > 0) {
    d.ang = par.GeoDev;
    d.tol = std::min(d.tol, (1.0 - std::fabs(std::cos(d.ang * 3.1415926536 / 180.0))) / 4.0);
  } else if (d.tol < 1.0) {
    d.ang = std::fabs(std::acos(1.0 - 4.0 * d.tol)) * 57.29577951289617;
  }
  d.tolpk = d.deg == 1 ? d.tol : std::pow(d.tol, 2.0 / (d.deg + 1));
  d.rmax = par.rmax;
  return d;
}

// CAD nodes: one corner each, nodes at one place (several bodies) sharing it.
void place_corners(const DravikParser& par, int nnode, ego* node, const char* doNode, DravikMesh& m,
                   MesherState& s) {
  ReadErrors err{"  ## ERROR: CANNOT READ CAD-NODES %d/%d, FAILED WITH ERROR %d \n",
                 " %d ERRORS DETECTED WHILE READING CAD NODES \n"};
  for (int i = 0; i < nnode; ++i) {
    if (doNode[i] == 0) continue;
    double xyz[3] = {0, 0, 0};
    const int st =
        EG_getTopology(node[i], nullptr, nullptr, nullptr, xyz, nullptr, nullptr, nullptr);
    if (st != CAD_SUCCESS) err.add(i + 1, nnode, st);
    int iclos = 0;
    double dmin = 1e30;
    if (m.npoin > 0) dravik_keepcloser(&s.filter, m.npoin, &m.coord[0][0], xyz, &iclos, &dmin);
    int vertex = 0;
    if (iclos > 0 && dmin < 1e-30) {
      vertex = iclos;
    } else {
      if (cad_addmshpoint(&m, xyz, 0, 0) == 0) body_full(m, nnode, true);
      vertex = m.npoin;
      dravik_inspoifilter(&s.filter, m.npoin, &m.coord[0][0], vertex);
    }
    int obj[2] = {vertex - 1, 0};
    dravik_addHashCadTable(s.hshNod, node[i], obj);
  }
  err.finish();
  (void)par;
}

void table_edges(int nedge, ego* edge, int nface, ego* face, MesherState& s) {
  ReadErrors err{"  ## ERROR: CANNOT READ CAD-EDGE %d/%d, FAILED WITH ERROR %d \n",
                 " %d ERRORS DETECTED WHILE READING CAD EDGES \n"};
  for (int i = 0; i < nedge; ++i) {
    int mtype = 0;
    const int st =
        EG_getTopology(edge[i], nullptr, nullptr, &mtype, nullptr, nullptr, nullptr, nullptr);
    if (st != CAD_SUCCESS) err.add(i + 1, nedge, st);
    int obj[2] = {i, mtype};
    dravik_addHashCadTable(s.hshEdg, edge[i], obj);
  }
  err.finish();
  for (int f = 0; f < nface; ++f)
    for_each_loop_edge(face[f], [&](ego e, int) {
      if (dravik_addLinkHashCadTable(s.hshEdg, e, face[f]) == 0)
        std::printf(" ## INTERNAL ERROR : MISSING AN EDGE IN HASH TAB \n");
    });
}

struct Lines {
  std::vector<int> inpoed, refedg, typedg, linBas;
  std::vector<int> bliho;  // deg - 1 curved nodes a segment, from its first end
  int nledg() const { return static_cast<int>(refedg.size()); }
};

// The curved nodes, kept out of the body mesh: its vertices are the straight surface's, which
// the straight pair holds, and the nodes go to the curved file alone, numbered after them. A
// node is named -j (the j-th held) until the straight vertices are all placed.
struct CurvedNodes {
  std::vector<double> xyz;
  std::vector<std::array<int, 2>> kind;  // boundary kind and reference: a line's, a face's
  int hold(const double* x, int iconi, int iref) {
    xyz.insert(xyz.end(), x, x + 3);
    kind.push_back({iconi, iref});
    return -count();
  }
  int count() const { return static_cast<int>(xyz.size() / 3); }
  // The held names among ids[0, n) once the body mesh has its npoin vertices.
  static void settle(int npoin, int* ids, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (ids[i] < 0) ids[i] = npoin - ids[i];
  }
};

// The deg - 1 curved nodes of each segment of edge e, from a to b on the curve.
void curve_segments(const Derived& d, ego edge, int e, const DravikCadEdgeMesh& rec, DravikMesh& m,
                    Lines& lines, CurvedNodes& nodes) {
  const int mode = 0;
  double out[5 * 4];
  for (int k = 1; k < rec.nlina; ++k) {
    int err = 0;
    cad_projedgehonodes(&m.imsh, &d.deg, &mode, &e, &rec.param[k - 1], &rec.param[k], out, &err);
    for (int j = 0; j < d.deg - 1; ++j) {
      double ev[18];
      EG_evaluate(edge, &out[5 * j], ev);
      lines.bliho.push_back(nodes.hold(ev, 1, e));
    }
  }
}

// Each selected edge cut at unit length; its inner points become line vertices, its ends the
// corners of its nodes. The number of edges left without a line. Every edge is cut before any
// vertex is added, so that a body mesh short of room says how much the edges need.
int discretise_edges(const DravikParser& par, const Derived& d, int nedge, ego* edge,
                     const char* doEdge, DravikCadEdgeMesh* edgMsh, DravikMesh& m, MesherState& s,
                     Lines& lines, CurvedNodes& nodes) {
  int invalid = 0;
  std::vector<std::array<int, 2>> corner(static_cast<size_t>(std::max(nedge, 1)), {0, 0});
  int64_t need = m.npoin;
  for (int i = 0; i < nedge; ++i) {
    if (doEdge[i] == 0) continue;
    const int e = i + 1;
    if (par.Verbose >= 1) std::printf(" --- Adapting edge %d/%d \n", e, nedge);
    int mtype = 0, nn = 0;
    double range[2];
    ego ends[10];
    double exyz[30];
    DravikCadEdgeMesh& rec = edgMsh[i];
    dravik_nullifyCadEdgeMesh(&rec);
    if (cad_getedgenodes(edge[i], &mtype, &nn, range, ends, exyz) != 0) {
      ++invalid;
      continue;
    }
    if (mtype == CAD_DEGENERATE) {
      if (par.Verbose >= 1) std::printf("     Final number of points 0 (degenerate)\n");
      ++invalid;
      continue;
    }
    // Both ends must stand on corners, or the line would lead to no vertex.
    const int* n0 = nn >= 1 ? dravik_findHashCadTable(s.hshNod, ends[0]) : nullptr;
    const int* n1 = nn >= 1 ? dravik_findHashCadTable(s.hshNod, ends[nn >= 2 ? 1 : 0]) : nullptr;
    if (n0 == nullptr || n1 == nullptr) {
      std::printf("  ## error: internal : edge node missing ! \n");
      ++invalid;
      continue;
    }
    if (dravik_allocCadEdgeMesh(&rec, 10000) != 0) raise_exit(DRAVIK_EXIT_MEMORY);
    dravik_adapCadEdgeMesh(d.deg, d.typ, d.rmax, d.hmin, d.hmax, par.Aniso, d.tolpk, edge[i],
                           s.hshEdg, &rec);
    if (rec.nlina < 2) {
      ++invalid;
      continue;
    }
    corner[static_cast<size_t>(i)] = {n0[0] + 1, n1[0] + 1};
    need += rec.nlina - 2;
  }
  if (need > m.mpoin || need > m.mboun) {
    std::printf(" ## ERROR: CAD_MESHMODEL: NOT ENOUGH MEMORY : RE RUN WITH -m OPTION \n");
    std::printf(" MAXIMAL NUMBER OF NODES %d (BODY) %d \n", m.mpoin, m.mboun);
    std::printf("  NEEDED %lld (THE VERTICES OF THE CAD EDGES ALONE)\n",
                static_cast<long long>(need));
    raise_exit(DRAVIK_EXIT_MEMORY);
  }
  for (int i = 0; i < nedge; ++i) {
    if (corner[static_cast<size_t>(i)][0] == 0) continue;
    const int e = i + 1;
    DravikCadEdgeMesh& rec = edgMsh[i];
    const int nl = rec.nlina;
    for (int k = 2; k <= nl - 1; ++k) {
      if (cad_addlinmshpoint(&m, rec.crd + 3 * (k - 1), 1, e, rec.param[k - 1],
                             rec.met + 6 * (k - 1)) == 0)
        body_full(m, 0, false);
      rec.linep[k - 1] = m.npoin;
    }
    rec.linep[0] = corner[static_cast<size_t>(i)][0];
    rec.linep[nl - 1] = corner[static_cast<size_t>(i)][1];
    for (int k : {1, nl}) {
      double* own = m.usrmet1[rec.linep[k - 1] - 1];
      double out[6];
      int iinc = 0;
      intermet3(own, rec.met + 6 * (k - 1), out, &iinc);
      std::memcpy(own, out, sizeof out);
    }
    for (int k = 1; k < nl; ++k) {
      const int a = rec.linep[k - 1], b = rec.linep[k];
      int seg[4] = {std::min(a, b), std::max(a, b), 1, e}, ierro = 0;
      glovaddhashefr(&m.imsh, seg, &ierro);
      if (ierro != 0) std::printf("  ## error : cannot create discrete edge  \n");
      lines.inpoed.insert(lines.inpoed.end(), {a, b, 0, 0});
      lines.refedg.push_back(e);
      lines.typedg.push_back(1);
    }
    if (d.deg > 1) curve_segments(d, edge[i], e, rec, m, lines, nodes);
  }
  return invalid;
}

// Segments linked into lines, cut at corners; the first segment of each edge's line.
void line_topology(const DravikParser& par, int nedge, DravikMesh& m, Lines& lines) {
  lines.linBas.assign(static_cast<size_t>(std::max(nedge, 1)), 0);
  const int nl = lines.nledg();
  if (nl > 0) {
    dravik_TopoLine(m.npoin, nl, lines.inpoed.data());
    kr_splitlin(&m.nconi, &m.npoin, &m.nboun, &nl, m.lpoib, &m.bconi[0][0], lines.inpoed.data());
  }
  int ntag = 0;
  for (int k = 1; k <= nl; ++k) {
    if (lines.inpoed[4 * (k - 1) + 2] > 0) continue;
    ++ntag;
    lines.linBas[lines.refedg[k - 1] - 1] = k;
  }
  if (par.Verbose >= 1) std::printf(" number of tagged lines %d nedge cad = %d \n", ntag, nedge);
}

struct Glued {
  std::vector<std::array<int, 2>> triangles;  // per face, its triangles [first, last)
  int failed = 0;
  int short_of_room = 0;  // faces among the failed that ran out of room
  int empty = 0;          // faces among the failed that meshed into no triangle
  bool cut_short = false;
};

const char* surface_name(ego face) {
  switch (face->geom != nullptr ? face->geom->mtype : CAD_OTHER_GEOM) {
    case CAD_PLANE:
      return "plane";
    case CAD_SPHERICAL:
      return "sphere";
    case CAD_CYLINDRICAL:
      return "cylinder";
    case CAD_REVOLUTION:
      return "surface of revolution";
    case CAD_TOROIDAL:
      return "torus";
    case CAD_CONICAL:
      return "cone";
    case CAD_EXTRUSION:
      return "extrusion";
    case CAD_BEZIER_SURFACE:
      return "Bezier surface";
    case CAD_BSPLINE_SURFACE:
      return "B-spline surface";
    case CAD_OFFSET_SURFACE:
      return "offset surface";
    case CAD_TRIMMED_SURFACE:
      return "trimmed surface";
    default:
      return "surface of another kind";
  }
}

// The curved nodes of a face's triangles in body-mesh numbering: nodes on a CAD edge are the
// segment's own (shared by both faces), the others the face's glued nodes.
class CurvedRows {
 public:
  CurvedRows(int deg, const Lines& lines) : k_(deg), nnodh_((deg + 1) * (deg + 2) / 2 - 3) {
    for (int s = 0; s < lines.nledg(); ++s) {
      const int a = lines.inpoed[4 * s], b = lines.inpoed[4 * s + 1];
      segment_[key(a, b)] = s;
    }
    lines_ = &lines;
  }
  int nnodh() const { return nnodh_; }

  // Row of body triangle `out` from face triangle k of t (nodes in tes numbering in ho); false
  // when a node is neither glued nor on a segment.
  bool fill(const DravikMesh& t, int k, const int* ho, int sens, int* out) const {
    const auto& ord = highorder::kTriangleOrderings[k_];
    const int* tri = t.bface[k];
    int row[12];
    for (int s = 1; s <= nnodh_; ++s) {
      const int node = ho[s - 1];
      int at = 0;
      if (s <= 3 * (k_ - 1)) {
        const int c = (s - 1) / (k_ - 1), m = (s - 1) % (k_ - 1) + 1;
        at = on_segment(t.colpoi[tri[c] - 1], t.colpoi[tri[(c + 1) % 3] - 1], m);
      }
      if (at == 0 && node >= 1) at = t.colpoi[node - 1];
      if (at == 0) return false;
      row[s - 1] = at;
    }
    // Reversed face: vertices (1, 3, 2), so node (a, b, c) is the face's node (a, c, b).
    for (int j = 3; j < nnodh_ + 3; ++j) {
      const auto& idx = ord.index[j];
      const int from =
          sens == 1 ? j : ord.bez2lag[highorder::triangle_position(k_, idx[0], idx[2])];
      out[j - 3] = row[from - 3];
    }
    return true;
  }

 private:
  static int64_t key(int a, int b) {
    return (static_cast<int64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
  }
  // Node m (from a) of the segment joining body vertices a and b; 0 when they are no segment.
  int on_segment(int a, int b, int m) const {
    const auto it = segment_.find(key(a, b));
    if (it == segment_.end()) return 0;
    const int s = it->second, n = k_ - 1;
    const bool forward = lines_->inpoed[4 * s] == a;
    return lines_->bliho[static_cast<size_t>(n) * s + (forward ? m - 1 : n - m)];
  }
  int k_, nnodh_;
  const Lines* lines_ = nullptr;
  std::unordered_map<int64_t, int> segment_;
};

// A triangle and its twin (the same three vertices, turned the other way) among the triangles
// of m from `first` on: both go. At a pole the face's parameter plane meets itself along a
// segment that is one point in space, and a face mesh could lay a triangle across that
// segment onto its neighbour's place: a fold of no area that left the sphere's surface open at
// -hmax 0.6 to 0.8, and at every degree-4 curved run.
void drop_twin_triangles(DravikMesh& m, int first, int nnodh) {
  struct Row {
    std::array<int, 3> sorted;
    bool even;  // the vertices in sorted order by an even permutation
    int face;
  };
  std::vector<Row> rows;
  for (int f = first; f < m.nface; ++f) {
    const int* v = m.bface[f];
    std::array<int, 3> s = {v[0], v[1], v[2]};
    int swaps = 0;
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2 - a; ++b)
        if (s[b] > s[b + 1]) std::swap(s[b], s[b + 1]), ++swaps;
    rows.push_back({s, swaps % 2 == 0, f});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.sorted, a.face) < std::tie(b.sorted, b.face);
  });
  std::vector<char> drop(static_cast<size_t>(m.nface - first), 0);
  bool any = false;
  for (size_t k = 0; k + 1 < rows.size(); ++k) {
    const bool last_of_three = k + 2 < rows.size() && rows[k + 2].sorted == rows[k].sorted;
    if (rows[k + 1].sorted != rows[k].sorted || rows[k + 1].even == rows[k].even || last_of_three ||
        (k > 0 && rows[k - 1].sorted == rows[k].sorted))
      continue;
    drop[static_cast<size_t>(rows[k].face - first)] =
        drop[static_cast<size_t>(rows[k + 1].face - first)] = 1;
    any = true;
  }
  if (!any) return;
  int kept = first;
  for (int f = first; f < m.nface; ++f) {
    if (drop[static_cast<size_t>(f - first)] != 0) continue;
    if (kept != f) {
      std::memcpy(m.bface[kept], m.bface[f], sizeof m.bface[f]);
      std::memcpy(m.fsufa[kept], m.fsufa[f], sizeof m.fsufa[f]);
      m.lfasu[kept] = m.lfasu[f];
      if (nnodh > 0)
        std::memcpy(m.bfaho + static_cast<size_t>(nnodh) * kept,
                    m.bfaho + static_cast<size_t>(nnodh) * f, sizeof(int) * nnodh);
    }
    ++kept;
  }
  m.nface = kept;
}

// The face meshes appended to the body mesh in face order: inner vertices new, boundary
// vertices through colpoi, triangles turned by the face sense, with their curved nodes in
// m.bfaho when `curved` is given (a face's vertex that no triangle holds is a curved node, held
// in `nodes`).
Glued glue_faces(const DravikParser& par, int nface, ego* face, Dravik_GenCadFaceMesh* recs,
                 const CurvedRows* curved, CurvedNodes& nodes, DravikMesh& m) {
  Glued g;
  g.triangles.assign(static_cast<size_t>(nface), {0, 0});
  const int first_vertex = m.npoin;
  for (int i = 1; i <= nface && !g.cut_short; ++i) {
    Dravik_GenCadFaceMesh& f = recs[i - 1];
    g.triangles[static_cast<size_t>(i - 1)] = {m.nface, m.nface};
    const int isurf = face_reference(face[i - 1], i - 1);
    if (f.fail != 0) {
      std::printf("%s\n  ## ERROR : PATCH  %d NOT MESHED  ## \n%s ", cad_log_red(), i,
                  cad_log_plain());
      std::printf("  ## ERROR: FACE %d (REFERENCE %d), A %s, IS NOT MESHED%s\n", i, isurf,
                  surface_name(face[i - 1]), f.fail == 2 ? ": NOT ENOUGH ROOM" : "");
      ++g.failed;
      if (f.fail == 2) ++g.short_of_room;
      continue;
    }
    if (f.skip != 0) continue;
    DravikMesh* t = f.facMsh->tes;
    // A face asked for that gave no triangle is a face not meshed, not an empty part.
    if (t == nullptr || t->npoin == 0 || t->nface == 0) {
      std::printf("  ## ERROR: FACE %d (REFERENCE %d), A %s, IS NOT MESHED: NO TRIANGLE\n", i,
                  isurf, surface_name(face[i - 1]));
      ++g.failed;
      ++g.empty;
      continue;
    }
    if (par.Verbose >= 1) {
      std::printf("\n  -----------------------\n");
      std::printf("  Gluing  patch = %4d\n", i);
      std::printf("  Initial patch = %4d\n", isurf);
      std::printf("  -----------------------\n");
    }
    std::vector<char> held;
    if (curved != nullptr) {
      held.assign(static_cast<size_t>(t->npoin), 1);
      for (int k = 0; k < t->nface; ++k)
        if (t->bface[k][0] > 0)
          for (int j = 0; j < 3; ++j) held[static_cast<size_t>(t->bface[k][j] - 1)] = 0;
    }
    for (int ip = 1; ip <= t->npoin && !g.cut_short; ++ip) {
      const int ib = t->lpoib[ip - 1];
      if (ib > 0 && t->bconi[ib - 1][3] != 2) continue;
      if (!held.empty() && held[static_cast<size_t>(ip - 1)] != 0) {
        t->colpoi[ip - 1] = nodes.hold(t->coord[ip - 1], 2, isurf);
        continue;
      }
      if (m.npoin + 1 >= m.mpoin || m.nboun + 1 >= m.mboun) {
        g.cut_short = true;
        break;
      }
      cad_addmshpoint(&m, t->coord[ip - 1], 2, isurf);
      std::memcpy(m.usrmet1[m.npoin - 1], t->usrmet1[ip - 1], sizeof(double) * 6);
      double* br = m.bconr[m.nboun - 1];
      if (ib > 0) {
        const double* src = t->bconr[ib - 1];
        br[0] = src[0], br[1] = src[1];
        for (int k = 2; k < 5; ++k) br[k] = f.sens * src[k];
      }
      t->colpoi[ip - 1] = m.npoin;
    }
    const int first_tri = m.nface;
    for (int k = 0; k < t->nface && !g.cut_short; ++k) {
      const int* tri = t->bface[k];
      if (tri[0] <= 0) continue;
      if (m.nface + 1 >= m.mface) {
        g.cut_short = true;
        break;
      }
      if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
        std::printf(" ## INVALID TRIANGLES %d %d %d \n", tri[0] - 1, tri[1] - 1, tri[2] - 1);
      if (curved != nullptr) {
        const int n = curved->nnodh();
        if (!curved->fill(*t, k, f.facMsh->bfaho + static_cast<size_t>(n) * k, f.sens,
                          m.bfaho + static_cast<size_t>(n) * m.nface)) {
          std::printf("%s\n  ## ERROR : PATCH  %d NOT MESHED  ## \n%s ", cad_log_red(), i,
                      cad_log_plain());
          ++g.failed;
          m.nface = first_tri;
          break;
        }
      }
      int* out = m.bface[m.nface];
      out[0] = t->colpoi[tri[0] - 1];
      out[1] = t->colpoi[(f.sens == 1 ? tri[1] : tri[2]) - 1];
      out[2] = t->colpoi[(f.sens == 1 ? tri[2] : tri[1]) - 1];
      out[3] = 0;
      std::memset(m.fsufa[m.nface], 0, sizeof(int) * 4);
      m.lfasu[m.nface] = isurf;
      ++m.nface;
    }
    if (!g.cut_short) drop_twin_triangles(m, first_tri, curved != nullptr ? curved->nnodh() : 0);
    g.triangles[static_cast<size_t>(i - 1)][1] = m.nface;
  }
  if (g.cut_short) {
    std::printf("  ## ERROR: NOT ENOUGH MEMORY TO STORE THE FINAL MESH (REALLOC TODO) \n");
    // What the whole surface takes: the body's line vertices and every face's own.
    int64_t vertices = 0, triangles = 0;
    for (int i = 1; i <= nface; ++i) {
      const DravikMesh* t = recs[i - 1].fail == 0 ? recs[i - 1].facMsh->tes : nullptr;
      if (t == nullptr) continue;
      for (int ip = 1; ip <= t->npoin; ++ip) {
        const int ib = t->lpoib[ip - 1];
        vertices += ib <= 0 || t->bconi[ib - 1][3] == 2;
      }
      for (int k = 0; k < t->nface; ++k) triangles += t->bface[k][0] > 0;
    }
    std::printf("  NEEDED %lld VERTICES AND %lld TRIANGLES, ROOM FOR %d AND %d \n",
                static_cast<long long>(vertices + first_vertex), static_cast<long long>(triangles),
                m.mpoin, m.mface);
  }
  return g;
}

// How the written surface closes against the model's topology.
struct Closure {
  int faulty = 0;      // open triangle edges where the model closes (inside a face, or on a CAD
                       // edge that two faces share)
  int open_edges = 0;  // CAD edges of one face: the model is open there
  int multiple = 0;    // CAD edges of more than two faces
  int folded = 0;      // triangle edges in more than two triangles, or two turned alike, where
                       // the model has two faces or one
  std::vector<int> folded_faces;  // the references of the triangles at them
};

// How many times the selected faces' loops use each CAD edge (a seam twice); degenerate edges (a
// pole, an apex) bound one face and leave no gap: none.
std::vector<int> edge_uses(int nface, ego* face, const char* doFace, int nedge,
                           const MesherState& s) {
  std::vector<int> uses(static_cast<size_t>(std::max(nedge, 1)), 0);
  for (int f = 0; f < nface; ++f) {
    if (doFace[f] == 0) continue;
    for_each_loop_edge(face[f], [&](ego e, int) {
      int mtype = 0, nn = 0;
      double range[2], exyz[30];
      ego ends[10];
      if (cad_getedgenodes(e, &mtype, &nn, range, ends, exyz) == 0 && mtype == CAD_DEGENERATE)
        return;
      const int* obj = dravik_findHashCadTable(s.hshEdg, e);
      if (obj != nullptr && obj[0] >= 0 && obj[0] < nedge) ++uses[static_cast<size_t>(obj[0])];
    });
  }
  return uses;
}

// "1-5,8,10-12": the 1-based positions of the set flags, as -adap-surf-ids takes them.
std::string id_ranges(const std::vector<char>& set) {
  std::string out;
  for (size_t i = 0; i < set.size();) {
    if (set[i] == 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < set.size() && set[j + 1] != 0) ++j;
    if (!out.empty()) out += ",";
    out += std::to_string(i + 1);
    if (j > i) out += "-" + std::to_string(j + 1);
    i = j + 1;
  }
  return out;
}

// " 1 2 3" of a sorted list of 1-based ids.
std::string id_list(const std::vector<int>& ids) {
  std::string out;
  for (int id : ids) out += " " + std::to_string(id);
  return out;
}

// The body of each face (its first edge's, -1 when it has none), and whether each body is a solid.
struct FaceBodies {
  std::vector<int> of_face;
  std::vector<char> solid;
  bool in_solid(int f) const {
    const int b = of_face[static_cast<size_t>(f)];
    return b >= 0 && solid[static_cast<size_t>(b)] != 0;
  }
};

FaceBodies face_bodies(int nface, ego* face, int nedge, const int* ledge, ego* body,
                       const MesherState& s) {
  FaceBodies fb;
  fb.of_face.assign(static_cast<size_t>(nface), -1);
  int nbody = 0;
  for (int f = 0; f < nface; ++f)
    for_each_loop_edge(face[f], [&](ego e, int) {
      const int* obj = dravik_findHashCadTable(s.hshEdg, e);
      int& b = fb.of_face[static_cast<size_t>(f)];
      if (b >= 0 || obj == nullptr || obj[0] < 0 || obj[0] >= nedge) return;
      b = ledge[2 * obj[0]];
      nbody = std::max(nbody, b + 1);
    });
  fb.solid.assign(static_cast<size_t>(nbody), 0);
  for (int b = 0; b < nbody; ++b) {
    int mtype = 0;
    fb.solid[static_cast<size_t>(b)] = EG_getTopology(body[b], nullptr, nullptr, &mtype, nullptr,
                                                      nullptr, nullptr, nullptr) == CAD_SUCCESS &&
                                       mtype == CAD_SOLIDBODY;
  }
  return fb;
}

// Points inside an open edge (a CAD edge of one selected face) that lie on another selected face:
// the two touch there without sharing the edge, so the face's mesh ends on the other's triangles
// instead of joining them. A modeller that turns or sweeps a face into a solid keeps that face
// beside the solid, on its seam or its cap: such faces, when they belong to no solid and solids
// remain, are left out with a warning. Otherwise (faces of a solid, faces named by
// -adap-surf-ids, nothing left) the model is refused before any meshing, naming the faces.
constexpr int kOpenEdgeSamples = 8;

void settle_faces_ending_on_faces(const DravikParser& par, int nface, ego* face, char* doFace,
                                  int nnode, ego* node, char* doNode, int nedge, ego* edge,
                                  char* doEdge, const int* ledge, const FaceBodies& fb,
                                  const MesherState& s) {
  const char* name = par.CadNam;
  const std::vector<int> uses = edge_uses(nface, face, doFace, nedge, s);
  if (std::none_of(uses.begin(), uses.end(), [](int n) { return n == 1; })) return;
  std::vector<std::array<double, 6>> box(static_cast<size_t>(nface));
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int f = 0; f < nface; ++f) {
    if (doFace[f] == 0 || EG_getBoundingBox(face[f], box[static_cast<size_t>(f)].data()) != 0)
      continue;
    for (int k = 0; k < 3; ++k)
      lo[k] = std::min(lo[k], box[static_cast<size_t>(f)][k]),
      hi[k] = std::max(hi[k], box[static_cast<size_t>(f)][k + 3]);
  }
  const double tol = 1e-7 * std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  // The selected faces each open edge bounds, and those its points lie on.
  std::vector<int> owner(static_cast<size_t>(std::max(nedge, 1)), -1);
  for (int f = 0; f < nface; ++f)
    if (doFace[f] != 0)
      for_each_loop_edge(face[f], [&](ego e, int) {
        const int* obj = dravik_findHashCadTable(s.hshEdg, e);
        if (obj != nullptr && obj[0] >= 0 && obj[0] < nedge) owner[static_cast<size_t>(obj[0])] = f;
      });
  std::vector<std::vector<int>> open_on(static_cast<size_t>(nface));  // face -> its edges
  std::vector<std::vector<int>> lies_on(static_cast<size_t>(nface));  // face -> faces touched
  for (int e = 0; e < nedge; ++e) {
    const int f = owner[static_cast<size_t>(e)];
    if (uses[static_cast<size_t>(e)] != 1 || f < 0) continue;
    double range[2] = {0, 0};
    if (EG_getTopology(edge[e], nullptr, nullptr, nullptr, range, nullptr, nullptr, nullptr) != 0)
      continue;
    std::vector<int> on;
    for (int k = 1; k < kOpenEdgeSamples; ++k) {
      const double t = range[0] + (range[1] - range[0]) * k / kOpenEdgeSamples;
      double ev[9];
      if (EG_evaluate(edge[e], &t, ev) != 0) continue;
      for (int g = 0; g < nface; ++g) {
        const auto& b = box[static_cast<size_t>(g)];
        if (g == f || doFace[g] == 0 || ev[0] < b[0] - tol || ev[0] > b[3] + tol ||
            ev[1] < b[1] - tol || ev[1] > b[4] + tol || ev[2] < b[2] - tol || ev[2] > b[5] + tol)
          continue;
        if (cad_point_on_face(face[g], ev, tol)) on.push_back(g + 1);
      }
    }
    if (on.empty()) continue;
    open_on[static_cast<size_t>(f)].push_back(e + 1);
    auto& to = lies_on[static_cast<size_t>(f)];
    to.insert(to.end(), on.begin(), on.end());
  }
  std::vector<char> keep(doFace, doFace + nface);
  std::string faces;
  bool of_solid = false;
  for (int f = 0; f < nface; ++f) {
    auto& to = lies_on[static_cast<size_t>(f)];
    if (open_on[static_cast<size_t>(f)].empty()) continue;
    std::sort(to.begin(), to.end());
    to.erase(std::unique(to.begin(), to.end()), to.end());
    keep[static_cast<size_t>(f)] = 0;
    of_solid = of_solid || fb.in_solid(f);
    const std::vector<int>& edges = open_on[static_cast<size_t>(f)];
    const bool one = edges.size() == 1;
    faces += (faces.empty() ? "" : "; ") + std::string("FACE ") + std::to_string(f + 1) +
             " (BODY " + std::to_string(ledge[2 * (edges.front() - 1)] + 1) + ") ALONG ITS " +
             (one ? "EDGE" : "EDGES") + id_list(edges) +
             (one ? ", WHICH LIES ON " : ", WHICH LIE ON ") + (to.size() == 1 ? "FACE" : "FACES") +
             id_list(to);
  }
  if (faces.empty()) return;
  bool solid_left = false;
  for (int f = 0; f < nface; ++f)
    solid_left = solid_left || (keep[static_cast<size_t>(f)] != 0 && fb.in_solid(f));
  const bool named = par.NbrAdapSurf > 0 && par.AdapSurfId != nullptr;
  if (named || of_solid || !solid_left)
    refuse_invalid_inputf(
        "  ## ERROR: CAD_MESHMODEL: %s: FACES END ON OTHER FACES WITHOUT SHARING THEIR EDGES, SO "
        "THEIR SURFACE CANNOT CLOSE: %s (FACES LEFT OVER FROM BUILDING A SOLID? MESH THE OTHERS "
        "ALONE WITH -adap-surf-ids %s) \n",
        name, faces.c_str(), id_ranges(keep).c_str());
  const std::vector<char> every(static_cast<size_t>(nface), 1);
  const std::string line =
      "  ## WARNING: CAD_MESHMODEL: " + std::string(name) +
      ": FACES THAT BELONG TO NO SOLID END ON ITS FACES WITHOUT SHARING THEIR EDGES AND ARE LEFT "
      "OUT OF THE SURFACE, WHICH THE SOLIDS CLOSE: " +
      faces + " (-adap-surf-ids " + id_ranges(every) +
      " INCLUDES THEM, AND IS REFUSED: THEIR SURFACE CANNOT CLOSE) \n";
  say_error(line);
  std::copy(keep.begin(), keep.end(), doFace);
  select_face_boundaries(nnode, node, doNode, nedge, edge, doEdge, nface, face, doFace);
}

// The CAD edges' uses by the meshed faces, against the triangle edges used once: a closed model
// gives a closed surface, and an open model a surface open only along its open edges.
Closure check_closure(int nface, ego* face, const char* doFace, const Lines& lines,
                      const DravikMesh& m, MesherState& s) {
  Closure c;
  const std::vector<int> uses = edge_uses(nface, face, doFace, m.ncadedg, s);
  for (int n : uses) {
    c.open_edges += n == 1 ? 1 : 0;
    c.multiple += n > 2 ? 1 : 0;
  }
  const auto key = [](int a, int b) {
    return (static_cast<int64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
  };
  std::vector<int64_t> sides;
  sides.reserve(3 * static_cast<size_t>(m.nface));
  for (int k = 0; k < m.nface; ++k)
    for (int j = 0; j < 3; ++j) sides.push_back(key(m.bface[k][j], m.bface[k][(j + 1) % 3]));
  std::sort(sides.begin(), sides.end());
  std::vector<std::pair<int64_t, int>> on_edge;  // segment -> its CAD edge (1-based)
  on_edge.reserve(static_cast<size_t>(lines.nledg()));
  for (int k = 0; k < lines.nledg(); ++k)
    on_edge.emplace_back(key(lines.inpoed[4 * k], lines.inpoed[4 * k + 1]), lines.refedg[k]);
  std::sort(on_edge.begin(), on_edge.end());
  // Sides in two triangles or more where the model has no more than two faces: shared, with
  // the number of their triangles.
  std::vector<std::pair<int64_t, int>> shared;
  for (size_t i = 0; i < sides.size();) {
    size_t j = i;
    while (j < sides.size() && sides[j] == sides[i]) ++j;
    const auto at =
        std::lower_bound(on_edge.begin(), on_edge.end(), std::pair<int64_t, int>{sides[i], 0});
    const int model_uses = at != on_edge.end() && at->first == sides[i]
                               ? uses[static_cast<size_t>(at->second - 1)]
                               : 2;
    if (j - i == 1) c.faulty += model_uses == 1 ? 0 : 1;
    if (j - i >= 2 && model_uses <= 2) shared.emplace_back(sides[i], static_cast<int>(j - i));
    i = j;
  }
  // The written surface folds where a side has more than two triangles, or two that run along
  // it the same way (one turned over).
  std::vector<int> turn(shared.size(), 0);
  auto find_shared = [&](int a, int b) {
    const auto f = std::lower_bound(shared.begin(), shared.end(), std::pair{key(a, b), 0});
    return f != shared.end() && f->first == key(a, b) ? f - shared.begin() : -1;
  };
  for (int k = 0; k < m.nface; ++k)
    for (int j = 0; j < 3; ++j) {
      const int a = m.bface[k][j], b = m.bface[k][(j + 1) % 3];
      if (const auto f = find_shared(a, b); f >= 0) turn[static_cast<size_t>(f)] += a < b ? 1 : -1;
    }
  auto folds = [&](int a, int b) {
    const auto f = find_shared(a, b);
    return f >= 0 &&
           (shared[static_cast<size_t>(f)].second > 2 || turn[static_cast<size_t>(f)] != 0);
  };
  for (size_t f = 0; f < shared.size(); ++f)
    c.folded += shared[f].second > 2 || turn[f] != 0 ? 1 : 0;
  for (int k = 0; k < m.nface && c.folded > 0; ++k)
    for (int j = 0; j < 3; ++j)
      if (folds(m.bface[k][j], m.bface[k][(j + 1) % 3])) c.folded_faces.push_back(m.lfasu[k]);
  std::sort(c.folded_faces.begin(), c.folded_faces.end());
  c.folded_faces.erase(std::unique(c.folded_faces.begin(), c.folded_faces.end()),
                       c.folded_faces.end());
  return c;
}

// Each solid whose faces were all meshed, against its own triangles alone: a side of one
// triangle is a hole in its surface, whatever other bodies' faces lie there. Every such solid is
// named with the faces and CAD edges where it stays open; how many were open comes back.
int report_open_solids(const char* name, int nface, const char* doFace, const FaceBodies& fb,
                       const Glued& g, const Lines& lines, const DravikMesh& m) {
  int open_solids = 0;
  for (size_t b = 0; b < fb.solid.size(); ++b) {
    if (fb.solid[b] == 0) continue;
    std::vector<std::array<int, 2>> ranges;
    bool whole = true;
    for (int f = 0; f < nface; ++f) {
      if (fb.of_face[static_cast<size_t>(f)] != static_cast<int>(b)) continue;
      whole = whole && doFace[f] != 0;
      ranges.push_back(g.triangles[static_cast<size_t>(f)]);
    }
    if (!whole || ranges.empty()) continue;
    const auto open = sides_of_one_triangle(m.bface, ranges);
    if (open.empty()) continue;
    ++open_solids;
    const auto is_open = [&](int a, int c) {
      return std::binary_search(open.begin(), open.end(),
                                std::array<int, 2>{std::min(a, c), std::max(a, c)});
    };
    std::vector<int> faces, edges;
    for (int f = 0; f < nface; ++f) {
      if (fb.of_face[static_cast<size_t>(f)] != static_cast<int>(b)) continue;
      const auto [first, last] = g.triangles[static_cast<size_t>(f)];
      for (int k = first; k < last; ++k)
        if (is_open(m.bface[k][0], m.bface[k][1]) || is_open(m.bface[k][1], m.bface[k][2]) ||
            is_open(m.bface[k][2], m.bface[k][0])) {
          faces.push_back(f + 1);
          break;
        }
    }
    size_t on_edges = 0;
    for (int k = 0; k < lines.nledg(); ++k)
      if (is_open(lines.inpoed[4 * k], lines.inpoed[4 * k + 1]))
        ++on_edges, edges.push_back(lines.refedg[k]);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::string where = "ON " + std::string(faces.size() == 1 ? "FACE" : "FACES") + id_list(faces);
    if (!edges.empty())
      where += ", ALONG " + std::string(edges.size() == 1 ? "EDGE" : "EDGES") + id_list(edges);
    if (on_edges < open.size())
      where += ", " + std::to_string(open.size() - on_edges) + " INSIDE FACES";
    std::printf(
        "  ## ERROR: CAD_MESHMODEL: %s: THE SURFACE OF BODY %zu, A SOLID, IS OPEN ALONG %zu "
        "TRIANGLE EDGES: %s \n",
        name, b + 1, open.size(), where.c_str());
  }
  return open_solids;
}

// The files of output name out, as the file road names them: out itself when it ends with .mesh
// or .meshb (the metric beside it as .sol or .solb), else out.meshb and out.solb; `part` goes
// before the extension.
struct OutputNames {
  std::string stem, mesh, sol, ext;
  OutputNames(const std::string& out, const char* part) {
    const bool text = out.ends_with(".mesh");
    stem = std::string(file_stem(out)) + part;
    ext = text ? ".mesh" : ".meshb";
    mesh = stem + ext;
    sol = stem + (text ? ".sol" : ".solb");
  }
};

void write_outputs(const OutputNames& names, DravikMesh& m) {
  const std::string &mesh = names.mesh, &sol = names.sol;
  int nelem = 0;
  if (zmfwrtmshgeo(&m.imsh, mesh.c_str(), &m.ndimn, &m.npoin, &nelem, &m.nface, &m.coord[0][0],
                   nullptr, nullptr, &m.bface[0][0], &m.fsufa[0][0], m.lfasu, &m.nboun,
                   &m.bconi[0][0], &m.bconr[0][0],
                   static_cast<int>(mesh.size())) != DRAVIK_WRITE_OK)
    raise_write_failure(mesh.c_str());
  // The metric is the file beside the name given: a link planted there is replaced, as a file
  // of the output set open, or of a set of its own.
  std::optional<OutputSet> own;
  if (ZmfReplaceLinks(0) < 0) own.emplace();
  const LinkReplacingScope beside;
  if (zmfwrtmet(sol.c_str(), &m.ndimn, &m.npoin, &m.usrmet1[0][0], static_cast<int>(sol.size())) !=
      DRAVIK_WRITE_OK)
    raise_write_failure(sol.c_str());
  if (own && !own->commit()) raise_write_failure(own->failed());
}

// A diagnostic dump beside the output, under its name: a file there that the run did not make
// is kept.
void write_dump(const OutputNames& names, DravikMesh& m) {
  for (const std::string& name : {names.mesh, names.sol}) {
    if (::access(name.c_str(), F_OK) != 0) continue;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## WARNING: CAD_MESHMODEL: %s IS THERE: THE EDGE DUMP IS NOT WRITTEN \n",
                 name.c_str());
    return;
  }
  write_outputs(names, m);
}

// The curved surface beside the straight one: its segments with their nodes (CAD edge as
// reference), its triangles with theirs.
void write_curved(const OutputNames& names, int deg, Lines& lines, const CurvedNodes& nodes,
                  DravikMesh& m) {
  const std::string name = names.stem + ".curved" + names.ext;
  std::vector<double> xyz(3 * (static_cast<size_t>(m.npoin) + nodes.count()));
  if (m.npoin > 0) std::memcpy(xyz.data(), &m.coord[0][0], sizeof(double) * 3 * m.npoin);
  std::copy(nodes.xyz.begin(), nodes.xyz.end(), xyz.begin() + 3 * static_cast<size_t>(m.npoin));
  int npoin = m.npoin + nodes.count();
  // A folded face is no curved mesh: the run fails rather than write it.
  double ratio = 0;
  if (const int f = first_folded_face(deg, m.nface, 4, m.nnodh, xyz.data(), &m.bface[0][0], m.bfaho,
                                      &ratio)) {
    std::printf("  ## ERROR: CURVED FACE %d FOLDS (JACOBIAN RATIO %g): %s NOT WRITTEN \n", f, ratio,
                name.c_str());
    raise_exit(DRAVIK_EXIT_ERROR);
  }
  int nline = lines.nledg();
  lines.bliho.resize(std::max<size_t>(lines.bliho.size(), 1));
  if (zmfwrtmshho(name.c_str(), &m.ndimn, &deg, &npoin, &nline, &m.nface, xyz.data(),
                  lines.inpoed.data(), lines.bliho.data(), lines.refedg.data(), &m.bface[0][0],
                  m.bfaho, m.lfasu, static_cast<int>(name.size())) != DRAVIK_WRITE_OK)
    raise_write_failure(name.c_str());
}

// Coordinates beyond this derive sizes whose metric (1 / h^2, squared by the eigen solvers)
// underflows, and vertex counts no integer holds.
constexpr double kFarthest = 1e75;

// A model whose edges or faces reach beyond kFarthest, or whose extent is not finite (a damaged
// radius): refused naming the first such entity, before any size is derived from it.
void refuse_far_geometry(const char* name, int nedge, ego* edge, int nface, ego* face) {
  auto far = [](ego e) {
    double b[6] = {0, 0, 0, 0, 0, 0};
    if (EG_getBoundingBox(e, b) != CAD_SUCCESS) return false;
    return !std::all_of(b, b + 6, [](double v) { return std::fabs(v) <= kFarthest; });
  };
  for (int i = 0; i < nedge + nface; ++i) {
    const bool is_edge = i < nedge;
    if (!far(is_edge ? edge[i] : face[i - nedge])) continue;
    refuse_invalid_inputf(
        "  ## ERROR: CAD_MESHMODEL: %s %d OF %s REACHES BEYOND %g OR IS NOT FINITE: NO MESH SIZE "
        "CAN BE DERIVED FOR IT \n",
        is_edge ? "EDGE" : "FACE", is_edge ? i + 1 : i - nedge + 1, name, kFarthest);
  }
}

void mesh_model(DravikParser* par, ego context, int nnode, ego* node, int nedge, ego* edge,
                int* ledge, DravikCadEdgeMesh* edgMsh, int nface, ego* face, ego* body,
                DravikMesh* bodMsh, DravikCadFaceMesh* facMsh) {
  DravikMesh& m = *bodMsh;
  Derived d = derive(*par);
  if (d.deg > 4) {
    say_errorf("  ## ERROR: CAD_MESHMODEL: -pk %d: CURVED SURFACES ARE OF DEGREE 2 TO 4 \n", d.deg);
    std::printf("degree %d not supported !\n", d.deg);
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  MesherState s;
  s.hshNod = dravik_newHashCadTable(std::max(nnode, 1), nnode);
  s.hshEdg = dravik_newHashCadTable(std::max(nedge, 1), nedge);
  if (s.hshNod == nullptr || s.hshEdg == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
  m.imsh = reinterpret_cast<lint>(&m);
  m.cadcnt = context;
  m.cadedg = edge;
  m.cadsrf = face;
  m.ncadedg = nedge;
  m.ncadsrf = nface;
  m.cadmod = nullptr;
  m.infedg = nullptr;
  m.othedg = nullptr;

  double box[6] = {0, 0, 0, 0, 0, 0};
  EG_getBoundingBox(body[0], box);
  std::printf("  Model Bounding box [%lg %lg]x[%lg %lg]x[%lg %lg]\n", box[0], box[3], box[1],
              box[4], box[2], box[5]);
  refuse_far_geometry(par->CadNam, nedge, edge, nface, face);
  double bb[6] = {box[0] - 1e-10, box[3] + 1e-10, box[1] - 1e-10,
                  box[4] + 1e-10, box[2] - 1e-10, box[5] + 1e-10};
  dravik_newoctree(&s.filter);
  s.filter_made = true;
  dravik_emptypoifilter(&s.filter, bb);

  const double extent = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
  d.hmax = par->hmax < 1e30 ? par->hmax : extent;
  // The curvature of a face can be unbounded (a horn torus meets itself on its axis): sized
  // within the tolerance, it asked for millions of points there. Without -hmin no size goes
  // below a ten-thousandth of the model.
  d.hmin = par->hmin > 0 ? par->hmin : 1e-4 * extent;
  d.hmin = std::min(d.hmin, d.hmax);

  std::vector<char> doNode(static_cast<size_t>(std::max(nnode, 1)), 0);
  std::vector<char> doEdge(static_cast<size_t>(std::max(nedge, 1)), 0);
  std::vector<char> doFace(static_cast<size_t>(std::max(nface, 1)), 0);
  dravik_SubCad(par, nnode, node, doNode.data(), nedge, edge, doEdge.data(), nface, face,
                doFace.data());

  table_edges(nedge, edge, nface, face, s);
  const FaceBodies fb = face_bodies(nface, face, nedge, ledge, body, s);
  settle_faces_ending_on_faces(*par, nface, face, doFace.data(), nnode, node, doNode.data(), nedge,
                               edge, doEdge.data(), ledge, fb, s);
  place_corners(*par, nnode, node, doNode.data(), m, s);
  if (m.npoin > 0) dravik_setmetric1(par, &m, bb, m.npoin, m.usrmet1);

  Lines lines;
  CurvedNodes nodes;
  const int invalid =
      discretise_edges(*par, d, nedge, edge, doEdge.data(), edgMsh, m, s, lines, nodes);
  std::printf("  %d INVALID/DEGENERATED EDGES FOUND \n", invalid);
  if (par->Verbose >= 2) write_dump(OutputNames(par->OutNam, ".body-edge"), m);
  line_topology(*par, nedge, m, lines);

  Dravik_GenCadFaceOptions o{};
  o.optPar = par;
  o.context = context;
  o.nnode = nnode, o.node = node;
  o.nedge = nedge, o.edge = edge, o.ledge = ledge;
  o.nface = nface;
  o.edgMsh = edgMsh;
  o.bodMsh = &m;
  o.hshEdg = s.hshEdg, o.hshNod = s.hshNod;
  o.linBas = lines.linBas.data();
  o.inpoed = lines.inpoed.data();
  o.refedg = lines.refedg.data();
  o.typedg = lines.typedg.data();
  o.nledg = lines.nledg();
  o.geoTol = d.tol, o.geoDev = d.ang;
  o.deg = d.deg, o.typ = d.typ;
  o.nnodh = (d.deg + 1) * (d.deg + 2) / 2 - 3;
  o.rmax = d.rmax, o.hmax = d.hmax, o.hmin = d.hmin;

  std::vector<Dravik_GenCadFaceMesh> recs(static_cast<size_t>(std::max(nface, 1)));
  for (int i = 0; i < nface; ++i) {
    Dravik_GenCadFaceMesh& f = recs[static_cast<size_t>(i)];
    std::memset(static_cast<void*>(&f), 0, sizeof f);
    f.isurf = face_reference(face[i], i);
    f.iface = i;
    f.face = face[i];
    f.facMsh = &facMsh[i];
    f.skip = doFace[static_cast<size_t>(i)] != 0 ? 0 : 1;
  }
  if (nface > 0) {
    const int nthreads = std::clamp(par->nproc, 1, 1024);
    s.pool = InitParallelAttr(nthreads, 10240000);
    if (s.pool == 0) raise_exit(DRAVIK_EXIT_MEMORY);
    if (par->Verbose >= 1) std::printf(" kovala ncpu %d\n", nthreads);
    const int type = NewType(s.pool, nface);
    LaunchParallelMultiArg(s.pool, type, 0, reinterpret_cast<void*>(dravik_GenCadFaceMeshThread), 2,
                           &o, recs.data());
    const int64_t pool = s.pool;
    s.pool = 0;
    StopParallel(pool);
  }

  std::unique_ptr<CurvedRows> curved;
  if (d.deg > 1) {
    curved = std::make_unique<CurvedRows>(d.deg, lines);
    std::free(m.bfaho);
    m.nnodh = curved->nnodh();
    m.bfaho = static_cast<int*>(
        std::calloc(static_cast<size_t>(m.nnodh) * static_cast<size_t>(m.mface), sizeof(int)));
    if (m.bfaho == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
  }
  const Glued g = glue_faces(*par, nface, face, recs.data(), curved.get(), nodes, m);
  if (curved) {
    CurvedNodes::settle(m.npoin, m.bfaho, static_cast<size_t>(m.nnodh) * m.nface);
    CurvedNodes::settle(m.npoin, lines.bliho.data(), lines.bliho.size());
  }
  // Faces were asked for and none gave a triangle, though no mesher failed: the model has
  // nothing to write.
  const auto selected = std::count_if(doFace.begin(), doFace.end(), [](char c) { return c != 0; });
  if (m.nface == 0 && selected > 0 && g.failed == g.empty) {
    std::printf("  ## ERROR: CAD_MESHMODEL: THE SURFACE HAS NO TRIANGLE: NOTHING IS WRITTEN \n");
    raise_exit(DRAVIK_EXIT_IO);
  }
  const Closure closure = g.failed == 0 && !g.cut_short
                              ? check_closure(nface, face, doFace.data(), lines, m, s)
                              : Closure{};
  const bool every_face = selected == nface;
  if (every_face && (closure.open_edges > 0 || closure.multiple > 0))
    std::printf(
        "  ## WARNING: CAD_MESHMODEL: THE MODEL IS OPEN OR OVERLAPS (%d CAD EDGES ON ONE FACE, %d "
        "ON MORE THAN TWO): ITS SURFACE CANNOT BOUND A VOLUME \n",
        closure.open_edges, closure.multiple);
  if (closure.faulty > 0)
    std::printf(
        "  ## ERROR: THE SURFACE IS OPEN ALONG %d TRIANGLE EDGES WHERE THE MODEL IS "
        "CLOSED \n",
        closure.faulty);
  if (closure.folded > 0) {
    std::string faces;
    for (int r : closure.folded_faces) faces += " " + std::to_string(r);
    std::printf(
        "  ## ERROR: THE SURFACE IS NOT MANIFOLD: %d TRIANGLE EDGES IN MORE THAN TWO TRIANGLES "
        "OR IN TWO TURNED ALIKE, ON FACES%s \n",
        closure.folded, faces.c_str());
  }
  // A surface short of faces is not the model: it goes under a name that says so, never under
  // the output name, and the run fails.
  // The record hands the curved surface back as the curved file holds it, its nodes after the
  // straight vertices: room for them is room the run needs.
  const bool nodes_fit =
      !curved || (m.npoin + nodes.count() < m.mpoin && m.nboun + nodes.count() < m.mboun);
  if (!nodes_fit)
    std::printf(
        "  ## ERROR: NOT ENOUGH MEMORY TO STORE THE FINAL MESH: NEEDED %d VERTICES WITH "
        "THE CURVED NODES, ROOM FOR %d \n",
        m.npoin + nodes.count(), m.mpoin);
  const int open_solids = g.failed == 0 && !g.cut_short
                              ? report_open_solids(par->CadNam != nullptr ? par->CadNam : "", nface,
                                                   doFace.data(), fb, g, lines, m)
                              : 0;
  const bool whole = g.failed == 0 && !g.cut_short && closure.faulty == 0 && closure.folded == 0 &&
                     open_solids == 0 && nodes_fit;
  const OutputNames names(par->OutNam, whole ? "" : ".partial");
  write_outputs(names, m);
  if (curved) write_curved(names, d.deg, lines, nodes, m);
  if (curved && nodes_fit) {
    const double unit[6] = {1, 0, 0, 1, 0, 1};
    for (int j = 0; j < nodes.count(); ++j) {
      const auto [iconi, iref] = nodes.kind[static_cast<size_t>(j)];
      cad_addlinmshpoint(&m, &nodes.xyz[3 * static_cast<size_t>(j)], iconi, iref, 0.0,
                         const_cast<double*>(unit));
    }
  }
  if (whole) return;
  if (g.failed > 0)
    std::printf("%s\n  ## ERROR : %d PATCH(ES) FAILED  ## \n%s ", cad_log_red(), g.failed,
                cad_log_plain());
  std::printf("  ## ERROR: THE SURFACE IS NOT WHOLE: WHAT WAS MESHED IS WRITTEN AS %s\n",
              names.mesh.c_str());
  if (g.cut_short || !nodes_fit || g.short_of_room > 0) raise_exit(DRAVIK_EXIT_MEMORY);
  raise_exit(DRAVIK_EXIT_ERROR);
}

// par->OutNam as the mesh file written: when missing, the CAD name cut before the first of its
// known extensions; .meshb added when it ends with no mesh extension.
void default_output_name(DravikParser* par) {
  std::string name;
  if (par->OutNam != nullptr) {
    name = par->OutNam;
  } else {
    name = par->CadNam;
    for (const char* ext : {".iges", ".igs", ".step", ".stp", ".brep", ".egads", ".lite"}) {
      const size_t at = name.find(ext);
      if (at == std::string::npos) continue;
      name.resize(at);
      break;
    }
  }
  name = OutputNames(name, "").mesh;
  char* out = static_cast<char*>(std::malloc(name.size() + 1));
  if (out == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
  std::memcpy(out, name.c_str(), name.size() + 1);
  std::free(par->OutNam);
  par->OutNam = out;
}

struct Gathered {
  std::vector<ego> nodes, edges, faces;
  std::vector<int> ledge;
};

Gathered gather(int nbody, ego* bodies) {
  Gathered g;
  for (int b = 0; b < nbody; ++b) {
    int mtype = 0, nn = 0, ne = 0, nf = 0;
    EG_getTopology(bodies[b], nullptr, nullptr, &mtype, nullptr, nullptr, nullptr, nullptr);
    EG_getBodyTopos(bodies[b], nullptr, CAD_NODE, &nn, nullptr);
    EG_getBodyTopos(bodies[b], nullptr, CAD_EDGE, &ne, nullptr);
    EG_getBodyTopos(bodies[b], nullptr, CAD_FACE, &nf, nullptr);
    std::printf(" body %d \t type = %d nbr edges %d nface %d \n", b + 1, mtype, ne, nf);
  }
  for (int b = 0; b < nbody; ++b) {
    for (int cls : {CAD_NODE, CAD_EDGE, CAD_FACE}) {
      int n = 0;
      ego* list = nullptr;
      if (EG_getBodyTopos(bodies[b], nullptr, cls, &n, &list) != CAD_SUCCESS) continue;
      std::vector<ego>& to = cls == CAD_NODE ? g.nodes : cls == CAD_EDGE ? g.edges : g.faces;
      to.insert(to.end(), list, list + n);
      if (cls == CAD_EDGE)
        for (int j = 1; j <= n; ++j) g.ledge.insert(g.ledge.end(), {b, j});
      EG_free(list);
    }
  }
  return g;
}

template <class T>
T* c_copy(const std::vector<T>& v) {
  auto* p = static_cast<T*>(std::calloc(std::max<size_t>(v.size(), 1), sizeof(T)));
  if (p == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
  if (!v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

// The face records and their meshes, released however the meshing ends.
struct FaceRecords {
  std::vector<DravikCadFaceMesh> fm;
  std::vector<DravikCadEdgeMesh> em;
  ~FaceRecords() {
    for (DravikCadFaceMesh& f : fm) {
      if (f.tes != nullptr) dravik_FreeMesh(f.tes);
      std::free(f.tes);
      std::free(f.bfaho);
    }
    for (DravikCadEdgeMesh& e : em) dravik_freeCadEdgeMesh(&e);
  }
};

int mesh_cad_model(DravikParser* par, DravikMesh* msh) {
  if (par->CadNam == nullptr) {
    std::printf("\n  The name of the CAD file is not provided  \n");
    raise_exit(DRAVIK_EXIT_IO);
  }
  refuse_unopened_user_cad(*par);
  // The tessellation takes the degree of the curved surface: straight, there is none to take.
  if (par->FullPk != 0 && par->GenPk < 2) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: -fullpk CURVES THE TESSELLATION OF A MODEL MESHED AT A "
                 "DEGREE ABOVE 1: GIVE -pk 2 TO 4 \n");
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  if (dravik_CheckEgadsLib() == 0) {
    std::printf("\n  Your version does not include and cannot load the link to EGADS \n");
    raise_exit(DRAVIK_EXIT_IO);
  }
  int major = 0, minor = 0;
  const char* kernel = "";
  EG_revision(&major, &minor, &kernel);
  std::printf("\n  Using EGADS %2d.%02d OpenCascade %s\n", major, minor, kernel);
  ego context = nullptr, model = nullptr;
  int status = EG_open(&context);
  if (status != CAD_SUCCESS) {
    std::printf(" EG_open = %d!\n\n", status);
    return 0;
  }
  // The body mesh owns the context from here: releasing the record closes it.
  msh->cadcnt = context;
  status = EG_loadModel(context, 0, par->CadNam, &model);
  if (status != CAD_SUCCESS) {
    std::printf(" status %d \n", status);
    const char* why = cad_read_failure(context);
    if (status == CAD_TIMEOUT)
      refuse_invalid_inputf("  ## ERROR: CAD_MESHMODEL: READING %s DID NOT END IN TIME \n",
                            par->CadNam);
    // A model that was read says what is wrong in it; only a file that cannot be opened (or a
    // failure without a cause) is one the run cannot open.
    if (status != CAD_NOFILE && *why != '\0')
      refuse_invalid_inputf("  ## ERROR: CAD_MESHMODEL: %s: %s \n", par->CadNam, why);
    if (*why != '\0') say_errorf("  ## ERROR: CAD_MESHMODEL: %s: %s \n", par->CadNam, why);
    say_errorf("  ## ERROR: CAD_MESHMODEL: CANNOT OPEN FILE %s \n", par->CadNam);
    raise_exit(DRAVIK_EXIT_IO);
  }
  int nbody = 0;
  ego* bodies = nullptr;
  status = EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  if (status != CAD_SUCCESS) std::printf(" status %d nbody %d\n", status, nbody);
  default_output_name(par);
  std::printf(" merged model nbr. of bodies %d \n", nbody);
  Gathered g = gather(nbody, bodies);
  if (par->Egads != 0) return 1;
  check_outputs(*par);
  if (g.faces.empty())
    refuse_invalid_inputf(
        "  ## ERROR: CAD_MESHMODEL: THE MODEL OF %s HAS NO FACE: NOTHING IS WRITTEN \n",
        par->CadNam);

  const int nnode = static_cast<int>(g.nodes.size());
  const int nedge = static_cast<int>(g.edges.size());
  const int nface = static_cast<int>(g.faces.size());
  FaceRecords r;
  r.em.resize(static_cast<size_t>(std::max(nedge, 1)));
  for (DravikCadEdgeMesh& e : r.em) dravik_nullifyCadEdgeMesh(&e);
  r.fm.resize(static_cast<size_t>(nface));
  for (DravikCadFaceMesh& f : r.fm) {
    f.bfaho = nullptr;
    f.tes = static_cast<DravikMesh*>(std::calloc(1, sizeof(DravikMesh)));
    if (f.tes == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
    dravik_NullifyMesh(f.tes);
  }
  msh->imsh = reinterpret_cast<lint>(msh);
  int size = 3 * msh->mface, nbobj = msh->mface / 10 + 1;
  gloinihashefr(&msh->imsh, &size, &nbobj);
  // The handle lists go to the body mesh, which releases them with the context.
  ego* edges = c_copy(g.edges);
  ego* faces = c_copy(g.faces);
  std::vector<int> ledge = g.ledge;
  // Until the body mesh holds them (a refusal may come first), they are ours to release.
  dravik::run_entry(
      [&] {
        dravik_CadFaceMesh(par, context, nnode, g.nodes.data(), nedge, edges, ledge.data(),
                           r.em.data(), nface, faces, bodies, msh, r.fm.data());
      },
      [&] {
        if (msh->cadedg != edges) std::free(edges);
        if (msh->cadsrf != faces) std::free(faces);
      });
  return 1;
}

}  // namespace dravik::detail::cadmodel

namespace dravik::detail {

std::vector<std::array<int, 2>> sides_of_one_triangle(
    const kro_int4* tri, const std::vector<std::array<int, 2>>& ranges) {
  std::vector<std::array<int, 2>> sides;
  size_t n = 0;
  for (const auto& r : ranges) n += 3 * static_cast<size_t>(std::max(r[1] - r[0], 0));
  sides.reserve(n);
  for (const auto& r : ranges)
    for (int k = r[0]; k < r[1]; ++k)
      for (int j = 0; j < 3; ++j) {
        const int a = tri[k][j], b = tri[k][(j + 1) % 3];
        sides.push_back({std::min(a, b), std::max(a, b)});
      }
  std::sort(sides.begin(), sides.end());
  std::vector<std::array<int, 2>> single;
  for (size_t i = 0; i < sides.size();) {
    size_t j = i + 1;
    while (j < sides.size() && sides[j] == sides[i]) ++j;
    if (j - i == 1) single.push_back(sides[i]);
    i = j;
  }
  return single;
}

void run_cad_meshing(DravikParser& par, DravikMesh& msh) {
  // No context: nothing could be meshed, which the run must not report as done.
  if (cad_meshmodel(&par, &msh) == 0) raise_exit(DRAVIK_EXIT_IO);
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_NORMAL);
}

}  // namespace dravik::detail

using namespace dravik::detail::cadmodel;

extern "C" void dravik_GenCadFaceMeshThread(int ibeg, int iend, int /*ithr*/,
                                            Dravik_GenCadFaceOptions* cadFacOpt,
                                            Dravik_GenCadFaceMesh* cadFacMsh) {
  for (int i = ibeg; i <= iend; ++i) dravik_GenCadFaceMesh(cadFacOpt, &cadFacMsh[i - 1]);
}

extern "C" void dravik_CadFaceMesh(DravikParser* optPar, ego context, int nnode, ego* node,
                                   int nedge, ego* edge, int* ledge, DravikCadEdgeMesh* edgMsh,
                                   int nface, ego* face, ego* body, DravikMesh* bodMsh,
                                   DravikCadFaceMesh* facMsh) {
  dravik::run_entry([&] {
    mesh_model(optPar, context, nnode, node, nedge, edge, ledge, edgMsh, nface, face, body, bodMsh,
               facMsh);
  });
}

extern "C" int cad_meshmodel(DravikParser* par, DravikMesh* msh) {
  if (par == nullptr || msh == nullptr) return 0;
  int result = 0;
  dravik::run_entry([&] { result = mesh_cad_model(par, msh); });
  return result;
}
