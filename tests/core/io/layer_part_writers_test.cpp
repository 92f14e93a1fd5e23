// The boundary-layer part writers: a part of the mesh as a mesh of its own, its vertices
// renumbered and carrying their whole-mesh numbers, with the fixed-name solution files that go
// with it in the working directory.
#include "core/io/layer_part_writers.h"

#include <sys/stat.h>

#include "section_reader.h"
#include "work_dir.h"
#include "writer_fixture.h"

namespace {

using section_test::read_sections;
using section_test::Rows;
using writer_test::exists;
using writer_test::len_of;
using writer_test::read_sol;
using writer_test::tmp;

// Kernel metric rows (m11 m12 m13 m22 m23 m33) that tell every vertex and slot apart.
std::vector<double> metric_rows(int np) {
  std::vector<double> m(6 * np);
  for (int i = 0; i < np; ++i)
    for (int s = 0; s < 6; ++s) m[6 * i + s] = 10.0 * (i + 1) + s + 1;
  return m;
}

// The file order of a kernel row: m11 m12 m22 m13 m23 m33.
std::vector<double> file_metric(const std::vector<double>& met, std::initializer_list<int> verts) {
  std::vector<double> out;
  for (int v : verts)
    for (int s : {0, 1, 3, 2, 4, 5}) out.push_back(met[6 * (v - 1) + s]);
  return out;
}

Rows part_vertices(const writer_test::SmallMesh& m, std::initializer_list<int> verts) {
  Rows r;
  for (int v : verts)
    r.push_back({m.coord[3 * (v - 1)], m.coord[3 * (v - 1) + 1], m.coord[3 * (v - 1) + 2],
                 static_cast<double>(v)});
  return r;
}

// The small mesh with a third, deleted tetrahedron; the part is every vertex but the interior
// one, vertex 6 becoming the part's fifth.
struct ColouredPartWithMetric {
  writer_test::SmallMesh m;
  int melem = 3, npobl = 5;
  std::vector<int> intmat = {1, 2, 3, 4, 6, 2, 4, 3, -1, 0, 0, 0};
  std::vector<int> coltet = {1, 2, 3};
  std::vector<int> ledg1 = {1, 2, 3, 4, 0, 5};
  std::vector<double> met = metric_rows(6);
  int write(const std::string& name) {
    return zmfwrtblmshpart1(name.c_str(), &m.ndimn, &m.mpoin, &npobl, &melem, &m.mface,
                            m.coord.data(), ledg1.data(), m.colpoi.data(), intmat.data(), nullptr,
                            coltet.data(), m.bface.data(), nullptr, m.bfaref.data(), met.data(),
                            len_of(name));
  }
};

TEST(LayerPartOne, WritesThePartRenumberedWithItsMetricAndColours) {
  dravik::test::WorkDir wd;
  ASSERT_TRUE(wd.entered());
  ColouredPartWithMetric p;
  const std::string name = tmp("part1.meshb");
  int r = -1;
  const std::string out = dravik::test::capture_stdout([&] { r = p.write(name); });
  EXPECT_EQ(r, DRAVIK_WRITE_OK);
  EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=6, melem=3, mface=6\n");
  const auto b = read_sections(name);
  ASSERT_TRUE(b.opened);
  EXPECT_EQ(b.dim, 3);
  EXPECT_EQ(b.of(ZmfVertices), part_vertices(p.m, {1, 2, 3, 4, 6}));
  EXPECT_EQ(b.of(ZmfTetrahedra), (Rows{{1, 2, 3, 4, 1}, {5, 2, 4, 3, 2}}));
  EXPECT_EQ(b.of(ZmfTriangles), (Rows{{1, 3, 4, 11},
                                      {1, 4, 2, 11},
                                      {1, 2, 3, 12},
                                      {5, 4, 3, 13},
                                      {5, 3, 2, 13},
                                      {5, 2, 4, 14}}));
  // The solution files lie in the working directory, not beside the mesh.
  const auto metric = read_sol("blmesh.part1.met.solb");
  ASSERT_TRUE(metric.opened);
  EXPECT_EQ(metric.kinds, (std::vector<int>{ZmfSymMat}));
  EXPECT_EQ(metric.values, file_metric(p.met, {1, 2, 3, 4, 6}));
  const auto colours = read_sol("blmesh.part1.solb");
  ASSERT_TRUE(colours.opened);
  EXPECT_EQ(colours.kinds, (std::vector<int>{ZmfSca}));
  EXPECT_EQ(colours.values, (std::vector<double>{5, 6, 7, 8, 10}));
}

TEST(LayerPartOne, StopsAtTheFirstFileItCannotCreate) {
  struct Case {
    const char* blocked;  // a folder in the way of this file ("" for the mesh itself)
    int result;
    std::vector<const char*> written;
  };
  const std::vector<Case> cases = {
      {"", DRAVIK_WRITE_NOT_CREATED, {}},
      {"blmesh.part1.met.solb", DRAVIK_WRITE_NOT_CREATED, {"part1.meshb"}},
      {"blmesh.part1.solb", DRAVIK_WRITE_NOT_CREATED, {"part1.meshb", "blmesh.part1.met.solb"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    dravik::test::WorkDir wd;
    ASSERT_TRUE(wd.entered());
    std::string name = "part1.meshb";
    if (*c.blocked == '\0')
      name = "no_such_folder/part1.meshb";
    else
      ASSERT_EQ(mkdir(c.blocked, 0755), 0);
    ColouredPartWithMetric p;
    int r = -1;
    const std::string out = dravik::test::capture_stdout([&] { r = p.write(name); });
    EXPECT_EQ(r, c.result);
    EXPECT_NE(out.find("  ## ERROR: CANNOT CREATE FILE \n"), std::string::npos);
    std::vector<const char*> present;
    for (const char* f : {"part1.meshb", "blmesh.part1.met.solb", "blmesh.part1.solb"}) {
      struct stat st;
      if (stat(f, &st) == 0 && S_ISREG(st.st_mode)) present.push_back(f);
    }
    EXPECT_EQ(std::vector<std::string>(present.begin(), present.end()),
              std::vector<std::string>(c.written.begin(), c.written.end()));
  }
}

// Triangles 1-3 were there before the layer, 4-6 came with it; references above 100 are the
// layer's copies of surfaces 5 (a layer surface) and 6 (not one).
struct LayerAdditionsPart {
  writer_test::SmallMesh m;
  int melem = 3, nele0 = 1, nfac0 = 3, irefnew = 100, npobl = 5;
  std::vector<int> intmat = {1, 2, 3, 4, 6, 2, 4, 3, -1, 0, 0, 0};
  std::vector<int> coltet = {1, 2, 3};
  std::vector<int> ledg1 = {1, 2, 3, 4, 0, 5};
  std::vector<int> bfaref = {5, 6, 7, 105, 106, 100};
  std::vector<int> blref = {0, 0, 0, 0, 1, 0, 1};
  LayerAdditionsPart() { m.bface[8] = -1; }  // triangle 3 deleted
  int write(const std::string& name) {
    return zmfwrtblmshpart12(name.c_str(), &m.ndimn, &m.mpoin, &npobl, &melem, &nele0, &m.mface,
                             &nfac0, m.coord.data(), ledg1.data(), intmat.data(), nullptr,
                             coltet.data(), m.bface.data(), nullptr, bfaref.data(), blref.data(),
                             &irefnew, len_of(name));
  }
};

TEST(LayerPartOneTwo, KeepsWhatTheLayerAddedAndItsSurfaces) {
  dravik::test::WorkDir wd;
  ASSERT_TRUE(wd.entered());
  LayerAdditionsPart p;
  const std::string name = tmp("part12.meshb");
  int r = -1;
  const std::string out = dravik::test::capture_stdout([&] { r = p.write(name); });
  EXPECT_EQ(r, DRAVIK_WRITE_OK);
  EXPECT_EQ(out, "% Output " + name + " Mesh ndimn=3, mpoin=6, melem=3, mface=6\n");
  const auto b = read_sections(name);
  ASSERT_TRUE(b.opened);
  EXPECT_EQ(b.of(ZmfVertices), part_vertices(p.m, {1, 2, 3, 4, 6}));
  EXPECT_EQ(b.of(ZmfTetrahedra), (Rows{{5, 2, 4, 3, 2}}));
  // 1: an old layer surface; 2: an old surface outside the layer; 3: deleted. 4: the copy of
  // a layer surface keeps its number; 5: that of another surface goes back to it; 6: a
  // reference equal to the offset shifts nothing (there is no surface 0).
  EXPECT_EQ(b.of(ZmfTriangles), (Rows{{1, 3, 4, 5}, {5, 4, 3, 105}, {5, 3, 2, 6}, {5, 2, 4, 100}}));
  EXPECT_FALSE(exists("blmesh.part1.solb"));
  EXPECT_FALSE(exists("blmesh.part1.met.solb"));
}

TEST(LayerPartOneTwo, NoTetrahedronAfterTheFirstOnesStillDeclaresTheSection) {
  LayerAdditionsPart p;
  p.nele0 = p.melem;
  const std::string name = tmp("part12_none.meshb");
  dravik::test::capture_stdout([&] { EXPECT_EQ(p.write(name), DRAVIK_WRITE_OK); });
  const auto b = read_sections(name);
  ASSERT_TRUE(b.declared(ZmfTetrahedra));
  EXPECT_TRUE(b.of(ZmfTetrahedra).empty());
}

// The second part: vertices 2, 3, 4 and 6, and two of its triangles.
struct MarkedTrianglesPart {
  writer_test::SmallMesh m;
  int npobl = 4, nfabl = 0;
  std::vector<int> ledg1 = {0, 1, 2, 3, 0, 4};
  std::vector<int> ledg3 = {2, 3, 4, 6};
  std::vector<int> ledg2 = {0, 0, 0, 1, 0, 7};
  std::vector<double> met = metric_rows(6);
  int write(const std::string& name) {
    return zmfwrtblmshpart2(name.c_str(), &m.ndimn, &m.mpoin, &npobl, &m.mface, &nfabl,
                            m.coord.data(), ledg1.data(), ledg3.data(), nullptr, m.bface.data(),
                            m.bfaref.data(), ledg2.data(), met.data(), len_of(name));
  }
};

TEST(LayerPartTwo, WritesTheMarkedTrianglesAndTheMetricOfItsVertices) {
  dravik::test::WorkDir wd;
  ASSERT_TRUE(wd.entered());
  MarkedTrianglesPart p;
  const std::string name = tmp("part2.meshb");
  int r = -1;
  const std::string out = dravik::test::capture_stdout([&] { r = p.write(name); });
  EXPECT_EQ(r, DRAVIK_WRITE_OK);
  EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=6,  mface=6\n");
  const auto b = read_sections(name);
  ASSERT_TRUE(b.opened);
  EXPECT_EQ(b.order, (std::vector<int>{ZmfVertices, ZmfTriangles}));
  EXPECT_EQ(b.of(ZmfVertices), part_vertices(p.m, {2, 3, 4, 6}));
  EXPECT_EQ(b.of(ZmfTriangles), (Rows{{4, 3, 2, 13}, {4, 1, 3, 14}}));
  const auto metric = read_sol("blmesh.part2.solb");
  ASSERT_TRUE(metric.opened);
  EXPECT_EQ(metric.kinds, (std::vector<int>{ZmfSymMat}));
  EXPECT_EQ(metric.values, file_metric(p.met, {2, 3, 4, 6}));
}

TEST(LayerPartTwo, AVertexOutsideTheMeshIsRefusedBeforeAnyFile) {
  dravik::test::WorkDir wd;
  ASSERT_TRUE(wd.entered());
  for (int bad : {0, 7, -3}) {
    SCOPED_TRACE(bad);
    MarkedTrianglesPart p;
    p.ledg3[3] = bad;
    int r = -1;
    const std::string out = dravik::test::capture_stdout([&] { r = p.write("part2.meshb"); });
    EXPECT_EQ(r, DRAVIK_WRITE_FAILED);
    EXPECT_NE(out.find("  ## ERROR: CANNOT WRITE FILE part2.meshb"), std::string::npos) << out;
    // The cause is named: the entry, its value and the vertex count.
    const std::string cause = "  ## ERROR: LEDG3(4) = " + std::to_string(bad) +
                              " IS NOT A VERTEX, MPOIN = " + std::to_string(p.m.mpoin) + " \n";
    EXPECT_NE(out.find(cause), std::string::npos) << out;
    EXPECT_FALSE(exists("part2.meshb"));
    EXPECT_FALSE(exists("blmesh.part2.solb"));
  }
}

}  // namespace
