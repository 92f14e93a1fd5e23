// Volume mesh writers: what each puts into the file, read back through the mesh-file library.
#include "core/io/mesh_writers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "writer_fixture.h"

using namespace writer_test;
using dravik::test::capture_stdout;

namespace {

std::string fifteen_digits(double x) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", x);
  return b;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::set<std::array<int, 3>> edge_set(const std::vector<int>& e) {
  std::set<std::array<int, 3>> s;
  for (size_t k = 0; k + 2 < e.size(); k += 3) s.insert({e[k], e[k + 1], e[k + 2]});
  return s;
}

std::vector<int> triangles_of(const SmallMesh& m) {
  std::vector<int> t;
  for (int f = 0; f < m.mface; ++f)
    t.insert(t.end(), {m.bface[4 * f], m.bface[4 * f + 1], m.bface[4 * f + 2], m.bfaref[f]});
  return t;
}

int write_geo(const std::string& name, SmallMesh& m, int64_t* ifea) {
  return zmfwrtmshgeo(ifea, name.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(),
                      m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(),
                      m.bfaref.data(), &m.nboun, m.bconi.data(), m.bconr.data(), len_of(name));
}

int write_final(const std::string& name, SmallMesh& m, int64_t* ifea, const int* map) {
  return zmfwrtmshgeo2final(ifea, name.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                            m.coord.data(), m.lpoib.data(), m.intmat.data(), m.tetvois.data(),
                            m.bface.data(), m.bfavois.data(), m.bfaref.data(), &m.nboun,
                            m.bconi.data(), m.bconr.data(), m.colpoi.data(), m.coltet.data(), map,
                            len_of(name));
}

int write_geo2(const std::string& name, SmallMesh& m) {
  return zmfwrtmshgeo2(nullptr, name.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                       m.coord.data(), m.lpoib.data(), m.intmat.data(), m.tetvois.data(),
                       m.bface.data(), m.bfavois.data(), m.bfaref.data(), &m.nboun, m.bconi.data(),
                       m.bconr.data(), len_of(name));
}

int write_col(const std::string& name, SmallMesh& m, int64_t* izor) {
  return zmfwrtmshgeo2col(
      izor, name.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(), m.lpoib.data(),
      m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(), m.bfaref.data(),
      &m.nboun, m.bconi.data(), m.bconr.data(), m.colpoi.data(), m.coltet.data(), len_of(name));
}

// Coordinates as written: bit for bit in a binary file, to 15 significant digits in text.
void expect_coordinates(const MeshBack& b, const SmallMesh& m, int dim, bool binary) {
  ASSERT_EQ(b.xyz.size(), static_cast<size_t>(dim * m.mpoin));
  for (int i = 0; i < m.mpoin; ++i)
    for (int d = 0; d < dim; ++d) {
      const double want = m.coord[3 * i + d], got = b.xyz[dim * i + d];
      if (binary)
        EXPECT_TRUE(same_bits(got, want)) << i << " " << d << " " << got;
      else
        EXPECT_EQ(fifteen_digits(got), fifteen_digits(want)) << i << " " << d;
    }
}

TEST(MeshWriters, GeoRoundTripIn2DAnd3DTextAndBinary) {
  struct Case {
    int ndimn;
    const char* leaf;
  };
  const Case cases[] = {{3, "geo3.meshb"}, {3, "geo3.mesh"}, {2, "geo2.meshb"}, {2, "geo2.mesh"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaf);
    SmallMesh m;
    m.ndimn = c.ndimn;
    Record rec(Edges{{3, 1, 5}, {2, 4, 7}});
    const std::string name = tmp(c.leaf);
    int r = -1;
    const std::string out = capture_stdout([&] { r = write_geo(name, m, rec.izor()); });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=" + std::to_string(c.ndimn) +
                       ", mpoin=6, melem=2, mface=6\n Corners 2 Required 2 \n");
    const MeshBack b = read_mesh(name);
    ASSERT_TRUE(b.opened);
    EXPECT_EQ(b.ver, 2);
    EXPECT_EQ(b.dim, c.ndimn);
    expect_coordinates(b, m, c.ndimn, std::string(c.leaf).back() == 'b');
    EXPECT_EQ(b.vref, std::vector<int>(6, 0));
    EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 0, 6, 2, 4, 3, 0}));
    EXPECT_EQ(b.tris, triangles_of(m));
    // Edges as the hash keeps them, smaller vertex first.
    EXPECT_EQ(edge_set(b.edges), (std::set<std::array<int, 3>>{{1, 3, 5}, {2, 4, 7}}));
    // Kind -2 is both a corner and a required vertex.
    EXPECT_EQ(b.corners, (std::vector<int>{1, 3}));
    EXPECT_EQ(b.required, (std::vector<int>{2, 3}));
  }
}

TEST(MeshWriters, GeoRoundTripOfManyLinesKeepsEveryBit) {
  // More lines than one transfer block holds.
  SmallMesh m;
  m.mpoin = 23456;
  m.coord.resize(3 * m.mpoin);
  uint64_t s = 88172645463325252ull;
  for (double& x : m.coord) {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    uint64_t bits = (s & 0x800fffffffffffffull) | (uint64_t((s >> 52) % 2000 + 24) << 52);
    std::memcpy(&x, &bits, sizeof x);
  }
  const std::string name = tmp("many.meshb");
  capture_stdout([&] { EXPECT_EQ(write_geo(name, m, nullptr), DRAVIK_WRITE_OK); });
  const MeshBack b = read_mesh(name);
  ASSERT_TRUE(b.opened);
  expect_coordinates(b, m, 3, true);
  EXPECT_TRUE(b.edges.empty());
}

TEST(MeshWriters, GeoDeclaresCornersAndRequiredEvenWhenNone) {
  SmallMesh m;
  m.nboun = 0;
  DravikMesh unset;
  dravik_NullifyMesh(&unset);
  unset.imsh = 0;  // a record not set up: no edges from it
  const std::string name = tmp("nocorner.mesh");
  std::string out;
  out = capture_stdout([&] { EXPECT_EQ(write_geo(name, m, &unset.imsh), DRAVIK_WRITE_OK); });
  EXPECT_NE(out.find(" Corners 0 Required 0 \n"), std::string::npos);
  const std::string text = text_of(name);
  EXPECT_NE(text.find("\nCorners\n0\n"), std::string::npos);
  EXPECT_NE(text.find("\nRequiredVertices\n0\n"), std::string::npos);
  EXPECT_EQ(text.find("Edges"), std::string::npos);
}

TEST(MeshWriters, GeoWithoutElementsHasVerticesOnly) {
  SmallMesh m;
  m.melem = 0;
  m.mface = 0;
  m.nboun = 0;
  const std::string name = tmp("vertices.mesh");
  capture_stdout([&] { EXPECT_EQ(write_geo(name, m, nullptr), DRAVIK_WRITE_OK); });
  const std::string text = text_of(name);
  EXPECT_NE(text.find("Vertices\n6\n"), std::string::npos);
  EXPECT_EQ(text.find("Tetrahedra"), std::string::npos);
  EXPECT_EQ(text.find("Triangles"), std::string::npos);
}

TEST(MeshWriters, FinalMeshCarriesDomainReferencesAndLiveTetrahedraOnly) {
  struct Case {
    int ndimn;
    const char* leaf;
  };
  for (const Case& c : {Case{3, "final3.meshb"}, Case{2, "final2.mesh"}}) {
    SCOPED_TRACE(c.leaf);
    SmallMesh m;
    m.ndimn = c.ndimn;
    // A removed tetrahedron between the two live ones.
    m.melem = 3;
    m.intmat = {1, 2, 3, 4, 0, 1, 2, 3, 6, 2, 4, 3};
    m.coltet = {2, 1, 1};
    m.tetvois.resize(12, 0);
    const int map[6] = {70, 0, 20, 0, 90, 0};
    Record rec(Edges{{1, 3, 5}});
    const std::string name = tmp(c.leaf);
    int r = -1;
    const std::string out = capture_stdout([&] { r = write_final(name, m, rec.izor(), map); });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=" + std::to_string(c.ndimn) +
                       ", mpoin=6, melem=3, mface=6 filver=2 \n"
                       " 2 tetrahedra with a > 0 refs \n"
                       "  ## WARNING: CANNOT SORT TRIANGLE BY SURF NUMBER \n"
                       " NbrCor 2 NbrRed 2 \n");
    const MeshBack b = read_mesh(name);
    ASSERT_TRUE(b.opened);
    EXPECT_EQ(b.dim, c.ndimn);
    expect_coordinates(b, m, c.ndimn, c.ndimn == 3);
    EXPECT_EQ(b.vref, m.colpoi);
    EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 20, 6, 2, 4, 3, 70}));
    EXPECT_EQ(b.tris, triangles_of(m));
    EXPECT_EQ(b.edges, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(b.corners, (std::vector<int>{1, 3}));
    EXPECT_EQ(b.required, (std::vector<int>{2, 3}));
    EXPECT_FALSE(b.has_bytes);
  }
}

TEST(MeshWriters, FinalMeshWithoutRecordOrCornersLeavesThemOut) {
  SmallMesh m;
  m.bconi = {4, 0, 0, 1, 7, 0, 6, 0, 0, 2, 5, 0};
  m.nboun = 2;
  m.coltet = {0, 0};
  const int map[2] = {70, 0};
  const std::string name = tmp("final_bare.mesh");
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(write_final(name, m, nullptr, map), DRAVIK_WRITE_OK); });
  EXPECT_EQ(out.find("tetrahedra with"), std::string::npos);
  EXPECT_NE(out.find(" NbrCor 0 NbrRed 0 \n"), std::string::npos);
  const std::string text = text_of(name);
  for (const char* kwd : {"Edges", "Corners", "RequiredVertices", "ByteFlow"})
    EXPECT_EQ(text.find(kwd), std::string::npos) << kwd;
  // Colour 0 names no domain.
  EXPECT_EQ(read_mesh(name).tets, (std::vector<int>{1, 2, 3, 4, 0, 6, 2, 4, 3, 0}));
}

TEST(MeshWriters, FinalMeshWarnsOnTrianglesAlsoWithoutAny) {
  SmallMesh m;
  m.mface = 0;
  m.nboun = 0;
  const int map[4] = {1, 0, 2, 0};
  const std::string name = tmp("final_notri.meshb");
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(write_final(name, m, nullptr, map), DRAVIK_WRITE_OK); });
  EXPECT_NE(out.find("  ## WARNING: CANNOT SORT TRIANGLE BY SURF NUMBER \n"), std::string::npos);
}

TEST(MeshWriters, FinalMeshAppendsTheRecordsCadBytes) {
  SmallMesh m;
  const int map[4] = {1, 0, 2, 0};
  Record rec;
  const char bytes[] = "model-bytes";
  rec.rec.cadnbytes = 11;
  rec.rec.cadstream = static_cast<char*>(std::calloc(12, 1));
  std::memcpy(rec.rec.cadstream, bytes, 11);
  rec.rec.cadmod = reinterpret_cast<ego>(&rec);  // an open model, as far as the writer sees
  const std::string name = tmp("final_cad.meshb");
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(write_final(name, m, rec.izor(), map), DRAVIK_WRITE_OK); });
  rec.rec.cadmod = nullptr;
  EXPECT_NE(out.find(" cadbytes 11 bytes "), std::string::npos);
  const MeshBack b = read_mesh(name);
  ASSERT_TRUE(b.has_bytes);
  EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.end()), "model-bytes");
}

TEST(MeshWriters, WorkingMeshDerivesTrianglesRidgesAndCorners) {
  SmallMesh m;
  const std::string name = tmp("work.meshb");
  int r = -1;
  const std::string out = capture_stdout([&] { r = write_geo2(name, m); });
  EXPECT_EQ(r, DRAVIK_WRITE_OK);
  EXPECT_EQ(out, "  % Output " + name +
                     " Mesh ndimn=3, mpoin=6, melem=2, mface=6\n"
                     "   ## WARNING: ZMFWRTMSHGEO2: 4 LINE(S) NUMBER UNDEFINED \n");
  const MeshBack b = read_mesh(name);
  EXPECT_EQ(b.dim, 3);
  EXPECT_EQ(b.vref, (std::vector<int>{0, -1, -2, 1, 0, 2}));  // boundary kinds
  EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 0, 6, 2, 4, 3, 0}));
  // Through the tetrahedra: faces -1, -2, -3 of the first, -4, -5, -6 of the second.
  EXPECT_EQ(b.tris, triangles_of(m));
  // Reference changes seen from the lower triangle; line reference 7 at the line point 4.
  EXPECT_EQ(b.edges,
            (std::vector<int>{3, 4, 7, 1, 3, 0, 4, 2, 7, 1, 2, 0, 2, 3, 0, 6, 4, 7, 6, 2, 0}));
  EXPECT_EQ(b.corners, (std::vector<int>{1}));
  EXPECT_TRUE(b.required.empty());
}

TEST(MeshWriters, WorkingMeshSkipsRemovedTetrahedraAndWarnsOnBadReferences) {
  SmallMesh m;
  m.intmat[4] = 0;  // the second tetrahedron is removed
  m.bfaref[0] = 0;
  const std::string name = tmp("work_removed.meshb");
  const std::string out = capture_stdout([&] { EXPECT_EQ(write_geo2(name, m), DRAVIK_WRITE_OK); });
  EXPECT_NE(out.find("   ## WARNING: ZMFWRTMSHGEO2: INVALID REFERENCE 0 FOR FACE 1 \n"),
            std::string::npos);
  const MeshBack b = read_mesh(name);
  EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(b.tris, (std::vector<int>{1, 3, 4, 0, 1, 4, 2, 11, 1, 2, 3, 12}));
}

TEST(MeshWriters, WorkingMeshOfOneClosedSurfaceHasNoEdges) {
  SmallMesh m;
  m.bfaref.assign(6, 4);
  const std::string name = tmp("work_closed.mesh");
  const std::string out = capture_stdout([&] { EXPECT_EQ(write_geo2(name, m), DRAVIK_WRITE_OK); });
  EXPECT_EQ(out.find("UNDEFINED"), std::string::npos);
  EXPECT_EQ(text_of(name).find("Edges"), std::string::npos);
}

// A mesh written between passes holds the rows of removed faces (first vertex 0): they are not
// written, as removed tetrahedra are not.
TEST(MeshWriters, ColouredWriterLeavesOutRemovedTriangles) {
  SmallMesh m;
  std::vector<int> want = triangles_of(m);
  want.erase(want.begin() + 4 * 2, want.begin() + 4 * 3);
  m.bface[4 * 2] = m.bface[4 * 2 + 1] = m.bface[4 * 2 + 2] = 0;
  const std::string name = tmp("col-removed.meshb");
  capture_stdout([&] { EXPECT_EQ(write_col(name, m, nullptr), DRAVIK_WRITE_OK); });
  const MeshBack b = read_mesh(name);
  ASSERT_TRUE(b.opened);
  EXPECT_EQ(b.tris, want);
}

TEST(MeshWriters, ColouredMeshAndItsIterationNames) {
  SmallMesh m;
  m.coltet = {0, 3};
  Record rec(Edges{{2, 4, 7}});
  const std::string name = tmp("col.meshb");
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(write_col(name, m, rec.izor()), DRAVIK_WRITE_OK); });
  EXPECT_EQ(out, "  % Output " + name +
                     " Mesh ndimn=3, mpoin=6, melem=2, mface=6\n"
                     " 1 tetrahedra with a > 0 refs \n"
                     "  ## WARNING: CANNOT SORT TRIANGLE BY SURF NUMBER \n"
                     " NbrCor 2 NbrRed 2 \n");
  const MeshBack b = read_mesh(name);
  EXPECT_EQ(b.vref, m.colpoi);
  EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 0, 6, 2, 4, 3, 3}));
  EXPECT_EQ(b.edges, (std::vector<int>{2, 4, 7}));

  struct Case {
    bool bl;
    const char* given;
    const char* written;
  };
  const Case cases[] = {
      {false, "it.meshb", "it.meshb"}, {false, "it.mesh", "it.mesh"},
      {false, "it", "it.meshb"},       {true, "it.meshb", "it.bl.meshb"},
      {true, "it.mesh", "it.bl.mesh"}, {true, "it", "it.bl.mesh"},
      {true, "a.meshes/w.meshb", "a.meshes/w.bl.meshb"},
  };
  mkdir(tmp("a.meshes").c_str(), 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string given = tmp(c.given), written = tmp(c.written);
    const int ite = 4;
    auto* f = c.bl ? zmfwrtmshgeo2itebl : zmfwrtmshgeo2ite;
    int r = -1;
    capture_stdout([&] {
      r = f(rec.izor(), given.c_str(), &ite, &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(),
            m.lpoib.data(), m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(),
            m.bfaref.data(), &m.nboun, m.bconi.data(), m.bconr.data(), m.colpoi.data(),
            m.coltet.data(), len_of(given));
    });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_TRUE(read_mesh(written).opened);
    unlink(written.c_str());
  }
}

TEST(MeshWriters, ReversedTrianglesAndGivenLines) {
  SmallMesh m;
  const std::string inv = tmp("inv.meshb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshgeoinvfac(nullptr, inv.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                                 m.coord.data(), m.intmat.data(), m.tetvois.data(), m.bface.data(),
                                 m.bfavois.data(), m.bfaref.data(), &m.nboun, m.bconi.data(),
                                 m.bconr.data(), len_of(inv)),
              DRAVIK_WRITE_OK);
  });
  const MeshBack b = read_mesh(inv);
  std::vector<int> want;
  for (int f = 0; f < m.mface; ++f)
    want.insert(want.end(), {m.bface[4 * f], m.bface[4 * f + 2], m.bface[4 * f + 1], m.bfaref[f]});
  EXPECT_EQ(b.tris, want);
  EXPECT_EQ(b.corners, (std::vector<int>{1, 3}));

  struct Case {
    std::vector<int> line;
    std::vector<int> edges;
  };
  const Case cases[] = {{{1, 3, 6}, {1, 3, 0, 3, 6, 0}}, {{4}, {}}};
  for (const Case& c : cases) {
    const std::string name = tmp("line.mesh");
    const int nline = static_cast<int>(c.line.size());
    capture_stdout([&] {
      EXPECT_EQ(zmfwrtmshgeoline(nullptr, name.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                                 m.coord.data(), m.intmat.data(), m.tetvois.data(), m.bface.data(),
                                 m.bfavois.data(), m.bfaref.data(), &m.nboun, m.bconi.data(),
                                 m.bconr.data(), &nline, c.line.data(), len_of(name)),
                DRAVIK_WRITE_OK);
    });
    const MeshBack l = read_mesh(name);
    EXPECT_EQ(l.edges, c.edges);
    EXPECT_EQ(l.corners, c.line);
    EXPECT_TRUE(l.required.empty());
  }

  const std::string four = tmp("geo4.meshb");
  const int nedge = 2;
  const int inpoed[8] = {1, 2, 9, 9, 3, 6, 9, 9};
  const int ledge[2] = {4, 5};
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshgeo4(four.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(),
                            m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(),
                            m.bfaref.data(), &m.nboun, m.bconi.data(), m.bconr.data(), &nedge,
                            inpoed, ledge, len_of(four)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(read_mesh(four).edges, (std::vector<int>{1, 2, 4, 3, 6, 5}));
}

TEST(MeshWriters, ColouredPartsAndShells) {
  SmallMesh m;
  m.coltet = {4, 0};
  Record rec(Edges{{1, 2, 3}});

  const std::string geo3 = tmp("geo3.meshb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshgeo3(rec.izor(), geo3.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                            m.coord.data(), m.intmat.data(), m.coltet.data(), m.bface.data(),
                            m.bfaref.data(), len_of(geo3)),
              DRAVIK_WRITE_OK);
  });
  MeshBack b = read_mesh(geo3);
  EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 4, 6, 2, 4, 3, 0}));
  EXPECT_EQ(b.edges, (std::vector<int>{1, 2, 3}));

  const std::string light = tmp("light.meshb");
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(
        zmfwrtmshgeo2collight(rec.izor(), light.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                              m.coord.data(), m.intmat.data(), m.tetvois.data(), m.bface.data(),
                              m.bfavois.data(), m.bfaref.data(), m.coltet.data(), len_of(light)),
        DRAVIK_WRITE_OK);
  });
  EXPECT_NE(out.find(" 1 tetrahedra with a > 0 refs \n"), std::string::npos);
  b = read_mesh(light);
  EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 4, 6, 2, 4, 3, 0}));
  EXPECT_EQ(b.tris, triangles_of(m));
  EXPECT_TRUE(b.edges.empty());

  const std::string dbg = tmp("coldbg.meshb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshgeo2coldbg(nullptr, dbg.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                                  m.coord.data(), m.lpoib.data(), m.intmat.data(), m.tetvois.data(),
                                  m.bface.data(), m.bfavois.data(), m.bfaref.data(), &m.nboun,
                                  m.bconi.data(), m.bconr.data(), m.colpoi.data(), m.coltet.data(),
                                  len_of(dbg)),
              DRAVIK_WRITE_OK);
  });
  b = read_mesh(dbg);
  EXPECT_EQ(b.vref, m.colpoi);
  EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 4, 6, 2, 4, 3, 0}));
  EXPECT_EQ(b.edges.size(), 21u);
  EXPECT_EQ(b.corners, (std::vector<int>{1}));

  // The part of colour 4 is the first tetrahedron: its three boundary triangles and the face
  // it shares with colour 0, turned away from it.
  const std::string part = tmp("part.meshb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshgeo3col(nullptr, part.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                               m.coord.data(), m.lpoib.data(), m.intmat.data(), m.tetvois.data(),
                               m.bface.data(), m.bfavois.data(), m.bfaref.data(), &m.nboun,
                               m.bconi.data(), m.bconr.data(), m.colpoi.data(), m.coltet.data(),
                               len_of(part)),
              DRAVIK_WRITE_OK);
  });
  b = read_mesh(part);
  EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 4}));
  EXPECT_EQ(b.tris, (std::vector<int>{2, 4, 3, 0, 1, 3, 4, 11, 1, 4, 2, 11, 1, 2, 3, 12}));

  struct Shell {
    int p1, p2, count;
  };
  for (const Shell& s : {Shell{2, 3, 2}, Shell{1, 4, 1}, Shell{1, 6, 0}}) {
    const std::string name = tmp("shell.meshb");
    capture_stdout([&] {
      EXPECT_EQ(zmfwrtmshdebug(nullptr, name.c_str(), &m.ndimn, &m.mpoin, &m.melem, m.coord.data(),
                               m.intmat.data(), &s.p1, &s.p2, len_of(name)),
                DRAVIK_WRITE_OK);
    });
    EXPECT_EQ(read_mesh(name).tets.size(), 5u * s.count) << s.p1 << " " << s.p2;
  }
}

// Every mesh writer, writing the small mesh to `name`.
std::vector<std::pair<const char*, std::function<int(const std::string&)>>> all_writers(
    SmallMesh& m, int64_t* ifea) {
  static const int map[4] = {1, 0, 2, 0};
  static const int nline = 2, iline[2] = {1, 2}, nedge = 0, ip1 = 2, ip2 = 3;
  return {
      {"geo", [&m, ifea](const std::string& n) { return write_geo(n, m, ifea); }},
      {"final", [&m, ifea](const std::string& n) { return write_final(n, m, ifea, map); }},
      {"geo2", [&m](const std::string& n) { return write_geo2(n, m); }},
      {"col", [&m, ifea](const std::string& n) { return write_col(n, m, ifea); }},
      {"invfac",
       [&m, ifea](const std::string& n) {
         return zmfwrtmshgeoinvfac(ifea, n.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                                   m.coord.data(), m.intmat.data(), m.tetvois.data(),
                                   m.bface.data(), m.bfavois.data(), m.bfaref.data(), &m.nboun,
                                   m.bconi.data(), m.bconr.data(), len_of(n));
       }},
      {"line",
       [&m, ifea](const std::string& n) {
         return zmfwrtmshgeoline(ifea, n.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                                 m.coord.data(), m.intmat.data(), m.tetvois.data(), m.bface.data(),
                                 m.bfavois.data(), m.bfaref.data(), &m.nboun, m.bconi.data(),
                                 m.bconr.data(), &nline, iline, len_of(n));
       }},
      {"geo4",
       [&m](const std::string& n) {
         return zmfwrtmshgeo4(n.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface, m.coord.data(),
                              m.intmat.data(), m.tetvois.data(), m.bface.data(), m.bfavois.data(),
                              m.bfaref.data(), &m.nboun, m.bconi.data(), m.bconr.data(), &nedge,
                              iline, iline, len_of(n));
       }},
      {"geo3",
       [&m, ifea](const std::string& n) {
         return zmfwrtmshgeo3(ifea, n.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                              m.coord.data(), m.intmat.data(), m.coltet.data(), m.bface.data(),
                              m.bfaref.data(), len_of(n));
       }},
      {"collight",
       [&m, ifea](const std::string& n) {
         return zmfwrtmshgeo2collight(ifea, n.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                                      m.coord.data(), m.intmat.data(), m.tetvois.data(),
                                      m.bface.data(), m.bfavois.data(), m.bfaref.data(),
                                      m.coltet.data(), len_of(n));
       }},
      {"coldbg",
       [&m, ifea](const std::string& n) {
         return zmfwrtmshgeo2coldbg(ifea, n.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                                    m.coord.data(), m.lpoib.data(), m.intmat.data(),
                                    m.tetvois.data(), m.bface.data(), m.bfavois.data(),
                                    m.bfaref.data(), &m.nboun, m.bconi.data(), m.bconr.data(),
                                    m.colpoi.data(), m.coltet.data(), len_of(n));
       }},
      {"3col",
       [&m, ifea](const std::string& n) {
         return zmfwrtmshgeo3col(ifea, n.c_str(), &m.ndimn, &m.mpoin, &m.melem, &m.mface,
                                 m.coord.data(), m.lpoib.data(), m.intmat.data(), m.tetvois.data(),
                                 m.bface.data(), m.bfavois.data(), m.bfaref.data(), &m.nboun,
                                 m.bconi.data(), m.bconr.data(), m.colpoi.data(), m.coltet.data(),
                                 len_of(n));
       }},
      {"debug",
       [&m, ifea](const std::string& n) {
         return zmfwrtmshdebug(ifea, n.c_str(), &m.ndimn, &m.mpoin, &m.melem, m.coord.data(),
                               m.intmat.data(), &ip1, &ip2, len_of(n));
       }},
  };
}

TEST(MeshWriters, EveryWriterReportsAFileItCannotCreate) {
  SmallMesh m;
  Record rec(Edges{{1, 2, 3}});
  for (auto& [what, write] : all_writers(m, rec.izor())) {
    SCOPED_TRACE(what);
    expect_failures_reported("w.meshb", [&](const char* p, int) { return write(p); });
  }
}

}  // namespace
