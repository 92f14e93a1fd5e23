#include "core/mesh/renumbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/bounding_box.h"
#include "core/foundation/hilbert.h"
#include "tests/core/mesh/mesh_input_fixture.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::FileMesh;
using dravik::test::OpenMesh;
using dravik::test::Records;

std::vector<double> random_points(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-2.0, 3.0);
  std::vector<double> xyz(3 * n);
  for (double& x : xyz) x = u(gen);
  return xyz;
}

std::vector<double> box_of(const std::vector<double>& xyz) {
  const int three = 3, n = static_cast<int>(xyz.size() / 3);
  std::vector<double> bb(6);
  getbb(&three, &n, xyz.data(), bb.data());
  return bb;
}

int64_t key_of(const double* p, const std::vector<double>& bb) {
  int64_t power[16];
  double cub[24];
  dravik::detail::hilbert_weights(power);
  dravik::detail::hilbert_cell(bb.data(), cub);
  return Hilbert3d(p, cub, 0, dravik::detail::HilbertDepth, power);
}

// lpnew and lpold are inverse permutations of 1..n.
void expect_inverse(const std::vector<int>& lpnew, const std::vector<int>& lpold) {
  const int n = static_cast<int>(lpnew.size());
  std::vector<int> seen(n + 1, 0);
  for (int j = 1; j <= n; ++j) {
    ASSERT_GE(lpold[j - 1], 1);
    ASSERT_LE(lpold[j - 1], n);
    ++seen[lpold[j - 1]];
    EXPECT_EQ(lpnew[lpold[j - 1] - 1], j);
  }
  for (int i = 1; i <= n; ++i) EXPECT_EQ(seen[i], 1) << i;
}

// Row j of the new coordinates is the old point lpold(j).
void expect_moved(const std::vector<double>& old, const kro_double3* now,
                  const std::vector<int>& lpold) {
  for (size_t j = 0; j < lpold.size(); ++j)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(now[j][c], old[3 * (lpold[j] - 1) + c]) << j;
}

TEST(HilbertReo, PermutesAlongTheCurveWithInverseMaps) {
  std::vector<double> xyz = random_points(400, 7);
  // Repeated points get equal keys; the maps must stay inverse all the same.
  for (int k = 0; k < 3; ++k) std::copy_n(&xyz[0], 3, &xyz[3 * (100 + 50 * k)]);
  const std::vector<double> old = xyz, bb = box_of(xyz);
  const int n = 400;
  std::vector<int> lpnew(n), lpold(n);
  dravik_HilbertReo(const_cast<double*>(bb.data()), n, reinterpret_cast<kro_double3*>(xyz.data()),
                    lpnew.data(), lpold.data());
  expect_inverse(lpnew, lpold);
  expect_moved(old, reinterpret_cast<kro_double3*>(xyz.data()), lpold);
  for (int j = 1; j < n; ++j)
    EXPECT_LE(key_of(&xyz[3 * (j - 1)], bb), key_of(&xyz[3 * j], bb)) << j;
}

TEST(HilbertReo, EmptyAndSingleVertex) {
  double bb[6] = {0, 1, 0, 1, 0, 1};
  int lpnew[1] = {-5}, lpold[1] = {-5};
  kro_double3 p[1] = {{0.25, 0.5, 0.75}};
  dravik_HilbertReo(bb, 0, p, lpnew, lpold);
  EXPECT_EQ(lpnew[0], -5);
  dravik_HilbertReo(bb, 1, p, lpnew, lpold);
  EXPECT_EQ(lpnew[0], 1);
  EXPECT_EQ(lpold[0], 1);
  EXPECT_EQ(p[0][2], 0.75);
}

// A g x g x g grid of vertices whose boundary quads are cut into two triangles each, with the
// references 1..6 of the sides x = 0, x = max, y = 0, y = max, z = 0, z = max.
FileMesh grid_with_boundary(int g) {
  FileMesh m;
  auto id = [g](int i, int j, int k) { return 1 + i + g * (j + g * k); };
  for (int k = 0; k < g; ++k)
    for (int j = 0; j < g; ++j)
      for (int i = 0; i < g; ++i) m.add_vertex(i, j, k);
  for (int side = 0; side < 6; ++side) {
    const int axis = side / 2, at = side % 2 == 0 ? 0 : g - 1;
    for (int a = 0; a + 1 < g; ++a)
      for (int b = 0; b + 1 < g; ++b) {
        int q[4];
        const int da[4] = {0, 1, 1, 0}, db[4] = {0, 0, 1, 1};
        for (int c = 0; c < 4; ++c) {
          int ijk[3];
          ijk[axis] = at;
          ijk[(axis + 1) % 3] = a + da[c];
          ijk[(axis + 2) % 3] = b + db[c];
          q[c] = id(ijk[0], ijk[1], ijk[2]);
        }
        m.add(ZmfTriangles, {q[0], q[1], q[2], side + 1});
        m.add(ZmfTriangles, {q[0], q[2], q[3], side + 1});
      }
  }
  return m;
}

// First appearance of the vertices in the given passes over the triangle rows (a pass is the
// set of references it visits; empty visits all).
std::vector<int> first_appearance(const FileMesh& m, const std::vector<std::set<int>>& passes) {
  std::vector<int> order;
  std::vector<bool> seen(m.nv() + 1, false);
  for (const auto& refs : passes)
    for (const auto& r : m.rows.at(ZmfTriangles))
      if (refs.empty() || refs.count(r[3]))
        for (int k = 0; k < 3; ++k)
          if (!seen[r[k]]) {
            seen[r[k]] = true;
            order.push_back(r[k]);
          }
  return order;
}

int* int_list(const std::vector<int>& v) {
  int* p = static_cast<int*>(std::malloc(std::max<size_t>(v.size(), 1) * sizeof(int)));
  std::copy(v.begin(), v.end(), p);
  return p;
}

struct BoundaryCase {
  const char* name;
  std::vector<int> surf, sym;
  std::vector<std::set<int>> passes;  // the expected numbering passes
  std::vector<int> surf_after, sym_after;
  int warnings;
};

TEST(PutBoundaryVerticesFirst, NumbersBoundaryLayerSurfacesFirstThenInteriorAlongTheCurve) {
  const FileMesh m = grid_with_boundary(4);
  const std::string dir = dravik::test::temp_dir();
  const std::string path = m.write(dir, "grid.meshb");
  const std::vector<BoundaryCase> cases = {
      {"listed surfaces first", {3, 99}, {6}, {{3}, {6}, {}}, {3}, {6}, 1},
      {"absent surfaces only", {7, 8}, {0}, {{}}, {}, {}, 3},
      {"surface in both lists is a symmetry", {3}, {3, 1}, {{1, 3}, {}}, {3}, {3, 1}, 0},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Records rec(m.nv(), 1, 1);
    std::memcpy(rec.msh.coord, m.xyz.data(), m.xyz.size() * sizeof(double));
    rec.par.BlSurfId = int_list(c.surf);
    rec.par.NbrBlSurf = static_cast<int>(c.surf.size());
    rec.par.BlSymId = int_list(c.sym);
    rec.par.NbrBlSym = static_cast<int>(c.sym.size());
    const std::vector<double> bb = box_of(m.xyz);
    std::vector<int> lpnew(m.nv()), lpold(m.nv());
    const std::string out = capture_stdout([&] {
      OpenMesh f(path);
      dravik_putBoundaryVerticesFirst(f.h, const_cast<double*>(bb.data()), &rec.par, &rec.msh,
                                      lpnew.data(), lpold.data());
    });
    int warnings = 0;
    for (size_t at = out.find("NOT PRESENT"); at != std::string::npos;
         at = out.find("NOT PRESENT", at + 1))
      ++warnings;
    EXPECT_EQ(warnings, c.warnings) << out;
    EXPECT_EQ(std::vector<int>(rec.par.BlSurfId, rec.par.BlSurfId + rec.par.NbrBlSurf),
              c.surf_after);
    EXPECT_EQ(std::vector<int>(rec.par.BlSymId, rec.par.BlSymId + rec.par.NbrBlSym), c.sym_after);

    expect_inverse(lpnew, lpold);
    expect_moved(m.xyz, rec.msh.coord, lpold);
    const std::vector<int> boundary = first_appearance(m, c.passes);
    ASSERT_EQ(boundary.size(), 56u);  // 64 grid vertices, 8 inside
    for (size_t j = 0; j < boundary.size(); ++j) EXPECT_EQ(lpold[j], boundary[j]) << j;
    for (int j = 57; j < m.nv(); ++j)
      EXPECT_LE(key_of(rec.msh.coord[j - 1], bb), key_of(rec.msh.coord[j], bb));
  }
  std::filesystem::remove_all(dir);
}

TEST(PutBoundaryVerticesFirst, InteriorVertexAtTheBoxCornerStaysAfterTheBoundary) {
  // The corner (xmin, ymin, zmin) has key 0 but touches no triangle.
  FileMesh m;
  m.add_vertex(0, 0, 0);
  for (int k = 0; k < 3; ++k) m.add_vertex(1 + k, 1 + (k == 1), 1 + (k == 2));
  m.add(ZmfTriangles, {2, 3, 4, 1});
  const std::string dir = dravik::test::temp_dir();
  const std::string path = m.write(dir, "corner.mesh");
  Records rec(m.nv(), 1, 1);
  std::memcpy(rec.msh.coord, m.xyz.data(), m.xyz.size() * sizeof(double));
  const std::vector<double> bb = box_of(m.xyz);
  std::vector<int> lpnew(4), lpold(4);
  {
    OpenMesh f(path);
    dravik_putBoundaryVerticesFirst(f.h, const_cast<double*>(bb.data()), &rec.par, &rec.msh,
                                    lpnew.data(), lpold.data());
  }
  EXPECT_EQ(lpold, (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(lpnew, (std::vector<int>{4, 1, 2, 3}));
  std::filesystem::remove_all(dir);
}

TEST(ProcessVertex, RenumbersCoordinatesAndVertexReferences) {
  const int n = 60;
  for (const int nosort : {0, 1}) {
    SCOPED_TRACE(nosort);
    Records rec(n, 1, 1);
    const std::vector<double> xyz = random_points(n, 11);
    std::memcpy(rec.msh.coord, xyz.data(), xyz.size() * sizeof(double));
    for (int i = 1; i <= n; ++i) rec.msh.colpoi[i - 1] = 1000 + i;
    rec.par.NoSort = nosort;
    rec.par.Verbose = 1;
    std::vector<int> lpold(n), lpoin(n);
    const std::string out = capture_stdout(
        [&] { dravik_processVertex(&rec.par, &rec.msh, lpold.data(), lpoin.data()); });
    const std::vector<double> bb = box_of(xyz);
    char line[256];
    std::snprintf(line, sizeof line, "  Bounding box : %lg %lg %lg %lg %lg %lg \n", bb[0], bb[1],
                  bb[2], bb[3], bb[4], bb[5]);
    EXPECT_EQ(out, line);
    expect_inverse(lpoin, lpold);
    expect_moved(xyz, rec.msh.coord, lpold);
    for (int j = 1; j <= n; ++j) EXPECT_EQ(rec.msh.colpoi[j - 1], 1000 + lpold[j - 1]);
    if (nosort) {
      for (int j = 1; j <= n; ++j) EXPECT_EQ(lpold[j - 1], j);
    } else {
      EXPECT_FALSE(std::is_sorted(lpold.begin(), lpold.end()));
    }
  }
}

TEST(ProcessVertex, NullArgumentsDoNothing) {
  Records rec(3, 1, 1);
  int a[3] = {7, 7, 7}, b[3] = {7, 7, 7};
  dravik_processVertex(nullptr, &rec.msh, a, b);
  dravik_processVertex(&rec.par, nullptr, a, b);
  dravik_processVertex(&rec.par, &rec.msh, nullptr, b);
  dravik_processVertex(&rec.par, &rec.msh, a, nullptr);
  EXPECT_EQ(a[0] + b[2], 14);
}

TEST(BloomFaceOrdering, BoundaryLayerFacesFirstEachGroupByFirstVertex) {
  // (first vertex, reference); the second vertex tags the row.
  const std::vector<std::pair<int, int>> rows = {{9, 1}, {2, 3}, {7, 2}, {1, 1},
                                                 {4, 3}, {3, 5}, {8, 2}};
  std::vector<kro_int4> bface(rows.size());
  for (size_t f = 0; f < rows.size(); ++f) {
    bface[f][0] = rows[f].first;
    bface[f][1] = 100 + static_cast<int>(f);
    bface[f][2] = 200;
    bface[f][3] = rows[f].second;
  }
  DravikParser par;
  dravik_IniParser(&par);
  par.BlSurfId = int_list({3});
  par.NbrBlSurf = 1;
  par.BlSymId = int_list({3, 5, 42});
  par.NbrBlSym = 3;
  dravik_bloomfaceordering(&par, static_cast<int>(bface.size()), bface.data());
  std::vector<std::vector<int>> got;
  for (const kro_int4& f : bface) got.push_back({f[0], f[1], f[3]});
  const std::vector<std::vector<int>> want = {{2, 101, 3}, {3, 105, 5}, {4, 104, 3}, {1, 103, 1},
                                              {7, 102, 2}, {8, 106, 2}, {9, 100, 1}};
  EXPECT_EQ(got, want);
  dravik_FreeParser(&par);
}

}  // namespace
