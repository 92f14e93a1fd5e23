#include "core/background/background_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/bounding_box.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/timer.h"
#include "core/io/mesh_writers.h"
#include "core/io/metric_readers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/metric/surface_metric/quadric_fit.h"
#include "core/kernel/services/mesh_walks/surface_links.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/ridge_detection.h"
#include "core/kernel/surface/surrogate/bezier_surrogate.h"
#include "core/kernel/surface/surrogate/flat_surrogate.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/line_topology.h"
#include "core/mesh/renumbering.h"
#include "core/mesh/row_allocation.h"
#include "core/mesh/surface_topology.h"
#include "trellio/file_names.h"
#include "trellio/record.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::grow_rows;
using dravik::detail::zeroed_rows;

// Work arrays of the reading, released on every way out.
template <class T>
using Owned = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Owned<T> owned(T* p) {
  return Owned<T>(p, &std::free);
}

// Ends the run after a message on standard error.
[[noreturn]] void fail(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void fail(int code, const char* fmt, ...) {
  std::fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  dravik::raise_exit(code);
}

// The open background file, closed on every way out.
struct BackFile {
  int64_t h = 0;
  int ver = 0, dim = 0, nver = 0;
  std::string name;
  ~BackFile() {
    if (h != 0) ZmfCloseMesh(h);
  }
  bool open(const std::string& n) {
    h = ZmfOpenMesh(n.c_str(), ZmfRead, &ver, &dim);
    if (h <= 0) {
      h = 0;
      return false;
    }
    name = n;
    return true;
  }
  int count(int kwd) const {
    const int64_t n = ZmfStatKwd(h, kwd);
    if (n < 0 || n > INT32_MAX / 8)
      dravik::detail::refuse_invalid_inputf(
          "  ## ERROR: DRAVIK: INVALID COUNT OF KEYWORD %d IN %s \n", kwd, name.c_str());
    return static_cast<int>(n);
  }
  // The n integers of the next line of kwd (n = 1, 3 or 4); false on a failed read.
  bool ints(int kwd, int n, long long* v) const {
    int ok = 0;
    if (ver >= 4) {
      int64_t w[4] = {0, 0, 0, 0};
      ok = n == 1   ? ZmfGetLin(h, kwd, &w[0])
           : n == 3 ? ZmfGetLin(h, kwd, &w[0], &w[1], &w[2])
                    : ZmfGetLin(h, kwd, &w[0], &w[1], &w[2], &w[3]);
      for (int k = 0; k < n; ++k) v[k] = w[k];
    } else {
      int w[4] = {0, 0, 0, 0};
      ok = n == 1   ? ZmfGetLin(h, kwd, &w[0])
           : n == 3 ? ZmfGetLin(h, kwd, &w[0], &w[1], &w[2])
                    : ZmfGetLin(h, kwd, &w[0], &w[1], &w[2], &w[3]);
      for (int k = 0; k < n; ++k) v[k] = w[k];
    }
    return ok != 0;
  }
  // A vertex number of kwd's line `line`, checked against the vertices of the file.
  int vertex(long long v, const char* what, int line) const {
    if (v < 1 || v > nver)
      dravik::detail::refuse_invalid_inputf(
          "  ## ERROR: DRAVIK: INVALID VERTEX %lld IN %s %d OF %s \n", v, what, line, name.c_str());
    return static_cast<int>(v);
  }
  void bad_line(const char* what, int line) const {
    dravik::detail::refuse_invalid_inputf("  ## ERROR: DRAVIK: CANNOT READ %s %d OF %s \n", what,
                                          line, name.c_str());
  }
};

// A handle is the address of the library's file record; its version says how wide the
// integers of the lines are.
int version_of(int64_t h) { return reinterpret_cast<const ZmfMshSct*>(h)->ver; }

// A caller's open file, seen as the background file (not closed here).
struct Borrowed : BackFile {
  explicit Borrowed(int64_t handle) {
    h = handle;
    ver = version_of(handle);
    nver = count(ZmfVertices);
    name = reinterpret_cast<const ZmfMshSct*>(handle)->FilNam;
  }
  ~Borrowed() { h = 0; }
};

// Boundary-vertex number of a vertex of the mesh record, checked.
int record_row(const DravikMesh* msh, int v) {
  const int b = v >= 1 && v <= msh->npoin ? msh->lpoib[v - 1] : 0;
  if (b < 1 || b > msh->nboun) {
    std::printf("  ## ERROR: DRAVIK: VERTEX %d OF THE MESH HAS NO BOUNDARY ROW \n", v);
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  return b;
}

void open_background(BackFile& file, const char* name) {
  bool opened = false;
  for (const std::string& n : dravik::detail::file_candidates(name, ".meshb", ".mesh"))
    opened = opened || file.open(n);
  if (!opened)
    fail(DRAVIK_EXIT_IO, "  ## ERROR: DRAVIK: MESH DATA FILE %s NOT FOUND ! \n",
         dravik::detail::shown_mesh_name(name).c_str());
  std::printf("  Reading back mesh %s\n", file.name.c_str());
  if (file.ver <= 0)
    dravik::detail::refuse_invalid_inputf(
        "\n  ## ERROR: DRAVIK: WRONG MESH FORMAT VERSION. IGNORED\n");
  if (file.dim == 2) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## WARNING: 2D MESHES PARTIALLY SUPPORTED !\n");
  } else if (file.dim != 3) {
    dravik::detail::refuse_invalid_inputf("  ## ERROR: WRONG DIMENSION NUMBER. IGNORED\n");
  }
  // Rows of another dimension would be read shifted, every number in the wrong place.
  if (const int rows = ZmfVertexRowsDimension(file.h); rows != 0 && rows != file.dim)
    fail(DRAVIK_EXIT_IO,
         "  ## ERROR: DRAVIK: %s SAYS Dimension %d, BUT ITS Vertices ROW 1 IS A ROW OF DIMENSION "
         "%d \n",
         file.name.c_str(), file.dim, rows);
}

void read_vertices(const BackFile& file, int npoib, kro_double3* coorb) {
  if (!ZmfGotoKwd(file.h, ZmfVertices)) file.bad_line("VERTEX", 1);
  for (int i = 0; i < npoib; ++i) {
    double x[3] = {0, 0, 0};
    int ok = 0;
    int ref = 0;
    int64_t ref64 = 0;
    void* r = file.ver >= 4 ? static_cast<void*>(&ref64) : static_cast<void*>(&ref);
    if (file.ver == 1) {
      float f[3] = {0, 0, 0};
      ok = file.dim == 2 ? ZmfGetLin(file.h, ZmfVertices, &f[0], &f[1], r)
                         : ZmfGetLin(file.h, ZmfVertices, &f[0], &f[1], &f[2], r);
      for (int k = 0; k < 3; ++k) x[k] = f[k];
    } else {
      ok = file.dim == 2 ? ZmfGetLin(file.h, ZmfVertices, &x[0], &x[1], r)
                         : ZmfGetLin(file.h, ZmfVertices, &x[0], &x[1], &x[2], r);
    }
    if (!ok || !std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2]))
      file.bad_line("VERTEX", i + 1);
    for (int k = 0; k < 3; ++k) coorb[i][k] = x[k];
  }
}

// The n-th line of every single-vertex keyword in kwds, in order, mapped through lpnew.
int* read_vertex_lists(const BackFile& file, const int* kwds, int nkwd, const int* lpnew,
                       int* count) {
  int total = 0;
  for (int k = 0; k < nkwd; ++k) total += file.count(kwds[k]);
  *count = total;
  if (total == 0) return nullptr;
  int* list = zeroed_rows<int>(total, "corner");
  auto guard = owned(list);
  int n = 0;
  for (int k = 0; k < nkwd; ++k) {
    const int nl = file.count(kwds[k]);
    if (nl > 0 && !ZmfGotoKwd(file.h, kwds[k])) file.bad_line("CORNER", 1);
    for (int i = 1; i <= nl; ++i) {
      long long v[1];
      if (!file.ints(kwds[k], 1, v)) file.bad_line("CORNER", i);
      list[n++] = lpnew[file.vertex(v[0], "CORNER", i) - 1];
    }
  }
  return guard.release();
}

// The rows of the boundary vertices, in the order of the reading (triangles, ridge edges,
// corners); lpobb holds -1 for a point still without a row.
void number_rows(DravikBackMesh* b, int niedg, const kro_int3* iedge, int ncorn, const int* corner,
                 int bad_code) {
  int nrow = 0;
  auto& lp = b->lpobb;
  auto bad = [&](int p) {
    // Read from a file, the background is an input that holds invalid data.
    if (bad_code == DRAVIK_EXIT_IO)
      dravik::detail::refuse_invalid_inputf(
          "  ## ERROR: DRAVIK: POINT %d OF THE BACKGROUND HAS NO BOUNDARY ROW \n", p);
    std::printf("  ## ERROR: DRAVIK: POINT %d OF THE BACKGROUND HAS NO BOUNDARY ROW \n", p);
    dravik::raise_exit(bad_code);
  };
  auto new_row = [&](int p, int kind, int ref) {
    lp[p - 1] = ++nrow;
    int* r = b->bboni[nrow - 1];
    r[0] = p, r[1] = 0, r[2] = 0, r[3] = kind, r[4] = ref, r[5] = 0;
  };
  for (int f = 0; f < b->nfacb; ++f)
    for (int k = 0; k < 3; ++k)
      if (lp[b->bfacb[f][k] - 1] == -1) new_row(b->bfacb[f][k], 2, b->bfacb[f][3]);
  for (int e = 0; e < niedg; ++e)
    for (int k = 0; k < 2; ++k) {
      const int p = iedge[e][k];
      if (p < 1 || p > b->npoib) bad(p);
      const int row = lp[p - 1];
      if (row == -1) {
        new_row(p, 1, iedge[e][2]);
      } else if (row < 1) {
        bad(p);
      } else if (b->bboni[row - 1][3] == 2) {
        b->bboni[row - 1][3] = 1;
        b->bboni[row - 1][4] = iedge[e][2];
      }
    }
  for (int c = 0; c < ncorn; ++c) {
    const int p = corner[c];
    if (p < 1 || p > b->npoib) bad(p);
    const int row = lp[p - 1];
    if (row == -1)
      new_row(p, 0, 0);
    else if (row < 1)
      bad(p);
    else
      b->bboni[row - 1][3] = 0;
  }
}

// The line edges: the input ridges, then every free, non-manifold or reference-changing
// triangle side, through the hash; sorted by first point, linked end to end.
void build_lines(DravikBackMesh* b, int niedg, kro_int3* iedge) {
  int three = 3, four = 4, nside = 0;
  cntlin(&three, &four, &b->nfacb, b->bfacb[0], b->fsufb[0], b->lfasb, &nside);
  int medge = nside + niedg;
  b->nedgb = medge;
  b->inpoeb = zeroed_rows<kro_int4>(medge, "bak->inpoeb");
  b->ledgb = zeroed_rows<int>(medge, "bak->ledgb");
  b->nhshl = medge;
  b->nhshe = std::max(medge / 10, 10);
  b->hshed = zeroed_rows<int>(b->nhshe, "bak->hshed");
  b->hshln = zeroed_rows<kro_int2>(b->nhshl, "bak->hshln");
  int nins = 0, used = 0;
  addinpedg(&three, &four, &b->npoib, &b->nboub, &niedg, iedge != nullptr ? iedge[0] : nullptr,
            &medge, &nins, b->inpoeb[0], b->ledgb, &b->nhshe, &b->nhshl, &used, b->hshed,
            b->hshln[0]);
  addrefedg(&three, &four, &b->npoib, &b->nboub, &b->nfacb, &medge, &nins, b->lpobb, b->bfacb[0],
            b->fsufb[0], b->lfasb, b->inpoeb[0], b->ledgb, &b->nhshe, &b->nhshl, &used, b->hshed,
            b->hshln[0]);
  if (nins < medge) {
    grow_rows(b->inpoeb, nins, nins, "bak->inpoeb");
    grow_rows(b->ledgb, nins, nins, "bak->ledgb");
    b->nedgb = nins;
  }
  dravik_qsortEdg4(reinterpret_cast<Int4*>(b->inpoeb), b->ledgb, b->nedgb);
  dravik_TopoLine(b->npoib, b->nedgb, b->inpoeb[0]);
}

// The surface flags of the mesh record, as the kernel counts them (tagsrf(r) for reference r).
struct SurfaceTags {
  int nsurf = 0;
  const int* tagsrf = nullptr;
  explicit SurfaceTags(const DravikMesh* msh) {
    if (msh == nullptr || msh->tagsrf == nullptr || msh->nsurf < 1) return;
    nsurf = msh->nsurf;
    tagsrf = msh->tagsrf + 1;
  }
};

// A file background gets the ridges the input gets by angle: the sharp edges that its own
// Edges do not list are added to them with reference 0. The triangles must be linked and
// oriented; their unit normals are left in rface.
void add_ridge_edges(DravikBackMesh* b, const DravikMesh* msh, double angtol,
                     Owned<kro_int3>& iedge, int& niedg) {
  int three = 3, four = 4;
  kr_norfa(&three, &four, &b->npoib, &b->nfacb, b->coorb[0], b->bfacb[0], b->rface[0]);
  auto key = [](int p, int q) {
    return static_cast<uint64_t>(std::min(p, q)) << 32 | static_cast<uint32_t>(std::max(p, q));
  };
  std::vector<uint64_t> listed(static_cast<std::size_t>(niedg));
  for (int e = 0; e < niedg; ++e) listed[e] = key(iedge.get()[e][0], iedge.get()[e][1]);
  std::sort(listed.begin(), listed.end());
  std::vector<int> found;
  const SurfaceTags tags(msh);
  dravik::detail::for_each_ridge_edge(
      3, 4, b->nfacb, tags.nsurf, b->coorb[0], b->bfacb[0], b->fsufb[0], b->lfasb, b->rface[0],
      tags.tagsrf, angtol, [&](int p, int q) {
        if (!std::binary_search(listed.begin(), listed.end(), key(p, q)))
          found.insert(found.end(), {p, q});
      });
  const int nnew = static_cast<int>(found.size() / 2);
  if (nnew == 0) return;
  kro_int3* rows = iedge.release();
  grow_rows(rows, niedg, static_cast<long long>(niedg) + nnew, "iedge");
  iedge.reset(rows);
  for (int i = 0; i < nnew; ++i) {
    int* r = rows[niedg + i];
    r[0] = found[2 * i], r[1] = found[2 * i + 1], r[2] = 0;
  }
  niedg += nnew;
}

// The corners the input finds on its lines: where lines of two references meet and, when
// asked, where a line turns sharply. Runs on the linked line edges, before the kinds are
// settled from the edge counts.
void add_line_corners(DravikBackMesh* b, bool sharp_turns) {
  if (b->nedgb < 1 || b->nboub < 1) return;
  // Each line point counted afresh from its edges, on a copy of its row.
  std::vector<kro_int6> rows(static_cast<std::size_t>(b->nboub));
  for (int ib = 0; ib < b->nboub; ++ib) {
    const int kind = b->bboni[ib][3];
    rows[ib][0] = b->bboni[ib][0];
    rows[ib][1] = rows[ib][2] = rows[ib][4] = rows[ib][5] = 0;
    rows[ib][3] = kind == 1 ? 2 : kind;
  }
  for (int e = 0; e < b->nedgb; ++e)
    for (int k = 0; k < 2; ++k) {
      const int p = b->inpoeb[e][k];
      const int ib = p >= 1 && p <= b->npoib ? b->lpobb[p - 1] : 0;
      if (ib >= 1) dravik::detail::record_line_end(rows[ib - 1], b->ledgb[e]);
    }
  for (int ib = 0; ib < b->nboub; ++ib)
    if (rows[ib][3] == 0) b->bboni[ib][3] = 0;
  if (!sharp_turns) return;
  std::vector<int> lhelp(static_cast<std::size_t>(b->nboub));
  int three = 3, ncorn = 0;
  kr_addcorner(&three, &b->nconi, &b->nboub, &b->npoib, &b->nedgb, b->coorb[0], b->lpobb,
               b->bboni[0], b->inpoeb[0], nullptr, nullptr, lhelp.data(), &ncorn);
}

kro_int3* read_edges(int cpyMsh, int64_t InpMsh, DravikMesh* msh, int* lpnew, int* nedge) {
  *nedge = 0;
  if (cpyMsh) {
    if (msh == nullptr) return nullptr;
    int n = 0;
    auto rows = owned(dravik_efrHash3Table(msh->hshefr, &n));
    if (n > 0 && rows == nullptr) dravik_checkAlloc("iedge", nullptr);
    for (int e = 0; e < n; ++e) {
      kro_int3& r = rows.get()[e];
      const int a = lpnew[record_row(msh, r[0]) - 1], b = lpnew[record_row(msh, r[1]) - 1];
      r[0] = std::min(a, b);
      r[1] = std::max(a, b);
    }
    *nedge = n;
    return rows.release();
  }
  const Borrowed file(InpMsh);
  const int n = file.count(ZmfEdges);
  kro_int3* rows = n > 0 ? zeroed_rows<kro_int3>(n, "iedge") : nullptr;
  auto guard = owned(rows);
  if (n > 0 && !ZmfGotoKwd(InpMsh, ZmfEdges)) file.bad_line("EDGE", 1);
  for (int e = 1; e <= n; ++e) {
    long long v[3];
    if (!file.ints(ZmfEdges, 3, v)) file.bad_line("EDGE", e);
    const int a = lpnew[file.vertex(v[0], "EDGE", e) - 1];
    const int b = lpnew[file.vertex(v[1], "EDGE", e) - 1];
    rows[e - 1][0] = std::min(a, b);
    rows[e - 1][1] = std::max(a, b);
    rows[e - 1][2] = static_cast<int>(v[2]);
  }
  *nedge = n;
  return guard.release();
}

int* read_corners(int cpyMsh, int64_t InpMsh, DravikMesh* msh, int* lpnew, int* ncorner) {
  *ncorner = 0;
  if (cpyMsh) {
    if (msh == nullptr) return nullptr;
    int n = 0;
    for (int ib = 0; ib < msh->nboun; ++ib) n += msh->bconi[ib][3] < 1;
    if (n == 0) return nullptr;
    int* list = zeroed_rows<int>(n, "corner");
    n = 0;
    for (int ib = 0; ib < msh->nboun; ++ib)
      if (msh->bconi[ib][3] < 1) list[n++] = lpnew[ib];
    *ncorner = n;
    return list;
  }
  const Borrowed file(InpMsh);
  const int kwds[2] = {ZmfCorners, ZmfRequiredVertices};
  return read_vertex_lists(file, kwds, 2, lpnew, ncorner);
}

}  // namespace

extern "C" {

void switchTriIdx(int* idx, int* swi) {
  int first = 0;
  if (idx[1] < idx[first]) first = 1;
  if (idx[2] < idx[first]) first = 2;
  const int a = idx[0], b = idx[1], c = idx[2];
  const int rot[3][3] = {{a, b, c}, {b, c, a}, {c, a, b}};
  for (int k = 0; k < 3; ++k) swi[k] = rot[first][k];
}

int dravik_TopoBack(DravikBackMesh* bak) {
  if (bak == nullptr || bak->bfacb == nullptr || bak->fsufb == nullptr) return 0;
  int nridg = 0, nmulc = 0;
  dravik_TopoSurf(bak->npoib, bak->nfacb, bak->bfacb[0], bak->fsufb[0], &nridg, &nmulc);
  return 1;
}

void dravik_setmetric0(DravikParser* par, double* bb, int npoin, kro_double6* usrmet1) {
  double h = std::max({bb[1] - bb[0], bb[3] - bb[2], bb[5] - bb[4]});
  if (par != nullptr && par->hmax > 0 && par->hmax < 1e30) h = par->hmax;
  const double l = 1.0 / (h * h);
  for (int i = 0; i < npoin; ++i) {
    double* m = usrmet1[i];
    m[0] = l, m[1] = 0, m[2] = 0, m[3] = l, m[4] = 0, m[5] = l;
  }
}

kro_int3* dravik_bakEdg(int cpyMsh, int64_t InpMsh, DravikMesh* msh, int* lpnew, int* nedge) {
  kro_int3* rows = nullptr;
  dravik::run_entry([&] { rows = read_edges(cpyMsh, InpMsh, msh, lpnew, nedge); });
  return rows;
}

int* dravik_bakCor(int cpyMsh, int64_t InpMsh, DravikMesh* msh, int* lpnew, int* ncorner) {
  int* list = nullptr;
  dravik::run_entry([&] { list = read_corners(cpyMsh, InpMsh, msh, lpnew, ncorner); });
  return list;
}

void dravik_BackMetric(double* bb, double err, DravikBackMesh* bak, int nsurf, int* tagsurf) {
  if (bak == nullptr) return;
  const double h = std::max({bb[1] - bb[0], bb[3] - bb[2], bb[5] - bb[4]});
  double lbdmin = 1.0 / (h * h);
  for (int ib = 0; ib < bak->nboub; ++ib) {
    const int p = bak->bboni[ib][0];
    bak->base[p - 1] = 0;
    double* m = bak->met[p - 1];
    m[0] = lbdmin, m[1] = 0, m[2] = 0, m[3] = lbdmin, m[4] = 0, m[5] = lbdmin;
  }
  if (bak->nfacb < 1 || err <= 0) return;
  for (int f = 1; f <= bak->nfacb; ++f)
    if (bak->bfacb[f - 1][0] > 0)
      for (int k = 0; k < 3; ++k) bak->base[bak->bfacb[f - 1][k] - 1] = f;
  for (int f = 1; f <= bak->nfacb; ++f) {
    const int r = bak->bfacb[f - 1][3];
    if (r >= 1 && r <= nsurf && tagsurf != nullptr && tagsurf[r - 1] != 0)
      for (int k = 0; k < 3; ++k) bak->base[bak->bfacb[f - 1][k] - 1] = f;
  }
  int64_t izor = 0;
  const int npoly = 3, ityp = 2, aniso = 1;
  const double hmin = 1e-30, rmax = -1;
  double qpoly[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int ib = 0; ib < bak->nboub; ++ib) {
    int p = bak->bboni[ib][0], face = bak->base[p - 1], nprt = 0, ierro = 0;
    if (face == 0) continue;
    double resmax = 0, zmax = 0, hmax = h;
    surfqm0(&izor, &bak->ndimn, &bak->nnode, &bak->nconi, &bak->nconr, &bak->nnmet, &bak->npoib,
            &bak->nfacb, &bak->nboub, bak->coorb[0], bak->bfacb[0], bak->lfasb, bak->fsufb[0],
            bak->rface[0], bak->bboni[0], bak->bbonr[0], bak->lpobb, bak->pmark, bak->fmark,
            &bak->mark, &nsurf, tagsurf, &p, &face, &npoly, qpoly, bak->met[p - 1], &lbdmin, &ityp,
            &err, &resmax, &zmax, &err, &hmin, &hmax, &aniso, &rmax, &nprt, &ierro);
  }
}

void dravik_ReadBackMsh(DravikParser* par, DravikBackMesh* bak, DravikMesh* msh) {
  if (par == nullptr || bak == nullptr) return;
  dravik::run_entry([&] {
    const bool cpy = par->BakNam == nullptr && msh != nullptr;
    const int verbose = par->Verbose;
    mytime tim;
    if (verbose >= 1) {
      initTime(&tim);
      chrono(1, &tim);
      if (cpy) std::printf("  The input mesh is used for point reprojection.\n");
    }
    DravikBackMesh& b = *bak;
    BackFile file;
    int nread = 0, ntri = 0;
    if (cpy) {
      nread = msh->nboun;
      ntri = msh->nface;
    } else {
      const char* name = par->BakNam != nullptr ? par->BakNam : par->InpNam;
      if (name == nullptr) fail(DRAVIK_EXIT_IO, "  ## ERROR: DRAVIK: NO BACKGROUND MESH NAME \n");
      open_background(file, name);
      nread = file.count(ZmfVertices);
      ntri = file.count(ZmfTriangles);
      if (ntri == 0 && file.count(ZmfTrianglesP3) > 0)
        dravik::detail::refuse_invalid_inputf(
            "  ## ERROR: DRAVIK: %s HOLDS TRIANGLESP3 BUT NO TRIANGLES \n", file.name.c_str());
      if (nread < 1)
        dravik::detail::refuse_invalid_inputf(
            "\n  ## ERROR: DRAVIK: NO VERTEX. IGNORED\n    NUMBER OF VERTICES = %d\n", nread);
      if (ntri < 1) {
        std::fflush(stdout);
        std::fprintf(stderr, "\n  ## WARNING: DRAVIK: NO BOUNDARY FACES IGNORED\n");
        std::fprintf(stderr, "    NUMBER OF FACES = %d\n", ntri);
        ntri = 0;
      }
      file.nver = nread;
    }
    b.npoib = nread;
    b.nfacb = ntri;

    // Step 4: the arrays of the points and triangles.
    b.coorb = zeroed_rows<kro_double3>(nread, "coorb");
    b.lpobb = zeroed_rows<int>(nread, "bak->lpobb");
    b.bfacb = zeroed_rows<kro_int4>(ntri, "bfasb");
    b.lfasb = zeroed_rows<int>(ntri, "lfasb");
    b.lfdob = zeroed_rows<int>(ntri, "lfdob");
    b.fsufb = zeroed_rows<kro_int4>(ntri, "fsufb");
    b.rface = zeroed_rows<kro_double3>(ntri, "rfacb");
    b.base = zeroed_rows<int>(nread, "base");
    b.mark = 0;
    b.fmark = zeroed_rows<int>(ntri, "fmark");
    b.pmark = zeroed_rows<int>(nread, "pmark");

    // Steps 5 to 7: coordinates, box, Hilbert renumbering.
    if (cpy) {
      for (int ib = 0; ib < nread; ++ib) {
        const int v = msh->bconi[ib][0];
        if (v < 1 || v > msh->npoin) {
          std::printf("  ## ERROR: DRAVIK: BOUNDARY ROW %d NAMES VERTEX %d \n", ib + 1, v);
          dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
        }
        for (int k = 0; k < 3; ++k) b.coorb[ib][k] = msh->coord[v - 1][k];
      }
    } else {
      read_vertices(file, nread, b.coorb);
    }
    double bb[6];
    int three = 3, four = 4;
    getbb(&three, &nread, b.coorb[0], bb);
    auto lpold = owned(zeroed_rows<int>(nread, "lpold"));
    b.lpnew = zeroed_rows<int>(nread, "lpnew");
    if (par->NoSort == 0)
      dravik_HilbertReo(bb, nread, b.coorb, b.lpnew, lpold.get());
    else
      for (int i = 0; i < nread; ++i) b.lpnew[i] = i + 1;

    // Step 8: the triangles, smallest point first.
    if (cpy) {
      int n = 0;
      for (int i = 0; i < msh->nface; ++i) {
        if (msh->bface[i][0] <= 0) continue;
        for (int k = 0; k < 3; ++k) b.bfacb[n][k] = b.lpnew[record_row(msh, msh->bface[i][k]) - 1];
        b.bfacb[n][3] = msh->lfasu[i];
        ++n;
      }
      b.nfacb = ntri = n;
    } else if (ntri > 0) {
      if (!ZmfGotoKwd(file.h, ZmfTriangles)) file.bad_line("TRIANGLE", 1);
      for (int i = 0; i < ntri; ++i) {
        long long v[4];
        if (!file.ints(ZmfTriangles, 4, v)) file.bad_line("TRIANGLE", i + 1);
        int idx[3];
        for (int k = 0; k < 3; ++k) idx[k] = b.lpnew[file.vertex(v[k], "TRIANGLE", i + 1) - 1];
        if (par->InvBack) std::swap(idx[1], idx[2]);
        switchTriIdx(idx, b.bfacb[i]);
        b.bfacb[i][3] = par->NoRef == 1 ? 1 : static_cast<int>(v[3]);
      }
    }

    // Steps 9 to 11: sort, references, the points on the surface, the lines and corners.
    {
      auto ord = owned(zeroed_rows<int>(ntri, "ord"));
      dravik_qsortEdg4(reinterpret_cast<Int4*>(b.bfacb), ord.get(), ntri);
    }
    b.nsurf = 0;
    for (int i = 0; i < ntri; ++i) {
      b.lfasb[i] = b.bfacb[i][3];
      b.nsurf = std::max(b.nsurf, b.lfasb[i]);
    }
    int nboub = 0;
    auto mark_point = [&](int p) {
      if (p >= 1 && p <= nread && b.lpobb[p - 1] != -1) {
        b.lpobb[p - 1] = -1;
        ++nboub;
      }
    };
    for (int i = 0; i < ntri; ++i)
      for (int k = 0; k < 3; ++k) mark_point(b.bfacb[i][k]);
    // Neighbours and sub-domains, oriented consistently: the ridge detection below needs them,
    // and nothing from the lines does.
    dravik_TopoBack(bak);
    {
      auto stack = owned(zeroed_rows<int>(ntri, "stack"));
      const SurfaceTags tags(msh);
      int nsurf = tags.nsurf;
      const int* tagsrf = tags.tagsrf;
      int norit = 0, ierro = 0;
      chkdomorie(nullptr, &three, &four, &b.nfacb, b.bfacb[0], b.fsufb[0], b.lfasb, &b.mark,
                 b.fmark, &ntri, stack.get(), &nsurf, tagsrf, &b.mcomp, &b.ncomp, b.ccomp[0],
                 b.lfdob, &norit, &ierro);
      if (norit != 0)
        std::printf("  ## WARNING: DRAVIK: %d/%d FACES RE-ORIENTED IN BACK MESH\n", norit, b.nfacb);
      if (b.ncomp == 0) {
        std::printf("  ## WARNING: DRAVIK: SUB-DOMAIN DETECTION RESTARTED \n");
        nsurf = 0;
        chkdomorie(nullptr, &three, &four, &b.nfacb, b.bfacb[0], b.fsufb[0], b.lfasb, &b.mark,
                   b.fmark, &ntri, stack.get(), &nsurf, nullptr, &b.mcomp, &b.ncomp, b.ccomp[0],
                   b.lfdob, &norit, &ierro);
      }
    }

    int niedg = 0, ncorn = 0;
    auto iedge = owned(dravik_bakEdg(cpy, file.h, msh, b.lpnew, &niedg));
    auto corner = owned(dravik_bakCor(cpy, file.h, msh, b.lpnew, &ncorn));
    if (!cpy && par->RdgSrf == 1) add_ridge_edges(bak, msh, par->RdgTol, iedge, niedg);
    for (int e = 0; e < niedg; ++e) mark_point(iedge.get()[e][0]), mark_point(iedge.get()[e][1]);
    for (int c = 0; c < ncorn; ++c) mark_point(corner.get()[c]);
    b.nboub = nboub;

    // Step 12: the boundary-vertex rows.
    b.bboni = zeroed_rows<kro_int6>(nboub, "bak->bboni");
    b.bbonr = zeroed_rows<kro_double5>(nboub, "bak->bbonr");
    number_rows(bak, niedg, iedge.get(), ncorn, corner.get(),
                cpy ? DRAVIK_EXIT_TOPOLOGY : DRAVIK_EXIT_IO);

    // Steps 14 to 17: line edges, their lists at points, the kinds.
    build_lines(bak, niedg, iedge.get());
    if (!cpy) add_line_corners(bak, par->RdgLin == 1);
    iedge.reset();
    corner.reset();
    b.np2ed = 2 * b.nedgb;
    b.lp2ed = zeroed_rows<int>(b.np2ed, "bak->lp2ed");
    b.hp2ed = zeroed_rows<int>(nread, "bak->hp2ed");
    setlp2edge(&b.nconi, &b.npoib, &b.nboub, &b.nedgb, b.lpobb, b.bboni[0], b.inpoeb[0], &b.np2ed,
               b.hp2ed, b.lp2ed);
    b.emark = zeroed_rows<int>(b.nedgb, "bak->emark");
    int stats[3];
    setbconi4(b.npoib, b.nboub, b.nfacb, b.nedgb, b.lpobb, b.bfacb[0], b.fsufb[0], b.lfasb,
              b.inpoeb[0], b.bboni[0], stats);
    std::fflush(stdout);

    // Step 19: normals.
    kr_cheapnor3(&three, &four, &b.nconi, &b.nconr, &b.npoib, &b.nfacb, &b.nboub, b.coorb[0],
                 b.bfacb[0], b.fsufb[0], b.lfasb, b.rface[0], b.bboni[0], b.bbonr[0], &b.mark,
                 b.pmark, b.lpobb);

    // Step 20: room for the surrogate's points and its work arrays.
    const int npop1 = b.npoib;
    const long long mpoib = 7LL * b.nfacb + b.npoib + 2LL * b.nedgb;
    if (mpoib > INT32_MAX / 8)
      fail(DRAVIK_EXIT_MEMORY, "  ## ERROR: DRAVIK: BACKGROUND TOO LARGE \n");
    b.met = zeroed_rows<kro_double6>(b.npoib, "bak->met");
    grow_rows(b.coorb, npop1, mpoib, "coorb");
    grow_rows(b.lpobb, npop1, mpoib, "bak->lpobb");
    grow_rows(b.pmark, npop1, mpoib, "pmark");
    grow_rows(b.base, npop1, mpoib, "base");
    grow_rows(b.met, npop1, mpoib, "bak->met");
    int medge = 3 * b.nfacb + b.nedgb + b.npoib;
    const long long nwork = std::max<long long>(medge, mpoib) + 1;
    auto inpoed = owned(zeroed_rows<kro_int2>(medge + 1, "inpoed"));
    auto ledge = owned(zeroed_rows<int>(nwork, "ledge"));
    auto ledg1 = owned(zeroed_rows<int>(nwork, "ledg1"));
    auto ledg2 = owned(zeroed_rows<int>(nwork, "ledg2"));
    b.nnodh = 7;
    b.nnoeh = 2;
    b.bhacb = zeroed_rows<int>(7LL * (b.nfacb + 1), "bhacb");
    b.inpohb = zeroed_rows<kro_int2>(b.nedgb + 1, "inpohb");
    b.mark = 0;
    std::fill(b.emark, b.emark + b.nedgb, 0);
    std::fill(b.fmark, b.fmark + b.nfacb, 0);
    std::fill(b.pmark, b.pmark + b.npoib, 0);

    // Step 21: lines cut at corners, then the surrogate geometry.
    kr_splitlin(&b.nconi, &b.npoib, &b.nboub, &b.nedgb, b.lpobb, b.bboni[0], b.inpoeb[0]);
    int64_t izor = 0;
    int mpoin = static_cast<int>(mpoib), ierro = 0;
    if (par->P3Proj == 1) {
      int nsplit = 0;
      kr_splitlinsmoo(&b.nconi, &b.npoib, &b.nboub, &b.nedgb, b.coorb[0], b.lpobb, b.bboni[0],
                      b.inpoeb[0], &nsplit);
      if (nsplit > 0)
        std::printf(
            "  ## WARNING DRAVIK_BACKMESH : %d INPUT EDGES HAVE BEEN SPLIT TO ENSURE "
            "SMOOTHNESS IN P3 CAD \n",
            nsplit);
    }
    auto surrogate = par->P3Proj == 1 ? kr_cadp3 : kr_cadp1;
    surrogate(&izor, &b.ndimn, &b.nnode, &b.nnodh, &b.nnoeh, &b.nconi, &b.nconr, &mpoin, &b.nboub,
              &b.nfacb, &b.nedgb, &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, b.coorb[0], b.lpobb,
              b.bboni[0], b.bbonr[0], b.bfacb[0], b.fsufb[0], b.lfasb, b.rface[0], b.bhacb,
              b.inpoeb[0], b.inpohb[0], &b.mark, b.pmark, b.fmark, b.emark, &medge, inpoed.get()[0],
              ledge.get(), ledg1.get(), ledg2.get(), &ierro);
    if (ierro != 0) {
      std::printf("  ## ERROR: DRAVIK: SURROGATE GEOMETRY OF THE BACKGROUND FAILED \n");
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }

    // Step 22: the metric of the read points, then of the surrogate's points, which no file
    // gives.
    int ok = 0;
    if (!cpy && par->BakNam != nullptr) {
      // The metric beside the mesh: cube.mesh and cube both name cube.sol[b].
      const std::string stem(dravik::detail::file_stem(par->BakNam));
      int nmet = npop1;
      zmfreadmetname2(stem.c_str(), &three, &nmet, b.lpnew, b.met[0], &ok,
                      static_cast<int>(stem.size()));
      // A metric file that is there but cannot be read is a damaged input, not a default.
      if (!ok && dravik::detail::solution_file_present(stem))
        dravik::detail::refuse_invalid_inputf(
            "  ## ERROR: DRAVIK: NO METRIC OF THE BACKGROUND MESH %s COULD BE READ FROM "
            "%s.sol[b] \n",
            par->BakNam, stem.c_str());
    }
    if (!ok) dravik_setmetric0(par, bb, npop1, b.met);
    dravik_setmetric0(par, bb, b.npoib - npop1, b.met + npop1);

    // Step 23: report, and the diagnostic files at verbosity 2.
    lpold.reset();
    if (verbose >= 1) {
      chrono(2, &tim);
      std::printf("  Reading background mesh   ");
      printChrono(&tim);
    }
    if (verbose >= 2) {
      int zero = 0, np1 = npop1;
      if (const std::string mesh = dravik::detail::dump_name("back.meshb"); !mesh.empty())
        zmfwrtmshgeo4(mesh.c_str(), &three, &np1, &zero, &b.nfacb, b.coorb[0], nullptr, nullptr,
                      b.bfacb[0], b.fsufb[0], b.lfasb, &b.nboub, b.bboni[0], b.bbonr[0], &b.nedgb,
                      b.inpoeb[0], b.ledgb, static_cast<int>(mesh.size()));
      if (const std::string sol = dravik::detail::dump_name("back.solb"); !sol.empty())
        zmfwrtmet(sol.c_str(), &three, &b.npoib, b.met[0], static_cast<int>(sol.size()));
    }
  });
}

}  // extern "C"
