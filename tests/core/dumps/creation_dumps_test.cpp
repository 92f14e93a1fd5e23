// The dumps of created points: new vertices as corners with their germ edges (all triangles or
// one surface's), and the point-filter cells that hold points as hexahedra with their corners.
#include "core/dumps/creation_dumps.h"

#include "tests/core/io/writer_fixture.h"

namespace {

using writer_test::len_of;
using writer_test::read_mesh;
using writer_test::SmallMesh;
using writer_test::tmp;

TEST(CreationDumps, NewVerticesAreCornersWithGermEdges) {
  SmallMesh m;
  std::vector<int> lgerm = {0, 0, 0, 0, 2, 3};
  struct Case {
    int mpoi0, isurf;
    std::vector<int> corners, edges, tris;
  };
  const std::vector<Case> cases = {
      // Vertices 5 and 6 are new: corners, and an edge to the vertex each came from.
      {4, 0, {5, 6}, {5, 2, 0, 6, 3, 0}, {1, 3, 4, 11, 1, 4, 2, 11, 1, 2, 3, 12,
                                          6, 4, 3, 13, 6, 3, 2, 13, 6, 2, 4, 14}},
      // Nothing new: both sections declared empty; only surface 13.
      {6, 13, {}, {}, {6, 4, 3, 13, 6, 3, 2, 13}},
  };
  for (const Case& c : cases) {
    const std::string name = tmp("edg.mesh");
    std::string out = dravik::test::capture_stdout([&] {
      EXPECT_EQ(zmfwrtmsh_edg(name.c_str(), &m.ndimn, &m.mpoin, &c.mpoi0, &m.melem, &m.mface,
                              m.coord.data(), lgerm.data(), m.intmat.data(), m.coltet.data(),
                              m.bface.data(), m.bfaref.data(), &c.isurf, len_of(name)),
                DRAVIK_WRITE_OK);
    });
    EXPECT_EQ(out, "  % Output " + name + " Mesh  ndimn=3, mpoin=6, melem=2, mface=6 \n");
    const auto back = read_mesh(name);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.xyz.size(), 18u);
    EXPECT_EQ(back.corners, c.corners);
    EXPECT_EQ(back.edges, c.edges);
    EXPECT_EQ(back.tris, c.tris);
    EXPECT_EQ(back.tets, (std::vector<int>{1, 2, 3, 4, 1, 6, 2, 4, 3, 2}));
    const std::string text = writer_test::text_of(name);
    EXPECT_NE(text.find("Corners"), std::string::npos);
    EXPECT_NE(text.find("Edges"), std::string::npos);
  }
}

TEST(CreationDumps, FilterCellsWithPointsAsHexahedra) {
  SmallMesh m;
  // Three octants: a split root, a leaf with two points, an empty leaf.
  std::vector<int> locta(33, 0);
  locta[10] = -1;
  locta[11 + 10] = 2;
  const std::vector<double> rocta = {0, 4, 0, 4, 0, 4, 0, 1, 0, 2, 0, 3, 1, 2, 0, 1, 0, 1};
  for (int nocta : {3, 1}) {
    const std::string name = tmp("oct.meshb");
    dravik::test::capture_stdout([&] {
      EXPECT_EQ(zmfwrtmshoct(name.c_str(), &m.ndimn, &m.mpoin, m.coord.data(), &nocta, rocta.data(),
                             locta.data(), len_of(name)),
                DRAVIK_WRITE_OK);
    });
    const auto back = read_mesh(name);
    ASSERT_TRUE(back.opened);
    const int cells = nocta == 3 ? 1 : 0;
    ASSERT_EQ(back.xyz.size(), 3u * (m.mpoin + 8 * cells));
    EXPECT_EQ(back.corners, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    int ver = 0, dim = 0;
    const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ZmfStatKwd(h, ZmfHexahedra), cells);
    if (cells == 1) {
      ZmfGotoKwd(h, ZmfHexahedra);
      int v[9] = {};
      ZmfGetLin(h, ZmfHexahedra, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
      EXPECT_EQ(std::vector<int>(v, v + 9), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 0}));
      const std::vector<double> corners(back.xyz.begin() + 18, back.xyz.end());
      EXPECT_EQ(corners, (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0,
                                              0, 0, 3, 1, 0, 3, 1, 2, 3, 0, 2, 3}));
    }
    ZmfCloseMesh(h);
  }
}

TEST(CreationDumps, EmptyFilterCellsAsHexahedra) {
  SmallMesh m;
  // Counts of the cells: a split root (negative), leaves with points, empty leaves.
  const std::vector<double> rocta = {0, 4, 0, 4, 0, 4, 0, 1, 0, 2, 0, 3,
                                     1, 2, 0, 1, 0, 1, 2, 4, 2, 3, 3, 4};
  struct Case {
    std::vector<int> counts;
    std::vector<int> empty;  // the cells written, in order
  };
  const Case cases[] = {{{-1, 2, 0, 1}, {3}}, {{-1, 0, 0, 0}, {2, 3, 4}}, {{-1, 1, 1, 5}, {}}};
  for (const Case& t : cases) {
    std::vector<int> locta(44, 0);
    for (int c = 0; c < 4; ++c) locta[11 * c + 10] = t.counts[c];
    int nocta = 4;
    const std::string name = tmp("octe.meshb");
    const std::string out = dravik::test::capture_stdout([&] {
      EXPECT_EQ(zmfwrtmshocte(name.c_str(), &m.ndimn, &m.mpoin, m.coord.data(), &nocta,
                              rocta.data(), locta.data(), len_of(name)),
                DRAVIK_WRITE_OK);
    });
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=6 nocta=4\n");
    const auto back = read_mesh(name);
    ASSERT_TRUE(back.opened);
    const auto cells = static_cast<int>(t.empty.size());
    ASSERT_EQ(back.xyz.size(), 3u * (m.mpoin + 8 * cells));
    EXPECT_EQ(back.corners, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Each written cell's eight corners, bottom face first, counter-clockwise from (x1, y1).
    for (int k = 0; k < cells; ++k) {
      const double* b = &rocta[6 * static_cast<std::size_t>(t.empty[k] - 1)];
      const std::vector<double> want = {b[0], b[2], b[4], b[1], b[2], b[4], b[1], b[3],
                                        b[4], b[0], b[3], b[4], b[0], b[2], b[5], b[1],
                                        b[2], b[5], b[1], b[3], b[5], b[0], b[3], b[5]};
      const auto at = back.xyz.begin() + 3 * (m.mpoin + 8 * k);
      EXPECT_EQ(std::vector<double>(at, at + 24), want) << k;
    }
    int ver = 0, dim = 0;
    const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ZmfStatKwd(h, ZmfHexahedra), cells);
    if (cells > 0) ZmfGotoKwd(h, ZmfHexahedra);
    for (int k = 0; k < cells; ++k) {
      int v[9] = {};
      ZmfGetLin(h, ZmfHexahedra, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
      for (int j = 0; j < 8; ++j) EXPECT_EQ(v[j], m.mpoin + 8 * k + j + 1);
      EXPECT_EQ(v[8], 0);
    }
    ZmfCloseMesh(h);
  }
}

TEST(CreationDumps, AFileThatCannotBeCreatedIsReported) {
  SmallMesh m;
  std::vector<int> lgerm(6, 0), locta(11, 0);
  std::vector<double> rocta(6, 0.0);
  const int mpoi0 = 4, isurf = 0, nocta = 1;
  for (const std::string& name : writer_test::uncreatable("x.meshb")) {
    std::string out = dravik::test::capture_stdout([&] {
      EXPECT_EQ(zmfwrtmsh_edg(name.c_str(), &m.ndimn, &m.mpoin, &mpoi0, &m.melem, &m.mface,
                              m.coord.data(), lgerm.data(), m.intmat.data(), m.coltet.data(),
                              m.bface.data(), m.bfaref.data(), &isurf, len_of(name)),
                DRAVIK_WRITE_NOT_CREATED);
      EXPECT_EQ(zmfwrtmshoct(name.c_str(), &m.ndimn, &m.mpoin, m.coord.data(), &nocta, rocta.data(),
                             locta.data(), len_of(name)),
                DRAVIK_WRITE_NOT_CREATED);
    });
    int n = 0;
    for (size_t p = out.find("CANNOT CREATE FILE"); p != std::string::npos;
         p = out.find("CANNOT CREATE FILE", p + 1))
      ++n;
    EXPECT_EQ(n, 2) << out;
  }
}

}  // namespace
