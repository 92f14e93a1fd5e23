// The boundary-layer and prism dumps read back through trellio, their fatal ends on codes they
// cannot draw, and the prism-top dump's vertex limit.
#include "core/kernel/layers/layer_dumps/layer_dumps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/dumps/prism_dumps.h"
#include "core/foundation/exit.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/layers/normal_links/normal_links.h"
#include "host_jump.h"
#include "tests/core/dumps/dump_readback.h"
#include "tests/core/io/work_dir.h"
#include "trellio/trellio.h"

namespace layer_dumps_test {

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dump_test::Back;
using dump_test::read_back;
using dump_test::Rows;

constexpr int V = ZmfVertices, E = ZmfEdges, T = ZmfTriangles, K = ZmfTetrahedra, Y = ZmfPyramids,
              P = ZmfPrisms, C = ZmfCorners, R = ZmfRequiredVertices, N = ZmfNormals,
              NV = ZmfNormalAtVertices;

int len_of(const std::string& s) { return static_cast<int>(s.size()); }

// A layer of one prism on the triangle (1, 2, 3): its top (4, 5, 6) one unit up.
struct Layer {
  int mpoin = 6, mface = 1, melem = 3;
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
  std::vector<int> bface = {1, 2, 3, 0};
  std::vector<int> lfasu = {5};
  std::vector<int> intmat = {1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
  // Three layer points (vertices 1, 2, 3) of kinds 2, 0, 4 with one normal each (1, 2, 3).
  int nplay = 3;
  std::vector<int> blinfo = {1, 2, 1, 1, 0, 0, 0, 0, 0, 2, 0, 1, 2, 0,
                             0, 0, 0, 0, 3, 4, 1, 3, 0, 0, 0, 0, 0};
  std::vector<double> blnor = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  std::vector<double> blsiz = {1, 2, 0.5};
  std::vector<double> blfac = {1, 1, 1};
  // Normal records of six integers: entry 3 the grown vertex, 6 the base.
  std::vector<int> blcob = {2, 0, 4, 0, 0, 1, 0, 0, 5, 0, 0, 2, 1, 0, 6, 0, 0, 3};
  std::vector<int> blprv = {1, 2, 3, 0, 0, 0};
  std::vector<int> inpoed = {1, 2, 2, 3, 3, 1, 1, 4};
};

std::vector<double> col_ref(const Rows& rows) {
  std::vector<double> out;
  for (const auto& r : rows) out.push_back(r.back());
  return out;
}

std::string fresh(const std::string& leaf) {
  const std::string p = dravik::test::temp_dir() + "/" + leaf;
  std::filesystem::remove(p);
  return p;
}

TEST(PrismDumps, CollapsedRecordsBecomeTetrahedraPyramidsAndPrisms) {
  Layer l;
  // Tetrahedron, pyramid, prism, and a record with only its fifth vertex 0 (not written).
  const std::vector<int> pris = {1, 2, 3, 4, 0, 0, 1, 2, 3, 4, 5, 0,
                                 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 0, 6};
  const int mpris = 4;
  const std::vector<int> colour = {7, 8, 9, 10};
  for (bool coloured : {false, true}) {
    const std::string path = fresh("pris.meshb");
    capture_stdout([&] {
      const int rc = coloured ? zmfwrtblpriscol(path.c_str(), &l.mpoin, &mpris, l.coord.data(),
                                                pris.data(), colour.data(), len_of(path))
                              : zmfwrtblpris(path.c_str(), &l.mpoin, &mpris, l.coord.data(),
                                             pris.data(), len_of(path));
      EXPECT_EQ(rc, DRAVIK_WRITE_OK);
    });
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, K, Y, P}));
    EXPECT_EQ(b.of(K), (Rows{{1, 2, 3, 4, coloured ? 7.0 : 0.0}}));
    EXPECT_EQ(b.of(Y), (Rows{{1, 2, 3, 4, 5, coloured ? 8.0 : 1.0}}));
    EXPECT_EQ(b.of(P), (Rows{{1, 2, 3, 4, 5, 6, coloured ? 9.0 : 2.0}}));
  }
}

// Two prisms stacked on the triangle (1, 2, 3): the lower one's top is the upper one's bottom,
// so only the outer bottom and top and the six sides are open. Sides on a boundary face take its
// reference, the others 1000 or 1001; the pyramid record has no sides written.
TEST(PrismDumps, OpenSidesOfFullPrismsWithTheirReferences) {
  Layer l;
  const std::vector<int> pris = {1, 2, 3, 4, 5, 6, 4, 5, 6, 1, 2, 3, 1, 2, 3, 4, 5, 0};
  const int mpris = 3;
  // Prism 1: bottom on boundary face 2, top against prism 2, first side on face 1, the other
  // two open. Prism 2: bottom against prism 1, top open, sides open.
  const std::vector<int> vois = {-2, 2, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<int> colour = {7, 8, 9}, lfasu = {31, 32};
  const std::string path = fresh("priscol2.meshb");
  EXPECT_EQ(zmfwrtblpriscol2(path.c_str(), &l.mpoin, &mpris, l.coord.data(), pris.data(),
                             vois.data(), colour.data(), lfasu.data(), len_of(path)),
            DRAVIK_WRITE_OK);
  const Back b = read_back(path);
  EXPECT_EQ(b.order, (std::vector<int>{V, K, Y, P, T, ZmfQuadrilaterals}));
  EXPECT_EQ(b.of(P), (Rows{{1, 2, 3, 4, 5, 6, 7}, {4, 5, 6, 1, 2, 3, 8}}));
  EXPECT_EQ(b.of(Y), (Rows{{1, 2, 3, 4, 5, 9}}));
  EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 32}, {1, 2, 3, 1000}}));
  EXPECT_EQ(b.of(ZmfQuadrilaterals), (Rows{{1, 2, 5, 4, 31},
                                           {2, 3, 6, 5, 1001},
                                           {3, 1, 4, 6, 1001},
                                           {4, 5, 2, 1, 1001},
                                           {5, 6, 3, 2, 1001},
                                           {6, 4, 1, 3, 1001}}));
}

TEST(PrismDumps, TopsOfAPatchOncePerVertex) {
  Layer l;
  // Two triangles sharing the edge (2, 3).
  const std::vector<int> tri = {1, 2, 3, 0, 2, 4, 3, 0};
  const std::vector<int> ref = {5, 6}, inor = {1, 2, 3, 3, 1, 2};
  const double blcoo[9] = {0, 0, 1, 0, 0, 2, 0, 0, 3}, siz = 0.5;
  const int nl = 2, list[2] = {1, 2}, dim = 3, nf = 2;
  int mark = 4;
  std::vector<int> pmark(6, 0);
  const std::string path = fresh("ptprism.meshb");
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(
        zmfwrtptprism(path.c_str(), &dim, &l.mpoin, &nf, l.coord.data(), tri.data(), ref.data(),
                      inor.data(), blcoo, &siz, &mark, pmark.data(), &nl, list, len_of(path)),
        DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(mark, 5);
  EXPECT_EQ(pmark, (std::vector<int>{5, 5, 5, 5, 0, 0}));
  EXPECT_NE(out.find("  zmfwrtptprism : nbr. ver.  4 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("  zmfwrtptprism : point 4 normal 1 \n"), std::string::npos) << out;
  const Back b = read_back(path);
  EXPECT_EQ(b.order, (std::vector<int>{V, T, E}));
  ASSERT_EQ(b.of(V).size(), 10u);
  // Vertex 1 with normal 1 (0, 0, 1) at height 0.5; vertex 4 with the normal of its first
  // corner met, inor(2, 2) = 1.
  EXPECT_EQ(b.of(V)[6], (std::vector<double>{0, 0, 0.5, 0}));
  EXPECT_EQ(b.of(V)[7], (std::vector<double>{1, 0, 1, 0}));
  EXPECT_EQ(b.of(V)[9], (std::vector<double>{0, 0, 1.5, 0}));
  EXPECT_EQ(b.of(E), (Rows{{1, 7, 0}, {2, 8, 0}, {3, 9, 0}, {4, 10, 0}}));
}

TEST(PrismDumps, TopsPastTwoHundredVerticesEndTheRunBeforeAnyFile) {
  // Triangles of three fresh vertices each: 67 of them collect 201 vertices.
  const int mp = 201, dim = 3, nf = 67;
  std::vector<double> coord(3 * mp, 0.0);
  std::vector<int> tri(4 * nf), ref(nf, 1), inor(3 * nf, 1), pmark(mp, 0);
  for (int k = 0; k < nf; ++k)
    for (int j = 0; j < 3; ++j) tri[4 * k + j] = 3 * k + j + 1;
  const double blcoo[3] = {0, 0, 1}, siz = 1;
  std::vector<int> list(nf);
  for (int k = 0; k < nf; ++k) list[k] = k + 1;
  int mark = 0;  // the caller's running stamp, carried from call to call
  for (int n : {67, 66}) {
    SCOPED_TRACE(n);
    if (n == 66) tri[4 * 65 + 2] = 1;  // the 66th triangle reuses vertex 1: 197 vertices
    const std::string path = fresh("tops.meshb");
    int code = -1;
    const std::string out = capture_stdout([&] {
      code = host_jump([&] {
        zmfwrtptprism(path.c_str(), &dim, &mp, &nf, coord.data(), tri.data(), ref.data(),
                      inor.data(), blcoo, &siz, &mark, pmark.data(), &n, list.data(), len_of(path));
      });
    });
    if (n == 67) {
      EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
      EXPECT_NE(out.find("  ## ERROR: ZMFWRTPTPRISM : INCREASE verlist TAB \n"
                         "  CURRENT VALUES 200, RE-COMPILATION NEEDED \n"),
                std::string::npos)
          << out;
      EXPECT_EQ(out.find("nbr. ver."), std::string::npos);
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      EXPECT_EQ(code, 0) << out.substr(0, 300);
      EXPECT_EQ(read_back(path).of(E).size(), 197u) << out.substr(0, 300);
    }
  }
}

TEST(PrismDumps, ExactlyTwoHundredVerticesAreWritten) {
  const int mp = 200, dim = 3, nf = 67;
  std::vector<double> coord(3 * mp, 0.0);
  std::vector<int> tri(4 * nf), ref(nf, 1), inor(3 * nf, 1), pmark(mp, 0), list(nf);
  for (int k = 0; k < nf; ++k) {
    for (int j = 0; j < 3; ++j) tri[4 * k + j] = (3 * k + j) % mp + 1;
    list[k] = k + 1;
  }
  const double blcoo[3] = {0, 0, 1}, siz = 1;
  int mark = 0;
  const std::string path = fresh("tops200.meshb");
  int code = -1;
  capture_stdout([&] {
    code = host_jump([&] {
      zmfwrtptprism(path.c_str(), &dim, &mp, &nf, coord.data(), tri.data(), ref.data(), inor.data(),
                    blcoo, &siz, &mark, pmark.data(), &nf, list.data(), len_of(path));
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_back(path).of(V).size(), 400u);
}

TEST(PrismDumps, LayerEdgesOfTheFacesOfColourOne) {
  Layer l;
  // Faces (1,2,3) all of colour 1, (2,3,4) and (4,5,6) not.
  const std::vector<int> faces = {1, 2, 3, 0, 2, 3, 4, 0, 4, 5, 6, 0};
  const std::vector<int> colour = {1, 1, 1, 2, 2, 2};
  const std::vector<int> up = {4, 5, 6, 1, 1, 1};
  std::vector<double> xyz(l.coord);
  xyz.insert(xyz.end(), {9, 9, 9});
  const int dim = 3;
  for (int nl : {3, 0}) {
    SCOPED_TRACE(nl);
    const int list[3] = {3, 1, 2};
    const std::string path = fresh("recov.meshb");
    const std::string out = capture_stdout([&] {
      zmfwrtblrecov2(path.c_str(), &dim, &l.mpoin, xyz.data(), l.intmat.data(), faces.data(),
                     up.data(), colour.data(), &nl, list, len_of(path));
    });
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, K, E}));
    EXPECT_EQ(b.of(V).size(), 7u);
    EXPECT_EQ(col_ref(b.of(V)), (std::vector<double>{1, 1, 1, 2, 2, 2, 0}));
    EXPECT_NE(out.find(" tet 1 2 3 4\n"), std::string::npos);
    EXPECT_NE(out.find(" Nbredg " + std::to_string(nl == 3 ? 9 : 0) + " \n"), std::string::npos);
    if (nl == 3) {
      EXPECT_NE(out.find(" face 2 \n face 0 \n face 1 \n"), std::string::npos) << out;
      EXPECT_EQ(b.of(E), (Rows{{1, 2, 0},
                               {2, 3, 0},
                               {3, 1, 0},
                               {4, 5, 0},
                               {5, 6, 0},
                               {6, 4, 0},
                               {1, 4, 0},
                               {2, 5, 0},
                               {3, 6, 0}}));
    } else {
      EXPECT_TRUE(b.of(E).empty());
    }
  }
  // Two layers up: ledg2(ledg2(s)).
  const std::vector<int> up2 = {4, 5, 6, 1, 2, 3};
  const int ntet = 2, ltet[2] = {3, 1}, level = 2, nl = 1, list[1] = {1};
  const std::string path = fresh("recov2n.meshb");
  capture_stdout([&] {
    zmfwrtblrecov2n(path.c_str(), &dim, &l.mpoin, xyz.data(), l.intmat.data(), &ntet, ltet,
                    faces.data(), &level, up2.data(), colour.data(), &nl, list, len_of(path));
  });
  const Back b = read_back(path);
  EXPECT_EQ(b.of(K), (Rows{{3, 4, 5, 6, 0}, {1, 2, 3, 4, 1}}));
  EXPECT_EQ(b.of(E)[3], (std::vector<double>{1, 2, 0}));  // the top of 1 two layers up is 1
}

TEST(LayerDumps, NormalsAndCodedEdgesDrawnByTheirTable) {
  Layer l;
  const int dim = 3, nedge = 4;
  // Codes 0 (not drawn), 2, 3 and 5.
  const std::vector<int> ledge = {0, 2, 3, 5};
  const std::string path = fresh("nor2vol.meshb");
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(
        zmfwrtblnor2vol(path.c_str(), &dim, &l.mpoin, &l.mface, &l.melem, l.coord.data(), nullptr,
                        l.bface.data(), l.lfasu.data(), nullptr, l.intmat.data(), &l.nplay,
                        l.blinfo.data(), l.blsiz.data(), l.blnor.data(), l.blcob.data(),
                        l.blprv.data(), &nedge, l.inpoed.data(), ledge.data(), len_of(path)),
        DRAVIK_WRITE_OK);
  });
  EXPECT_NE(out.find("   zmfwrtblnor2vol: points in layer 3, normals 3 Active 3\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("                grey   : multi-nomal \n"), std::string::npos);
  const Back b = read_back(path);
  EXPECT_EQ(b.order, (std::vector<int>{V, K, T, E}));
  // Vertices carry the kind of their layer point; the extruded points follow.
  ASSERT_EQ(b.of(V).size(), 9u);
  EXPECT_EQ(col_ref(b.of(V)), (std::vector<double>{2, 0, 4, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(b.of(V)[7], (std::vector<double>{1, 0, 2, 0}));  // vertex 2 + 2 (0, 0, 1)
  EXPECT_EQ(b.of(E), (Rows{{2, 3, 4}, {3, 1, 6}, {1, 4, 1}, {1, 7, 4}, {2, 8, 0}, {3, 9, 2}}));
}

TEST(LayerDumps, UnknownCodesEndTheRunWithCodeFourAndNoFile) {
  Layer l;
  const int dim = 3, nedge = 2;
  struct Bad {
    const char* what;
    std::vector<int> ledge, blinfo;
    const char* message;
  };
  std::vector<int> kind7 = l.blinfo;
  kind7[1] = 7;
  const std::vector<Bad> bad = {
      {"edge code 1",
       {2, 1},
       l.blinfo,
       "  ## ERROR: ZMFWRTBLNOR2: UNKNOWN REFERENCES FOR EDGE 1 \n"},
      {"point kind 7",
       {2, 3},
       kind7,
       "  ## ERROR: ZMFWRTBLNOR2: UNKNOWN REFERENCES FOR BL-VERTEX 7 \n"}};
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.what);
    const std::string path = fresh("bad.meshb");
    int code = -1;
    const std::string out = capture_stdout([&] {
      code = host_jump([&] {
        zmfwrtblnor2vol(path.c_str(), &dim, &l.mpoin, &l.mface, &l.melem, l.coord.data(), nullptr,
                        l.bface.data(), l.lfasu.data(), nullptr, l.intmat.data(), &l.nplay,
                        c.blinfo.data(), l.blsiz.data(), l.blnor.data(), l.blcob.data(),
                        l.blprv.data(), &nedge, l.inpoed.data(), c.ledge.data(), len_of(path));
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(LayerDumps, PointKindsAsCornersAndRequiredVertices) {
  Layer l;
  std::vector<int> info = l.blinfo;
  info[2 * 9 + 1] = 1;  // kinds 2, 0, 1
  const int dim = 3;
  const std::string path = fresh("pbc.meshb");
  capture_stdout([&] {
    zmfwrtmshblpbc(path.c_str(), &dim, &l.mpoin, &l.melem, &l.mface, l.coord.data(),
                   l.intmat.data(), l.bface.data(), l.lfasu.data(), &l.nplay, info.data(),
                   len_of(path));
  });
  const Back b = read_back(path);
  EXPECT_EQ(b.order, (std::vector<int>{V, T, K, C, R}));
  EXPECT_EQ(b.of(C), (Rows{{1}}));
  EXPECT_EQ(b.of(R), (Rows{{3}}));
}

TEST(LayerDumps, BodyNormalsRebuiltFromTheirColumns) {
  Layer l;
  const int dim = 3, nedge = 1, np0 = 4, mlnor = 3;
  const std::vector<int> ledge = {4};
  std::vector<int> cob = l.blcob;
  cob[6 * 2 + 2] = 99;  // normal 3 grows a vertex outside the mesh
  const std::string path = fresh("full2.meshb");
  const std::string out = capture_stdout([&] {
    zmfwrtblnorbodyfull2(path.c_str(), &dim, &l.mpoin, &np0, &l.mface, l.coord.data(),
                         l.blprv.data(), l.bface.data(), l.lfasu.data(), &l.nplay, l.blinfo.data(),
                         &mlnor, l.blsiz.data(), l.blfac.data(), l.blnor.data(), cob.data(), &nedge,
                         l.inpoed.data(), ledge.data(), len_of(path));
  });
  const Back b = read_back(path);
  EXPECT_EQ(b.order, (std::vector<int>{V, T, N, NV, E, C}));
  EXPECT_EQ(b.of(N), (Rows{{0, 0, 1}, {0, 0, 1}, {0, 0, 0}}));
  EXPECT_EQ(b.of(NV), (Rows{{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(b.of(E), (Rows{{1, 2, 2}}));
  EXPECT_EQ(b.of(C), (Rows{{5}, {6}}));
  EXPECT_NE(out.find(" *** internal tofix :  normal invalid 3 99 \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" size 1 bdy 1 \n"), std::string::npos) << out;
}

// ---- The boundary-layer tetrahedral mesh ----

TEST(LayerTetMesh, TypedEdgesNormalsAndColouredTetrahedra) {
  Layer l;
  const int dim = 3, nedge = 3, mlnor = 3, nplay = 1;
  const std::vector<int> ledge = {0, 2, 5};
  // Normal 2 heads a chain on to normal 1: normal 1 grows the vertex of its head, 5.
  std::vector<int> cob = l.blcob;
  cob[6 * 0 + 3] = 2;
  cob[6 * 1 + 4] = 1;
  // One record: normal 3 at the two vertices 3 and 2.
  const std::vector<int> info = {3, 0, 2, 3, 2, 0, 0, 0, 0};
  std::vector<int> tets = l.intmat, colour = {4, 0, 6};
  tets[8] = -tets[8];  // tetrahedron 3 deleted
  const std::string path = fresh("bltet.meshb");
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(zmfwrtbltet(path.c_str(), &dim, &l.mpoin, &l.mface, l.coord.data(), &l.melem,
                          tets.data(), colour.data(), l.bface.data(), &nplay, info.data(), &mlnor,
                          l.blsiz.data(), l.blfac.data(), l.blnor.data(), cob.data(), &nedge,
                          l.inpoed.data(), ledge.data(), len_of(path)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_NE(out.find("   % Output " + path + "  \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" ntet 1 \n"), std::string::npos) << out;
  const Back b = read_back(path);
  EXPECT_EQ(b.order, (std::vector<int>{V, T, N, NV, E, K}));
  EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 1}}));
  // coord(5) - coord(1), coord(5) - coord(2), coord(6) - coord(3).
  EXPECT_EQ(b.of(N), (Rows{{1, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
  EXPECT_EQ(b.of(NV), (Rows{{3, 3}, {2, 3}}));
  EXPECT_EQ(b.of(E), (Rows{{2, 3, 4}, {3, 1, 1}}));
  EXPECT_EQ(b.of(K), (Rows{{1, 2, 3, 4, 4}}));

  const std::vector<int> bad = {0, 1, 5};
  const std::string path2 = fresh("bltet-bad.meshb");
  int code = -1;
  const std::string out2 = capture_stdout([&] {
    code = host_jump([&] {
      zmfwrtbltet(path2.c_str(), &dim, &l.mpoin, &l.mface, l.coord.data(), &l.melem, tets.data(),
                  colour.data(), l.bface.data(), &nplay, info.data(), &mlnor, l.blsiz.data(),
                  l.blfac.data(), l.blnor.data(), cob.data(), &nedge, l.inpoed.data(), bad.data(),
                  len_of(path2));
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_NE(out2.find("  ## ERROR: ZMFWRTBLNOR2: UNKNOWN REFERENCES FOR EDGE 1 \n "),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path2));
}

TEST(NormalLinks, HeadTailAndTheVertexOfAChain) {
  // Chain 3 -> 1 -> 2 (entry 4 back link, 5 next link, 3 grown vertex, 6 base vertex).
  const std::vector<int> cob = {0, 0, 11, 3, 2, 21, 0, 0, 12, 1, 0, 22, 0, 0, 13, 0, 1, 23};
  const int n = 6, nl = 3;
  for (int ino = 1; ino <= 3; ++ino) {
    int head = 0, tail = 0, ido = 0, iup = 0;
    normalhead(&n, &nl, cob.data(), &ino, &head);
    normaltail(&n, &nl, cob.data(), &ino, &tail);
    normalvertex(&n, &nl, cob.data(), &ino, &ido, &iup);
    EXPECT_EQ(head, 3);
    EXPECT_EQ(tail, 2);
    EXPECT_EQ(ido, 20 + ino);
    EXPECT_EQ(iup, 13);
  }
  int head = 7;
  const int zero = 0;
  const std::string out = capture_stdout([&] { normalhead(&n, &nl, cob.data(), &zero, &head); });
  EXPECT_EQ(head, 7);
  EXPECT_EQ(out.rfind("  ## ERROR: NORMALHEAD: INVALID NORMAL ", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 3), " 0\n");
}

// The caps of a split prism go to the fixed name "quad.meshb" only in a debug run.
TEST(PrismDumps, FixedNameCapsOnlyWhenDebugging) {
  const double prism[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
  for (int debug : {0, 1}) {
    SCOPED_TRACE(debug);
    dravik::test::WorkDir wd;
    dbugf = debug;
    const std::string name = "split.meshb";
    capture_stdout(
        [&] { EXPECT_EQ(zmfwrtprism2(name.c_str(), prism, len_of(name)), DRAVIK_WRITE_OK); });
    dbugf = 0;
    const Back split = read_back(name);
    EXPECT_EQ(split.of(K), (Rows{{1, 6, 3, 2, 0}, {1, 6, 2, 5, 1}, {1, 6, 5, 4, 2}}));
    EXPECT_EQ(std::filesystem::exists("quad.meshb"), debug == 1);
    if (debug == 1) {
      const Back caps = read_back("quad.meshb");
      EXPECT_EQ(caps.order, (std::vector<int>{V, T}));
      EXPECT_EQ(caps.of(T), (Rows{{1, 2, 3, 1}, {6, 5, 4, 2}}));
    }
  }
}

// ---- The other layer writers: one row each ----

TEST(LayerDumps, PointsNormalsAndBodies) {
  Layer l;
  const int dim = 3;
  // zmfwrtblnor: the reference of blcob(n) when set, else 2 for kind 1, 1 for kind 2, else 0.
  {
    std::vector<int> info = l.blinfo;
    info[9 + 1] = 1;  // kinds 2, 1, 4
    const std::vector<int> over = {0, 0, 33};
    const std::string path = fresh("blnor.meshb");
    const std::string out = capture_stdout([&] {
      zmfwrtblnor(path.c_str(), &dim, &l.mpoin, &l.mface, l.coord.data(), nullptr, l.bface.data(),
                  l.lfasu.data(), &l.nplay, info.data(), l.blsiz.data(), l.blnor.data(),
                  over.data(), len_of(path));
    });
    EXPECT_EQ(
        out, "   % Output " + path + "  \n   zmfwrtblnor: points in layer 3, normals 3 Active 3\n");
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, T, E}));
    EXPECT_EQ(b.of(E), (Rows{{1, 7, 1}, {2, 8, 2}, {3, 9, 33}}));
  }
  // zmfwrtblpoint: records of (vertex, m, pairs of normal and first node); the edge runs to the
  // last node of the path.
  {
    const std::vector<int> info = {1, 2, 1, 2, 2, 4, 0, 0, 0};
    const std::vector<int> next = {0, 4, 0, 5, 0, 0};
    const int one = 1;
    const std::string path = fresh("blpoint.meshb");
    capture_stdout([&] {
      zmfwrtblpoint(path.c_str(), &dim, &l.mpoin, &l.mface, l.coord.data(), nullptr, l.bface.data(),
                    nullptr, &one, info.data(), next.data(), l.blprv.data(), l.blnor.data(),
                    l.blsiz.data(), len_of(path));
    });
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, T, E, R}));
    EXPECT_EQ(b.of(V).size(), 8u);
    EXPECT_EQ(b.of(V)[7], (std::vector<double>{0, 0, 2, 0}));  // vertex 1 + blsiz(2) blnor(2)
    EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 1}}));
    EXPECT_EQ(b.of(E), (Rows{{1, 5, 0}, {1, 5, 0}}));  // paths 2 -> 4 -> 5 and 4 -> 5
    EXPECT_EQ(b.of(R), (Rows{{1}, {2}, {3}}));
  }
  // zmfwrtblnorbodyfull: a normal whose column has no base is written as a zero vector.
  {
    std::vector<int> cob = l.blcob;
    cob[6 * 1 + 5] = 0;
    const int mlnor = 3, nedge = 2;
    const std::vector<int> ledge = {-1, 8};
    const std::string path = fresh("full.meshb");
    const std::string out = capture_stdout([&] {
      zmfwrtblnorbodyfull(path.c_str(), &dim, &l.mpoin, &l.mface, l.coord.data(), l.blprv.data(),
                          l.bface.data(), l.lfasu.data(), &l.nplay, l.blinfo.data(), &mlnor,
                          l.blsiz.data(), l.blfac.data(), l.blnor.data(), cob.data(), &nedge,
                          l.inpoed.data(), ledge.data(), len_of(path));
    });
    EXPECT_EQ(out, "  % Output " + path + "  \n");
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, T, N, NV, E}));
    EXPECT_EQ(b.of(N), (Rows{{0, 0, 1}, {0, 0, 0}, {0, 0, 0.5}}));
    EXPECT_EQ(b.of(E), (Rows{{2, 3, 8}}));
  }
  // zmfwrtblnorbody: per layer point the column of its first normal, and its top as corner.
  {
    const int mlnor = 3, nedge = 0;
    const std::string path = fresh("body.meshb");
    capture_stdout([&] {
      zmfwrtblnorbody(path.c_str(), &dim, &l.mpoin, &l.mface, l.coord.data(), l.blprv.data(),
                      l.bface.data(), &l.nplay, l.blinfo.data(), &mlnor, l.blsiz.data(),
                      l.blfac.data(), l.blnor.data(), l.blcob.data(), &nedge, nullptr, nullptr,
                      len_of(path));
    });
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, T, N, NV, E, C}));
    EXPECT_EQ(b.of(E), (Rows{{4, 1, 0}, {5, 2, 0}, {6, 3, 0}}));
    EXPECT_EQ(b.of(C), (Rows{{4}, {5}, {6}}));
  }
  // zmfwrtblnor3: faces of the layered surfaces only, written with the second reference.
  {
    const std::vector<int> tri = {1, 2, 3, 0, 4, 5, 6, 0}, ref = {1, 2}, ref2 = {41, 42};
    const std::vector<int> layered = {0, 1};
    const int two = 2, nedge = 0;
    const std::string path = fresh("nor3.meshb");
    capture_stdout([&] {
      zmfwrtblnor3(path.c_str(), &dim, &l.mpoin, &two, l.coord.data(), nullptr, tri.data(),
                   ref.data(), ref2.data(), layered.data(), &l.nplay, l.blinfo.data(),
                   l.blsiz.data(), l.blnor.data(), nullptr, l.blprv.data(), &nedge, nullptr,
                   nullptr, len_of(path));
    });
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, T, E}));
    EXPECT_EQ(b.of(T), (Rows{{4, 5, 6, 42}}));
    EXPECT_EQ(b.of(E), (Rows{{1, 7, 4}, {2, 8, 0}, {3, 9, 2}}));
  }
}

TEST(LayerDumps, MeshOfPrismsAndTheSurfaceWithoutLayers) {
  Layer l;
  const std::vector<int> pris = {1, 2, 3, 4, 5, 6, 2, 3, 4, 5, 0, 0};
  const int mpris = 2;
  // zmfwrtblmesh: faces of colour 0 or 1 that are live; live tetrahedra, then the collapsed
  // prisms.
  {
    const std::vector<int> tri = {1, 2, 3, 0, 4, 5, 6, 0, -1, 2, 3, 0};
    const std::vector<int> ref = {1, 2, 3}, colfa = {1, 2, 0};
    std::vector<int> tets = l.intmat;
    tets[4] = 0;  // tetrahedron 2 deleted
    const int three = 3;
    const std::string path = fresh("blmesh.meshb");
    capture_stdout([&] {
      zmfwrtblmesh(path.c_str(), &l.mpoin, &mpris, &l.melem, &three, l.coord.data(), pris.data(),
                   tets.data(), tri.data(), ref.data(), colfa.data(), len_of(path));
    });
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, T, K, Y, P}));
    EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 1}}));
    EXPECT_EQ(b.of(K), (Rows{{1, 2, 3, 4, 0}, {3, 4, 5, 6, 0}, {2, 3, 4, 5, 0}}));
    EXPECT_TRUE(b.of(Y).empty());
    EXPECT_EQ(b.of(P), (Rows{{1, 2, 3, 4, 5, 6, 2}}));
  }
  // zmfwrtblprisfa: the faces of surfaces without layers, then the prism tops, renumbered in
  // order of first use with the old numbers as references.
  {
    const std::vector<int> tri = {1, 2, 3, 0, 2, 6, 3, 0};
    const std::vector<int> ref = {1, 2}, layered = {1, 0};
    const int two = 2, nsurf = 2;
    const std::string path = fresh("prisfa.meshb");
    const std::string out = capture_stdout([&] {
      zmfwrtblprisfa(path.c_str(), &l.mpoin, &mpris, &two, l.coord.data(), pris.data(), tri.data(),
                     ref.data(), &nsurf, layered.data(), nullptr, len_of(path));
    });
    EXPECT_NE(out.find(" NbrFac 2 \n"), std::string::npos) << out;
    const Back b = read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{V, T}));
    EXPECT_EQ(col_ref(b.of(V)), (std::vector<double>{2, 6, 3, 4, 5}));
    EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 2}, {4, 5, 2, 3}}));
  }
}

TEST(LayerDumps, CoordinatesOfTheLayerInThreeFiles) {
  Layer l;
  const int dim = 3, nfabo = 1, nplay = 2, nedgbl = 1;
  const std::vector<int> info = {1, 2, 1, 1, 0, 0, 0, 0, 0, 2, 2, 1, 2, 0, 0, 0, 0, 0};
  const std::vector<double> blcoo = {0, 0, 5, 1, 0, 5};
  const std::vector<int> edges = {1, 2}, point = {1, 2, 0, 0, 0, 0};
  const std::vector<int> front = {1, 2, 1, 0};
  const std::vector<double> fqual = {1, 2, 3, 4, 5, 6};
  const std::string base = fresh("coo");
  capture_stdout([&] {
    EXPECT_EQ(
        zmfwrtblcoo(base.c_str(), &dim, &l.mpoin, &l.mface, &nfabo, l.coord.data(), nullptr,
                    l.bface.data(), l.lfasu.data(), front.data(), &nplay, info.data(), blcoo.data(),
                    &nedgbl, edges.data(), point.data(), fqual.data(), len_of(base)),
        DRAVIK_WRITE_OK);
  });
  const Back m = read_back(base + ".meshb");
  EXPECT_EQ(m.order, (std::vector<int>{V, T, E}));
  EXPECT_EQ(m.of(V).size(), 8u);
  EXPECT_EQ(m.of(E), (Rows{{1, 7, 1}, {2, 8, 1}, {7, 8, 0}, {1, 2, 2}}));
  const Back f = read_back(base + ".surf.meshb");
  EXPECT_EQ(f.of(V), (Rows{{0, 0, 5, 0}, {1, 0, 5, 0}}));
  EXPECT_EQ(f.of(T), (Rows{{1, 2, 1, 0}}));
  int ver = 0, d = 0;
  const int64_t h = ZmfOpenMesh((base + ".solb").c_str(), ZmfRead, &ver, &d);
  ASSERT_NE(h, 0);
  int nfld = 0, size = 0, kinds[2] = {};
  EXPECT_EQ(ZmfStatKwd(h, ZmfSolAtVertices, &nfld, &size, kinds), 8);
  ZmfGotoKwd(h, ZmfSolAtVertices);
  std::vector<double> q;
  for (int i = 0; i < 8; ++i) {
    double v = -1;
    ZmfGetLin(h, ZmfSolAtVertices, &v);
    q.push_back(v);
  }
  ZmfCloseMesh(h);
  EXPECT_EQ(q, (std::vector<double>{1, 2, 3, 4, 5, 6, 0, 0}));
}

}  // namespace
}  // namespace layer_dumps_test
