#include "core/mesh/hybrid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/mesh/element_readers.h"
#include "core/mesh/mesh_sizing.h"
#include "trellio/trellio.h"
#include "utils/tuple_hash.h"

namespace {

using dravik::table;
using dravik::vec;
using dravik::detail::KeywordLines;
using dravik::detail::refuse_missing_vertices;

// Entries of the hybrid-domain hash and of the face and interface tables.
constexpr int8_t kDomainKey = 1;
constexpr int8_t kAnyKey = 0;
// The hybrid part is dumped only at a debugging verbosity.
constexpr int kDumpVerbosity = 3;
constexpr int kMaxMessages = 15;

struct TableFree {
  void operator()(UtiHybridHashTable* t) const { uti_FreeHybridHashTable(t); }
};
using HashPtr = std::unique_ptr<UtiHybridHashTable, TableFree>;

// Faces of the hybrid elements, corners from 1; a triangle row ends with 0.
constexpr int kTetTri[4][4] = {{2, 3, 4, 0}, {1, 3, 4, 0}, {1, 2, 4, 0}, {1, 2, 3, 0}};
constexpr int kPyrTri[4][4] = {{1, 2, 5, 0}, {2, 3, 5, 0}, {3, 4, 5, 0}, {1, 4, 5, 0}};
constexpr int kPyrQua[1][4] = {{1, 2, 3, 4}};
constexpr int kPriTri[2][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
constexpr int kPriQua[3][4] = {{1, 4, 5, 2}, {2, 5, 6, 3}, {1, 3, 6, 4}};
constexpr int kHexQua[6][4] = {{1, 2, 3, 4}, {1, 2, 6, 5}, {1, 4, 8, 5},
                               {2, 3, 7, 6}, {3, 4, 8, 7}, {5, 6, 7, 8}};

template <class Row>
Row* new_rows(int n, const char* label) {
  Row* p = static_cast<Row*>(std::calloc(static_cast<size_t>(std::max(n, 1)), sizeof(Row)));
  dravik_checkAlloc(label, p);
  return p;
}

// ---------------------------------------------------------------------------------------------
// Reading.

// Element lines naming a vertex outside 1..npoin are dropped: mapping them through lpoin would
// read outside it.
struct BoundCheck {
  int npoin;
  long long dropped = 0;
  bool ok(const int* v, int nv, const char* kind, int line) {
    for (int k = 0; k < nv; ++k) {
      if (v[k] >= 1 && v[k] <= npoin) continue;
      if (++dropped <= kMaxMessages) {
        std::fprintf(stderr, "  ## ERROR: DRAVIK: HYBRID %s %d HAS OUT OF BOUND VERTICES \n", kind,
                     line);
        if (dropped == kMaxMessages) std::fprintf(stderr, "  --- NO MORE ERRORS PRINTED \n");
      }
      return false;
    }
    return true;
  }
};

// fn(line, line number) for every line of a keyword of nval integers.
template <class Fn>
void for_each_line(int64_t h, int kwd, int nval, Fn&& fn) {
  KeywordLines lines(h, kwd, nval);
  for (int64_t e = 1; e <= lines.count(); ++e) fn(lines.line(e), static_cast<int>(e));
}

int count_constrained(int64_t h, const DravikParser& par, UtiHybridHashTable** hsh) {
  *hsh = nullptr;
  if (ZmfStatKwd(h, ZmfTetrahedra) < 1 || par.HybridDomnId == nullptr || par.NbrHybridDomn < 1)
    return 0;
  *hsh = uti_NewHybridHashTable(par.NbrHybridDomn, par.NbrHybridDomn);
  dravik_checkAlloc("hybrid domain hash", *hsh);
  for (int i = 0; i < par.NbrHybridDomn; ++i)
    if (uti_AddHybridHashTab(*hsh, kDomainKey, 1, 1, &par.HybridDomnId[i]) == nullptr)
      dravik_checkAlloc("hybrid domain hash", nullptr);
  int n = 0;
  for_each_line(h, ZmfTetrahedra, 5, [&](const int* w, int) {
    n += uti_HybridHashTabFind(*hsh, kDomainKey, 1, &w[4]) != nullptr;
  });
  return n;
}

enum class HexShape { Pyramid, Prism, Hexahedron };

HexShape hex_shape(const int* w) {
  if (w[6] == w[5] && w[6] == w[7]) return HexShape::Pyramid;
  if (w[6] == w[7]) return HexShape::Prism;
  return HexShape::Hexahedron;
}

void release_hybrid_tables(DravikMesh& m) {
  for (void* p :
       {static_cast<void*>(m.quael), static_cast<void*>(m.lqasu), static_cast<void*>(m.tetel),
        static_cast<void*>(m.pyrel), static_cast<void*>(m.priel), static_cast<void*>(m.hexel)})
    std::free(p);
  m.quael = nullptr;
  m.lqasu = nullptr;
  m.tetel = nullptr;
  m.pyrel = nullptr;
  m.priel = nullptr;
  m.hexel = nullptr;
}

void release_interface(DravikMesh& m) {
  std::free(m.coohy);
  std::free(m.colhy);
  std::free(m.lpohy);
  std::free(m.bfahy);
  m.coohy = nullptr;
  m.colhy = nullptr;
  m.lpohy = nullptr;
  m.bfahy = nullptr;
}

// The line count of a keyword, which capacities must hold.
int line_count(int64_t h, int kwd) {
  const int64_t n = ZmfStatKwd(h, kwd);
  if (n > INT_MAX) {
    std::fprintf(
        stderr, "  ## ERROR: DRAVIK: THE MESH IS TOO BIG TO BE ADDRESSED WITH 32 BITS INTEGER  \n");
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  return n < 1 ? 0 : static_cast<int>(n);
}

void read_hybrid(int64_t h, const DravikParser& par, DravikMesh& m, UtiHybridHashTable** hsh) {
  const int nq = line_count(h, ZmfQuadrilaterals), npy = line_count(h, ZmfPyramids);
  const int npr = line_count(h, ZmfPrisms), nh = line_count(h, ZmfHexahedra);
  const int netet = count_constrained(h, par, hsh);
  if (par.Verbose > 0 && netet > 0) std::printf("  %d tets are constrained.\n", netet);
  m.nequa = m.netet = m.nepyr = m.nepri = m.nehex = 0;
  if (nq == 0 && netet == 0 && npy == 0 && npr == 0 && nh == 0) {
    *hsh = uti_FreeHybridHashTable(*hsh);
    return;
  }

  int dpyr = 0, dpri = 0;
  for_each_line(h, ZmfHexahedra, 9, [&](const int* w, int) {
    const HexShape s = hex_shape(w);
    dpyr += s == HexShape::Pyramid;
    dpri += s == HexShape::Prism;
  });
  release_hybrid_tables(m);
  m.mequa = std::max(nq, 1);
  m.metet = std::max(netet, 1);
  m.mepyr = std::max(npy + dpyr, 1);
  m.mepri = std::max(npr + dpri, 1);
  m.mehex = std::max(nh - dpyr - dpri, 1);
  m.quael = new_rows<kro_int4>(m.mequa, "msh->quael");
  m.lqasu = new_rows<int>(m.mequa, "msh->lqasu");
  m.tetel = new_rows<kro_int5>(m.metet, "msh->tetel");
  m.pyrel = new_rows<kro_int5>(m.mepyr, "msh->pyrel");
  m.priel = new_rows<kro_int6>(m.mepri, "msh->priel");
  m.hexel = new_rows<kro_int8>(m.mehex, "msh->hexel");

  auto lp = vec(m.lpoin);
  BoundCheck check{m.npoin};
  auto put = [&](int* row, const int* w, std::initializer_list<int> corners) {
    int k = 0;
    for (int c : corners) row[k++] = lp(w[c - 1]);
  };
  for_each_line(h, ZmfHexahedra, 9, [&](const int* w, int e) {
    if (!check.ok(w, 8, "HEXAHEDRON", e)) return;
    switch (hex_shape(w)) {
      case HexShape::Pyramid:
        put(m.pyrel[m.nepyr++], w, {1, 2, 3, 4, 5});
        break;
      case HexShape::Prism:
        put(m.priel[m.nepri++], w, {1, 2, 3, 5, 6, 7});
        break;
      case HexShape::Hexahedron:
        put(m.hexel[m.nehex++], w, {1, 2, 3, 4, 5, 6, 7, 8});
        break;
    }
  });
  if (netet > 0) {
    for_each_line(h, ZmfTetrahedra, 5, [&](const int* w, int e) {
      if (m.netet == netet || uti_HybridHashTabFind(*hsh, kDomainKey, 1, &w[4]) == nullptr) return;
      if (!check.ok(w, 4, "TETRAHEDRON", e)) return;
      int* row = m.tetel[m.netet++];
      put(row, w, {1, 2, 3, 4});
      row[4] = w[4];
    });
  }
  for_each_line(h, ZmfPyramids, 6, [&](const int* w, int e) {
    if (check.ok(w, 5, "PYRAMID", e)) put(m.pyrel[m.nepyr++], w, {1, 2, 3, 4, 5});
  });
  for_each_line(h, ZmfPrisms, 7, [&](const int* w, int e) {
    if (check.ok(w, 6, "PRISM", e)) put(m.priel[m.nepri++], w, {1, 2, 3, 4, 5, 6});
  });
  for_each_line(h, ZmfQuadrilaterals, 5, [&](const int* w, int e) {
    if (!check.ok(w, 4, "QUAD", e)) return;
    m.lqasu[m.nequa] = w[4];
    put(m.quael[m.nequa++], w, {1, 2, 3, 4});
  });
  if (m.nequa + m.netet + m.nepyr + m.nepri + m.nehex > 0) {
    std::printf("  hybrid  %10d quadrilaterals \n", m.nequa);
    std::printf("  hybrid  %10d tetrahedra \n", m.netet);
    std::printf("  hybrid  %10d pyramids \n", m.nepyr);
    std::printf("  hybrid  %10d prisms \n", m.nepri);
    std::printf("  hybrid  %10d hexahedra \n", m.nehex);
  }
  refuse_missing_vertices("HYBRID ELEMENTS", check.dropped, m.npoin);
}

// ---------------------------------------------------------------------------------------------
// Writing.

// A mesh file written keyword by keyword; the first failure sticks. A file left unfinished
// (a failure, an exit unwinding) is dropped rather than closed.
struct MeshOut {
  int64_t h = 0;
  bool ok = true;
  MeshOut(const char* name, int version) { h = ZmfOpenMesh(name, ZmfWrite, version, 3); }
  ~MeshOut() {
    if (h) ZmfAbortMesh(h);
  }
  MeshOut(const MeshOut&) = delete;
  MeshOut& operator=(const MeshOut&) = delete;
  // Starts a keyword of n lines; false (nothing to write) when n is 0.
  bool begin(int kwd, int n) {
    if (n < 1) return false;
    ok = ok && ZmfSetKwd(h, kwd, n) == 1;
    return ok;
  }
  template <class... A>
  void line(int kwd, A... a) {
    ok = ok && ZmfSetLin(h, kwd, a...) == 1;
  }
  // Writes the rows of one element table, vertices through num, each with reference ref(e).
  template <class Row, class Num, class Ref>
  void elements(int kwd, int n, int nv, const Row* rows, Num num, Ref ref) {
    if (!begin(kwd, n)) return;
    for (int e = 0; e < n && ok; ++e) {
      const int* r = rows[e];
      switch (nv) {
        case 3:
          line(kwd, num(r[0]), num(r[1]), num(r[2]), ref(e));
          break;
        case 4:
          line(kwd, num(r[0]), num(r[1]), num(r[2]), num(r[3]), ref(e));
          break;
        case 5:
          line(kwd, num(r[0]), num(r[1]), num(r[2]), num(r[3]), num(r[4]), ref(e));
          break;
        case 6:
          line(kwd, num(r[0]), num(r[1]), num(r[2]), num(r[3]), num(r[4]), num(r[5]), ref(e));
          break;
        default:
          line(kwd, num(r[0]), num(r[1]), num(r[2]), num(r[3]), num(r[4]), num(r[5]), num(r[6]),
               num(r[7]), ref(e));
      }
    }
  }
  // Closes the file; false when it could not be completed.
  bool close() {
    const bool done = ok ? ZmfCloseMesh(h) == 1 : (ZmfAbortMesh(h), false);
    h = 0;
    return done;
  }
};

// The pyramids, prisms and hexahedra of the record, vertices through num, reference 0.
template <class Num>
void write_pyr_pri_hex(MeshOut& out, const DravikMesh& m, Num num) {
  auto zero = [](int) { return 0; };
  out.elements(ZmfPyramids, m.nepyr, 5, m.pyrel, num, zero);
  out.elements(ZmfPrisms, m.nepri, 6, m.priel, num, zero);
  out.elements(ZmfHexahedra, m.nehex, 8, m.hexel, num, zero);
}

template <class Num>
void write_quads(MeshOut& out, const DravikMesh& m, Num num) {
  out.elements(ZmfQuadrilaterals, m.nequa, 4, m.quael, num, [&](int e) { return m.lqasu[e]; });
}

// ---------------------------------------------------------------------------------------------
// Interface between the hybrid part and the tetrahedra.

// Sorted face key followed by the first owner and the second slot.
struct FaceTable {
  UtiHybridHashTable* hsh;
  // Enters the face of `corners` of element `row` (owner e): a new face gets e as its first
  // owner, a face met again gets e in its second slot.
  void enter(const int* row, const int* corners, int e) {
    int obj[6] = {0, 0, 0, 0, 0, 0};
    const int nk = corners[3] == 0 ? 3 : 4;
    for (int k = 0; k < nk; ++k) obj[k] = row[corners[k] - 1];
    std::sort(obj, obj + nk);
    if (UtiHybridHashBucket* b = uti_HybridHashTabFind(hsh, kAnyKey, nk, obj)) {
      b->Dat[nk + 1] = e;
      return;
    }
    obj[nk] = e;
    if (uti_AddHybridHashTab(hsh, kAnyKey, nk + 2, nk, obj) == nullptr)
      dravik_checkAlloc("hybrid face table", nullptr);
  }
  template <int N, int F>
  void enter_all(int n, const int (*rows)[N], const int (&faces)[F][4]) {
    for (int e = 1; e <= n; ++e)
      for (const auto& f : faces) enter(rows[e - 1], f, e);
  }
  template <class Fn>
  void for_each(Fn&& fn) const {
    for (int h = 0; h < hsh->MaxSiz; ++h)
      for (UtiHybridHashBucket* b = hsh->Head[h]; b != nullptr; b = b->Nxt) fn(b);
  }
};

void progress(const DravikParser& par, const char* line) {
  if (par.Verbose >= 1) std::puts(line);
}

// Numbers the vertices of the element rows met for the first time (1, 2, ...).
template <int N>
void number_vertices(int n, int nv, const int (*rows)[N], DravikMesh& m, std::vector<int>& num,
                     std::vector<int>& list) {
  for (int e = 0; e < n; ++e)
    for (int k = 0; k < nv; ++k) {
      const int v = rows[e][k];
      if (m.pmark[v - 1] != 0) continue;
      m.pmark[v - 1] = 1;
      list.push_back(v);
      num[v] = static_cast<int>(list.size());
    }
}

// Per input triangle (1-based): 1 when the table holds it as a face of one hybrid element and
// a tetrahedron to adapt lies on its other side. Such a triangle is listed interface, not the
// outer boundary of the hybrid part: it leaves the mesh to adapt with the recycled ones, and
// comes back as an interface face.
std::vector<char> listed_interface(const DravikMesh& m, const FaceTable& faces) {
  std::vector<char> shared(static_cast<size_t>(std::max(m.nface, 0)) + 1, 0);
  int nlisted = 0;
  faces.for_each([&](UtiHybridHashBucket* b) { nlisted += b->SizKey == 3 && b->Dat[4] < 0; });
  if (nlisted == 0 || m.nelem < 1) return shared;
  HashPtr listed(uti_NewHybridHashTable(nlisted, nlisted));
  dravik_checkAlloc("hybrid interface table", listed.get());
  faces.for_each([&](UtiHybridHashBucket* b) {
    if (b->SizKey != 3 || b->Dat[4] >= 0) return;
    const int obj[4] = {b->Dat[0], b->Dat[1], b->Dat[2], -b->Dat[4]};
    if (uti_AddHybridHashTab(listed.get(), kAnyKey, 4, 3, obj) == nullptr)
      dravik_checkAlloc("hybrid interface table", nullptr);
  });
  for (int e = 0; e < m.nelem; ++e) {
    const int* t = m.intmat[e];
    if (t[0] < 1) continue;
    for (const auto& f : kTetTri) {
      int key[3] = {t[f[0] - 1], t[f[1] - 1], t[f[2] - 1]};
      std::sort(key, key + 3);
      if (const UtiHybridHashBucket* b = uti_HybridHashTabFind(listed.get(), kAnyKey, 3, key))
        shared[b->Dat[3]] = 1;
    }
  }
  return shared;
}

void dump_hybrid_part(const DravikMesh& m, const FaceTable& faces, const std::vector<char>& shared,
                      const std::vector<int>& list, const std::vector<int>& num, int ninter,
                      int nrec) {
  static constexpr char kName[] = "hybrid.meshb";
  MeshOut out(kName, 2);
  if (!out.h) {
    std::printf(" file : %s not found, ignored for merge \n", kName);
    return;
  }
  auto x = table<3>(&m.coord[0][0]);
  if (out.begin(ZmfVertices, static_cast<int>(list.size())))
    for (int v : list) out.line(ZmfVertices, x(1, v), x(2, v), x(3, v), m.colpoi[v - 1]);
  // The element tables still hold mesh numbers here.
  auto to_hy = [&](int v) { return num[v]; };
  write_quads(out, m, to_hy);
  if (out.begin(ZmfTriangles, ninter + nrec)) {
    auto bf = table<4>(&m.bface[0][0]);
    faces.for_each([&](UtiHybridHashBucket* b) {
      if (b->SizKey != 3) return;
      const int* d = b->Dat;
      if (d[4] == 0 || (d[4] < 0 && shared[-d[4]]))
        out.line(ZmfTriangles, num[d[0]], num[d[1]], num[d[2]], m.refhy);
      if (d[4] < 0) {
        const int t = -d[4];
        out.line(ZmfTriangles, num[bf(1, t)], num[bf(2, t)], num[bf(3, t)], bf(4, t));
      }
    });
  }
  out.elements(ZmfTetrahedra, m.netet, 4, m.tetel, to_hy, [](int) { return 0; });
  write_pyr_pri_hex(out, m, to_hy);
  if (!out.close()) std::printf("  ## ERROR: CANNOT WRITE FILE %s \n", kName);
}

// The element of a face table entry: its first owner's number, in the table whose row of that
// number holds the four vertices of the face.
struct Owner {
  const char* kind;
  int row;
};
Owner quadrilateral_owner(const DravikMesh& m, const int* face) {
  auto holds = [&](const int* row, int nv) {
    for (int k = 0; k < 4; ++k)
      if (std::find(row, row + nv, face[k]) == row + nv) return false;
    return true;
  };
  const int e = face[4];
  if (e >= 1 && e <= m.nehex && holds(m.hexel[e - 1], 8)) return {"HEXAHEDRON", e};
  if (e >= 1 && e <= m.nepri && holds(m.priel[e - 1], 6)) return {"PRISM", e};
  if (e >= 1 && e <= m.nepyr && holds(m.pyrel[e - 1], 5)) return {"PYRAMID", e};
  return {"ELEMENT", e};
}

// A quadrilateral face of a hybrid element that is neither a quadrilateral of the mesh nor the
// face of another element: the hybrid part is not closed, and its elements would be written
// over whatever lies there. Code 8, naming the first such face (file vertex numbers) and its
// element.
[[noreturn]] void refuse_missing_quadrilaterals(const DravikMesh& m, int nmiss, const int* face) {
  int file[4] = {face[0], face[1], face[2], face[3]};
  if (m.lpoin != nullptr)
    for (int v = 1; v <= m.npoin; ++v)
      for (int k = 0; k < 4; ++k)
        if (m.lpoin[v - 1] == face[k]) file[k] = v;
  const Owner o = quadrilateral_owner(m, face);
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: HYBRID: MISSING %d QUADRILATERALS FACE IN THE MESH \n",
               nmiss);
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: HYBRID: %s %d: ITS FACE [%d %d %d %d] IS NO QUADRILATERAL OF "
               "THE MESH AND NO FACE OF ANOTHER ELEMENT \n",
               o.kind, o.row, file[0], file[1], file[2], file[3]);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

void hybrid_topo(DravikParser& par, DravikMesh& m) {
  const int nweighted = 3 * (m.nepri + m.nepyr) + 2 * m.nequa + 4 * (m.netet + m.nehex);
  if (nweighted < 1) return;
  const int nelt = m.netet + m.nepri + m.nepyr + m.nequa + m.nehex;
  HashPtr hsh(uti_NewHybridHashTable(std::max(nelt, 1), nweighted));
  dravik_checkAlloc("hybrid face table", hsh.get());
  std::vector<int> num(static_cast<size_t>(m.mpoin) + 1, 0);
  std::vector<int> list;
  std::fill(m.pmark, m.pmark + m.npoin, 0);
  std::fill(m.colpoi, m.colpoi + m.npoin, 0);

  if (m.iodim == 2) number_vertices(m.nequa, 4, m.quael, m, num, list);
  number_vertices(m.nepri, 6, m.priel, m, num, list);
  number_vertices(m.netet, 4, m.tetel, m, num, list);
  number_vertices(m.nepyr, 5, m.pyrel, m, num, list);
  number_vertices(m.nehex, 8, m.hexel, m, num, list);

  FaceTable faces{hsh.get()};
  faces.enter_all(m.nepri, m.priel, kPriTri);
  faces.enter_all(m.nepri, m.priel, kPriQua);
  progress(par, " end prism topo ");
  progress(par, " tetrahedra topo ");
  faces.enter_all(m.netet, m.tetel, kTetTri);
  progress(par, " end tetrahedra topo ");
  progress(par, " pyramid topo ");
  faces.enter_all(m.nepyr, m.pyrel, kPyrTri);
  faces.enter_all(m.nepyr, m.pyrel, kPyrQua);
  progress(par, " end pyramid topo ");
  faces.enter_all(m.nehex, m.hexel, kHexQua);
  progress(par, " quad topo ");

  for (int q = 1; q <= m.nequa; ++q) {
    int key[6] = {0, 0, 0, 0, q, 0};
    std::copy(m.quael[q - 1], m.quael[q - 1] + 4, key);
    std::sort(key, key + 4);
    UtiHybridHashBucket* b = uti_HybridHashTabFind(hsh.get(), kAnyKey, 4, key);
    if (b == nullptr) {
      b = uti_AddHybridHashTab(hsh.get(), kAnyKey, 6, 4, key);
      if (b == nullptr) dravik_checkAlloc("hybrid face table", nullptr);
    } else if (b->Dat[5] != 0) {
      std::printf("  --> quad set  %d \n", b->Dat[5]);
    }
    b->Dat[5] = q;
  }
  progress(par, " end quad topo ");
  if (par.Verbose >= 1) std::printf(" tri topo %d \n", m.nface);

  auto bf = table<4>(&m.bface[0][0]);
  int maxref = 0;
  for (int t = 1; t <= m.nface; ++t) {
    if (bf(1, t) < 1) continue;  // a face already deleted
    maxref = std::max(maxref, bf(4, t));
    int key[3] = {bf(1, t), bf(2, t), bf(3, t)};
    std::sort(key, key + 3);
    UtiHybridHashBucket* b = uti_HybridHashTabFind(hsh.get(), kAnyKey, 3, key);
    if (b == nullptr) continue;
    if (b->Dat[4] != 0) std::printf("  --> tri set  %d \n", b->Dat[4]);
    b->Dat[4] = -t;
  }
  progress(par, " end tri topo ");
  progress(par, " computing boundary nbr. of faces  ");
  const std::vector<char> shared = listed_interface(m, faces);

  int ninter = 0, nrec = 0, nmiss = 0, ncol = 0;
  const int* first_missing = nullptr;
  faces.for_each([&](UtiHybridHashBucket* b) {
    const int* d = b->Dat;
    if (b->SizKey == 3) {
      if (d[4] < 0) ++nrec;
      if (d[4] == 0 || (d[4] < 0 && shared[-d[4]])) {
        ++ninter;
        for (int k = 0; k < 3; ++k)
          if (m.colpoi[d[k] - 1] == 0) m.colpoi[d[k] - 1] = ++ncol;
      }
    } else if (b->SizKey == 4) {
      if (d[5] == 0 && nmiss++ == 0) first_missing = d;
    } else {
      std::printf("  ## error : hash tab invalid size %d \n", b->SizKey);
    }
  });
  if (nmiss > 0) refuse_missing_quadrilaterals(m, nmiss, first_missing);
  if (par.Verbose >= 1)
    std::printf(" number of interface faces  %d  recycled  %d \n", ninter, nrec);

  if (static_cast<long long>(m.nface) + ninter > m.mface) {
    std::printf("  ## ERROR: NOT ENOUGH SPACE TO STORE HYBRID MESH \n");
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  const int npohy = static_cast<int>(list.size());
  if (par.Verbose >= 1) std::printf(" NbrVerHyb part %d max Ref %d \n", npohy, maxref);
  m.refhy = maxref + 1;
  if (par.Verbose >= 1) std::printf("  interface reference %d \n", m.refhy);
  if (par.Verbose >= kDumpVerbosity) dump_hybrid_part(m, faces, shared, list, num, ninter, nrec);

  // Room for the new surface id first, so that a failure leaves the record as it was.
  int* keep = static_cast<int*>(
      std::realloc(par.KeepSurfId, sizeof(int) * (static_cast<size_t>(par.NbrKeepSurf) + 1)));
  dravik_checkAlloc("par->KeepSurfId", keep);
  par.KeepSurfId = keep;

  release_interface(m);
  m.coohy = new_rows<kro_double3>(npohy + 1, "msh->coohy");
  m.colhy = new_rows<int>(npohy + 1, "msh->colhy");
  m.lpohy = new_rows<int>(npohy + 1, "msh->lpohy");
  m.bfahy = new_rows<kro_int4>(nrec + 1, "msh->bfahy");
  m.npohy = npohy;
  m.nfahy = nrec;
  for (int k = 1; k <= npohy; ++k) {
    const int v = list[k - 1];
    std::copy(m.coord[v - 1], m.coord[v - 1] + 3, m.coohy[k - 1]);
    m.colhy[k - 1] = m.colpoi[v - 1];
    m.lpohy[k - 1] = v;
  }
  auto renumber = [&](int n, int nv, auto* rows) {
    for (int e = 0; e < n; ++e)
      for (int k = 0; k < nv; ++k) rows[e][k] = num[rows[e][k]];
  };
  renumber(m.nequa, 4, m.quael);
  renumber(m.netet, 4, m.tetel);
  renumber(m.nepyr, 5, m.pyrel);
  renumber(m.nepri, 6, m.priel);
  renumber(m.nehex, 8, m.hexel);
  int stored = 0;
  faces.for_each([&](UtiHybridHashBucket* b) {
    if (b->SizKey != 3 || b->Dat[4] >= 0) return;
    const int t = -b->Dat[4];
    int* r = m.bfahy[stored++];
    for (int k = 0; k < 3; ++k) r[k] = num[bf(k + 1, t)];
    r[3] = bf(4, t);
  });
  if (par.Verbose >= 1) std::printf(" nfahy %d <> %d \n", stored, m.nfahy);

  faces.for_each([&](UtiHybridHashBucket* b) {
    if (b->SizKey != 3) return;
    const int* d = b->Dat;
    if (d[4] == 0 || (d[4] < 0 && shared[-d[4]])) {
      ++m.nface;
      bf(1, m.nface) = d[0];
      bf(2, m.nface) = d[1];
      bf(3, m.nface) = d[2];
      bf(4, m.nface) = m.refhy;
    }
    if (d[4] < 0) bf(1, -d[4]) = 0;
  });
  par.KeepSurfId[par.NbrKeepSurf++] = m.refhy;
}

}  // namespace

namespace dravik::detail {

int merged_vertex_numbers(const DravikMesh& m, std::vector<int>& num) {
  const int np = std::max(m.npoin, 0);
  num.assign(static_cast<size_t>(np) + 1, 0);
  // The interface vertices are those of the interface triangles: elsewhere the passes give
  // colpoi meanings of their own (the levels of the boundary layers).
  for (int t = 0; t < m.nface; ++t)
    if (m.bface[t][0] >= 1 && m.lfasu[t] == m.refhy)
      for (int k = 0; k < 3; ++k)
        if (m.bface[t][k] <= np) num[m.bface[t][k]] = -1;
  const int nhy = std::max(m.npohy, 1);
  HashPtr hsh(uti_NewHybridHashTable(nhy, 2 * nhy));
  dravik_checkAlloc("hybrid interface table", hsh.get());
  int ninterface = 0;
  double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
  if (m.npohy > 0) std::copy(m.coohy[0], m.coohy[0] + 3, lo), std::copy(lo, lo + 3, hi);
  for (int k = 1; k <= m.npohy; ++k) {
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], m.coohy[k - 1][c]);
      hi[c] = std::max(hi[c], m.coohy[k - 1][c]);
    }
    if (m.colhy[k - 1] == 0) continue;
    ++ninterface;
    const int obj[2] = {m.colhy[k - 1], k};
    if (uti_AddHybridHashTab(hsh.get(), kAnyKey, 2, 1, obj) == nullptr)
      dravik_checkAlloc("hybrid interface table", nullptr);
  }
  // The interface is frozen: its vertices stay where the kept part has them.
  const double tol =
      1e-9 * std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                       (hi[2] - lo[2]) * (hi[2] - lo[2]));
  std::vector<char> taken(static_cast<size_t>(std::max(m.npohy, 0)) + 1, 0);
  auto changed = [&](int v) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: HYBRID: THE ADAPTED MESH NO LONGER MEETS THE KEPT DOMAINS "
                 "ON THEIR INTERFACE (AT VERTEX %d: %.17g %.17g %.17g) \n",
                 v, m.coord[v - 1][0], m.coord[v - 1][1], m.coord[v - 1][2]);
    raise_exit(DRAVIK_EXIT_TOPOLOGY);
  };
  int next = m.npohy, matched = 0;
  for (int v = 1; v <= np; ++v) {
    if (num[v] == 0) {
      num[v] = ++next;
      continue;
    }
    const int c = m.colpoi[v - 1];
    if (c < 1) changed(v);
    const UtiHybridHashBucket* b = uti_HybridHashTabFind(hsh.get(), kAnyKey, 1, &c);
    if (b == nullptr) {
      std::printf("  ## ERROR: CANNOT FIND CORREPONDING VERTEX %d \n", c);
      raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const int k = b->Dat[1];
    bool same = taken[k] == 0;
    for (int d = 0; d < 3 && same; ++d)
      same = std::fabs(m.coord[v - 1][d] - m.coohy[k - 1][d]) <= tol;
    if (!same) changed(v);
    taken[k] = 1;
    ++matched;
    num[v] = k;
  }
  // Every interface vertex of the kept part has its adapted one, or the merge leaves a hole.
  if (matched != ninterface) {
    for (int k = 1; k <= m.npohy; ++k)
      if (m.colhy[k - 1] != 0 && taken[k] == 0) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "  ## ERROR: DRAVIK: HYBRID: THE ADAPTED MESH NO LONGER MEETS THE KEPT "
                     "DOMAINS ON THEIR INTERFACE (AT THEIR VERTEX %d: %.17g %.17g %.17g) \n",
                     k, m.coohy[k - 1][0], m.coohy[k - 1][1], m.coohy[k - 1][2]);
        break;
      }
    raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  return next;
}

void user_surface_references(const DravikMesh& m, std::vector<int>& refs) {
  const int nface = std::max(m.nface, 0);
  refs.assign(m.lfasu, m.lfasu + nface);
  if (m.npohy < 1 || m.nfahy < 1) return;
  std::vector<int> num;
  merged_vertex_numbers(m, num);
  HashPtr given(uti_NewHybridHashTable(m.nfahy, 2 * m.nfahy));
  dravik_checkAlloc("hybrid interface table", given.get());
  for (int t = 0; t < m.nfahy; ++t) {
    int obj[4] = {m.bfahy[t][0], m.bfahy[t][1], m.bfahy[t][2], m.bfahy[t][3]};
    std::sort(obj, obj + 3);
    if (uti_HybridHashTabFind(given.get(), kAnyKey, 3, obj) == nullptr &&
        uti_AddHybridHashTab(given.get(), kAnyKey, 4, 3, obj) == nullptr)
      dravik_checkAlloc("hybrid interface table", nullptr);
  }
  for (int t = 0; t < nface; ++t) {
    if (m.bface[t][0] < 1 || m.lfasu[t] != m.refhy) continue;
    int key[3] = {num[m.bface[t][0]], num[m.bface[t][1]], num[m.bface[t][2]]};
    std::sort(key, key + 3);
    if (const UtiHybridHashBucket* b = uti_HybridHashTabFind(given.get(), kAnyKey, 3, key))
      refs[t] = b->Dat[3];
  }
}

}  // namespace dravik::detail

extern "C" {

int dravik_CountConstrainedTet(int64_t InpMsh, DravikParser* par, DravikMesh* msh,
                               UtiHybridHashTable** pHshRef) {
  if (pHshRef != nullptr) *pHshRef = nullptr;
  if (InpMsh == 0 || par == nullptr || msh == nullptr || pHshRef == nullptr) return 0;
  int n = 0;
  dravik::run_entry([&] { n = count_constrained(InpMsh, *par, pHshRef); },
                    [&] { *pHshRef = uti_FreeHybridHashTable(*pHshRef); });
  return n;
}

UtiHybridHashTable* dravik_ReadHybrid(int64_t InpMsh, DravikParser* par, DravikMesh* msh,
                                      int /*NbrIntSrf*/, int* /*IntSrf*/) {
  if (InpMsh <= 0 || par == nullptr || msh == nullptr) return nullptr;
  UtiHybridHashTable* hsh = nullptr;
  dravik::run_entry([&] { read_hybrid(InpMsh, *par, *msh, &hsh); },
                    [&] { hsh = uti_FreeHybridHashTable(hsh); });
  return hsh;
}

void dravik_HybridTopo(DravikParser* par, DravikMesh* msh) {
  if (par == nullptr || msh == nullptr) return;
  dravik::run_entry([&] { hybrid_topo(*par, *msh); });
}

}  // extern "C"
