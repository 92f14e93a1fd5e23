#include "core/io/subdomain_files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/mesh_sizing.h"
#include "trellio/trellio.h"

namespace dravik::detail {
namespace {

// The vertices of face k (opposite vertex k) in element order, and the same face turned out of
// the element, as the boundary faces are.
constexpr int kFaceVerts[4][3] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};
constexpr int kOutward[4][3] = {{3, 4, 2}, {1, 4, 3}, {2, 4, 1}, {1, 3, 2}};

std::string piece_name(const char* base, int idx, const char* ext) {
  char num[32];
  std::snprintf(num, sizeof num, ".%d.%s", idx, ext);
  return std::string(base) + num;
}

[[noreturn]] void fail(int code, const char* fmt, const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, fmt, what);
  std::fflush(stderr);
  raise_exit(code);
}

// An output opened for writing, or code 14 naming it.
int64_t create(const std::string& name, int version, const char* fmt) {
  const int64_t h =
      open_quietly(WriterName(name.c_str(), static_cast<int>(name.size())), version, 3);
  if (h == 0) {
    std::fflush(stdout);
    std::fprintf(stderr, fmt, name.c_str());
    raise_write_failure(name.c_str());
  }
  return h;
}

// The file completed, or code 14 naming it on standard error too: the parallel run has no
// launch to say there why it ended.
void complete(OutFile& f, const std::string& name) {
  if (f.finish() == DRAVIK_WRITE_OK) return;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: CANNOT WRITE FILE %s \n", name.c_str());
  raise_write_failure(name.c_str());
}

uint64_t edge_key(int a, int b) {
  if (a > b) std::swap(a, b);
  return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

// The line edges of a mesh (vertices and reference) and the vertices its lines and surfaces
// pin: what a piece carries so that its run keeps them, and the gather hands on.
struct LineSet {
  std::vector<std::array<int, 3>> edges;
  std::unordered_map<uint64_t, int> at;  // edge key -> entry of edges
  std::vector<unsigned char> pinned;     // per vertex: kCorner, kRequired bits (empty: none)
  static constexpr unsigned char kCorner = 1, kRequired = 2;

  void add_edge(int a, int b, int ref) {
    if (at.try_emplace(edge_key(a, b), static_cast<int>(edges.size())).second)
      edges.push_back({a, b, ref});
  }
  // The corners (kinds 0 and -2) and required vertices (-1 and -2) of boundary rows
  // bconi(6, nboun), as the mesh writers take them.
  void pin(int npoin, int nboun, const int* bconi) {
    if (bconi == nullptr || nboun <= 0) return;
    const auto bc = table<6>(bconi);
    for (int ib = 1; ib <= nboun; ++ib) {
      const int v = bc(1, ib), kind = bc(4, ib);
      if (v < 1 || v > npoin || kind > 0 || kind < -2) continue;
      if (pinned.empty()) pinned.assign(static_cast<std::size_t>(npoin), 0);
      if (kind == 0 || kind == -2) pinned[static_cast<std::size_t>(v - 1)] |= kCorner;
      if (kind == -1 || kind == -2) pinned[static_cast<std::size_t>(v - 1)] |= kRequired;
    }
  }
};

LineSet lines_of(const DravikMesh& m) {
  LineSet s;
  int n = 0;
  kro_int3* rows = m.hshefr != nullptr ? dravik_efrHash3Table(m.hshefr, &n) : nullptr;
  for (int k = 0; k < n; ++k)
    if (rows[k][0] >= 1 && rows[k][0] <= m.npoin && rows[k][1] >= 1 && rows[k][1] <= m.npoin)
      s.add_edge(rows[k][0], rows[k][1], rows[k][2]);
  std::free(rows);
  s.pin(m.npoin, m.nboun, m.bconi != nullptr ? &m.bconi[0][0] : nullptr);
  return s;
}

struct SplitMesh {
  int ndimn, npoin, nelem, nface;
  const double* coord;
  int* colpoi;
  const double* met;
  const int *intmat, *esuel, *coltet, *bface, *lfasu;
  int *mark, *pmark, *lpoin;
  const int* tetref;  // the reference written for each tetrahedron; null: its colour
  const LineSet* lines = nullptr;
};

void write_split(bool print, const char* name, int& gidmax, int itfref, const SplitMesh& m) {
  const int version = GetFilVer(m.npoin, m.nelem, m.nface);
  const auto tet = table<4>(m.intmat);
  const auto nei = table<4>(m.esuel);
  const auto tri = table<4>(m.bface);
  int& mark = *m.mark;
  int* pmark = m.pmark;
  int* lpoin = m.lpoin;

  std::vector<std::pair<int, int>> order;
  order.reserve(static_cast<std::size_t>(m.nelem));
  for (int e = 1; e <= m.nelem; ++e)
    if (tet(1, e) > 0) order.emplace_back(m.coltet[e - 1], e);
  std::sort(order.begin(), order.end());
  std::fill(pmark, pmark + m.npoin, 0);

  // The vertices of the listed elements b..end in order of first appearance, under a new mark.
  auto each_vertex = [&](std::size_t b, std::size_t end, auto&& fn) {
    ++mark;
    for (std::size_t i = b; i < end; ++i)
      for (int k = 1; k <= 4; ++k) {
        const int v = tet(k, order[i].second);
        if (pmark[v - 1] == mark) continue;
        pmark[v - 1] = mark;
        fn(v);
      }
  };
  auto other_colour = [&](int e, int k, int c) {
    const int n = nei(k, e);
    return n > 0 && m.coltet[n - 1] != c;
  };
  // A face between two domains of the input is a boundary face of both its tetrahedra: a piece
  // holding both sides writes it once, stamped with the piece's pass.
  std::vector<int> passed(static_cast<std::size_t>(std::max(m.nface, 0)) + 1, 0);
  int pass = 0;
  std::vector<int> line_pass(m.lines != nullptr ? m.lines->edges.size() : 0, 0);
  // The piece's lines, its corners and required vertices, each keyword only when it has lines.
  auto write_lines = [&](OutFile& f, std::size_t b, std::size_t end,
                         const std::vector<int>& on_piece, auto& vertices) {
    if (!on_piece.empty()) {
      f.keyword(ZmfEdges, static_cast<int64_t>(on_piece.size()));
      for (int l : on_piece) {
        const auto& r = m.lines->edges[static_cast<std::size_t>(l)];
        f.line(ZmfEdges, lpoin[r[0] - 1], lpoin[r[1] - 1], r[2]);
      }
    }
    if (m.lines == nullptr || m.lines->pinned.empty()) return;
    std::vector<int> corners, required;
    vertices(b, end, [&](int v) {
      const unsigned char p = m.lines->pinned[static_cast<std::size_t>(v - 1)];
      if ((p & LineSet::kCorner) != 0) corners.push_back(lpoin[v - 1]);
      if ((p & LineSet::kRequired) != 0) required.push_back(lpoin[v - 1]);
    });
    for (const auto& [kwd, list] :
         {std::pair{ZmfCorners, &corners}, std::pair{ZmfRequiredVertices, &required}}) {
      if (list->empty()) continue;
      f.keyword(kwd, static_cast<int64_t>(list->size()));
      for (int v : *list) f.line(kwd, v);
    }
  };
  auto first_side = [&](int fc) {
    if (passed[static_cast<std::size_t>(fc)] == pass) return false;
    passed[static_cast<std::size_t>(fc)] = pass;
    return true;
  };

  for (std::size_t b = 0; b < order.size();) {
    const int c = order[b].first;
    std::size_t end = b;
    while (end < order.size() && order[end].first == c) ++end;
    const int ntet = static_cast<int>(end - b);

    int nver = 0, ntri = 0, nitf = 0;
    ++mark;
    ++pass;
    for (std::size_t i = b; i < end; ++i) {
      const int e = order[i].second;
      for (int k = 1; k <= 4; ++k) {
        const int v = tet(k, e);
        if (pmark[v - 1] != mark) {
          pmark[v - 1] = mark;
          lpoin[v - 1] = ++nver;
        }
        if (nei(k, e) < 0) {
          if (first_side(-nei(k, e))) ++ntri;
        } else if (other_colour(e, k, c)) {
          ++ntri;
          ++nitf;
          for (int j : kFaceVerts[k - 1]) {
            int& gid = m.colpoi[tet(j, e) - 1];
            if (gid == 0) gid = ++gidmax;
          }
        }
      }
    }

    const std::string mesh = piece_name(name, c, "meshb");
    {
      OutFile f(create(mesh, version, "  ## ERROR: CANNOT CREATE FILE %s \n"));
      f.keyword(ZmfVertices, nver);
      int written = 0;
      each_vertex(b, end, [&](int v) {
        const double* x = m.coord + static_cast<std::size_t>(m.ndimn) * (v - 1);
        f.line(ZmfVertices, x[0], x[1], m.ndimn > 2 ? x[2] : 0.0, m.colpoi[v - 1]);
        ++written;
      });
      if (written != nver) {
        std::fflush(stdout);
        std::fprintf(stderr, "   ################ ERROR ################### \n");
        std::fprintf(stderr, "   NBRVER COUNTED %d NBRVER WRITTEN %d \n", nver, written);
        raise_exit(DRAVIK_EXIT_ERROR);
      }
      f.keyword(ZmfTriangles, ntri);
      ++pass;
      // The lines on the surface triangles of the piece, each once.
      std::vector<int> on_piece;
      auto take_lines = [&](int fc) {
        if (m.lines == nullptr || m.lines->edges.empty()) return;
        for (int j = 1; j <= 3; ++j) {
          const auto it = m.lines->at.find(edge_key(tri(j, fc), tri(j % 3 + 1, fc)));
          if (it == m.lines->at.end() || line_pass[static_cast<std::size_t>(it->second)] == pass)
            continue;
          line_pass[static_cast<std::size_t>(it->second)] = pass;
          on_piece.push_back(it->second);
        }
      };
      for (std::size_t i = b; i < end; ++i) {
        const int e = order[i].second;
        for (int k = 1; k <= 4; ++k) {
          const int n = nei(k, e);
          if (n < 0) {
            const int fc = -n;
            if (!first_side(fc)) continue;
            take_lines(fc);
            f.line(ZmfTriangles, lpoin[tri(1, fc) - 1], lpoin[tri(2, fc) - 1],
                   lpoin[tri(3, fc) - 1], m.lfasu[fc - 1]);
          } else if (other_colour(e, k, c)) {
            const int* o = kOutward[k - 1];
            f.line(ZmfTriangles, lpoin[tet(o[0], e) - 1], lpoin[tet(o[1], e) - 1],
                   lpoin[tet(o[2], e) - 1], itfref);
          }
        }
      }
      f.keyword(ZmfTetrahedra, ntet);
      for (std::size_t i = b; i < end; ++i) {
        const int e = order[i].second;
        f.line(ZmfTetrahedra, lpoin[tet(1, e) - 1], lpoin[tet(2, e) - 1], lpoin[tet(3, e) - 1],
               lpoin[tet(4, e) - 1], m.tetref != nullptr ? m.tetref[e - 1] : c);
      }
      write_lines(f, b, end, on_piece, each_vertex);
      complete(f, mesh);
    }

    const std::string sol = piece_name(name, c, "solb");
    {
      OutFile f(create(sol, version, "  ## ERROR: CANNOT CREATE FILE %s \n"));
      const int kind = ZmfSymMat;
      f.sol_keyword(ZmfSolAtVertices, nver, 1, &kind);
      each_vertex(b, end, [&](int v) {
        const double* q = m.met + 6 * static_cast<std::size_t>(v - 1);
        double row[6] = {q[0], q[1], q[3], q[2], q[4], q[5]};
        f.line(ZmfSolAtVertices, row);
      });
      complete(f, sol);
    }

    if (print)
      std::fprintf(stdout,
                   "  domain %4d  %12d vertices %12d  triangles %12d tetrahedra %12d interfaces "
                   " %12d global id.\n",
                   c, nver, ntri, ntet, nitf, gidmax);
    b = end;
  }
}

// ---- Gather ----

class Chrono {
 public:
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
  }

 private:
  std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
};

constexpr int kItfHeads = 8388608;
constexpr int kItfMask = kItfHeads - 1;

// One listed piece: the table index and new number of each of its vertices.
struct Piece {
  int idx = 0;
  bool present = false;
  // Left out of a gather that goes on without it: which of its files is missing.
  bool lost_mesh = false, lost_sol = false;
  int ver = 0, dim = 3;
  int nver = 0, ntri = 0, ntet = 0;
  std::vector<int> entry, renum;
  std::vector<char> keep;  // the vertex is written from this piece
};

struct GidEntry {
  double x[3];
  int gid, kept, renum;
};

class MeshIn {
 public:
  explicit MeshIn(const std::string& name) { h_ = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim); }
  ~MeshIn() {
    if (h_ != 0) ZmfCloseMesh(h_);
  }
  MeshIn(const MeshIn&) = delete;
  MeshIn& operator=(const MeshIn&) = delete;
  bool open() const { return h_ != 0; }
  int count(int kwd) const {
    const int64_t n = ZmfStatKwd(h_, kwd);
    return n < 0 || n > INT_MAX ? -1 : static_cast<int>(n);
  }
  bool go(int kwd) { return ZmfGotoKwd(h_, kwd) == 1; }
  bool vertex(double x[3], int& ref) {
    x[2] = 0.0;
    int64_t r = 0;
    int ok;
    if (ver >= 4)
      ok = dim == 2 ? ZmfGetLin(h_, ZmfVertices, &x[0], &x[1], &r)
                    : ZmfGetLin(h_, ZmfVertices, &x[0], &x[1], &x[2], &r);
    else {
      int ri = 0;
      ok = dim == 2 ? ZmfGetLin(h_, ZmfVertices, &x[0], &x[1], &ri)
                    : ZmfGetLin(h_, ZmfVertices, &x[0], &x[1], &x[2], &ri);
      r = ri;
    }
    ref = static_cast<int>(r);
    return ok == 1;
  }
  // The nv vertices and the reference of the next line of an element keyword.
  bool element(int kwd, int nv, int* v, int& ref) {
    int64_t w[5] = {0, 0, 0, 0, 0};
    int ok;
    if (ver >= 4) {
      ok = nv == 2   ? ZmfGetLin(h_, kwd, &w[0], &w[1], &w[2])
           : nv == 3 ? ZmfGetLin(h_, kwd, &w[0], &w[1], &w[2], &w[3])
                     : ZmfGetLin(h_, kwd, &w[0], &w[1], &w[2], &w[3], &w[4]);
    } else {
      int u[5] = {0, 0, 0, 0, 0};
      ok = nv == 2   ? ZmfGetLin(h_, kwd, &u[0], &u[1], &u[2])
           : nv == 3 ? ZmfGetLin(h_, kwd, &u[0], &u[1], &u[2], &u[3])
                     : ZmfGetLin(h_, kwd, &u[0], &u[1], &u[2], &u[3], &u[4]);
      for (int k = 0; k < 5; ++k) w[k] = u[k];
    }
    for (int k = 0; k < nv; ++k) v[k] = static_cast<int>(w[k]);
    ref = static_cast<int>(w[nv]);
    return ok == 1;
  }
  // The vertex of the next line of a vertex list (corners, required vertices).
  bool listed(int kwd, int& v) {
    int ok;
    if (ver >= 4) {
      int64_t w = 0;
      ok = ZmfGetLin(h_, kwd, &w);
      v = static_cast<int>(w);
    } else {
      ok = ZmfGetLin(h_, kwd, &v);
    }
    return ok == 1;
  }
  int ver = 0, dim = 0;

 private:
  int64_t h_ = 0;
};

[[noreturn]] void bad_piece(const std::string& file) {
  fail(DRAVIK_EXIT_IO, "  ## ERROR: ZMFWRTMSHGATHER: CANNOT READ %s \n", file.c_str());
}

void not_found(const std::string& file) {
  std::printf(" file : %s not found, ignored for merge \n", file.c_str());
  std::fflush(stdout);
}

// A gather that must deliver the whole mesh cannot leave a piece out: the run ends naming it.
[[noreturn]] void missing_piece(const std::string& file) {
  not_found(file);
  std::fprintf(stderr,
               "  ## ERROR: ZMFWRTMSHGATHER: THE PIECE %s CANNOT BE OPENED: THE GATHERED MESH "
               "WOULD LACK IT \n",
               file.c_str());
  raise_exit(DRAVIK_EXIT_IO);
}

bool readable(const std::string& file) {
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(file.c_str(), ZmfRead, &ver, &dim);
  if (h != 0) ZmfCloseMesh(h);
  return h != 0;
}

// The merged mesh as the lines of the gathered mesh file.
class FileLines {
 public:
  explicit FileLines(OutFile& f) : f_(f) {}
  void vertices(long long n) { f_.keyword(ZmfVertices, n); }
  bool vertex(const double* x, int ref) {
    f_.line(ZmfVertices, x[0], x[1], x[2], ref);
    return true;
  }
  void triangles(long long n) { f_.keyword(ZmfTriangles, n); }
  bool triangle(const int* v, int ref) {
    f_.line(ZmfTriangles, v[0], v[1], v[2], ref);
    return true;
  }
  void tetrahedra(long long n) { f_.keyword(ZmfTetrahedra, n); }
  bool tetrahedron(const int* v, int ref) {
    f_.line(ZmfTetrahedra, v[0], v[1], v[2], v[3], ref);
    return true;
  }
  void metrics(long long n) {
    const int kind = ZmfSymMat;
    f_.sol_keyword(ZmfSolAtVertices, n, 1, &kind);
  }
  bool metric(double* q) {
    f_.line(ZmfSolAtVertices, q);
    return true;
  }

 private:
  OutFile& f_;
};

// The merged mesh into the arrays of a record sized for it; a line beyond a capacity (a piece
// that changed between two passes) is refused.
class RecordLines {
 public:
  explicit RecordLines(DravikMesh& m) : m_(m) {}
  void vertices(long long) {}
  bool vertex(const double* x, int ref) {
    if (nver >= m_.mpoin) return false;
    std::copy(x, x + 3, m_.coord[nver]);
    m_.colpoi[nver++] = ref;
    return true;
  }
  void triangles(long long) {}
  bool triangle(const int* v, int ref) {
    if (ntri >= m_.mface) return false;
    std::copy(v, v + 3, m_.bface[ntri]);
    m_.bface[ntri][3] = 0;
    m_.lfasu[ntri++] = ref;
    return true;
  }
  void tetrahedra(long long) {}
  bool tetrahedron(const int* v, int ref) {
    if (ntet >= m_.melem) return false;
    std::copy(v, v + 4, m_.intmat[ntet]);
    m_.coltet[ntet++] = ref;
    return true;
  }
  void metrics(long long) {}
  // File order m11 m12 m22 m13 m23 m33 to the kernel's m11 m12 m13 m22 m23 m33.
  bool metric(const double* q) {
    if (nmet >= nver) return false;
    double* row = m_.usrmet1[nmet++];
    const double k[6] = {q[0], q[1], q[3], q[2], q[4], q[5]};
    std::copy(k, k + 6, row);
    return true;
  }
  int nver = 0, ntri = 0, ntet = 0, nmet = 0;

 private:
  DravikMesh& m_;
};

// A vertex number read from a piece, checked against its vertex count.
void check_local(const std::string& file, const int* v, int n, int nver) {
  for (int k = 0; k < n; ++k)
    if (v[k] < 1 || v[k] > nver) bad_piece(file);
}

// Where a gather delivers: the gathered files, where a listed piece that is missing ends the
// run, or a mesh record, filled without the pieces that are missing.
enum class Road { kFiles, kRecord };

class Gather {
 public:
  Gather(const char* name, int itfref, Road road, bool keep_refs = false,
         std::vector<int>* positions = nullptr, bool keep_surface_gids = false)
      : ask_{name, itfref, road, keep_refs, keep_surface_gids, positions} {}
  Gather(const Gather&) = delete;
  Gather& operator=(const Gather&) = delete;

  // Pass 1 over piece p: its counts, its global numbers and interface faces. False when its
  // metric is not one symmetric-matrix field (the gather then stops).
  bool read_piece(Piece& p, Chrono& clock) {
    const std::string file = piece_name(ask_.name, p.idx, "meshb");
    const std::string sol = piece_name(ask_.name, p.idx, "solb");
    MeshIn in(file);
    if (!in.open()) {
      if (ask_.road == Road::kFiles) missing_piece(file);
      not_found(file);
      p.lost_mesh = true;
      p.lost_sol = !readable(sol);
      return true;
    }
    p.present = true;
    p.ver = in.ver;
    p.nver = in.count(ZmfVertices);
    p.ntri = in.count(ZmfTriangles);
    p.ntet = in.count(ZmfTetrahedra);
    if (p.nver < 0 || p.ntri < 0 || p.ntet < 0) bad_piece(file);
    if (p.nver == 0) {
      p.present = false;
      return true;
    }
    // Single-precision pieces are never written here; reading them back would lose digits.
    if (in.ver < 2) {
      std::fprintf(stderr, "\n  ## ERROR: ZMFWRTMSHGATHER: WRONG MESH FORMAT VERSION. IGNORED\n");
      bad_piece(file);
    }
    // A metric that cannot be gathered is found before anything is merged or written.
    int sver = 0, sdim = 0;
    const int64_t h = ZmfOpenMesh(sol.c_str(), ZmfRead, &sver, &sdim);
    if (h == 0) {
      if (ask_.road == Road::kFiles) missing_piece(sol);
      not_found(sol);
      p.present = false;
      p.lost_sol = true;
      return true;
    }
    int fields = 0;
    const int ok = sver < 2 ? -1 : check_metric(h, p.nver, &fields);
    ZmfCloseMesh(h);
    if (ok == 0) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: ZMFWRTMSHGATHER: : WRONG NUMBER OF SOLUTION FIELDS %d (MUST BE "
                   "1) FILE %s\n",
                   fields, sol.c_str());
      if (ask_.road == Road::kFiles) raise_write_failure(sol.c_str());
      return false;
    }
    if (ok < 0) bad_piece(sol);
    contacts_.xyz.resize(3 * static_cast<std::size_t>(p.nver));
    contacts_.on_surface.assign(static_cast<std::size_t>(p.nver), 0);
    p.entry.assign(static_cast<std::size_t>(p.nver), 0);
    p.renum.assign(static_cast<std::size_t>(p.nver), 0);
    p.keep.assign(static_cast<std::size_t>(p.nver), 0);
    if (!in.go(ZmfVertices)) bad_piece(file);
    for (int i = 0; i < p.nver; ++i) {
      double x[3];
      int g = 0;
      if (!in.vertex(x, g)) bad_piece(file);
      std::copy(x, x + 3, &contacts_.xyz[3 * static_cast<std::size_t>(i)]);
      if (g == 0) {
        ++size_.nver;
        continue;
      }
      auto [it, fresh] = numbers_.where.try_emplace(g, static_cast<int>(numbers_.entries.size()));
      if (fresh) {
        numbers_.entries.push_back(GidEntry{{x[0], x[1], x[2]}, g, 0, 0});
        ++size_.nver;
      } else {
        const GidEntry& s = numbers_.entries[static_cast<std::size_t>(it->second)];
        const double d2 = (s.x[0] - x[0]) * (s.x[0] - x[0]) + (s.x[1] - x[1]) * (s.x[1] - x[1]) +
                          (s.x[2] - x[2]) * (s.x[2] - x[2]);
        if (d2 > 1e-12)
          std::printf(
              "  ## warning unmatching gids ! gid %d xyz=%lg %lg %lg with gid %d xyz = %lg "
              "%lg %lg \n",
              g, x[0], x[1], x[2], s.gid, s.x[0], s.x[1], s.x[2]);
      }
      p.entry[static_cast<std::size_t>(i)] = it->second;
    }
    if (p.ntri > 0 && !in.go(ZmfTriangles)) bad_piece(file);
    for (int i = 0; i < p.ntri; ++i) {
      int v[3], ref = 0;
      if (!in.element(ZmfTriangles, 3, v, ref)) bad_piece(file);
      check_local(file, v, 3, p.nver);
      if (ref < ask_.itfref) {
        for (int k = 0; k < 3; ++k) contacts_.on_surface[static_cast<std::size_t>(v[k] - 1)] = 1;
        const auto key = numbered_face(p, v);
        if (key[0] == 0) {
          ++size_.ntri;
          continue;
        }
        // A face between two domains comes from the piece of each side: it is counted once.
        if (inner_.try_emplace(key, 0).second) ++size_.ntri;
        if (ask_.keep_surface_gids)
          for (int g : key) numbers_.entries[static_cast<std::size_t>(g)].kept = 1;
        continue;
      }
      int gid[3];
      for (int k = 0; k < 3; ++k) gid[k] = p.entry[static_cast<std::size_t>(v[k] - 1)];
      cuts_.add(gid);
    }
    check_contact(p);
    size_.ntet += p.ntet;
    std::printf(
        "  file %s processed  : vertices %12d triangles %12d tetrahedra %12d real %lg "
        "nbrgid %d \n",
        file.c_str(), p.nver, p.ntri, p.ntet, clock.seconds(),
        static_cast<int>(numbers_.entries.size()));
    return true;
  }

  void print_final_size() const {
    std::printf("  final mesh size   : vertices %12lld triangles %12lld tetrahedra %12lld \n",
                size_.nver, size_.ntri, size_.ntet);
  }

  // Keeps the interface faces that one piece only holds, with their vertices' numbers.
  void merge() {
    std::printf("  before merge: nbr. of interfaces faces       %10d\n", cuts_.count());
    std::printf("  before merge: nbr. of points at interfaces   %10d\n",
                static_cast<int>(numbers_.entries.size()) - 1);
    int kept = 0;
    for (int i = 1; i <= cuts_.count(); ++i) {
      const int* t = cuts_.face(i);
      if (t[3] != 0) continue;
      ++kept;
      for (int k = 0; k < 3; ++k) numbers_.entries[static_cast<std::size_t>(t[k])].kept = 1;
    }
    size_.ntri += kept;
    int npt = 0;
    for (std::size_t g = 1; g < numbers_.entries.size(); ++g) npt += numbers_.entries[g].kept;
    std::printf("  after merge:  number of interfaces faces     %10d \n", kept);
    std::printf("  after merge:  number of points at interfaces %10d \n", npt);
  }

  void write_mesh(std::vector<Piece>& pieces, const char* gath, Chrono& clock) {
    const std::string file = std::string(gath) + ".meshb";
    const bool wide = size_.ntet >= INT_MAX;
    if (size_.nver > INT_MAX || size_.ntri > INT_MAX || wide) {
      // Lines of one file cannot be counted by the kernel beyond an int.
      fail(DRAVIK_EXIT_IO, "\n  ## ERROR: ZMFWRTMSHGATHER: CANNOT CREATE MESH %s \n", file.c_str());
    }
    OutFile f(create(file, 3, "\n  ## ERROR: ZMFWRTMSHGATHER: CANNOT CREATE MESH %s \n"));
    FileLines out(f);
    fill_mesh(pieces, out);
    fill_lines(pieces, f);
    complete(f, file);
    std::printf(
        "  file %s created  : %12lld vertices  %12lld triangles  %12lld tetrahedra  real "
        "%lg \n",
        file.c_str(), size_.nver, size_.ntri, size_.ntet, clock.seconds());
  }

  void write_metric(const std::vector<Piece>& pieces, const char* gath, Chrono& clock) {
    const std::string file = std::string(gath) + ".solb";
    const int version = GetFilVer(static_cast<int>(size_.nver), static_cast<int>(size_.ntet),
                                  static_cast<int>(size_.ntri));
    OutFile f(create(file, version, "\n  ## ERROR: ZMFWRTMSHGATHER: CANNOT CREATE MESH %s \n"));
    FileLines out(f);
    fill_metric(pieces, out);
    complete(f, file);
    std::printf(
        "  file %s created  :                                                            "
        "              real %lg \n",
        file.c_str(), clock.seconds());
  }

  // The record msh released, then sized to the merged counts and filled with the merged mesh
  // and its metric; without vertices it keeps capacities 0 and no array.
  void fill_record(std::vector<Piece>& pieces, DravikMesh& m, Chrono& clock) {
    if (size_.nver > INT_MAX || size_.ntri > INT_MAX || size_.ntet > INT_MAX) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: THE MESH IS TOO BIG TO BE ADDRESSED WITH 32 BITS "
                   "INTEGER  \n");
      raise_exit(DRAVIK_EXIT_MEMORY);
    }
    dravik_FreeMesh(&m);
    dravik_NullifyMesh(&m);
    RecordLines out(m);
    if (size_.nver > 0) {
      m.mpoin = static_cast<int>(size_.nver);
      m.mface = static_cast<int>(size_.ntri);
      m.melem = static_cast<int>(size_.ntet);
      take_rows(m.coord, m.mpoin, "coord");
      take_rows(m.colpoi, m.mpoin, "colpoi");
      take_rows(m.usrmet1, m.mpoin, "usrmet1");
      take_rows(m.intmat, m.melem, "intmat");
      take_rows(m.esuel, m.melem, "esuel");
      take_rows(m.coltet, m.melem, "coltet");
      take_rows(m.bface, m.mface, "bface");
      take_rows(m.fsufa, m.mface, "fsufa");
      take_rows(m.lfasu, m.mface, "lfasu");
      fill_mesh(pieces, out);
      fill_metric(pieces, out);
    }
    m.npoin = out.nver;
    m.nface = out.ntri;
    m.nelem = out.ntet;
    std::printf("  mesh created  : vertices %12d triangles %12d tetrahedra %12d real %lg \n",
                m.npoin, m.nface, m.nelem, clock.seconds());
  }

 private:
  // One line edge of the gathered mesh and the gathered triangles on it.
  struct GatheredLine {
    int a, b, ref;
    int nsurf = 0, ncut = 0;  // surface triangles (each once) and cut faces left open
    int surf_ref = 0;         // the reference of the first surface triangle
    bool refs_differ = false;
  };

  // The lines of the pieces, their corners and required vertices, in gathered numbers, after
  // fill_mesh numbered the vertices. A piece's run sees its cut as surface: where the cut
  // meets the surface it finds lines (of reference 0) and corners the whole mesh does not
  // have. So a line of reference 0 is kept only where the gathered surface makes it one (a
  // change of reference, an open or a non-manifold edge) with no cut left on it, and a corner
  // that lies on a cut only where the gathered lines end, branch or change reference; pieces
  // gathered to be cut again hold part of the lines at their cuts, and keep none there.
  void fill_lines(std::vector<Piece>& pieces, OutFile& f) {
    std::vector<GatheredLine> lines;
    std::unordered_map<uint64_t, int> at;
    bool any_pinned = false;
    for (const Piece& p : pieces) {
      if (!p.present) continue;
      const std::string pf = piece_name(ask_.name, p.idx, "meshb");
      MeshIn in(pf);
      if (!in.open()) missing_piece(pf);
      any_pinned = any_pinned || in.count(ZmfCorners) > 0 || in.count(ZmfRequiredVertices) > 0;
      const int n = in.count(ZmfEdges);
      if (n < 0 || (n > 0 && !in.go(ZmfEdges))) bad_piece(pf);
      for (int i = 0; i < n; ++i) {
        int v[2], ref = 0;
        if (!in.element(ZmfEdges, 2, v, ref)) bad_piece(pf);
        check_local(pf, v, 2, p.nver);
        const int a = p.renum[static_cast<std::size_t>(v[0] - 1)];
        const int b = p.renum[static_cast<std::size_t>(v[1] - 1)];
        if (a == b) continue;
        const auto [it, fresh] = at.try_emplace(edge_key(a, b), static_cast<int>(lines.size()));
        if (fresh) lines.push_back(GatheredLine{std::min(a, b), std::max(a, b), ref});
        GatheredLine& l = lines[static_cast<std::size_t>(it->second)];
        l.ref = std::max(l.ref, ref);
      }
    }
    if (lines.empty() && !any_pinned) return;

    std::set<std::array<int, 3>> counted;  // surface triangles held by two pieces count once
    for (const Piece& p : pieces)
      each_element(p, ZmfTriangles, p.ntri, 3, [&](const int* v, int ref) {
        int t[3], on[3], non = 0;
        for (int k = 0; k < 3; ++k) t[k] = p.renum[static_cast<std::size_t>(v[k] - 1)];
        for (int k = 0; k < 3; ++k)
          if (const auto it = at.find(edge_key(t[k], t[(k + 1) % 3])); it != at.end())
            on[non++] = it->second;
        if (non == 0) return true;
        if (ref >= ask_.itfref) {
          int gid[3];
          for (int k = 0; k < 3; ++k) gid[k] = p.entry[static_cast<std::size_t>(v[k] - 1)];
          if (!cuts_.matched(gid))  // matched: inside the gathered mesh
            for (int k = 0; k < non; ++k) ++lines[static_cast<std::size_t>(on[k])].ncut;
          return true;
        }
        std::array<int, 3> sorted{t[0], t[1], t[2]};
        std::sort(sorted.begin(), sorted.end());
        if (!counted.insert(sorted).second) return true;
        for (int k = 0; k < non; ++k) {
          GatheredLine& l = lines[static_cast<std::size_t>(on[k])];
          if (l.nsurf++ == 0)
            l.surf_ref = ref;
          else if (l.surf_ref != ref)
            l.refs_differ = true;
        }
        return true;
      });
    auto kept = [](const GatheredLine& l) {
      if (l.ref != 0) return true;
      if (l.ncut > 0) return false;
      return l.nsurf == 1 || l.nsurf > 2 || (l.nsurf == 2 && l.refs_differ);
    };

    // The references of the kept lines at every vertex.
    std::unordered_map<int, std::vector<int>> star;
    int nkept = 0;
    for (const GatheredLine& l : lines) {
      if (!kept(l)) continue;
      ++nkept;
      star[l.a].push_back(l.ref);
      star[l.b].push_back(l.ref);
    }
    if (nkept > 0) {
      f.keyword(ZmfEdges, nkept);
      for (const GatheredLine& l : lines)
        if (kept(l)) f.line(ZmfEdges, l.a, l.b, l.ref);
    }
    auto line_end = [&](int g) {
      const auto it = star.find(g);
      return it != star.end() && (it->second.size() != 2 || it->second[0] != it->second[1]);
    };

    std::vector<int> corners, required;
    std::set<int> seen_corner, seen_required;
    for (const Piece& p : pieces) {
      if (!p.present) continue;
      const std::string pf = piece_name(ask_.name, p.idx, "meshb");
      MeshIn in(pf);
      if (!in.open()) missing_piece(pf);
      for (const int kwd : {ZmfCorners, ZmfRequiredVertices}) {
        const int n = in.count(kwd);
        if (n < 0 || (n > 0 && !in.go(kwd))) bad_piece(pf);
        for (int i = 0; i < n; ++i) {
          int v = 0;
          if (!in.listed(kwd, v)) bad_piece(pf);
          check_local(pf, &v, 1, p.nver);
          const int g = p.renum[static_cast<std::size_t>(v - 1)];
          if (kwd == ZmfRequiredVertices) {
            if (seen_required.insert(g).second) required.push_back(g);
            continue;
          }
          const bool on_cut = p.entry[static_cast<std::size_t>(v - 1)] != 0;
          if (on_cut && (ask_.keep_surface_gids || !line_end(g))) continue;
          if (seen_corner.insert(g).second) corners.push_back(g);
        }
      }
    }
    for (const auto& [kwd, list] :
         {std::pair{ZmfCorners, &corners}, std::pair{ZmfRequiredVertices, &required}}) {
      if (list->empty()) continue;
      f.keyword(kwd, static_cast<int64_t>(list->size()));
      for (int v : *list) f.line(kwd, v);
    }
  }

  // A piece left out for a missing file is named again by every pass that would read it.
  void recall(const Piece& p, const char* ext) const {
    if (std::string(ext) == "meshb" ? p.lost_mesh : p.lost_sol)
      not_found(piece_name(ask_.name, p.idx, ext));
  }

  // The merged vertices, triangles and tetrahedra in the order of the pieces, into out.
  template <class Out>
  void fill_mesh(std::vector<Piece>& pieces, Out& out) {
    out.vertices(size_.nver);
    int next = 0;
    for (Piece& p : pieces) {
      recall(p, "meshb");
      if (!p.present) continue;
      const std::string pf = piece_name(ask_.name, p.idx, "meshb");
      MeshIn in(pf);
      if (!in.open()) missing_piece(pf);
      if (!in.go(ZmfVertices)) bad_piece(pf);
      for (int i = 0; i < p.nver; ++i) {
        double x[3];
        int ref = 0;
        if (!in.vertex(x, ref)) bad_piece(pf);
        const int e = p.entry[static_cast<std::size_t>(i)];
        if (e > 0) {
          GidEntry& g = numbers_.entries[static_cast<std::size_t>(e)];
          if (g.kept == 0) ref = 0;
          if (g.renum > 0) {
            p.renum[static_cast<std::size_t>(i)] = g.renum;
            continue;
          }
          g.renum = next + 1;
        }
        p.renum[static_cast<std::size_t>(i)] = ++next;
        p.keep[static_cast<std::size_t>(i)] = 1;
        if (!out.vertex(x, ref)) bad_piece(pf);
      }
    }
    out.triangles(size_.ntri);
    for (const Piece& p : pieces)
      each_element(p, ZmfTriangles, p.ntri, 3, [&](const int* v, int ref) {
        if (ref >= ask_.itfref) {
          int gid[3];
          for (int k = 0; k < 3; ++k) gid[k] = p.entry[static_cast<std::size_t>(v[k] - 1)];
          if (cuts_.matched(gid)) return true;
        } else if (const auto key = numbered_face(p, v); key[0] != 0) {
          // Unknown to the first pass: the piece changed between the two.
          const auto it = inner_.find(key);
          if (it == inner_.end()) return false;
          if (it->second != 0) return true;
          it->second = 1;
        }
        const int t[3] = {p.renum[v[0] - 1], p.renum[v[1] - 1], p.renum[v[2] - 1]};
        return out.triangle(t, ref);
      });
    out.tetrahedra(size_.ntet);
    if (ask_.positions != nullptr) ask_.positions->reserve(static_cast<std::size_t>(size_.ntet));
    int at = 0;
    for (const Piece& p : pieces) {
      each_element(p, ZmfTetrahedra, p.ntet, 4, [&](const int* v, int ref) {
        const int t[4] = {p.renum[v[0] - 1], p.renum[v[1] - 1], p.renum[v[2] - 1],
                          p.renum[v[3] - 1]};
        if (ask_.positions != nullptr) ask_.positions->push_back(at);
        return out.tetrahedron(t, ask_.keep_refs ? ref : at);
      });
      ++at;
    }
  }

  // The metric lines of the vertices fill_mesh kept, in the same order, into out.
  template <class Out>
  void fill_metric(const std::vector<Piece>& pieces, Out& out) {
    out.metrics(size_.nver);
    for (const Piece& p : pieces) {
      recall(p, "solb");
      if (!p.present) continue;
      const std::string pf = piece_name(ask_.name, p.idx, "solb");
      int ver = 0, dim = 0;
      const int64_t h = ZmfOpenMesh(pf.c_str(), ZmfRead, &ver, &dim);
      if (h == 0) missing_piece(pf);
      int fields = 0;
      if (check_metric(h, p.nver, &fields) != 1 || ZmfGotoKwd(h, ZmfSolAtVertices) != 1) {
        ZmfCloseMesh(h);
        bad_piece(pf);
      }
      for (int i = 0; i < p.nver; ++i) {
        double q[6];
        if (ZmfGetLin(h, ZmfSolAtVertices, q) != 1 ||
            (p.keep[static_cast<std::size_t>(i)] != 0 && !out.metric(q))) {
          ZmfCloseMesh(h);
          bad_piece(pf);
        }
      }
      ZmfCloseMesh(h);
    }
  }

  // 1 for one symmetric-matrix field on the piece's nver lines, 0 for another field, -1 for
  // another line count; *fields receives the count of fields.
  static int check_metric(int64_t h, int nver, int* fields) {
    int siz = 0;
    std::vector<int> typ(ZmfMaxTyp + 1, 0);
    *fields = 0;
    const int64_t n = ZmfStatKwd(h, ZmfSolAtVertices, fields, &siz, typ.data());
    if (*fields != 1 || typ[0] != ZmfSymMat || siz != 6) return 0;
    return n == nver ? 1 : -1;
  }

  // Every line of element keyword kwd (nv vertices, a reference) of piece p, checked against
  // it; fn refuses a line by returning false.
  template <class Fn>
  void each_element(const Piece& p, int kwd, int count, int nv, Fn&& fn) const {
    recall(p, "meshb");
    if (!p.present || count == 0) return;
    const std::string pf = piece_name(ask_.name, p.idx, "meshb");
    MeshIn in(pf);
    if (!in.open()) missing_piece(pf);
    if (!in.go(kwd)) bad_piece(pf);
    for (int i = 0; i < count; ++i) {
      int v[4], ref = 0;
      if (!in.element(kwd, nv, v, ref)) bad_piece(pf);
      check_local(pf, v, nv, p.nver);
      if (!fn(v, ref)) bad_piece(pf);
    }
  }

  // Pieces of one run touch only where their vertices carry one global number. A vertex of the
  // surface of p that lies on the surface of an earlier piece without that number means that
  // the two meet along a surface each remeshed on its own: no mesh can be made of them.
  void check_contact(const Piece& p) {
    int apart = 0, other = 0;
    for (int i = 0; i < p.nver; ++i) {
      if (contacts_.on_surface[static_cast<std::size_t>(i)] == 0) continue;
      const double* x = &contacts_.xyz[3 * static_cast<std::size_t>(i)];
      // + 0.0: -0 and 0 are one place and one key.
      const Contacts::Place at{x[0] + 0.0, x[1] + 0.0, x[2] + 0.0};
      const int e = p.entry[static_cast<std::size_t>(i)];
      const auto [it, fresh] = contacts_.seen.try_emplace(at, Contacts::Seen{p.idx, e});
      if (fresh || it->second.piece == p.idx || (e != 0 && e == it->second.entry)) continue;
      ++apart;
      other = it->second.piece;
    }
    if (apart == 0) return;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: ZMFWRTMSHGATHER: PIECES %s AND %s MEET AT %d VERTICES WITHOUT A "
                 "GLOBAL NUMBER IN COMMON: THEY CANNOT BE JOINED \n",
                 piece_name(ask_.name, other, "meshb").c_str(),
                 piece_name(ask_.name, p.idx, "meshb").c_str(), apart);
    raise_exit(DRAVIK_EXIT_INTERNAL);
  }

  // The table entries of the vertices v of a triangle of p, in order, when all three carry a
  // global number; zeros otherwise.
  static std::array<int, 3> numbered_face(const Piece& p, const int* v) {
    std::array<int, 3> key{};
    for (int k = 0; k < 3; ++k) key[k] = p.entry[static_cast<std::size_t>(v[k] - 1)];
    if (key[0] == 0 || key[1] == 0 || key[2] == 0) return {0, 0, 0};
    std::sort(key.begin(), key.end());
    return key;
  }

  // What the caller asks of the gather.
  struct Ask {
    const char* name;  // the pieces are <name>.<d>.meshb and .solb
    int itfref;        // triangles of this reference or above are cuts
    Road road;
    bool keep_refs;  // tetrahedra keep the references of their pieces, not the piece position
    // The vertices of surface faces numbered throughout keep their numbers: the pieces gathered
    // are cut again, and those faces may be met again in pieces gathered later.
    bool keep_surface_gids;
    std::vector<int>* positions;  // receives the piece position of every tetrahedron written
  };
  // The counts of the gathered mesh.
  struct Size {
    long long nver = 0, ntri = 0, ntet = 0;
  };
  // The global numbers met in the pieces: entry 0 stands for none.
  struct GlobalNumbers {
    GlobalNumbers() {
      entries.reserve(1024);
      entries.push_back(GidEntry{});
    }
    std::vector<GidEntry> entries;
    std::unordered_map<int, int> where;  // global number -> entry
  };
  // The cut faces of the pieces by the entries of their vertices, in the table add_itf fills:
  // a face met in two pieces lies inside the gathered mesh.
  class CutFaces {
   public:
    CutFaces() {
      // Zeroed by the system page by page: a small gather touches few of the heads.
      head_ = static_cast<int*>(std::calloc(kItfHeads, sizeof(int)));
      if (head_ == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
      room_ = 1000000;
      faces_ = static_cast<int*>(std::calloc(static_cast<std::size_t>(room_) * 5, sizeof(int)));
      if (faces_ == nullptr) {
        std::free(head_);
        raise_exit(DRAVIK_EXIT_MEMORY);
      }
    }
    ~CutFaces() {
      std::free(faces_);
      std::free(head_);
    }
    CutFaces(const CutFaces&) = delete;
    CutFaces& operator=(const CutFaces&) = delete;
    void add(const int* gid) { add_itf(&room_, &count_, head_, &faces_, gid); }
    int count() const { return count_; }
    // Face i (from 1): its three entries, then 1 when it was met twice.
    const int* face(int i) const { return faces_ + 5 * i; }
    bool matched(const int* gid) const {
      const int bucket = (gid[0] + gid[1] + gid[2]) & kItfMask;
      for (int i = head_[bucket]; i > 0; i = faces_[5 * i + 4]) {
        const int* t = faces_ + 5 * i;
        if (same_face(t, gid)) return t[3] != 0;
      }
      return false;
    }

   private:
    static bool same_face(const int* t, const int* g) {
      int a[3] = {t[0], t[1], t[2]}, b[3] = {g[0], g[1], g[2]};
      std::sort(a, a + 3);
      std::sort(b, b + 3);
      return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
    int* head_ = nullptr;
    int room_ = 0, count_ = 0;
    int* faces_ = nullptr;
  };
  // Surface vertices of the pieces read so far, by place, and those of the piece being read.
  struct Contacts {
    using Place = std::array<double, 3>;
    struct PlaceHash {
      std::size_t operator()(const Place& x) const {
        std::size_t h = 0;
        for (double c : x) h = h * 1000003u ^ std::hash<double>()(c);
        return h;
      }
    };
    struct Seen {
      int piece, entry;
    };
    // The first piece and table entry of each place.
    std::unordered_map<Place, Seen, PlaceHash> seen;
    // The piece being read: its coordinates, and its vertices on a triangle that is no cut.
    std::vector<double> xyz;
    std::vector<char> on_surface;
  };

  const Ask ask_;
  Size size_;
  GlobalNumbers numbers_;
  CutFaces cuts_;
  // Surface faces whose three vertices carry a global number, by their table entries: written
  // once (flag set) however many pieces hold them.
  std::map<std::array<int, 3>, char> inner_;
  Contacts contacts_;
};

std::vector<Piece> list_pieces(int ndomn, const int* ldomn) {
  std::vector<Piece> pieces(static_cast<std::size_t>(std::max(ndomn, 0)));
  for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i].idx = ldomn[i];
  return pieces;
}

}  // namespace

bool gather_into_record(const char* name, DravikMesh* msh, int ndomn, const int* ldomn,
                        int itfref) {
  Chrono clock;
  Gather g(name, itfref, Road::kRecord);
  std::vector<Piece> pieces = list_pieces(ndomn, ldomn);
  for (Piece& p : pieces)
    if (!g.read_piece(p, clock)) return false;
  g.print_final_size();
  g.merge();
  g.fill_record(pieces, *msh, clock);
  return true;
}

void write_pieces(bool print, const char* name, int* gidmax, int itfref, DravikMesh& m,
                  const double* met, const int* tetref) {
  const auto* coord = reinterpret_cast<const double*>(m.coord);
  const auto* intmat = reinterpret_cast<const int*>(m.intmat);
  const auto* esuel = reinterpret_cast<const int*>(m.esuel);
  const auto* bface = reinterpret_cast<const int*>(m.bface);
  run_entry([&] {
    const LineSet lines = lines_of(m);
    const SplitMesh s{m.ndimn,  m.npoin, m.nelem, m.nface, coord,   m.colpoi, met,    intmat, esuel,
                      m.coltet, bface,   m.lfasu, &m.mark, m.pmark, m.lpoin,  tetref, &lines};
    write_split(print, name, *gidmax, itfref, s);
  });
}

void gather_pieces(const char* name, const char* gath, int ndomn, const int* ldomn, int itfref,
                   bool keep_refs, std::vector<int>* positions, bool keep_surface_gids) {
  Chrono clock;
  if (positions != nullptr) positions->clear();
  Gather g(name, itfref, Road::kFiles, keep_refs, positions, keep_surface_gids);
  std::vector<Piece> pieces = list_pieces(ndomn, ldomn);
  for (Piece& p : pieces) g.read_piece(p, clock);
  g.merge();
  g.write_mesh(pieces, gath, clock);
  g.write_metric(pieces, gath, clock);
}

std::vector<int> number_inner_faces(DravikMesh& m, int* gidmax) {
  std::vector<unsigned char> sides(static_cast<std::size_t>(std::max(m.nface, 0)) + 1, 0);
  for (int e = 0; e < m.nelem; ++e) {
    if (m.intmat[e][0] <= 0) continue;
    for (int k = 0; k < 4; ++k) {
      const int fc = -m.esuel[e][k];
      if (fc >= 1 && fc <= m.nface && sides[static_cast<std::size_t>(fc)] < 2)
        ++sides[static_cast<std::size_t>(fc)];
    }
  }
  std::vector<int> refs;
  for (int fc = 1; fc <= m.nface; ++fc) {
    if (sides[static_cast<std::size_t>(fc)] != 2) continue;
    for (int j = 0; j < 3; ++j) {
      int& gid = m.colpoi[m.bface[fc - 1][j] - 1];
      if (gid == 0) gid = ++*gidmax;
    }
    refs.push_back(m.lfasu[fc - 1]);
  }
  std::sort(refs.begin(), refs.end());
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  return refs;
}

int largest_global_number(const char* name, int ndomn, const int* ldomn) {
  int gmax = 0;
  for (int i = 0; i < ndomn; ++i) {
    MeshIn in(piece_name(name, ldomn[i], "meshb"));
    const int n = in.open() ? in.count(ZmfVertices) : -1;
    if (n <= 0 || !in.go(ZmfVertices)) continue;
    double x[3];
    int ref = 0;
    for (int v = 0; v < n && in.vertex(x, ref); ++v) gmax = std::max(gmax, ref);
  }
  return gmax;
}

}  // namespace dravik::detail

using namespace dravik;
using namespace dravik::detail;

extern "C" {

int zmfwrtmshsplit(int imprim, const int64_t* izor, const char* name, int* gidmax,
                   const int* itfref, const int* ndimn, const int* mpoin, const int* melem,
                   const int* mface, const double* coord, const int*, int* colpoi,
                   const double* met, const int* intmat, const int* esuel, const int* coltet,
                   const int* bface, const int*, const int* lfasu, int* mark, int* pmark,
                   int* lpoin, const int* nboun, const int* bconi, const double*, int) {
  run_entry([&] {
    // The lines are the record's, when izor names one; corners and required vertices come
    // from the boundary rows given.
    const DravikMesh* rec = izor != nullptr ? dravik_zor2Mesh(const_cast<int64_t*>(izor)) : nullptr;
    LineSet lines;
    if (rec != nullptr && rec->npoin == *mpoin) lines = lines_of(*rec);
    lines.pinned.clear();
    lines.pin(*mpoin, nboun != nullptr ? *nboun : 0, bconi);
    const SplitMesh m{*ndimn, *mpoin, *melem, *mface, coord, colpoi, met,     intmat, esuel,
                      coltet, bface,  lfasu,  mark,   pmark, lpoin,  nullptr, &lines};
    write_split(imprim > 0, name, *gidmax, *itfref, m);
  });
  return 0;
}

int zmfwrtmshsplithyb(int imprim, const int64_t* izor, const char* name, int* gidmax,
                      const int* itfref, const int* ndimn, const int* mpoin, const int* melem,
                      const int* mface, const double* coord, const int* lpoib, int* colpoi,
                      const double* met, const int* intmat, const int* esuel, const int* coltet,
                      const int* bface, const int* fsufa, const int* lfasu, const int*, const int*,
                      const int*, const int*, const int*, const int*, const int*, const int*,
                      int* mark, int* pmark, int* lpoin, const int* nboun, const int* bconi,
                      const double* bconr, int len) {
  return zmfwrtmshsplit(imprim, izor, name, gidmax, itfref, ndimn, mpoin, melem, mface, coord,
                        lpoib, colpoi, met, intmat, esuel, coltet, bface, fsufa, lfasu, mark, pmark,
                        lpoin, nboun, bconi, bconr, len);
}

int zmfresetdom(const char* name, int idom, int) {
  run_entry([&] {
    for (const char* ext : {"meshb", "solb"}) {
      const std::string file = piece_name(name, idom, ext);
      OutFile f(create(file, 3, "  ## ERROR: CANNOT CREATE FILE %s \n"));
      complete(f, file);
    }
  });
  return 0;
}

void add_itf(int* maxitf, int* nbritf, int* head, int** itf, const int* gid) {
  const int bucket = (gid[0] + gid[1] + gid[2]) & kItfMask;
  int* t = *itf;
  for (int i = head[bucket]; i > 0; i = t[5 * i + 4]) {
    if (i > *nbritf) {
      std::fflush(stdout);
      std::fprintf(stderr, "  ### ERROR: HAS TAB IS INCONSISTENT IDX=%d > NBRITF=%d\n", i, *nbritf);
      for (int j = 1; j <= *nbritf; ++j)
        std::fprintf(stderr, " position = %d  itf= %d %d %d %d %d\n", j, t[5 * j], t[5 * j + 1],
                     t[5 * j + 2], t[5 * j + 3], t[5 * j + 4]);
      raise_exit(DRAVIK_EXIT_ERROR);
    }
    int* e = t + 5 * i;
    if ((e[0] == gid[0] || e[0] == gid[1] || e[0] == gid[2]) &&
        (e[1] == gid[0] || e[1] == gid[1] || e[1] == gid[2]) &&
        (e[2] == gid[0] || e[2] == gid[1] || e[2] == gid[2]) &&
        e[0] + e[1] + e[2] == gid[0] + gid[1] + gid[2]) {
      e[3] = 1;
      return;
    }
  }
  if (*nbritf + 1 >= *maxitf) {
    if (*maxitf > INT_MAX / 10) raise_exit(DRAVIK_EXIT_MEMORY);
    const int grown = 2 * *maxitf;
    int* bigger =
        static_cast<int*>(std::realloc(t, static_cast<std::size_t>(grown) * 5 * sizeof(int)));
    if (bigger == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
    *itf = t = bigger;
    *maxitf = grown;
  }
  const int n = ++*nbritf;
  int* e = t + 5 * n;
  e[0] = gid[0];
  e[1] = gid[1];
  e[2] = gid[2];
  e[3] = 0;
  e[4] = head[bucket];
  head[bucket] = n;
}

int zmfwrtmshgather(const char* name, const char* gath, const int* ndomn, const int* ldomn,
                    const int*, const int* pitfref, int, int) {
  run_entry([&] { gather_pieces(name, gath, *ndomn, ldomn, *pitfref, false); });
  return 0;
}

int dump_gid(int nbrgid, const double* coord, const int* gidid) {
  std::FILE* f = std::fopen("gid.txt", "w");
  if (f == nullptr) return 0;
  for (int i = 1; i < nbrgid; ++i) {
    const double* x = coord + 3 * static_cast<std::size_t>(i);
    const int* g = gidid + 4 * static_cast<std::size_t>(i);
    std::fprintf(f, "id=%d gid=%d x=%lg y=%lg z=%lg mark=%d\n", i, g[0], x[0], x[1], x[2], g[1]);
  }
  std::fclose(f);
  return 1;
}

}  // extern "C"
