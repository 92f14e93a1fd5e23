#include "core/mesh/element_readers.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/mesh/renumbering.h"
#include "host_jump.h"
#include "tests/core/mesh/mesh_input_fixture.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::FileMesh;
using dravik::test::host_jump;
using dravik::test::OpenMesh;
using dravik::test::Records;
using Vec3 = std::array<double, 3>;
using Tri = std::array<int, 3>;

double volume6(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

Tri sorted(Tri t) {
  std::sort(t.begin(), t.end());
  return t;
}

// The faces of a positive tetrahedron, each turned outward.
std::array<Tri, 4> outward_faces(const int* t) {
  return {Tri{t[1], t[2], t[3]}, Tri{t[0], t[3], t[2]}, Tri{t[0], t[1], t[3]},
          Tri{t[0], t[2], t[1]}};
}

Tri rotated(const Tri& t) {
  Tri r;
  dravik::detail::rotate_triangle(t.data(), r.data());
  return r;
}

// A temporary directory removed with the scope.
struct TempDir {
  std::string path = dravik::test::temp_dir();
  ~TempDir() { std::filesystem::remove_all(path); }
};

// Runs fn as a host would and returns the exit code it jumped back with (0: returned), with
// what it wrote on both streams.
struct Outcome {
  int code = 0;
  std::string out, err;
};
Outcome run(const std::function<void()>& fn) {
  Outcome r;
  r.out = capture_stdout([&] { r.err = capture_stderr([&] { r.code = host_jump(fn); }); });
  return r;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// The capacity message up to its last line.
std::string memory_message(int nv, int ne, int nf) {
  return format(
      "  ## ERROR: DRAVIK: NOT ENOUGH MEMORY TO READ MESH \n  USE -mem TO INCREASE MEMORY\n"
      "  %10d Vertex \n  %10d Tetrahedra   \n  %10d Triangles\n",
      nv, ne, nf);
}

// ----------------------------------------------------------------------------------------
// Canonical orders.

TEST(CanonicalOrder, TetrahedronKeepsOrientation) {
  const std::vector<std::pair<std::array<int, 4>, std::array<int, 4>>> cases = {
      {{10, 20, 40, 30}, {10, 30, 20, 40}},
      {{40, 30, 20, 10}, {10, 20, 30, 40}},
      {{20, 10, 30, 40}, {10, 30, 20, 40}}};
  for (const auto& [in, want] : cases) {
    std::array<int, 4> idx = in, got;
    switchTetIdx(idx.data(), got.data());
    EXPECT_EQ(got, want);
  }
  // Every order of four numbers: smallest first, largest last, an even permutation of it.
  std::array<int, 4> p = {1, 2, 3, 4};
  do {
    std::array<int, 4> idx = p, got;
    switchTetIdx(idx.data(), got.data());
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[3], 4);
    int inv = 0;
    std::array<int, 4> pos;
    for (int k = 0; k < 4; ++k)
      pos[k] = static_cast<int>(std::find(p.begin(), p.end(), got[k]) - p.begin());
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) inv += pos[a] > pos[b];
    EXPECT_EQ(inv % 2, 0);
  } while (std::next_permutation(p.begin(), p.end()));
  // In place, as the readers call it on a row of the record.
  int row[4] = {7, 3, 9, 5};
  switchTetIdx(row, row);
  EXPECT_EQ(std::vector<int>(row, row + 4), (std::vector<int>{3, 7, 5, 9}));
}

TEST(CanonicalOrder, TriangleRotatesToItsSmallestNumber) {
  EXPECT_EQ(rotated({5, 2, 8}), (Tri{2, 8, 5}));
  EXPECT_EQ(rotated({5, 8, 2}), (Tri{2, 5, 8}));
  EXPECT_EQ(rotated({1, 8, 2}), (Tri{1, 8, 2}));
}

// ----------------------------------------------------------------------------------------
// Splits of single elements, over every numbering of their vertices.

struct Shape {
  const char* name;
  std::vector<Vec3> p;
  std::vector<std::vector<int>> quads, tris;  // faces, local positions
  double volume;
  int (*split)(const int*, int (*)[4]);
};

Vec3 sheared(double x, double y, double z) {
  return {1.0 + x + 0.2 * y + 0.1 * z, -2.0 + 0.1 * x + 1.3 * y, 0.5 + 0.3 * y + 0.9 * z};
}
constexpr double kShearDet = 1.0 * (1.3 * 0.9) - 0.2 * (0.1 * 0.9) + 0.1 * (0.1 * 0.3);

std::vector<Shape> shapes() {
  Shape hex{"hexahedron", {}, {}, {}, kShearDet, dravik::detail::split_hexahedron};
  const int cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (const auto& c : cube) hex.p.push_back(sheared(c[0], c[1], c[2]));
  hex.quads = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  Shape pri{"prism", {}, {}, {}, kShearDet / 2, dravik::detail::split_prism};
  const int wedge[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  for (const auto& c : wedge) pri.p.push_back(sheared(c[0], c[1], c[2]));
  pri.quads = {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
  pri.tris = {{0, 1, 2}, {3, 4, 5}};
  Shape pyr{"pyramid", {}, {}, {}, kShearDet / 3, dravik::detail::split_pyramid};
  for (int k = 0; k < 4; ++k) pyr.p.push_back(hex.p[k]);
  pyr.p.push_back(sheared(0.3, 0.4, 1.0));
  pyr.quads = {{0, 1, 2, 3}};
  pyr.tris = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
  return {hex, pri, pyr};
}

// Checks the split of one numbering v (labels by position): positive tetrahedra filling the
// element, each quad face cut along the diagonal through its smallest label, each triangular
// face covered once and every other tetrahedron face shared by two tetrahedra.
std::string check_split(const Shape& s, const std::vector<int>& v) {
  int tets[6][4];
  const int nt = s.split(v.data(), tets);
  double sum = 0;
  std::map<Tri, std::vector<Tri>> faces;  // sorted positions -> outward faces
  for (int t = 0; t < nt; ++t) {
    const double vol = volume6(s.p[tets[t][0]], s.p[tets[t][1]], s.p[tets[t][2]], s.p[tets[t][3]]);
    if (!(vol > 1e-12)) return "inverted or flat tetrahedron";
    sum += vol / 6;
    for (const Tri& f : outward_faces(tets[t])) faces[sorted(f)].push_back(f);
  }
  if (std::abs(sum - s.volume) > 1e-12) return "volume " + std::to_string(sum);
  std::set<Tri> on_faces;
  for (const auto& q : s.quads) {
    std::vector<Tri> in;
    for (const auto& [key, list] : faces)
      if (std::all_of(key.begin(), key.end(),
                      [&](int k) { return std::find(q.begin(), q.end(), k) != q.end(); })) {
        in.push_back(key);
        on_faces.insert(key);
      }
    if (in.size() != 2) return "quad face cut in " + std::to_string(in.size());
    int m = 0;
    for (int k = 1; k < 4; ++k)
      if (v[q[k]] < v[q[m]]) m = k;
    for (const Tri& t : in)
      if (std::find(t.begin(), t.end(), q[m]) == t.end() ||
          std::find(t.begin(), t.end(), q[(m + 2) % 4]) == t.end())
        return "quad diagonal not through its smallest number";
  }
  for (const auto& t : s.tris) {
    const Tri key = sorted({t[0], t[1], t[2]});
    if (!faces.count(key) || faces[key].size() != 1) return "triangular face not covered once";
    on_faces.insert(key);
  }
  for (const auto& [key, list] : faces) {
    if (on_faces.count(key)) {
      if (list.size() != 1) return "element face covered twice";
    } else if (list.size() != 2 ||
               rotated({list[0][0], list[0][2], list[0][1]}) != rotated(list[1])) {
      return "inner face not shared by two tetrahedra of opposite orientation";
    }
  }
  return "";
}

TEST(ElementSplit, EveryVertexNumberingSplitsConformingPositiveTetrahedra) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    std::vector<int> v(s.p.size());
    std::iota(v.begin(), v.end(), 1);
    int failures = 0;
    do {
      const std::string why = check_split(s, v);
      if (!why.empty() && ++failures <= 3) {
        std::string lab;
        for (int x : v) lab += std::to_string(x) + " ";
        ADD_FAILURE() << "numbering " << lab << ": " << why;
      }
    } while (std::next_permutation(v.begin(), v.end()));
    EXPECT_EQ(failures, 0);
  }
}

TEST(ElementSplit, HexahedronConfigurations) {
  int tets[6][4];
  // Smallest at position 0 and second smallest at W6: all three diagonals through W6.
  EXPECT_EQ(dravik::detail::split_hexahedron(std::vector<int>{1, 3, 4, 5, 6, 7, 2, 8}.data(), tets),
            6);
  // No diagonal through W6.
  EXPECT_EQ(dravik::detail::split_hexahedron(std::vector<int>{1, 5, 2, 6, 7, 3, 8, 4}.data(), tets),
            5);
  // The smallest at position 6 takes the place of W0: the same five-tetrahedra pattern seen from
  // vertex 6 (row 6 maps W0..W7 to positions 6 2 1 5 7 3 0 4).
  const int row6[8] = {6, 2, 1, 5, 7, 3, 0, 4};
  std::vector<int> v(8);
  const int labels[8] = {1, 5, 2, 6, 7, 3, 8, 4};
  for (int i = 0; i < 8; ++i) v[row6[i]] = labels[i];
  int from6[6][4];
  ASSERT_EQ(dravik::detail::split_hexahedron(v.data(), from6), 5);
  for (int t = 0; t < 5; ++t)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(from6[t][j], row6[dravik::detail::hex2Tet[0][t][j]]) << t << " " << j;
}

// ----------------------------------------------------------------------------------------
// A hybrid block split on reading: hexahedra, a layer of prisms beside them and pyramids on
// top, with its boundary as triangles and quadrilaterals.

struct HybridBlock {
  FileMesh file;
  double volume = 0;
  int ntri = 0, nquad = 0;
};

HybridBlock hybrid_block(unsigned seed) {
  // Logical vertices: a 4 x 3 x 3 grid, then the apexes; file numbers are shuffled.
  std::vector<Vec3> p;
  auto grid = [](int i, int j, int k) { return i + 4 * (j + 3 * k); };
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) p.push_back({double(i), double(j), double(k)});
  std::vector<std::vector<int>> hexes, prisms, pyramids;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 2; ++i)
        hexes.push_back({grid(i, j, k), grid(i + 1, j, k), grid(i + 1, j + 1, k), grid(i, j + 1, k),
                         grid(i, j, k + 1), grid(i + 1, j, k + 1), grid(i + 1, j + 1, k + 1),
                         grid(i, j + 1, k + 1)});
      // The cell x in [2, 3] cut along its x-z diagonal into two prisms running along y.
      const int a[2] = {grid(2, j, k), grid(2, j + 1, k)},
                b[2] = {grid(3, j, k), grid(3, j + 1, k)};
      const int c[2] = {grid(2, j, k + 1), grid(2, j + 1, k + 1)};
      const int d[2] = {grid(3, j, k + 1), grid(3, j + 1, k + 1)};
      prisms.push_back({a[0], b[0], c[0], a[1], b[1], c[1]});
      prisms.push_back({b[0], d[0], c[0], b[1], d[1], c[1]});
    }
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      p.push_back({i + 0.5, j + 0.5, 2.5});
      pyramids.push_back({grid(i, j, 2), grid(i + 1, j, 2), grid(i + 1, j + 1, 2),
                          grid(i, j + 1, 2), static_cast<int>(p.size()) - 1});
    }
  for (auto& q : prisms)
    if (volume6(p[q[0]], p[q[1]], p[q[2]], p[q[3]]) < 0) {
      std::swap(q[0], q[3]);
      std::swap(q[1], q[4]);
      std::swap(q[2], q[5]);
    }

  // Faces met once are the boundary.
  std::map<std::vector<int>, std::pair<int, std::vector<int>>> faces;
  auto face = [&](const std::vector<int>& e, std::vector<int> loc) {
    std::vector<int> f;
    for (int k : loc) f.push_back(e[k]);
    std::vector<int> key = f;
    std::sort(key.begin(), key.end());
    ++faces[key].first;
    faces[key].second = f;
  };
  for (const auto& e : hexes)
    for (const auto& q : std::vector<std::vector<int>>{
             {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}})
      face(e, q);
  for (const auto& e : prisms)
    for (const auto& q : std::vector<std::vector<int>>{
             {0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}})
      face(e, q);
  for (const auto& e : pyramids)
    for (const auto& q :
         std::vector<std::vector<int>>{{0, 1, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}})
      face(e, q);

  HybridBlock hb;
  std::vector<int> num(p.size());
  std::iota(num.begin(), num.end(), 1);
  std::mt19937 gen(seed);
  std::shuffle(num.begin(), num.end(), gen);
  hb.file.xyz.resize(3 * p.size());
  for (size_t l = 0; l < p.size(); ++l)
    for (int c = 0; c < 3; ++c) hb.file.xyz[3 * (num[l] - 1) + c] = p[l][c];
  auto put = [&](int kwd, const std::vector<int>& e, int ref) {
    std::vector<int> row;
    for (int l : e) row.push_back(num[l]);
    row.push_back(ref);
    hb.file.add(kwd, row);
  };
  for (const auto& e : hexes) put(ZmfHexahedra, e, 1);
  for (const auto& e : prisms) put(ZmfPrisms, e, 2);
  for (const auto& e : pyramids) put(ZmfPyramids, e, 3);
  for (const auto& [key, f] : faces) {
    if (f.first != 1) continue;
    put(f.second.size() == 3 ? ZmfTriangles : ZmfQuadrilaterals, f.second, 4);
    ++(f.second.size() == 3 ? hb.ntri : hb.nquad);
  }
  hb.volume = 8.0 + 4.0 + 6.0 * (0.5 / 3.0);
  return hb;
}

TEST(HybridSplit, BlockOfHexahedraPrismsAndPyramidsBecomesAConformingTetrahedralMesh) {
  TempDir dir;
  const std::vector<std::pair<std::string, int>> files = {
      {"hybrid.mesh", 2}, {"hybrid.meshb", 3}, {"hybrid.meshb", 4}, {"hybrid.mesh", 4}};
  for (unsigned seed = 0; seed < 12; ++seed) {
    const auto& [name, ver] = files[seed % files.size()];
    SCOPED_TRACE(name + " version " + std::to_string(ver) + " seed " + std::to_string(seed));
    const HybridBlock hb = hybrid_block(seed);
    const std::string path = hb.file.write(dir.path, name, ver);
    const int nv = hb.file.nv();
    Records rec(nv, 200, 200);
    rec.par.SplitHybrid = 1;
    std::memcpy(rec.msh.coord, hb.file.xyz.data(), hb.file.xyz.size() * sizeof(double));
    double bb[6];
    const int three = 3;
    getbb(&three, &nv, hb.file.xyz.data(), bb);
    std::vector<int> lpold(nv);
    dravik_HilbertReo(bb, nv, rec.msh.coord, rec.msh.lpoin, lpold.data());

    OpenMesh f(path);
    ASSERT_NE(f.h, 0);
    const Outcome r = run([&] {
      EXPECT_EQ(dravik_readpyr(f.h, &rec.par, &rec.msh), 1);
      EXPECT_EQ(dravik_readpri(f.h, &rec.par, &rec.msh), 1);
      EXPECT_EQ(dravik_readhex(f.h, &rec.par, &rec.msh), 1);
      const int nf = hb.ntri + 2 * hb.nquad;
      DravikHashTable* dup = dravik_NewHashTable(nf, nf);
      dravik_readtri(f.h, &rec.par, &rec.msh, dup);
      dravik_readqua(f.h, &rec.par, &rec.msh, dup);
      dravik_FreeHashTable(dup);
    });
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    // Canonical, positive, filling the block.
    std::vector<Vec3> x(nv);
    for (int i = 0; i < nv; ++i)
      x[i] = {rec.msh.coord[i][0], rec.msh.coord[i][1], rec.msh.coord[i][2]};
    double sum = 0;
    std::map<Tri, std::vector<Tri>> faces;
    for (int e = 1; e <= rec.msh.nelem; ++e) {
      const std::vector<int> t = rec.tet(e);
      EXPECT_EQ(t[0], *std::min_element(t.begin(), t.end()));
      EXPECT_EQ(t[3], *std::max_element(t.begin(), t.end()));
      const double v6 = volume6(x[t[0] - 1], x[t[1] - 1], x[t[2] - 1], x[t[3] - 1]);
      EXPECT_GT(v6, 1e-9) << "tetrahedron " << e;
      sum += v6 / 6;
      for (const Tri& f : outward_faces(t.data())) faces[sorted(f)].push_back(f);
      const int ref = rec.msh.coltet[e - 1];
      EXPECT_TRUE(ref >= 1 && ref <= 3);
    }
    EXPECT_NEAR(sum, hb.volume, 1e-12);
    EXPECT_EQ(rec.msh.nelem, [&] {
      int n = 3 * 8 + 2 * 6;
      int tets[6][4];
      for (const auto& h : hb.file.rows.at(ZmfHexahedra))
        n += dravik::detail::split_hexahedron(h.data(), tets);
      return n;
    }());

    // Inner faces shared by two tetrahedra in opposite orientations; the faces met once are
    // exactly the boundary triangles read, and they close up.
    std::set<Tri> once;
    for (const auto& [key, list] : faces) {
      ASSERT_LE(list.size(), 2u);
      if (list.size() == 1) {
        once.insert(key);
      } else {
        EXPECT_EQ(rotated({list[0][0], list[0][2], list[0][1]}), rotated(list[1]));
      }
    }
    EXPECT_EQ(rec.msh.nface, hb.ntri + 2 * hb.nquad);
    std::set<Tri> read;
    std::map<std::pair<int, int>, int> edges;
    for (int f = 1; f <= rec.msh.nface; ++f) {
      const std::vector<int> t = rec.face(f);
      EXPECT_EQ(t[3], 4);
      read.insert(sorted({t[0], t[1], t[2]}));
      for (int k = 0; k < 3; ++k) ++edges[std::minmax(t[k], t[(k + 1) % 3])];
    }
    EXPECT_EQ(read, once);
    for (const auto& [e, n] : edges) EXPECT_EQ(n, 2) << e.first << "-" << e.second;
  }
}

// ----------------------------------------------------------------------------------------
// Triangles.

struct TriangleFile {
  TempDir dir;
  std::string path;
  TriangleFile(int nv, const std::vector<std::vector<int>>& tris, int kwd = ZmfTriangles) {
    FileMesh m;
    for (int i = 0; i < nv; ++i) m.add_vertex(i, i * i, 0);
    for (const auto& t : tris) m.add(kwd, t);
    path = m.write(dir.path, "tri.meshb");
  }
};

// Reads the triangles, or the quadrilaterals when `quads`, of a file into rec.
Outcome read_faces(const std::string& path, Records& rec, bool quads = false) {
  OpenMesh f(path);
  // Nothing that owns memory lives in the frames an exit jumps over.
  DravikHashTable* dup = dravik_NewHashTable(64, 64);
  rec.msh.nface = 0;
  const Outcome r = run([&] {
    if (!quads)
      dravik_readtri(f.h, &rec.par, &rec.msh, dup);
    else
      dravik_readqua(f.h, &rec.par, &rec.msh, dup);
  });
  dravik_FreeHashTable(dup);
  return r;
}

TEST(ReadTriangles, StoresCanonicalTrianglesAndSkipsBadOnes) {
  TriangleFile file(6, {{1, 2, 3, 5},
                        {4, 5, 6, 2},
                        {3, 2, 1, 5},  // the first one, turned over
                        {1, 7, 2, 1},
                        {2, 2, 3, 1},
                        {0, 1, 2, 1},
                        {2, 6, 4, 3}});
  Records rec(6, 10, 1);
  for (int i = 1; i <= 6; ++i) rec.msh.lpoin[i - 1] = 7 - i;
  const Outcome r = read_faces(file.path, rec);
  // Rows naming a vertex that is not there make no mesh: every bad row listed, then code 8.
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  ASSERT_EQ(rec.msh.nface, 3);
  EXPECT_EQ(rec.face(1), (std::vector<int>{4, 6, 5, 5}));
  EXPECT_EQ(rec.face(2), (std::vector<int>{1, 3, 2, 2}));
  EXPECT_EQ(rec.face(3), (std::vector<int>{1, 3, 5, 3}));
  EXPECT_EQ(r.out, "  ## WARNING: REMOVING DUPLICATED FACE 4 5 6 REF 5 \n");
  EXPECT_EQ(r.err,
            "  ## ERROR: DRAVIK: TRIANGLE 4 = [1 7 2 ] HAS OUT OF BOUND VERTICES \n"
            "  ## ERROR: DRAVIK: TRIANGLE 5 = [2 2 3 ] IS INVALID \n"
            "  ## ERROR: DRAVIK: TRIANGLE 6 = [0 1 2 ] HAS OUT OF BOUND VERTICES \n"
            "  ## ERROR: DRAVIK: 2 TRIANGLE(S) NAME A VERTEX THE MESH DOES NOT HAVE (IT HAS "
            "VERTICES 1 TO 6) \n");
}

TEST(ReadTriangles, TwoNumbersThatMeetAfterRenumbering) {
  TriangleFile file(4, {{1, 2, 3, 1}, {2, 3, 4, 1}});
  Records rec(4, 10, 1);
  rec.msh.lpoin[1] = 1;  // a map that is no permutation: file vertices 1 and 2 meet
  const Outcome r = read_faces(file.path, rec);
  EXPECT_EQ(rec.msh.nface, 1);
  EXPECT_EQ(r.err,
            "  ## ERROR: DRAVIK: TRIANGLE 1 = [1 1 3 ] IS INVALID (AFTER RENUM.) \n"
            "  ## 1 TRIANGLE(S) DISCARDED \n");
}

TEST(ReadTriangles, MessagesStopAfterFifteenButEveryRejectIsCounted) {
  std::vector<std::vector<int>> tris(16, std::vector<int>{1, 1, 2, 1});
  tris.push_back({1, 2, 3, 1});
  TriangleFile file(3, tris);
  Records rec(3, 20, 1);
  const Outcome r = read_faces(file.path, rec);
  std::string want;
  for (int i = 1; i <= 15; ++i)
    want += format("  ## ERROR: DRAVIK: TRIANGLE %d = [1 1 2 ] IS INVALID \n", i);
  want += "  --- NO MORE ERROR PRINTED \n  ## 16 TRIANGLE(S) DISCARDED \n";
  EXPECT_EQ(r.err, want);
  EXPECT_EQ(rec.msh.nface, 1);
}

TEST(ReadTriangles, ReferenceBelowOneEndsWithCodeSevenAfterTheWholeKeyword) {
  std::vector<std::vector<int>> tris;
  for (int k = 1; k <= 12; ++k) tris.push_back({k + 2, 1, k + 1, 0});
  TriangleFile file(14, tris);
  Records rec(14, 20, 1);
  const Outcome r = read_faces(file.path, rec);
  EXPECT_EQ(r.code, DRAVIK_EXIT_REFERENCE);
  EXPECT_EQ(rec.msh.nface, 12);
  std::string want = "\n  ## ERROR: DRAVIK: INVALID SURFACE REFERENCE \n";
  for (int k = 1; k <= 10; ++k)
    want += format("  FACE %d = [1 %d %d] REFERENCE 0 \n", k, k + 1, k + 2);
  want += "  --- NO MORE ERRORS PRINTED \n  -noref READS EVERY TRIANGLE WITH REFERENCE 1 \n";
  EXPECT_EQ(r.err, want);
}

TEST(ReadTriangles, ReferenceOptions) {
  struct Case {
    int ignore_neg, noref, ref_read, stored;
    bool warned;
  };
  const Case cases[] = {{0, 0, 4, 4, false},  {1, 0, 0, 1, true},  {1, 0, -3, 3, true},
                        {0, 1, -3, 1, false}, {0, 1, 0, 1, false}, {0, 1, 9, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref_read);
    TriangleFile file(3, {{1, 2, 3, c.ref_read}});
    Records rec(3, 4, 1);
    rec.par.IgnoreNegRef = c.ignore_neg;
    rec.par.NoRef = c.noref;
    const Outcome r = read_faces(file.path, rec);
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(rec.msh.nface, 1);
    EXPECT_EQ(rec.face(1)[3], c.stored);
    EXPECT_EQ(r.err, c.warned ? "\n  ## WARNING: DRAVIK: NEGATIVE INVALID SURFACE REFERENCES HAVE "
                                "BEEN IGNORED !\n"
                              : "");
  }
}

TEST(ReadTriangles, MoreTrianglesThanCapacityEndWithCodeFive) {
  TriangleFile file(4, {{1, 2, 3, 1}, {1, 2, 4, 1}, {2, 3, 4, 1}});
  Records rec(4, 2, 1);
  const Outcome r = read_faces(file.path, rec);
  EXPECT_EQ(r.code, DRAVIK_EXIT_MEMORY);
  EXPECT_EQ(rec.msh.nface, 0);
  EXPECT_EQ(r.err, memory_message(4, 0, 3));
}

// ----------------------------------------------------------------------------------------
// Quadrilaterals.

TEST(ReadQuadrilaterals, DiagonalThroughTheSmallestNumberWhateverTheOrder) {
  // Every cyclic order of the same quadrilateral, and the base of a pyramid on it, give the
  // same two triangles.
  const std::vector<int> base = {7, 3, 9, 5};
  std::set<std::set<Tri>> seen;
  for (int dir = 0; dir < 2; ++dir)
    for (int rot = 0; rot < 4; ++rot) {
      std::vector<int> q(4);
      for (int k = 0; k < 4; ++k) q[k] = base[(dir ? 4 - k + rot : k + rot) % 4];
      q.push_back(1);
      TriangleFile file(9, {q}, ZmfQuadrilaterals);
      Records rec(9, 4, 1);
      const Outcome r = read_faces(file.path, rec, true);
      ASSERT_EQ(r.code, 0) << r.err;
      ASSERT_EQ(rec.msh.nface, 2);
      std::set<Tri> two;
      for (int f = 1; f <= 2; ++f) {
        const std::vector<int> t = rec.face(f);
        EXPECT_EQ(t[0], *std::min_element(t.begin(), t.begin() + 3));
        two.insert(sorted({t[0], t[1], t[2]}));
      }
      seen.insert(two);
    }
  EXPECT_EQ(seen, (std::set<std::set<Tri>>{{Tri{3, 5, 7}, Tri{3, 5, 9}}}));
  int tets[6][4];
  const int pyr[5] = {7, 3, 9, 5, 8};
  ASSERT_EQ(dravik::detail::split_pyramid(pyr, tets), 2);
  std::set<Tri> under;  // the apex is last in both tetrahedra
  for (int t = 0; t < 2; ++t)
    under.insert(sorted({pyr[tets[t][0]], pyr[tets[t][1]], pyr[tets[t][2]]}));
  EXPECT_EQ(under, *seen.begin());
}

TEST(ReadQuadrilaterals, BadQuadsAndCollapsedHalvesAreSkipped) {
  TriangleFile file(5, {{1, 2, 3, 9, 1}, {1, 1, 3, 4, 1}, {1, 2, 3, 1, 1}, {2, 3, 4, 5, 2}},
                    ZmfQuadrilaterals);
  Records rec(5, 20, 1);
  const Outcome r = read_faces(file.path, rec, true);
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_EQ(r.err,
            "  ## ERROR: DRAVIK: QUAD 1 = [1 2 3 9] HAS OUT OF BOUND VERTICES \n"
            "  ## ERROR: DRAVIK: TRIANGLE 2 = [1 1 3 ] IS INVALID \n"
            "  ## ERROR: DRAVIK: TRIANGLE 3 = [1 2 1 ] IS INVALID (AFTER RENUM./DECOMP.) \n"
            "  ## ERROR: DRAVIK: 1 QUAD(S) NAME A VERTEX THE MESH DOES NOT HAVE (IT HAS VERTICES "
            "1 TO 5) \n");
  ASSERT_EQ(rec.msh.nface, 3);
  EXPECT_EQ(rec.face(1), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(rec.face(2), (std::vector<int>{2, 3, 4, 2}));
  EXPECT_EQ(rec.face(3), (std::vector<int>{2, 4, 5, 2}));
}

TEST(ReadQuadrilaterals, CapacityAndReferenceFailures) {
  {
    TriangleFile file(4, {{1, 2, 3, 4, 1}, {1, 2, 3, 4, 1}}, ZmfQuadrilaterals);
    Records rec(4, 4, 1);
    rec.msh.nface = 1;
    OpenMesh f(file.path);
    const Outcome r = run([&] { dravik_readqua(f.h, &rec.par, &rec.msh, nullptr); });
    EXPECT_EQ(r.code, DRAVIK_EXIT_MEMORY);
    EXPECT_EQ(rec.msh.nface, 1);
    EXPECT_EQ(r.err, memory_message(4, 0, 1) + format("  %10d Quads \n", 2));
  }
  {
    TriangleFile file(4, {{1, 2, 3, 4, 0}}, ZmfQuadrilaterals);
    Records rec(4, 4, 1);
    const Outcome r = read_faces(file.path, rec, true);
    EXPECT_EQ(r.code, DRAVIK_EXIT_REFERENCE);
    EXPECT_EQ(r.err,
              "\n  ## ERROR: DRAVIK: INVALID SURFACE REFERENCE \n"
              "  FACE 1 = [1 2 3] REFERENCE 0 \n  FACE 2 = [1 3 4] REFERENCE 0 \n"
              "  -noref READS EVERY TRIANGLE WITH REFERENCE 1 \n");
  }
}

// ----------------------------------------------------------------------------------------
// Curved triangles.

TEST(ReadCurvedTriangles, NineFlatTrianglesAndRoomForEveryFace) {
  FileMesh m;
  for (int i = 0; i < 12; ++i) m.add_vertex(i, 0, 0);
  m.add(ZmfTrianglesP3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 6});
  m.add(ZmfTrianglesP3, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 6});  // node out of range
  m.add(ZmfTrianglesP3, {1, 2, 3, 4, 4, 6, 7, 8, 9, 10, 6});  // two nodes alike
  m.add(ZmfQuadrilaterals, {1, 2, 11, 12, 1});
  TempDir dir;
  const std::string path = m.write(dir.path, "p3.mesh");
  Records rec(12, 40, 1);
  rec.par.SplitHybrid = 1;
  rec.msh.nface = 2;
  OpenMesh f(path);
  const Outcome r = run([&] { dravik_readp3tri(f.h, &rec.par, &rec.msh, nullptr); });
  // The curved triangle naming node 0 is no element: listed, the others read, then code 8.
  ASSERT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_EQ(rec.msh.nface, 2 + 9 + 8);
  EXPECT_EQ(r.err,
            "  ## ERROR: DRAVIK: CURVED TRIANGLE 2 HAS OUT OF BOUND VERTICES \n"
            "  ## ERROR: DRAVIK: TRIANGLE 3 = [4 4 10 ] IS INVALID \n"
            "  ## ERROR: DRAVIK: 1 CURVED TRIANGLE(S) NAME A VERTEX THE MESH DOES NOT HAVE (IT "
            "HAS VERTICES 1 TO 12) \n");
  for (int s = 0; s < 9; ++s) {
    const auto& row = dravik::detail::p3_p1fac[s];
    const Tri want = rotated({row[0] + 1, row[1] + 1, row[2] + 1});
    EXPECT_EQ(rec.face(3 + s), (std::vector<int>{want[0], want[1], want[2], 6}));
  }
  EXPECT_EQ(rec.msh.nnodh, 7);
  ASSERT_NE(rec.msh.bfaho, nullptr);
  // Seven integers for each face: the two read before, 27 curved, 2 from the quadrilateral.
  EXPECT_GE(malloc_usable_size(rec.msh.bfaho), 7 * (2 + 27 + 2) * sizeof(int));
}

TEST(ReadCurvedTriangles, NoKeywordLeavesTheRecordAlone) {
  TriangleFile file(3, {{1, 2, 3, 1}});
  Records rec(3, 4, 1);
  OpenMesh f(file.path);
  dravik_readp3tri(f.h, &rec.par, &rec.msh, nullptr);
  EXPECT_EQ(rec.msh.nnodh, 0);
  EXPECT_EQ(rec.msh.bfaho, nullptr);
  EXPECT_EQ(rec.msh.nface, 0);
}

TEST(AddSubTriangle, DropsOutOfRangeSilentlyAndStoresCanonically) {
  Records rec(5, 2, 1);
  rec.par.NoRef = 1;
  int bad[4] = {1, 6, 2, 3}, good[4] = {4, 2, 3, 8};
  const Outcome r = run([&] {
    dravik_addsubtri(5, 0, &rec.par, &rec.msh, nullptr, bad);
    dravik_addsubtri(5, 0, &rec.par, &rec.msh, nullptr, good);
    dravik_addsubtri(5, 0, &rec.par, &rec.msh, nullptr, good);
    dravik_addsubtri(5, 0, &rec.par, &rec.msh, nullptr, good);  // beyond mface
  });
  EXPECT_EQ(r.code, DRAVIK_EXIT_MEMORY);
  EXPECT_EQ(rec.msh.nface, 2);
  EXPECT_EQ(rec.face(1), (std::vector<int>{2, 3, 4, 1}));
}

// ----------------------------------------------------------------------------------------
// Pyramids, prisms and hexahedra.

// Elements naming a vertex that is not there make no mesh: each reader lists them (15 lines at
// most), stores the others, and ends with code 8.
TEST(ReadVolumeElements, OutOfRangeElementsAreListedThenRefused) {
  FileMesh m;
  for (int i = 0; i < 8; ++i) m.add_vertex(i & 1, (i >> 1) & 1, i >> 2);
  m.add(ZmfPrisms, {0, 2, 3, 4, 5, 6, 7});
  m.add(ZmfPrisms, {1, 2, 3, 4, 5, 6, 7});
  for (int k = 0; k < 16; ++k) m.add(ZmfHexahedra, {1, 2, 3, 4, 5, 6, 7, 9 + k, 2});
  m.add(ZmfHexahedra, {1, 2, 4, 3, 5, 6, 8, 7, 2});
  m.add(ZmfPyramids, {1, 2, 4, -3, 5, 4});
  TempDir dir;
  const std::string path = m.write(dir.path, "vol.meshb");
  Records rec(8, 1, 120);
  rec.par.TetRef = 0;
  OpenMesh f(path);
  const auto closing = [](const char* kind, int n) {
    return format(
        "  ## ERROR: DRAVIK: %d %s NAME A VERTEX THE MESH DOES NOT HAVE (IT HAS VERTICES 1 TO "
        "8) \n",
        n, kind);
  };
  std::string hexahedra;
  for (int k = 1; k <= 15; ++k)
    hexahedra += format(
        "  ## ERROR: DRAVIK: HEXAHEDRON %d = [1 2 3 4 ] \n"
        "                                     [5 6 7 %d ]\tHAS OUT OF BOUND VERTICES \n",
        k, 8 + k);
  hexahedra += "  --- NO MORE ERRORS PRINTED \n";
  const struct {
    int (*reader)(int64_t, DravikParser*, DravikMesh*);
    std::string err;
  } cases[] = {
      {dravik_readpyr,
       "  ## ERROR: DRAVIK: PYRAMID 1 = [1 2 4 -3 5] \n" + closing("PYRAMID(S)", 1)},
      {dravik_readpri,
       "  ## ERROR: DRAVIK: PRISM      1 = [0 2 3  ] \n"
       "                                     [4 5 6 ]\tHAS OUT OF BOUND VERTICES \n" +
           closing("PRISM(S)", 1)},
      {dravik_readhex, hexahedra + closing("HEXAHEDRA", 16)},
  };
  for (const auto& c : cases) {
    const Outcome r = run([&] { c.reader(f.h, &rec.par, &rec.msh); });
    EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_GE(rec.msh.nelem, 3 + 5);
  for (int e = 1; e <= rec.msh.nelem; ++e) EXPECT_EQ(rec.msh.coltet[e - 1], 0);
}

TEST(ReadVolumeElements, ElementReferencesWithTetRef) {
  FileMesh m;
  for (int i = 0; i < 5; ++i) m.add_vertex(i, 0, 0);
  m.add(ZmfPyramids, {1, 2, 3, 4, 5, 17});
  TempDir dir;
  const std::string path = m.write(dir.path, "pyr.mesh");
  Records rec(5, 1, 10);
  rec.msh.nelem = 4;
  int got = 0;
  OpenMesh f(path);
  const Outcome r = run([&] { got = dravik_readpyr(f.h, &rec.par, &rec.msh); });
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(got, 1);
  ASSERT_EQ(rec.msh.nelem, 6);
  EXPECT_EQ(rec.msh.coltet[4], 17);
  EXPECT_EQ(rec.msh.coltet[5], 17);
  EXPECT_EQ(rec.tet(5), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(rec.tet(6), (std::vector<int>{1, 3, 4, 5}));
}

TEST(ReadVolumeElements, CapacityIsCheckedBeforeAnyLineAndMissingKeywordsReturnZero) {
  FileMesh m;
  for (int i = 0; i < 5; ++i) m.add_vertex(i, 0, 0);
  m.add(ZmfPyramids, {1, 2, 3, 4, 5, 1});
  m.add(ZmfPyramids, {1, 2, 3, 4, 5, 1});
  TempDir dir;
  const std::string path = m.write(dir.path, "pyr.meshb");
  Records rec(5, 1, 5);
  int pri = -1, hex = -1;
  OpenMesh f(path);
  const Outcome r = run([&] {
    pri = dravik_readpri(f.h, &rec.par, &rec.msh);
    hex = dravik_readhex(f.h, &rec.par, &rec.msh);
    dravik_readpyr(f.h, &rec.par, &rec.msh);
  });
  EXPECT_EQ(pri, 0);
  EXPECT_EQ(hex, 0);
  EXPECT_EQ(r.code, DRAVIK_EXIT_MEMORY);
  EXPECT_EQ(rec.msh.nelem, 0);
  EXPECT_EQ(r.err, memory_message(5, 0, 0) + format("  %10d Pyramids \n", 2));
}

TEST(ReadVolumeElements, DamagedKeywordEndsWithCodeFourteen) {
  TempDir dir;
  const std::string path = dir.path + "/cut.mesh";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(
      "MeshVersionFormatted 2\nDimension 3\nVertices\n2\n0 0 0 0\n1 0 0 0\n"
      "Hexahedra\n2\n1 2 1 2 1 2 1 2 0\n1 2 1 2\nEnd\n",
      f);
  std::fclose(f);
  Records rec(2, 1, 20);
  OpenMesh m(path);
  ASSERT_NE(m.h, 0);
  const Outcome r = run([&] { dravik_readhex(m.h, &rec.par, &rec.msh); });
  EXPECT_EQ(r.code, DRAVIK_EXIT_IO);
  // The short second line runs into "End".
  EXPECT_EQ(r.err,
            "  ## ERROR: DRAVIK: CANNOT READ Hexahedra FROM THE MESH FILE: ROW 2 HOLDS A VALUE "
            "THAT IS NO NUMBER \n");
}

}  // namespace
