// The quadrilateral surface writer: rows with a repeated vertex (or a 0 last) are triangles
// without their repeat, the others quadrilaterals, each in row order with its reference; the
// caller's rows are left as they were. The hybrid volume writer: every kind declared, in its
// order. The numbered mixed surface: its name, its fixed references, iso-lines as edges.
#include "core/io/quad_writers.h"

#include "section_reader.h"
#include "writer_fixture.h"

namespace {

using writer_test::len_of;
using writer_test::read_mesh;
using writer_test::tmp;

std::vector<int> quads_of(const std::string& path) {
  int ver = 0, dim = 0;
  std::vector<int> q;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return q;
  const int64_t n = ZmfStatKwd(h, ZmfQuadrilaterals);
  if (n > 0 && ZmfGotoKwd(h, ZmfQuadrilaterals))
    for (int64_t i = 0; i < n; ++i) {
      int v[5] = {};
      ZmfGetLin(h, ZmfQuadrilaterals, &v[0], &v[1], &v[2], &v[3], &v[4]);
      q.insert(q.end(), v, v + 5);
    }
  ZmfCloseMesh(h);
  return q;
}

TEST(QuadWriter, RowsSplitIntoQuadrilateralsAndTriangles) {
  const int ndimn = 3, mpoin = 9, mface = 5;
  std::vector<double> coord(3 * mpoin);
  for (int i = 0; i < 3 * mpoin; ++i) coord[i] = 0.25 * i;
  std::vector<int> bface = {5, 8, 8, 9, 1, 2, 3, 4, 4, 6, 7, 4, 2, 3, 6, 0, 7, 7, 8, 9};
  const std::vector<int> rows = bface;
  const std::vector<int> lfasu = {10, 20, 30, 40, 50};
  const std::string name = tmp("quad.meshb");
  const std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(zmfwrtquad(name.c_str(), &ndimn, &mpoin, &mface, coord.data(), bface.data(),
                         lfasu.data(), len_of(name)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(out, "  % Output " + name + " Mesh  ndimn=3, mpoin=9, mface=5 \n");
  EXPECT_EQ(bface, rows);
  const auto back = read_mesh(name);
  ASSERT_TRUE(back.opened);
  EXPECT_EQ(back.xyz, coord);
  EXPECT_EQ(quads_of(name), (std::vector<int>{1, 2, 3, 4, 20}));
  EXPECT_EQ(back.tris,
            (std::vector<int>{5, 8, 9, 10, 4, 6, 7, 30, 2, 3, 6, 40, 7, 8, 9, 50}));
}

TEST(QuadWriter, AFileThatCannotBeCreatedIsReported) {
  const int ndimn = 3, mpoin = 0, mface = 0;
  const std::string name = tmp("no/such/dir/quad.meshb");
  std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(zmfwrtquad(name.c_str(), &ndimn, &mpoin, &mface, nullptr, nullptr, nullptr,
                         len_of(name)),
              DRAVIK_WRITE_NOT_CREATED);
  });
  EXPECT_NE(out.find("  ## ERROR: CANNOT CREATE FILE "), std::string::npos) << out;
}

using section_test::read_sections;
using section_test::Rows;

// Ten vertices at coordinates that no short decimal form holds.
std::vector<double> ten_points() {
  std::vector<double> c(30);
  for (int i = 0; i < 30; ++i) c[i] = (i + 1) / 7.0 - 1.5;
  return c;
}

Rows vertex_rows(const std::vector<double>& coord, int dim, int ref) {
  Rows r;
  for (std::size_t i = 0; i < coord.size() / 3; ++i) {
    std::vector<double> row(coord.begin() + 3 * i, coord.begin() + 3 * i + dim);
    row.push_back(ref);
    r.push_back(row);
  }
  return r;
}

struct Hybrid {
  int ndimn = 3, mpoin = 10, melem = 1, mface = 2, mequa = 1, mepyr = 2, mepri = 1, mehex = 1;
  std::vector<double> coord = ten_points();
  std::vector<int> intmat = {1, 2, 3, 4};
  std::vector<int> bface = {1, 3, 2, 99, 4, 5, 6, 98}, lfasu = {7, 8};
  std::vector<int> quael = {1, 2, 7, 6}, lqasu = {9};
  std::vector<int> pyrel = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<int> priel = {1, 2, 3, 8, 9, 10};
  std::vector<int> hexel = {1, 2, 3, 4, 5, 6, 7, 8};
  int write(const std::string& name) {
    return zmfwrthybmsh(name.c_str(), &ndimn, &mpoin, &melem, &mface, &mequa, &mepyr, &mepri,
                        &mehex, coord.data(), intmat.data(), bface.data(), lfasu.data(),
                        quael.data(), lqasu.data(), pyrel.data(), priel.data(), hexel.data(),
                        len_of(name));
  }
};

TEST(HybridVolumeWriter, WritesEveryKindInRowOrderWithItsReference) {
  for (const char* ext : {".meshb", ".mesh"}) {
    SCOPED_TRACE(ext);
    Hybrid h;
    const std::string name = tmp(std::string("hybmsh") + ext);
    int r = -1;
    const std::string out = dravik::test::capture_stdout([&] { r = h.write(name); });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=10, melem=1, mface=2  \n");
    const auto b = read_sections(name);
    ASSERT_TRUE(b.opened);
    EXPECT_EQ(b.ver, 2);
    EXPECT_EQ(b.dim, 3);
    EXPECT_EQ(b.order, (std::vector<int>{ZmfVertices, ZmfTriangles, ZmfQuadrilaterals,
                                         ZmfTetrahedra, ZmfPyramids, ZmfPrisms, ZmfHexahedra}));
    EXPECT_EQ(b.of(ZmfVertices), vertex_rows(h.coord, 3, 0));
    EXPECT_EQ(b.of(ZmfTriangles), (Rows{{1, 3, 2, 7}, {4, 5, 6, 8}}));
    EXPECT_EQ(b.of(ZmfQuadrilaterals), (Rows{{1, 2, 7, 6, 9}}));
    EXPECT_EQ(b.of(ZmfTetrahedra), (Rows{{1, 2, 3, 4, 0}}));
    // Pyramids keep their row order, unlike the boundary-layer kit's writer.
    EXPECT_EQ(b.of(ZmfPyramids), (Rows{{1, 2, 3, 4, 5, 0}, {6, 7, 8, 9, 10, 0}}));
    EXPECT_EQ(b.of(ZmfPrisms), (Rows{{1, 2, 3, 8, 9, 10, 0}}));
    EXPECT_EQ(b.of(ZmfHexahedra), (Rows{{1, 2, 3, 4, 5, 6, 7, 8, 0}}));
  }
}

TEST(HybridVolumeWriter, DeclaresEmptyKindsToo) {
  for (const char* ext : {".meshb", ".mesh"}) {
    SCOPED_TRACE(ext);
    Hybrid h;
    h.melem = h.mface = h.mequa = h.mepyr = h.mepri = h.mehex = 0;
    const std::string name = tmp(std::string("hybmsh_empty") + ext);
    dravik::test::capture_stdout([&] { EXPECT_EQ(h.write(name), DRAVIK_WRITE_OK); });
    const auto b = read_sections(name);
    ASSERT_TRUE(b.opened);
    EXPECT_EQ(b.order, (std::vector<int>{ZmfVertices, ZmfTriangles, ZmfQuadrilaterals,
                                         ZmfTetrahedra, ZmfPyramids, ZmfPrisms, ZmfHexahedra}));
    EXPECT_EQ(b.of(ZmfVertices).size(), 10u);
    for (int kwd : {ZmfTriangles, ZmfQuadrilaterals, ZmfTetrahedra, ZmfPyramids, ZmfPrisms,
                    ZmfHexahedra})
      EXPECT_TRUE(b.of(kwd).empty()) << kwd;
  }
}

TEST(HybridVolumeWriter, FailuresAreReported) {
  Hybrid h;
  writer_test::expect_failures_reported("hybmsh.meshb", [&](const char* name, int len) {
    return h.write(std::string(name, static_cast<std::size_t>(len)));
  });
}

// Iso-lines in rows of five: the point count, then up to four points.
struct TriQuad {
  int ndimn = 3, idx = 7, mpoin = 10, ntri = 2, nquad = 1, mspoi = 5, nniso = 3;
  std::vector<double> coord = ten_points();
  std::vector<int> vspoi = {3, 4, 5, 6, 0, 1, 9, 0, 0, 0, 2, 1, 2, 0, 0};
  std::vector<int> bface = {1, 2, 3, 50, 3, 2, 4, 51}, qface = {5, 6, 7, 8};
  int write(const std::string& name) {
    return zmfwrttriquad(name.c_str(), &ndimn, &idx, &mpoin, &ntri, &nquad, coord.data(), &mspoi,
                         &nniso, vspoi.data(), bface.data(), qface.data(), len_of(name));
  }
};

TEST(TriQuadWriter, NumberedFileWithFixedReferencesAndIsoLines) {
  for (int ndimn : {3, 2}) {
    SCOPED_TRACE(ndimn);
    TriQuad t;
    t.ndimn = ndimn;
    const std::string base = tmp("triquad_" + std::to_string(ndimn));
    const std::string file = base + ".7.meshb";
    std::remove(file.c_str());
    int r = -1;
    const std::string out = dravik::test::capture_stdout([&] { r = t.write(base); });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_EQ(out, "  % Output " + file + " Mesh  ndimn=" + std::to_string(ndimn) +
                       ", mpoin=10, mface=2 \n");
    const auto b = read_sections(file);
    ASSERT_TRUE(b.opened);
    EXPECT_EQ(b.dim, ndimn);
    EXPECT_EQ(b.order, (std::vector<int>{ZmfVertices, ZmfQuadrilaterals, ZmfTriangles, ZmfEdges,
                                         ZmfCorners}));
    EXPECT_EQ(b.of(ZmfVertices), vertex_rows(t.coord, ndimn, 0));
    EXPECT_EQ(b.of(ZmfQuadrilaterals), (Rows{{5, 6, 7, 8, 1}}));
    EXPECT_EQ(b.of(ZmfTriangles), (Rows{{1, 2, 3, 1}, {3, 2, 4, 1}}));
    // The one-point line adds no segment but still shows its point.
    EXPECT_EQ(b.of(ZmfEdges), (Rows{{4, 5, 1}, {5, 6, 1}, {1, 2, 3}}));
    EXPECT_EQ(b.of(ZmfCorners), (Rows{{4}, {9}, {1}}));
  }
}

TEST(TriQuadWriter, APointCountBeyondItsRowStaysInTheRow) {
  TriQuad t;
  t.nniso = 1;
  t.vspoi = {40, 1, 2, 3, 4};  // the last row of the array: reading on would leave it
  const std::string base = tmp("triquad_long");
  dravik::test::capture_stdout([&] { EXPECT_EQ(t.write(base), DRAVIK_WRITE_OK); });
  const auto b = read_sections(base + ".7.meshb");
  EXPECT_EQ(b.of(ZmfEdges), (Rows{{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}));
  EXPECT_EQ(b.of(ZmfCorners), (Rows{{1}}));
}

TEST(TriQuadWriter, AFileThatCannotBeCreatedIsReported) {
  TriQuad t;
  const std::string base = tmp("no_such_folder/triquad");
  int r = -1;
  const std::string out = dravik::test::capture_stdout([&] { r = t.write(base); });
  EXPECT_EQ(r, DRAVIK_WRITE_NOT_CREATED);
  EXPECT_EQ(out, "  % Output " + base + ".7.meshb Mesh  ndimn=3, mpoin=10, mface=2 \n"
                 "  ## ERROR: CANNOT CREATE FILE \n");
}

}  // namespace
