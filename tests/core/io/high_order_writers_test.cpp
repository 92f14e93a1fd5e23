// The curved surface writer: vertices, and triangles and line segments with the extra nodes of
// their degree, read back exactly; any other degree gives the vertices alone.
#include "core/io/high_order_writers.h"

#include "high_order_reader.h"
#include "section_reader.h"
#include "writer_fixture.h"

namespace {

using high_order_test::declares;
using high_order_test::lines_of;
using writer_test::exists;
using writer_test::len_of;
using writer_test::read_mesh;
using writer_test::tmp;

// Two triangles and two line segments over 40 points, with every row of extra nodes filled for
// degree 4 (narrower degrees read the leading part of the same storage row by row).
struct CurvedSurface {
  int ndimn = 3, npoin = 40, nline = 2, nface = 2;
  std::vector<double> coord;
  // Entry 4 of a triangle row and entries 3-4 of a segment row are never written.
  std::vector<int> bface = {1, 2, 3, 99, 2, 4, 3, 98};
  std::vector<int> bline = {1, 2, 97, 96, 4, 3, 95, 94};
  std::vector<int> lfasu = {7, 8}, ledge = {3, 4};
  std::vector<int> bfaho, bliho;
  explicit CurvedSurface(int deg) {
    for (int i = 0; i < 3 * npoin; ++i) coord.push_back((i + 1) / 3.0 - 1.0 / 7.0);
    const int nt = dravik::detail::triangle_nodes_of_degree(deg);
    const int ns = dravik::detail::segment_nodes_of_degree(deg);
    for (int k = 0; k < nface * nt; ++k) bfaho.push_back(5 + k);
    for (int k = 0; k < nline * ns; ++k) bliho.push_back(30 + k);
  }
  int write(const std::string& name, int deg) {
    return zmfwrtmshho(name.c_str(), &ndimn, &deg, &npoin, &nline, &nface, coord.data(),
                       bline.data(), bliho.data(), ledge.data(), bface.data(), bfaho.data(),
                       lfasu.data(), len_of(name));
  }
};

// The lines expected of element kind `nv` vertices: row vertices, its nx nodes, its reference.
template <std::size_t N>
std::vector<high_order_test::Line<N>> curved_lines(const std::vector<int>& rows, int nv,
                                                   const std::vector<int>& extra, int nx,
                                                   const std::vector<int>& ref) {
  std::vector<high_order_test::Line<N>> out(ref.size());
  for (std::size_t k = 0; k < ref.size(); ++k) {
    int j = 0;
    for (int i = 0; i < nv; ++i) out[k][j++] = rows[4 * k + i];
    for (int i = 0; i < nx; ++i) out[k][j++] = extra[nx * k + i];
    out[k][j] = ref[k];
  }
  return out;
}

template <std::size_t NT, std::size_t NE>
void expect_curved_elements(const std::string& name, const CurvedSurface& s, int kt, int ke, int nt,
                            int ns) {
  EXPECT_EQ(lines_of<NT>(name, kt), curved_lines<NT>(s.bface, 3, s.bfaho, nt, s.lfasu));
  EXPECT_EQ(lines_of<NE>(name, ke), curved_lines<NE>(s.bline, 2, s.bliho, ns, s.ledge));
}

const int kCurvedKeywords[] = {ZmfTriangles,   ZmfEdges,   ZmfTrianglesP2, ZmfEdgesP2,
                               ZmfTrianglesP3, ZmfEdgesP3, ZmfTrianglesP4, ZmfEdgesP4};

TEST(HighOrderWriter, EveryDegreeReadsBackExactly) {
  struct Case {
    int deg, triangles, edges;
  };
  for (const Case c : {Case{1, ZmfTriangles, ZmfEdges}, Case{2, ZmfTrianglesP2, ZmfEdgesP2},
                       Case{3, ZmfTrianglesP3, ZmfEdgesP3}, Case{4, ZmfTrianglesP4, ZmfEdgesP4}}) {
    SCOPED_TRACE(c.deg);
    CurvedSurface s(c.deg);
    const std::string name = tmp("curved" + std::to_string(c.deg) + ".meshb");
    const std::string out =
        dravik::test::capture_stdout([&] { EXPECT_EQ(s.write(name, c.deg), DRAVIK_WRITE_OK); });
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=40, mface=2  \n");
    const auto back = read_mesh(name);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.dim, 3);
    EXPECT_EQ(back.xyz, s.coord);
    EXPECT_EQ(back.vref, std::vector<int>(40, 0));
    switch (c.deg) {
      case 1:
        expect_curved_elements<4, 3>(name, s, c.triangles, c.edges, 0, 0);
        break;
      case 2:
        expect_curved_elements<7, 4>(name, s, c.triangles, c.edges, 3, 1);
        break;
      case 3:
        expect_curved_elements<11, 5>(name, s, c.triangles, c.edges, 7, 2);
        break;
      case 4:
        expect_curved_elements<16, 6>(name, s, c.triangles, c.edges, 12, 3);
        break;
    }
    // No element of another degree.
    for (int kwd : kCurvedKeywords)
      EXPECT_EQ(declares(name, kwd), kwd == c.triangles || kwd == c.edges) << kwd;
  }
}

TEST(HighOrderWriter, PlaneMeshKeepsTwoCoordinates) {
  CurvedSurface s(2);
  s.ndimn = 2;
  const std::string name = tmp("curved2d.meshb");
  dravik::test::capture_stdout([&] { EXPECT_EQ(s.write(name, 2), DRAVIK_WRITE_OK); });
  const auto back = read_mesh(name);
  ASSERT_TRUE(back.opened);
  EXPECT_EQ(back.dim, 2);
  ASSERT_EQ(back.xyz.size(), 80u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(back.xyz[2 * i], s.coord[3 * i]);
    EXPECT_EQ(back.xyz[2 * i + 1], s.coord[3 * i + 1]);
  }
  expect_curved_elements<7, 4>(name, s, ZmfTrianglesP2, ZmfEdgesP2, 3, 1);
}

TEST(HighOrderWriter, OtherDegreesWriteOnlyTheVertices) {
  for (int deg : {0, 5}) {
    CurvedSurface s(4);
    const std::string name = tmp("curvedv" + std::to_string(deg) + ".meshb");
    dravik::test::capture_stdout([&] { EXPECT_EQ(s.write(name, deg), DRAVIK_WRITE_OK); });
    const auto back = read_mesh(name);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.xyz, s.coord);
    EXPECT_EQ(section_test::read_sections(name).order, std::vector<int>{ZmfVertices});
    for (int kwd : kCurvedKeywords) EXPECT_FALSE(declares(name, kwd)) << deg << " " << kwd;
  }
}

TEST(HighOrderWriter, EmptyListsAreDeclaredEmpty) {
  CurvedSurface s(3);
  s.nline = s.nface = 0;
  const std::string name = tmp("curvedempty.meshb");
  dravik::test::capture_stdout([&] { EXPECT_EQ(s.write(name, 3), DRAVIK_WRITE_OK); });
  EXPECT_TRUE(declares(name, ZmfTrianglesP3));
  EXPECT_TRUE(declares(name, ZmfEdgesP3));
  EXPECT_TRUE(lines_of<11>(name, ZmfTrianglesP3).empty());
}

// The older quadratic writer: version 2 whatever the size, the plane or space coordinates, and
// each triangle's own three nodes (distinct rows here, so a shifted or shared row shows).
TEST(QuadraticWriter, EachTriangleKeepsItsOwnRowOfNodes) {
  for (const int ndimn : {3, 2}) {
    SCOPED_TRACE(ndimn);
    CurvedSurface s(2);
    s.ndimn = ndimn;
    s.nface = 2;
    s.bfaho = {11, 12, 13, 21, 22, 23};
    const std::string name = tmp("meshp2_" + std::to_string(ndimn) + ".meshb");
    const std::string out = dravik::test::capture_stdout([&] {
      EXPECT_EQ(zmfwrtmshp2(name.c_str(), &s.ndimn, &s.npoin, &s.nface, s.coord.data(),
                            s.bface.data(), s.bfaho.data(), s.lfasu.data(), len_of(name)),
                DRAVIK_WRITE_OK);
    });
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=" + std::to_string(ndimn) +
                       ", mpoin=40,  mface=2  \n");
    const auto back = read_mesh(name);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.ver, 2);
    EXPECT_EQ(back.dim, ndimn);
    ASSERT_EQ(back.xyz.size(), 40u * ndimn);
    for (int i = 0; i < 40; ++i)
      for (int d = 0; d < ndimn; ++d) EXPECT_EQ(back.xyz[ndimn * i + d], s.coord[3 * i + d]);
    using L = high_order_test::Line<7>;
    EXPECT_EQ(lines_of<7>(name, ZmfTrianglesP2),
              (std::vector<L>{L{1, 2, 3, 11, 12, 13, 7}, L{2, 4, 3, 21, 22, 23, 8}}));
    EXPECT_EQ(section_test::read_sections(name).order,
              (std::vector<int>{ZmfVertices, ZmfTrianglesP2}));
  }
}

TEST(QuadraticWriter, AFileThatCannotBeCreatedIsReported) {
  CurvedSurface s(2);
  const std::string name = tmp("no/such/dir/meshp2.meshb");
  const std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshp2(name.c_str(), &s.ndimn, &s.npoin, &s.nface, s.coord.data(),
                          s.bface.data(), s.bfaho.data(), s.lfasu.data(), len_of(name)),
              DRAVIK_WRITE_NOT_CREATED);
  });
  EXPECT_EQ(out, "  % Output " + name +
                     " Mesh ndimn=3, mpoin=40,  mface=2  \n  ## ERROR: CANNOT CREATE FILE \n");
  EXPECT_FALSE(exists(name));
}

TEST(HighOrderWriter, AFileThatCannotBeCreatedIsReported) {
  CurvedSurface s(2);
  const std::string name = tmp("no/such/dir/curved.meshb");
  const std::string out =
      dravik::test::capture_stdout([&] { EXPECT_EQ(s.write(name, 2), DRAVIK_WRITE_NOT_CREATED); });
  EXPECT_EQ(out, "  % Output " + name +
                     " Mesh ndimn=3, mpoin=40, mface=2  \n  ## ERROR: CANNOT CREATE FILE \n");
  EXPECT_FALSE(exists(name));
}

}  // namespace
