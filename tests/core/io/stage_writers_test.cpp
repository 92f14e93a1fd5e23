// The writers of a kernel stage (normals, projections, added points, CAD references) and of
// the working mesh during point localisation, read back through trellio.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/io/mesh_writers.h"
#include "tests/core/dumps/dump_readback.h"
#include "writer_fixture.h"

namespace {

using dravik::test::capture_stdout;
using dump_test::Back;
using dump_test::read_back;
using dump_test::Rows;
using writer_test::SmallMesh;

constexpr int V = ZmfVertices, E = ZmfEdges, T = ZmfTriangles, K = ZmfTetrahedra, C = ZmfCorners,
              R = ZmfRequiredVertices, N = ZmfNormals, NV = ZmfNormalAtVertices;

std::vector<double> refs(const Rows& rows) {
  std::vector<double> out;
  for (const auto& r : rows) out.push_back(r.back());
  return out;
}

Back write(const std::string& leaf, const std::function<int(const char*, int)>& call) {
  const std::string path = dravik::test::temp_dir() + "/" + leaf;
  int rc = -1;
  capture_stdout([&] { rc = call(path.c_str(), static_cast<int>(path.size())); });
  EXPECT_EQ(rc, DRAVIK_WRITE_OK);
  return read_back(path);
}

TEST(StageWriters, NormalsProjectionsAndReferences) {
  SmallMesh m;
  writer_test::Record rec({{1, 2, 9}});
  const int nedge = 1, inpoed[4] = {3, 4, 0, 0}, ledge[1] = {17};
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1};
  for (int mface : {6, 0}) {
    SCOPED_TRACE(mface);
    const Back nf = write("norfa.meshb", [&](const char* n, int l) {
      return zmfwrtmshnorfa(n, &m.ndimn, &m.mpoin, &m.melem, &mface, m.coord.data(),
                            m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(),
                            m.bfaref.data(), &m.nboun, m.bconi.data(), m.bconr.data(), &nedge,
                            inpoed, ledge, a, b, c, l);
    });
    ASSERT_EQ(nf.of(V).size(), 9u);
    EXPECT_EQ(nf.of(V)[8], (std::vector<double>{0, 0, 1, 0}));
    if (mface == 0) {
      EXPECT_EQ(nf.order, (std::vector<int>{V, K, E, C, R}));
    } else {
      EXPECT_EQ(nf.order, (std::vector<int>{V, K, T, E, C, R}));
      ASSERT_EQ(nf.of(T).size(), 7u);
      EXPECT_EQ(nf.of(T)[6], (std::vector<double>{7, 8, 9, 10000}));
    }
    EXPECT_EQ(nf.of(E), (Rows{{3, 4, 17}}));
    EXPECT_EQ(nf.of(C), (Rows{{1}, {3}}));  // kinds 0 and -2
    EXPECT_EQ(nf.of(R), (Rows{{2}, {3}}));  // kinds -1 and -2
  }
  // Vertex references: the kind, or the line or surface reference, of the boundary row.
  const Back bkg = write("bkg.meshb", [&](const char* n, int l) {
    return zmfwrtmshbkg(n, rec.izor(), &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(),
                        m.lpoib.data(), m.intmat.data(), m.tetvois.data(), m.bface.data(),
                        m.bfavois.data(), m.bfaref.data(), &m.nboun, m.bconi.data(), m.bconr.data(),
                        l);
  });
  EXPECT_EQ(bkg.order, (std::vector<int>{V, K, T, E, N, NV}));
  EXPECT_EQ(refs(bkg.of(V)), (std::vector<double>{0, -1, -2, 1, 0, 2}));
  EXPECT_EQ(bkg.of(E), (Rows{{1, 2, 9}}));
  EXPECT_EQ(bkg.of(NV), (Rows{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}}));
  const Back cad = write("cad.meshb", [&](const char* n, int l) {
    return zmfwrtmshcad(n, &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(), m.lpoib.data(),
                        m.intmat.data(), m.bface.data(), m.bfaref.data(), &nedge, inpoed, ledge,
                        &m.nboun, m.bconi.data(), m.bconr.data(), l);
  });
  EXPECT_EQ(cad.order, (std::vector<int>{V, K, T, E, N, NV}));
  EXPECT_EQ(refs(cad.of(V)), (std::vector<double>{0, 0, 0, 7, 0, 5}));
  // The projected positions follow the vertices; the vectors lead from each boundary vertex
  // to its projection.
  std::vector<double> xyz = m.coord;
  for (int ib = 0; ib < m.nboun; ++ib) xyz.insert(xyz.end(), {double(ib), 0.0, 0.0});
  const Back proj = write("proj.meshb", [&](const char* n, int l) {
    return zmfwrtmshgeoproj(n, rec.izor(), &m.ndimn, &m.mpoin, &m.melem, &m.mface, xyz.data(),
                            m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(),
                            m.bfaref.data(), &m.nboun, m.bconi.data(), m.bconr.data(), l);
  });
  ASSERT_EQ(proj.of(V).size(), 11u);
  ASSERT_EQ(proj.of(N).size(), 5u);
  EXPECT_EQ(proj.of(N)[4], (std::vector<double>{4 - 1.1, -1.2, -1.3}));  // (4,0,0) - vertex 6
}

TEST(StageWriters, AddedPointsKeptAsRequiredVertices) {
  SmallMesh m;
  writer_test::Record rec;
  const std::vector<int> lkeep = {0, 0, 0, 0, 0, 1};
  for (int npoi0 : {4, 6}) {
    SCOPED_TRACE(npoi0);
    const Back b = write("poi.meshb", [&](const char* n, int l) {
      return zmfwrtmshpoi(n, rec.izor(), &m.ndimn, &m.mpoin, &npoi0, &m.melem, &m.mface,
                          m.coord.data(), lkeep.data(), m.intmat.data(), m.tetvois.data(),
                          m.bface.data(), m.bfavois.data(), m.bfaref.data(), &m.nboun,
                          m.bconi.data(), m.bconr.data(), l);
    });
    EXPECT_EQ(b.order, (std::vector<int>{V, K, T, E, C, R}));
    EXPECT_EQ(b.of(C), (Rows{{1}}));  // kind 0 only
    EXPECT_EQ(b.of(R), npoi0 == 4 ? (Rows{{6}}) : Rows{});
  }
}

// The ridges of a set of triangles by brute force: edges held by one triangle, and edges
// between two triangles of different references, each once.
size_t ridges(const std::vector<std::array<int, 4>>& tris) {
  std::map<std::pair<int, int>, std::set<int>> refs;
  std::map<std::pair<int, int>, int> uses;
  for (const auto& t : tris)
    for (int k = 0; k < 3; ++k) {
      const int a = t[k], b = t[(k + 1) % 3];
      const auto e = std::minmax(a, b);
      refs[e].insert(t[3]);
      ++uses[e];
    }
  size_t n = 0;
  for (const auto& [e, u] : uses) n += u == 1 || refs[e].size() > 1;
  return n;
}

TEST(LocalisationWriters, LiveMeshWithAddedCornersAndCompactedCopy) {
  SmallMesh m;
  std::vector<std::array<int, 4>> tris;
  for (int f = 0; f < m.mface; ++f)
    tris.push_back({m.bface[4 * f], m.bface[4 * f + 1], m.bface[4 * f + 2], m.bfaref[f]});
  for (int mpoi0 : {4, 6}) {
    SCOPED_TRACE(mpoi0);
    const Back b = write("loc.meshb", [&](const char* n, int l) {
      return zmfwrtmshloc(n, &m.ndimn, &m.mpoin, &mpoi0, &m.melem, &m.mface, m.coord.data(),
                          m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(),
                          m.bfaref.data(), l);
    });
    EXPECT_EQ(b.order, (std::vector<int>{V, K, T, E, C}));
    EXPECT_EQ(b.of(T).size(), 6u);
    EXPECT_EQ(b.of(E).size(), ridges(tris));
    for (const auto& e : b.of(E)) EXPECT_EQ(e[2], 0);
    EXPECT_EQ(b.of(C), mpoi0 == 4 ? (Rows{{5}, {6}}) : Rows{});
  }
  // Colour 0 only: the first tetrahedron and its three boundary triangles.
  const std::vector<int> coltet = {0, 1};
  const int mpoi0 = 6;
  const Back part = write("loc2.meshb", [&](const char* n, int l) {
    return zmfwrtmshloc2(n, &m.ndimn, &m.mpoin, &mpoi0, &m.melem, &m.mface, m.coord.data(),
                         m.intmat.data(), m.tetvois.data(), coltet.data(), m.bface.data(),
                         m.bfavois.data(), m.bfaref.data(), l);
  });
  EXPECT_EQ(part.of(K), (Rows{{1, 2, 3, 4, 0}}));
  EXPECT_EQ(part.of(T), (Rows{{1, 3, 4, 11}, {1, 4, 2, 11}, {1, 2, 3, 12}}));

  // Vertex 5 is in no tetrahedron: dropped, and vertex 6 becomes 5.
  const Back tas = write("tas.meshb", [&](const char* n, int l) {
    return zmfwrtmshtas(n, &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(), m.intmat.data(),
                        m.tetvois.data(), m.bface.data(), m.bfavois.data(), m.bfaref.data(),
                        &m.nboun, m.bconi.data(), m.bconr.data(), l);
  });
  EXPECT_EQ(tas.order, (std::vector<int>{V, K, T, E, C, R}));
  ASSERT_EQ(tas.of(V).size(), 5u);
  EXPECT_EQ(tas.of(V)[4], (std::vector<double>{1.1, 1.2, 1.3, 0}));
  EXPECT_EQ(tas.of(K), (Rows{{1, 2, 3, 4, 0}, {5, 2, 4, 3, 0}}));
  EXPECT_EQ(tas.of(T)[3], (std::vector<double>{5, 4, 3, 13}));
  EXPECT_EQ(tas.of(E).size(), ridges(tris));
  EXPECT_EQ(tas.of(C), (Rows{{1}}));
  EXPECT_EQ(tas.of(R), (Rows{{4}}));  // the line point, not the required kinds -1 and -2
}

}  // namespace
