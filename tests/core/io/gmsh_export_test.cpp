// Gmsh text export of a volume mesh.
#include "core/io/gmsh_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "writer_fixture.h"

using namespace writer_test;
using dravik::test::capture_stdout;

namespace {

int export_mesh(const std::string& name, SmallMesh& m) {
  return zmfwrtmshgeogmsh(
      nullptr, name.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(), m.lpoib.data(),
      m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(), m.bfaref.data(),
      &m.nboun, m.bconi.data(), m.bconr.data(), m.colpoi.data(), m.coltet.data(), len_of(name));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(GmshExport, NameTakesTheGmshExtension) {
  struct Case {
    const char* given;
    const char* written;
  };
  const Case cases[] = {
      {"a.meshb", "a.msh"}, {"b.mesh", "b.msh"}, {"c.mesh.meshb", "c.msh"}, {"d.dat", "d.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    SmallMesh m;
    const std::string given = tmp(c.given), written = tmp(c.written);
    const std::string out =
        capture_stdout([&] { EXPECT_EQ(export_mesh(given, m), DRAVIK_WRITE_OK); });
    EXPECT_EQ(out, "  % Output " + written + " Mesh ndimn=3, mpoin=6, melem=2, mface=6\n");
    EXPECT_TRUE(exists(written));
  }
}

TEST(GmshExport, WholeFileOfASmallMesh) {
  SmallMesh m;
  m.mpoin = 2;
  m.coord = {0.5, 1.0 / 3.0, -2.0, 1e-7, 123456789.0, 0.0};
  m.melem = 1;
  m.intmat = {1, 2, 2, 1};
  m.coltet = {7};
  m.mface = 2;
  m.bface = {1, 2, 1, 0, 2, 1, 2, 0};
  m.bfaref = {3, 4};
  const std::string name = tmp("small.meshb");
  capture_stdout([&] { EXPECT_EQ(export_mesh(name, m), DRAVIK_WRITE_OK); });
  EXPECT_EQ(text_of(tmp("small.msh")),
            "$MeshFormat\n"
            " 2.0 0  8\n"
            "$EndMeshFormat\n"
            "$Nodes\n"
            "2\n"
            "1 0.5 0.33333333333333331 -2\n"
            "2 9.9999999999999995e-08 123456789 0\n"
            "$EndNodes\n"
            "$Elements\n"
            "3\n"
            "1 4 2 0 7  1 2 2 1\n"
            "2 2 2 0 3  1 2 1 \n"
            "3 2 2 0 4  2 1 2 \n"
            "$EndElements\n");
}

TEST(GmshExport, ElementCountMatchesElementLinesWhateverTheMesh) {
  struct Case {
    int melem, mface, ndimn;
  };
  for (const Case& c : {Case{2, 6, 3}, Case{0, 0, 3}, Case{2, 0, 2}, Case{0, 6, 3}}) {
    SCOPED_TRACE(testing::Message() << c.melem << " " << c.mface);
    SmallMesh m;
    m.melem = c.melem;
    m.mface = c.mface;
    m.ndimn = c.ndimn;
    const std::string name = tmp("count.mesh");
    capture_stdout([&] { EXPECT_EQ(export_mesh(name, m), DRAVIK_WRITE_OK); });
    const std::vector<std::string> l = lines_of(text_of(tmp("count.msh")));
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[0], "$MeshFormat");
    EXPECT_EQ(l[1], " 2.0 0  8");
    size_t at = 0;
    while (at < l.size() && l[at] != "$Elements") ++at;
    ASSERT_LT(at + 1, l.size());
    const int count = std::stoi(l[at + 1]);
    EXPECT_EQ(count, c.melem + c.mface);
    EXPECT_EQ(l.size(), at + 2 + static_cast<size_t>(count) + 1);
    EXPECT_EQ(l.back(), "$EndElements");
    // Three coordinates a vertex, also in 2D.
    std::istringstream v(l[5]);
    int idx;
    double x, y, z;
    EXPECT_TRUE(static_cast<bool>(v >> idx >> x >> y >> z));
  }
}

TEST(GmshExport, FileThatCannotBeCreatedOrWrittenIsReported) {
  SmallMesh m;
  // The name keeps its own extension: it is no mesh file name.
  expect_failures_reported("g.msh", [&](const char* p, int) { return export_mesh(p, m); });
}

}  // namespace
