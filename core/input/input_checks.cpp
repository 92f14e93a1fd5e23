#include "core/input/input_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/foundation/table.h"
#include "core/input/output_checks.h"
#include "core/io/reeb_graph.h"
#include "core/io/writer_frame.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/meshdb/surface_folds.h"
#include "core/kernel/services/meshdb/tet_verdict.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/surface_topology.h"
#include "trellio/file_names.h"

namespace dravik::detail {

namespace {

// A pivot below this share of its diagonal entry means extreme eigenvalues more than 1e13
// apart (sizes more than 3e6 apart): no usable size in some direction, or a sign that rounding
// decides.
constexpr double kPivotMargin = 1e-13;

// The first input number whose record entry is bad, through a map input -> record (1-based),
// when the map is a permutation of 1..n; fallback (the record's own number) otherwise.
template <class Bad>
int first_in_input_order(const int* map, int n, Bad bad, int fallback) {
  if (map == nullptr) return fallback;
  std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
  for (int i = 0; i < n; ++i) {
    const int r = map[i];
    if (r < 1 || r > n || seen[r]) return fallback;
    seen[r] = 1;
  }
  for (int i = 1; i <= n; ++i)
    if (bad(map[i - 1])) return i;
  return fallback;
}

void to_stderr(const char* fmt, auto... args) {
  std::fflush(stdout);
  std::fprintf(stderr, fmt, args...);
}

}  // namespace

bool usable_metric(const double* met) {
  for (int c = 0; c < 6; ++c)
    if (!std::isfinite(met[c])) return false;
  const double a = met[0], b = met[1], c = met[2], d = met[3], e = met[4], f = met[5];
  // A subnormal diagonal entry has lost its precision, and the size it stands for overflows
  // once inverted. Off the diagonal one only vanishes in the products.
  if (!(a >= DBL_MIN) || !(d >= DBL_MIN) || !(f >= DBL_MIN)) return false;
  // The pivots of the symmetric elimination (all positive exactly for a positive definite
  // matrix), each against its diagonal entry: that ratio is at least the ratio of the extreme
  // eigenvalues, and rounding moves it by a few ulps only.
  const double s22 = d - b * (b / a), s23 = e - b * (c / a), s33 = f - c * (c / a);
  if (!(s22 > kPivotMargin * d)) return false;
  const double p3 = s33 - s23 * (s23 / s22);
  return p3 > kPivotMargin * f;
}

void refuse_unusable_metric(const DravikMesh* msh, int first, int last) {
  const DravikMesh& m = *msh;
  if (m.usrmet1 == nullptr) return;
  first = std::max(first, 1);
  last = std::min(last, m.npoin);
  int nbad = 0, internal = 0;
  for (int ip = first; ip <= last; ++ip)
    if (!usable_metric(m.usrmet1[ip - 1]) && nbad++ == 0) internal = ip;
  if (nbad == 0) return;
  const int named = first_in_input_order(
      m.lpoin, m.npoin,
      [&](int ip) { return ip >= first && ip <= last && !usable_metric(m.usrmet1[ip - 1]); },
      internal);
  const double* r = m.usrmet1[internal - 1];
  if (named != internal) {
    // The input numbering named the first one; show that one's values.
    r = m.usrmet1[m.lpoin[named - 1] - 1];
  }
  to_stderr("  ## ERROR: DRAVIK: METRIC OF VERTEX %d IS NOT FINITE AND POSITIVE DEFINITE \n",
            named);
  to_stderr("  METRIC %lg %lg %lg %lg %lg %lg \n", r[0], r[1], r[2], r[3], r[4], r[5]);
  if (nbad > 1) to_stderr("  %d VERTICES HAVE AN INVALID METRIC \n", nbad);
  raise_exit(DRAVIK_EXIT_METRIC);
}

void refuse_unusable_coordinates(const double* xyz, int n, const char* where) {
  for (int i = 0; i < n; ++i) {
    const double* x = xyz + 3 * static_cast<size_t>(i);
    const bool finite = std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
    if (finite && std::fabs(x[0]) <= kLargestCoordinate && std::fabs(x[1]) <= kLargestCoordinate &&
        std::fabs(x[2]) <= kLargestCoordinate)
      continue;
    if (where != nullptr)
      to_stderr("  ## ERROR: DRAVIK: VERTEX %d HAS INVALID COORDINATES IN %s \n", i + 1, where);
    else
      to_stderr("  ## ERROR: DRAVIK: VERTEX %d HAS INVALID COORDINATES \n", i + 1);
    if (finite)
      to_stderr("  COORDINATES %lg %lg %lg ARE OUT OF RANGE: EACH MUST LIE IN [-%lg, %lg] \n", x[0],
                x[1], x[2], kLargestCoordinate, kLargestCoordinate);
    else
      to_stderr("  COORDINATES %lg %lg %lg ARE NOT ALL FINITE \n", x[0], x[1], x[2]);
    // Rows of a file that was read; the arrays of a caller are no file.
    if (where != nullptr) raise_invalid_input();
    raise_exit(DRAVIK_EXIT_IO);
  }
}

void refuse_unusable_tetrahedra(const DravikMesh* msh) {
  const DravikMesh& m = *msh;
  if (m.nelem < 1 || m.intmat == nullptr || m.coord == nullptr) return;
  auto verdict = [&](int ie) { return tet_verdict(&m.coord[0][0], m.intmat[ie - 1]); };
  int nflat = 0, ninv = 0, flat_at = 0, inv_at = 0;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    const TetVerdict w = verdict(ie);
    if (w == TetVerdict::flat && nflat++ == 0) flat_at = ie;
    if (w == TetVerdict::inverted && ninv++ == 0) inv_at = ie;
  }
  if (nflat == 0 && ninv == 0) return;
  const TetVerdict worst = nflat > 0 ? TetVerdict::flat : TetVerdict::inverted;
  // The first in input order: the smallest input line among them (split hybrid elements have
  // none and come after every input line).
  int pick = nflat > 0 ? flat_at : inv_at;
  if (m.leold != nullptr) {
    auto line = [&](int ie) {
      const int l = m.leold[ie - 1];
      return l > 0 ? static_cast<long long>(l) : static_cast<long long>(m.nelem) + ie;
    };
    for (int ie = 1; ie <= m.nelem; ++ie)
      if (line(ie) < line(pick) && verdict(ie) == worst) pick = ie;
  }
  const int named = m.leold != nullptr && m.leold[pick - 1] > 0 ? m.leold[pick - 1] : pick;
  if (worst == TetVerdict::flat) {
    to_stderr("  ## ERROR: DRAVIK: TETRAHEDRON %d IS FLAT \n", named);
    to_stderr("  %d FLAT TETRAHEDRA IN THE INPUT MESH \n", nflat);
  } else {
    to_stderr("  ## ERROR: DRAVIK: TETRAHEDRON %d HAS A NEGATIVE VOLUME \n", named);
    to_stderr("  %d/%d TETRAHEDRA INVERTED: USE -orient-vol TO REORIENT THEM \n", ninv, m.nelem);
  }
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

namespace {

// Twice the area against the longest edge squared (0.866 for the equilateral triangle).
constexpr double kFlatTriangleShare = 1e-12;

[[noreturn]] void refuse_surface(const char* fmt, auto... args) {
  to_stderr(fmt, args...);
  to_stderr("  THE INPUT HAS NO VOLUME ELEMENT: ITS TRIANGLES MUST MAKE A MANIFOLD SURFACE \n");
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

bool flat_triangle(const DravikMesh& m, const int* v) {
  const double* p[3];
  for (int k = 0; k < 3; ++k) p[k] = m.coord[m.lpoin[v[k] - 1] - 1];
  double e[3][3], n[3], lmax = 0.0;
  for (int k = 0; k < 3; ++k) {
    diff3(p[(k + 1) % 3], p[k], e[k]);
    lmax = std::max(lmax, dot3(e[k], e[k]));
  }
  cross3(e[0], e[1], n);
  return !(std::sqrt(dot3(n, n)) > kFlatTriangleShare * lmax);
}

}  // namespace

namespace {

bool readable(const std::string& name) { return access(name.c_str(), R_OK) == 0; }

bool any_readable(const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), readable);
}

}  // namespace

namespace {

// A pipe, a device or a socket under a name a word gives, or under a name its reader tries:
// reading one would wait for a writer or never end. Refused by its status, before anything opens
// it (opening a pipe with no writer blocks). Folders and missing files are left to the checks
// that name them.
void refuse_unplain_files(const DravikParser& par) {
  for (const auto& [word, in] : input_files(par)) {
    for (const std::string& n : read_names(in)) {
      struct stat st;
      if (::stat(n.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) continue;
      if (n == in.name)
        to_stderr("  ## ERROR: DRAVIK: %s %s IS NO PLAIN FILE: A RUN READS FILES ONLY \n", word,
                  in.name);
      else
        to_stderr("  ## ERROR: DRAVIK: %s %s: %s IS NO PLAIN FILE: A RUN READS FILES ONLY \n", word,
                  in.name, n.c_str());
      raise_exit(DRAVIK_EXIT_IO);
    }
  }
}

}  // namespace

void refuse_missing_inputs(const DravikParser* par) {
  if (par == nullptr) return;
  refuse_unplain_files(*par);
  if (const char* in = par->InpNam;
      in != nullptr && !any_readable(file_candidates(in, ".meshb", ".mesh"))) {
    if (readable(in)) {
      to_stderr("  ## ERROR: DRAVIK: %s IS NOT A .mesh OR .meshb FILE, THE FORMATS DRAVIK READS \n",
                in);
      to_stderr("  CONVERT IT FIRST: IN GMSH, File > Export AS \"Mesh - INRIA Medit (*.mesh)\" \n");
    } else {
      to_stderr("  ## ERROR: MESH DATA FILE %s NOT FOUND ! \n", shown_mesh_name(in).c_str());
    }
    raise_exit(DRAVIK_EXIT_IO);
  }
  refuse_missing_side_inputs(par);
  // Without its graph the mode would write an empty graph and no band, and end as if done.
  if (par->Reeb == 1 && !readable(DRAVIK_REEB_GRAPH_FILE)) {
    to_stderr(
        "  ## ERROR: DRAVIK: REEB GRAPH FILE %s NOT FOUND ! -reeb READS IT FROM THE WORKING "
        "FOLDER \n",
        DRAVIK_REEB_GRAPH_FILE);
    raise_exit(DRAVIK_EXIT_IO);
  }
}

const char* unusable_file(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return "";
  if (S_ISDIR(st.st_mode)) return "IS A FOLDER, NOT A FILE";
  if (!S_ISREG(st.st_mode)) return "IS NO PLAIN FILE: A RUN READS FILES ONLY";
  if (st.st_size == 0) return "IS AN EMPTY FILE";
  return "";
}

namespace {

// Every file par's words name beside the mesh that is there is a file with something in it: a
// word whose reader would find only folders or empty files (among the names it tries for one
// kind of file) ends the run with code 14, naming the word and the file.
void refuse_unusable_side_files(const DravikParser& par) {
  for (const auto& [word, in] : input_files(par)) {
    if (std::strcmp(word, "-in") == 0) continue;  // the mesh input names its own faults
    for (const unsigned kind :
         {unsigned{kReadAsGiven}, unsigned{kReadAsMesh}, unsigned{kReadAsSolution}}) {
      if (kind != kReadAsGiven ? (in.kinds & kind) == 0 : in.kinds != kReadAsGiven) continue;
      const std::vector<std::string> names =
          kind == kReadAsMesh       ? file_candidates(in.name, ".meshb", ".mesh")
          : kind == kReadAsSolution ? file_candidates(in.name, ".sol", ".solb")
                                    : std::vector<std::string>{in.name};
      const char* why = nullptr;
      const std::string* first = nullptr;
      bool usable = false;
      for (const std::string& n : names) {
        if (::access(n.c_str(), F_OK) != 0) continue;
        const char* w = unusable_file(n);
        usable = usable || w[0] == '\0';
        if (w[0] != '\0' && first == nullptr) first = &n, why = w;
      }
      if (usable || first == nullptr) continue;
      if (*first == in.name)
        to_stderr("  ## ERROR: DRAVIK: %s %s %s \n", word, in.name, why);
      else
        to_stderr("  ## ERROR: DRAVIK: %s %s: %s %s \n", word, in.name, first->c_str(), why);
      raise_exit(DRAVIK_EXIT_IO);
    }
  }
}

}  // namespace

void refuse_missing_side_inputs(const DravikParser* par) {
  if (par == nullptr) return;
  refuse_unplain_files(*par);
  refuse_unusable_side_files(*par);
  struct Named {
    const char* kind;
    const char* name;
    bool solution;  // the name, else name.sol then name.solb; otherwise the name alone
  } const inputs[] = {{"METRIC", par->MetNam, true},
                      {"DIRECTION", par->DirNam, true},
                      {"CAD MODEL", par->CadNam, false},
                      {"DISTANCE", par->DstNam, false},
                      {"PERIODIC SURFACE", par->PerSrf, false},
                      {"PERIODIC LINE", par->PerLin, false}};
  for (const Named& f : inputs) {
    if (f.name == nullptr) continue;
    const std::vector<std::string> names =
        f.solution ? file_candidates(f.name, ".sol", ".solb") : std::vector<std::string>{f.name};
    if (any_readable(names)) continue;
    const std::string shown =
        std::string(f.name) + (f.solution && !names_solution_file(f.name) ? ".sol[b]" : "");
    to_stderr("  ## ERROR: DRAVIK: %s FILE %s NOT FOUND ! \n", f.kind, shown.c_str());
    raise_exit(DRAVIK_EXIT_IO);
  }
}

namespace {

// The open edges that the input does not list and the edges of three or more triangles, across
// local edge j of a triangle (from vertex j+1 to j+2) in links: 0 open, negative crowded. An
// open edge is the border of an open patch (a plane mesh written in three dimensions) when the
// input lists it among its edges; one it does not list is a hole.
void refuse_unlisted_edges(int ntri, const Table<int, 4>& bf, const int* links, int nedge,
                           const InputTriangle& edge) {
  const std::unique_ptr<DravikHashTable, void (*)(DravikHashTable*)> listed(
      dravik_NewHashTable(std::max(nedge, 1), std::max(nedge, 1)),
      [](DravikHashTable* p) { dravik_FreeHashTable(p); });
  dravik_checkAlloc("surface check", listed.get());
  for (int e = 1; e <= nedge; ++e) {
    const int* v = edge(e);
    if (dravik_HashTabFindTriVoi(listed.get(), v[0], v[1]) == nullptr)
      dravik_AddHashTabTriVoi(listed.get(), e, v[0], v[1], 0);
  }
  auto fs = table<4>(links, ntri);
  for (const bool crowded : {true, false})
    for (int t = 1; t <= ntri; ++t)
      for (int j = 1; j <= 3; ++j) {
        const int a = bf(j % 3 + 1, t), b = bf((j + 1) % 3 + 1, t);
        if (crowded && fs(j, t) < 0)
          refuse_surface(
              "  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ]: ITS EDGE [%d %d] HAS THREE OR MORE "
              "TRIANGLES \n",
              t, bf(1, t), bf(2, t), bf(3, t), a, b);
        if (!crowded && fs(j, t) == 0 && dravik_HashTabFindTriVoi(listed.get(), a, b) == nullptr)
          refuse_surface(
              "  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ]: ITS EDGE [%d %d] IS OPEN (NO OTHER "
              "TRIANGLE, NOT A LISTED EDGE) \n",
              t, bf(1, t), bf(2, t), bf(3, t), a, b);
      }
}

// Triangles in the input's numbering (4 ints a row), placed through lpoin.
SurfaceRows input_rows(const DravikMesh& m, int ntri, const int* rows) {
  return {.ntri = ntri,
          .stride = 4,
          .npoin = m.npoin,
          .rows = rows,
          .xyz = &m.coord[0][0],
          .map = m.lpoin};
}

// The turned-over triangles a refusal lists, at most.
constexpr int kTurnedListed = 20;

// Code 8 when the triangles fold over themselves, naming the first two that overlap and, in a
// plane, those turned over. links as the topology routine leaves them, or null to find them.
void refuse_folds(const SurfaceRows& s, const int* links) {
  const SurfaceFolds f = links != nullptr ? find_surface_folds(s, links) : find_surface_folds(s);
  if (f.nfold == 0) return;
  auto row = [&](int t) { return s.rows + static_cast<size_t>(s.stride) * (t - 1); };
  const int *p = row(f.tri[0]), *q = row(f.tri[1]);
  to_stderr(
      "  ## ERROR: DRAVIK: TRIANGLES %d = [%d %d %d ] AND %d = [%d %d %d ] OVERLAP: THE SURFACE "
      "FOLDS OVER ITSELF ON THEIR EDGE [%d %d] \n",
      f.tri[0], p[0], p[1], p[2], f.tri[1], q[0], q[1], q[2], f.edge[0], f.edge[1]);
  if (!f.turned.empty()) {
    std::string listed;
    for (size_t i = 0; i < f.turned.size() && i < kTurnedListed; ++i)
      listed.append(" ").append(std::to_string(f.turned[i]));
    if (f.turned.size() > kTurnedListed) listed += " ...";
    to_stderr("  %d OF %d TRIANGLES ARE TURNED OVER ON THEIR NEIGHBOURS:%s \n",
              static_cast<int>(f.turned.size()), s.ntri, listed.c_str());
  } else {
    to_stderr("  THE SURFACE FOLDS ON %d EDGES \n", f.nfold);
  }
  to_stderr(
      "  THE INPUT HAS NO VOLUME ELEMENT: NO RUN MENDS A SURFACE THAT FOLDS; PUT THE VERTICES OF "
      "THOSE TRIANGLES BACK WHERE THEY BELONG \n");
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace

void refuse_unusable_surface(const DravikMesh* msh, int ntri, const InputTriangle& tri, int nedge,
                             const InputTriangle& edge) {
  const DravikMesh& m = *msh;
  if (ntri < 1 || m.coord == nullptr || m.lpoin == nullptr) return;
  for (int t = 1; t <= ntri; ++t) {
    const int* v = tri(t);
    if (v[0] < 1 || v[0] > m.npoin || v[1] < 1 || v[1] > m.npoin || v[2] < 1 || v[2] > m.npoin)
      refuse_surface("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] HAS OUT OF BOUND VERTICES \n",
                     t, v[0], v[1], v[2]);
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
      refuse_surface("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] REPEATS A VERTEX \n", t, v[0],
                     v[1], v[2]);
    if (flat_triangle(m, v))
      refuse_surface("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS FLAT \n", t, v[0], v[1],
                     v[2]);
  }
  // The rows the topology routine takes (4 ints a triangle), in input order and numbering.
  Scratch<int> rows(4 * static_cast<size_t>(ntri), "surface check");
  Scratch<int> links(4 * static_cast<size_t>(ntri), "surface check");
  auto bf = table<4>(rows.data(), ntri);
  {
    const std::unique_ptr<DravikHashTable, void (*)(DravikHashTable*)> owner(
        dravik_NewHashTable(ntri, ntri), [](DravikHashTable* p) { dravik_FreeHashTable(p); });
    DravikHashTable* seen = owner.get();
    dravik_checkAlloc("surface check", seen);
    for (int t = 1; t <= ntri; ++t) {
      const int* v = tri(t);
      if (const int* first = dravik_HashTabFindTetVoi(seen, v[0], v[1], v[2]))
        refuse_surface("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] REPEATS TRIANGLE %d \n", t,
                       v[0], v[1], v[2], first[4]);
      dravik_AddHashTabTetVoi(seen, t, v[0], v[1], v[2], 0);
      for (int k = 0; k < 3; ++k) bf(k + 1, t) = v[k];
      bf(4, t) = 0;
    }
  }
  int nopen = 0, nmulti = 0, *open = nullptr, *multi = nullptr;
  dravik_TopoSurf2(m.npoin, ntri, rows.data(), links.data(), &nopen, &open, &nmulti, &multi, 0,
                   nullptr, nullptr, nullptr);
  std::free(open);
  std::free(multi);
  if (nopen != 0 || nmulti != 0) refuse_unlisted_edges(ntri, bf, links.data(), nedge, edge);
  refuse_folds(input_rows(m, ntri, rows.data()), links.data());
}

void refuse_folded_surface(const DravikMesh* msh, int ntri, const InputTriangle& tri) {
  const DravikMesh& m = *msh;
  if (ntri < 1 || m.coord == nullptr || m.lpoin == nullptr) return;
  Scratch<int> rows(4 * static_cast<size_t>(ntri), "surface check");
  for (int t = 1; t <= ntri; ++t) {
    const int* v = tri(t);
    for (int k = 0; k < 3; ++k) rows[4 * (t - 1) + k] = v[k];
    rows[4 * (t - 1) + 3] = 0;
  }
  refuse_folds(input_rows(m, ntri, rows.data()), nullptr);
}

void refuse_folded_record(const DravikMesh* msh) {
  const DravikMesh& m = *msh;
  if (m.nelem != 0 || m.nface < 1 || m.bface == nullptr || m.coord == nullptr) return;
  refuse_folds({.ntri = m.nface,
                .stride = 4,
                .npoin = m.npoin,
                .rows = &m.bface[0][0],
                .xyz = &m.coord[0][0],
                .map = nullptr},
               nullptr);
}

}  // namespace dravik::detail
