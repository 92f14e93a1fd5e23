// Files written by other tools: the ASCII meshes of a mesh generator and a binary mesh of
// another remesher are read with their known counts, all indices in range, and come back
// identical after being written again.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "trellio/record.h"
#include "trellio/trellio.h"

using namespace trellio_test;

namespace {

// Every counted keyword of a file, each line in 8-byte slots (double for reals, 64-bit
// integer otherwise), with the solution header when there is one.
struct Keyword {
  int64_t lines = 0;
  std::string fmt;
  std::vector<int> typ;  // solution field types
  std::vector<unsigned char> rows;
  bool operator==(const Keyword&) const = default;
};
using Content = std::map<int, Keyword>;

bool transfer(bool get, int64_t h, int code, Keyword& k) {
  const int n = static_cast<int>(k.fmt.size());
  const int64_t m = k.lines;
  k.rows.resize(static_cast<size_t>(m * n * 8));
  std::vector<int> typ(n), len(n, 1);
  std::vector<void*> beg(n), end(n);
  for (int j = 0; j < n; ++j) {
    typ[j] = k.fmt[j] == 'r' ? ZmfDouble : ZmfLong;
    beg[j] = k.rows.data() + 8 * j;
    end[j] = k.rows.data() + ((m - 1) * n + j) * 8;
  }
  if (get)
    return ZmfGetBlock(h, code, 1, m, 0, nullptr, nullptr, ZmfArgTab, typ.data(), len.data(),
                       beg.data(), end.data()) == 1;
  return ZmfSetBlock(h, code, 1, m, 0, nullptr, nullptr, ZmfArgTab, typ.data(), len.data(),
                     beg.data(), end.data()) == 1;
}

Content read_all(const std::string& path, int* dim = nullptr) {
  Content c;
  int ver = 0, d = 0;
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &d);
  EXPECT_NE(h, 0) << path;
  if (!h) return c;
  if (dim) *dim = d;
  auto* msh = reinterpret_cast<ZmfMshSct*>(h);
  for (int code = 1; code <= ZmfMaxKwd; ++code) {
    const KwdSct& kwd = msh->KwdTab[code];
    if (kwd.typ < 2 || kwd.NmbLin == 0) continue;
    Keyword& k = c[code];
    k.lines = kwd.NmbLin;
    k.fmt = kwd.fmt;
    k.typ.assign(kwd.TypTab, kwd.TypTab + kwd.NmbTyp);
    EXPECT_TRUE(transfer(true, h, code, k)) << ZmfKwdFmt[code][0];
  }
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  return c;
}

bool write_all(const std::string& path, int dim, Content& c) {
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, dim);
  if (!h) return false;
  bool ok = true;
  for (auto& [code, k] : c) {
    ok &= ZmfSetKwd(h, code, k.lines, static_cast<int>(k.typ.size()), k.typ.data()) == 1;
    ok &= transfer(false, h, code, k);
  }
  return ZmfCloseMesh(h) == 1 && ok;
}

int64_t slot(const Keyword& k, int64_t line, int field) {
  return get_at<int64_t>(k.rows, static_cast<size_t>((line * k.fmt.size() + field) * 8));
}

// Every index field of `code` (all but the reference when `has_ref`) within 1..n.
void expect_in_range(const Content& c, int code, int64_t n, bool has_ref, int first = 0,
                     int count = -1) {
  const Keyword& k = c.at(code);
  const int fields = count >= 0 ? count : static_cast<int>(k.fmt.size()) - (has_ref ? 1 : 0);
  int64_t bad = 0;
  for (int64_t l = 0; l < k.lines; ++l)
    for (int f = first; f < first + fields; ++f) {
      const int64_t v = slot(k, l, f);
      bad += v < 1 || v > n;
    }
  EXPECT_EQ(bad, 0) << ZmfKwdFmt[code][0];
}

struct Known {
  const char* name;
  int dim;
  int64_t nv, ntri, ntet;
};

TEST(TrellioRealFiles, GeneratorMeshesHaveTheirCountsAndComeBackIdentical) {
  const Known files[] = {{"cube.mesh", 3, 141, 254, 390},
                         {"sphere.mesh", 3, 258, 380, 898},
                         {"part.mesh", 3, 850, 1354, 2969},
                         {"square.mesh", 3, 145, 248, 0}};  // flat, but written in 3D
  for (const Known& f : files) {
    SCOPED_TRACE(f.name);
    int dim = 0;
    Content c = read_all(dravik::test::data_path(f.name), &dim);
    ASSERT_EQ(dim, f.dim);
    ASSERT_EQ(c[ZmfVertices].lines, f.nv);
    EXPECT_EQ(c[ZmfTriangles].lines, f.ntri);
    if (f.ntet) {
      EXPECT_EQ(c[ZmfTetrahedra].lines, f.ntet);
    } else {
      EXPECT_EQ(c.count(ZmfTetrahedra), 0u);
    }
    for (int code : {ZmfEdges, ZmfTriangles, ZmfTetrahedra})
      if (c.count(code)) expect_in_range(c, code, f.nv, true);
    // The first vertex of cube.mesh is (0, 0, 1) with reference 1.
    if (std::string(f.name) == "cube.mesh") {
      EXPECT_EQ(get_at<double>(c[ZmfVertices].rows, 16), 1.0);
      EXPECT_EQ(slot(c[ZmfVertices], 0, 3), 1);
    }
    for (const char* out : {"again.mesh", "again.meshb"}) {
      ASSERT_TRUE(write_all(tmp(out), dim, c));
      EXPECT_EQ(read_all(tmp(out)), c) << out;
    }
  }
}

TEST(TrellioRealFiles, RemesherBinaryMeshIsReadWhole) {
  const std::string path = dravik::test::data_path("cube-adapted.meshb");
  int dim = 0;
  Content c = read_all(path, &dim);
  ASSERT_EQ(dim, 3);
  // The counts of its own record headers.
  const std::map<int, int64_t> counts = {{ZmfVertices, 2434},
                                         {ZmfEdges, 183},
                                         {ZmfTriangles, 1892},
                                         {ZmfTetrahedra, 11428},
                                         {ZmfCorners, 8},
                                         {ZmfRidges, 183},
                                         {ZmfRequiredVertices, 8},
                                         {ZmfNormalAtVertices, 769},
                                         {ZmfTangents, 171},
                                         {ZmfNormals, 769},
                                         {ZmfTangentAtVertices, 171}};
  ASSERT_EQ(c.size(), counts.size());
  for (const auto& [code, n] : counts) EXPECT_EQ(c[code].lines, n) << ZmfKwdFmt[code][0];
  const int64_t nv = 2434;
  expect_in_range(c, ZmfEdges, nv, true);
  expect_in_range(c, ZmfTriangles, nv, true);
  expect_in_range(c, ZmfTetrahedra, nv, true);
  expect_in_range(c, ZmfCorners, nv, false);
  expect_in_range(c, ZmfRequiredVertices, nv, false);
  expect_in_range(c, ZmfRidges, counts.at(ZmfEdges), false);
  expect_in_range(c, ZmfNormalAtVertices, nv, false, 0, 1);
  expect_in_range(c, ZmfNormalAtVertices, counts.at(ZmfNormals), false, 1, 1);
  // That remesher writes one constant in the tangent slot; only its vertices are indices.
  expect_in_range(c, ZmfTangentAtVertices, nv, false, 0, 1);
  // Unit normals, as a remesher writes them.
  const Keyword& nor = c[ZmfNormals];
  for (int64_t l = 0; l < nor.lines; l += 50) {
    double s = 0;
    for (int k = 0; k < 3; ++k) {
      double x = get_at<double>(nor.rows, static_cast<size_t>((l * 3 + k) * 8));
      s += x * x;
    }
    EXPECT_NEAR(s, 1.0, 1e-9);
  }

  ASSERT_TRUE(write_all(tmp("adapted.meshb"), dim, c));
  EXPECT_EQ(read_all(tmp("adapted.meshb")), c);
  write_file(tmp("adapted-swapped.meshb"), swap_bytes(read_file(path)));
  EXPECT_EQ(read_all(tmp("adapted-swapped.meshb")), c);
}

TEST(TrellioRealFiles, MetricFilesHoldOneSymmetricMatrixPerVertex) {
  for (auto [name, nv] : {std::pair{"cube.sol", 141}, std::pair{"cube-adapted.sol", 2434}}) {
    SCOPED_TRACE(name);
    Content c = read_all(dravik::test::data_path(name));
    ASSERT_EQ(c.size(), 1u);
    const Keyword& k = c[ZmfSolAtVertices];
    EXPECT_EQ(k.lines, nv);
    EXPECT_EQ(k.typ, std::vector<int>{ZmfSymMat});
    EXPECT_EQ(k.fmt.size(), 6u);
    // Diagonal terms of a metric are positive.
    for (int64_t l = 0; l < k.lines; ++l)
      for (int d : {0, 2, 5}) EXPECT_GT(get_at<double>(k.rows, (l * 6 + d) * 8), 0.0);
    for (const char* out : {"metric.sol", "metric.solb"}) {
      ASSERT_TRUE(write_all(tmp(out), 3, c));
      EXPECT_EQ(read_all(tmp(out)), c) << out;
    }
  }
}

// The sections of `name` in a text mesh, joined in file order, as the file shows them: the
// oracle of the reads below, found by words alone.
std::vector<std::vector<int64_t>> text_rows(const std::string& path, const std::string& name,
                                            int width) {
  const std::vector<unsigned char> bytes = read_file(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::vector<int64_t>> rows;
  std::string word;
  while (in >> word) {
    if (word != name) continue;
    int64_t n = 0;
    in >> n;
    for (int64_t l = 0; l < n; ++l) {
      std::vector<int64_t> row(width);
      for (int64_t& v : row) in >> v;
      rows.push_back(row);
    }
  }
  return rows;
}

// A writer that keeps one block of elements per surface and per volume (meshio, from Gmsh's
// .msh) repeats Edges, Triangles and Tetrahedra, each section with its own count: every
// section is read, in file order, by the block reads, the line reads and across a section's end,
// in text and in binary alike.
TEST(TrellioRealFiles, RepeatedKeywordsOfAMeshioFileAreReadWhole) {
  const std::string text = dravik::test::data_path("meshio-boxes.mesh");
  const struct {
    int code;
    const char* name;
    int width;
    size_t sections;
    int64_t lines;
  } kinds[] = {{ZmfEdges, "Edges", 3, 20, 100},
               {ZmfTriangles, "Triangles", 4, 11, 730},
               {ZmfTetrahedra, "Tetrahedra", 5, 2, 1391}};
  const Content c = read_all(text);
  for (const std::string& path : {text, dravik::test::data_path("meshio-boxes.meshb")}) {
    SCOPED_TRACE(path);
    const Content b = path == text ? c : read_all(path);
    ASSERT_EQ(b.at(ZmfVertices).lines, 419);
    int ver = 0, dim = 0;
    const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0);
    for (const auto& k : kinds) {
      SCOPED_TRACE(k.name);
      const std::vector<std::vector<int64_t>> want = text_rows(text, k.name, k.width);
      ASSERT_EQ(static_cast<int64_t>(want.size()), k.lines);
      ASSERT_EQ(ZmfStatKwd(h, k.code), k.lines);
      const Keyword& got = b.at(k.code);
      std::set<int64_t> refs;
      for (int64_t l = 0; l < k.lines; ++l) {
        for (int f = 0; f < k.width; ++f) ASSERT_EQ(slot(got, l, f), want[l][f]) << l;
        refs.insert(want[l][k.width - 1]);
      }
      // One reference a section: each surface and each volume is there.
      EXPECT_EQ(refs.size(), k.code == ZmfEdges ? 20u : k.sections);
      // Line by line, from one section into the next.
      ASSERT_EQ(ZmfGotoKwd(h, k.code), 1);
      for (int64_t l = 0; l < k.lines; ++l) {
        int64_t v[6] = {};
        int w[6] = {};
        int ok = 0;
        if (ver >= 4) {
          ok = k.width == 3   ? ZmfGetLin(h, k.code, &v[0], &v[1], &v[2])
               : k.width == 4 ? ZmfGetLin(h, k.code, &v[0], &v[1], &v[2], &v[3])
                              : ZmfGetLin(h, k.code, &v[0], &v[1], &v[2], &v[3], &v[4]);
        } else {
          ok = k.width == 3   ? ZmfGetLin(h, k.code, &w[0], &w[1], &w[2])
               : k.width == 4 ? ZmfGetLin(h, k.code, &w[0], &w[1], &w[2], &w[3])
                              : ZmfGetLin(h, k.code, &w[0], &w[1], &w[2], &w[3], &w[4]);
          for (int f = 0; f < 6; ++f) v[f] = w[f];
        }
        ASSERT_EQ(ok, 1) << l;
        for (int f = 0; f < k.width; ++f) ASSERT_EQ(v[f], want[l][f]) << l;
      }
      // A range that starts inside the first section and ends inside a later one.
      const int64_t beg = 3, end = k.lines - 2;
      std::vector<int64_t> part(static_cast<size_t>((end - beg + 1) * k.width));
      ASSERT_EQ(ZmfGetBlock(h, k.code, beg, end, 0, nullptr, nullptr, ZmfLongVec, k.width,
                            &part[0], &part[(end - beg) * k.width]),
                1);
      for (int64_t l = beg; l <= end; ++l)
        for (int f = 0; f < k.width; ++f)
          ASSERT_EQ(part[(l - beg) * k.width + f], want[l - 1][f]) << l;
    }
    EXPECT_EQ(ZmfCloseMesh(h), 1);
    // Written again, the sections are one.
    int d = 0;
    Content again = read_all(path, &d);
    ASSERT_TRUE(write_all(tmp("joined.meshb"), d, again));
    EXPECT_EQ(read_all(tmp("joined.meshb")), c);
  }
}

// Sections of one keyword that cannot be lines of one keyword refuse the file and say which
// keyword: solution fields of another kind, or a second byte flow. Sections of the same fields
// are one keyword; an empty section adds nothing.
TEST(TrellioRealFiles, RepeatedSectionsOfAnotherLayoutRefuseTheFile) {
  const std::string head = "MeshVersionFormatted 2\nDimension 3\n";
  const struct {
    const char* name;
    std::string body;
    int refused;  // the keyword named, 0 when read
    int64_t lines;
  } cases[] = {
      {"fields.sol", "SolAtVertices\n2\n1 1\n1.5\n2.5\nSolAtVertices\n1\n1 2\n1 2 3\n",
       ZmfSolAtVertices, 0},
      {"flows.mesh", "ByteFlow\n2\n4\n1\nByteFlow\n2\n4\n1\n", ZmfByteFlow, 0},
      {"same.sol",
       "SolAtVertices\n2\n1 1\n1.5\n2.5\nSolAtVertices\n0\n1 2\nSolAtVertices\n1\n1 1\n3.5\n",
       0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp(c.name);
    write_text(path, head + c.body + "End\n");
    int ver = 0, dim = 0;
    const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
    EXPECT_EQ(dravik::detail::unjoined_keyword(path.c_str()), c.refused);
    if (c.refused != 0) {
      EXPECT_EQ(h, 0);
      continue;
    }
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfStatKwd(h, ZmfSolAtVertices, nullptr, nullptr, nullptr), c.lines);
    double v[3] = {};
    ASSERT_EQ(ZmfGetBlock(h, ZmfSolAtVertices, 1, 3, 0, nullptr, nullptr, ZmfDouble, &v[0], &v[2]),
              1);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], 2.5);
    EXPECT_EQ(v[2], 3.5);
    ZmfCloseMesh(h);
  }
}

}  // namespace
