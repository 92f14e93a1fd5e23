// The diagnostic dumps read back through trellio: sections in order, declared counts matching
// the lines, references and extra points as the dumps define them, progress lines byte for
// byte, the names the dumps build, and the caller state they touch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/dumps/ball_dumps.h"
#include "core/dumps/creation_dumps.h"
#include "core/dumps/location_dumps.h"
#include "core/dumps/patch_dumps.h"
#include "core/dumps/prism_dumps.h"
#include "core/dumps/surface_dumps.h"
#include "core/dumps/volume_dumps.h"
#include "core/dumps/walk_dumps.h"
#include "core/io/writer_frame.h"
#include "core/kernel/layers/layer_dumps/layer_dumps.h"
#include "dump_readback.h"
#include "mesh_fixtures.h"
#include "trellio/trellio.h"

namespace diagnostic_dumps_test {

namespace {

using dravik::test::capture_stdout;
using dump_test::Back;
using dump_test::read_back;
using dump_test::Rows;

std::string path_of(const std::string& leaf) { return dravik::test::temp_dir() + "/" + leaf; }
int len_of(const std::string& s) { return static_cast<int>(s.size()); }

constexpr int V = ZmfVertices, E = ZmfEdges, T = ZmfTriangles, Q = ZmfQuadrilaterals,
              K = ZmfTetrahedra, Y = ZmfPyramids, P = ZmfPrisms, C = ZmfCorners,
              R = ZmfRequiredVertices, N = ZmfNormals, NV = ZmfNormalAtVertices;

// A surface of four triangles around vertex 1, with boundary rows in vertex order: vertex 1 a
// line point, 2 and 4 surface points, 3 a line end, 5 a required vertex.
struct Patch {
  int ndimn = 3, mpoin = 5, mface = 4;
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0.5, 1, 0, -0.5, 1, 0.25, -1, 0, 0.5};
  std::vector<int> bface = {1, 2, 3, 0, 1, 3, 4, 0, 1, 4, 5, 0, 2, 4, 5, 0};
  std::vector<int> lfasu = {11, 12, 13, 14};
  std::vector<int> bconi = {1, 0, 0, 1, 7, 0, 2, 0,  0, 2, 11, 0, 3,  0, 0,
                            0, 8, 0, 4, 0, 0, 2, 12, 0, 5, 0,  0, -1, 9, 0};
  std::vector<double> bconr = {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                               1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
  std::vector<int> lpoib = {1, 2, 3, 4, 5};
  std::vector<int> colpoi = {1, 1, 0, 1, 2};
};

// The unit cube cut into 6 (n = 1) or 48 (n = 2) tetrahedra, with its neighbours found by
// brute force: across face k (opposite vertex k) the tetrahedron holding the other three
// vertices, else minus the boundary triangle made of them.
struct Cube {
  dravik::test::KernelMesh m;
  std::vector<int> esuel;
  explicit Cube(int n) : m(dravik::test::make_cube(n)) {
    esuel.assign(4 * m.nelem, 0);
    for (int i = 1; i <= m.nelem; ++i)
      for (int k = 1; k <= 4; ++k) {
        std::set<int> face;
        for (int j = 1; j <= 4; ++j)
          if (j != k) face.insert(m.tet(j, i));
        int found = 0;
        for (int o = 1; o <= m.nelem && found == 0; ++o) {
          if (o == i) continue;
          int shared = 0;
          for (int j = 1; j <= 4; ++j) shared += face.count(m.tet(j, o));
          if (shared == 3) found = o;
        }
        for (int f = 1; f <= m.nface && found == 0; ++f)
          if (face == std::set<int>{m.face(1, f), m.face(2, f), m.face(3, f)}) found = -f;
        esuel[4 * (i - 1) + k - 1] = found;
      }
  }
};

// One dump: the call on a fresh path, what it printed and the file read back.
struct Dumped {
  std::string path, out;
  int rc = -1;
  Back back;
};

Dumped run(const std::string& leaf, const std::function<int(const char*, int)>& write) {
  Dumped r;
  r.path = path_of(leaf);
  std::remove(r.path.c_str());
  r.out = capture_stdout([&] { r.rc = write(r.path.c_str(), len_of(r.path)); });
  r.back = read_back(r.path);
  return r;
}

std::vector<double> col(const Rows& rows, size_t j) {
  std::vector<double> out;
  for (const auto& r : rows) out.push_back(r.at(j));
  return out;
}

// ---- Sections and contents, one row a dump and an edge case ----

struct Case {
  const char* what;
  std::function<Dumped()> go;
  std::vector<int> order;
  std::function<void(const Back&)> check;
};

class DumpSections : public ::testing::TestWithParam<int> {};

std::vector<Case> cases() {
  static Patch s;
  static Cube c1(1);
  auto& m = c1.m;
  static const int np = s.mpoin, nf = s.mface, dim = 3;
  static const double cor[3] = {9, 8, 7}, prj[3] = {1, 2, 3}, nrm[3] = {0, 0, 2};
  std::vector<Case> t;

  t.push_back({"ballfr: a line edge shared by two listed triangles is written twice",
               [] {
                 const int nl = 2, list[2] = {1, 2};
                 return run("ballfr.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballfr(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                          s.lfasu.data(), s.bconi.data(), s.lpoib.data(), &nl, list,
                                          l);
                 });
               },
               {V, T, E},
               [](const Back& b) {
                 EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 11}, {1, 3, 4, 12}}));
                 // Side (1, 3) joins a line point and a line end; its reference is the line of
                 // its second end.
                 EXPECT_EQ(b.of(E), (Rows{{1, 3, 8}, {1, 3, 8}}));
               }});
  t.push_back({"ballfr: a patch without a line edge has no Edges keyword",
               [] {
                 const int nl = 1, list[1] = {4};
                 return run("ballfr0.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballfr(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                          s.lfasu.data(), s.bconi.data(), s.lpoib.data(), &nl, list,
                                          l);
                 });
               },
               {V, T},
               [](const Back& b) {
                 EXPECT_EQ(b.of(T), (Rows{{2, 4, 5, 14}}));
               }});
  t.push_back({"lfabox: eight box corners after the vertices and the twelve box edges",
               [] {
                 const int nl = 0;
                 const double lo[3] = {-1, -2, -3}, hi[3] = {4, 5, 6};
                 return run("box.meshb", [&](const char* n, int l) {
                   return zmfwrtmshlfabox(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                          s.lfasu.data(), &nl, nullptr, lo, hi, l);
                 });
               },
               {V, T, E},
               [](const Back& b) {
                 ASSERT_EQ(b.of(V).size(), 13u);
                 EXPECT_EQ(b.of(V)[5], (std::vector<double>{-1, -2, -3, 0}));
                 EXPECT_EQ(b.of(V)[7], (std::vector<double>{4, 5, -3, 0}));
                 EXPECT_EQ(b.of(V)[12], (std::vector<double>{-1, 5, 6, 0}));
                 EXPECT_TRUE(b.of(T).empty());
                 ASSERT_EQ(b.of(E).size(), 12u);
                 EXPECT_EQ(b.of(E)[0], (std::vector<double>{6, 7, 1}));
                 EXPECT_EQ(b.of(E)[11], (std::vector<double>{9, 13, 1}));
               }});
  t.push_back({"ballcolnor: negative list entries are skipped and not declared",
               [] {
                 const int nl = 3, list[3] = {4, -7, 6};
                 const int i1 = 1, i2 = 8;
                 std::vector<int> col = {10, 20, 30, 40, 50, 60};
                 return run("ballsearch.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballcolnor(n, &dim, &m.npoin, m.coord.data(), m.im(), &nl, list,
                                              col.data(), &i1, &i2, l);
                 });
               },
               {V, K, N, NV},
               [](const Back& b) {
                 ASSERT_EQ(b.of(K).size(), 2u);
                 EXPECT_EQ(col(b.of(K), 4), (std::vector<double>{40, 60}));
                 EXPECT_EQ(b.of(K)[0][0], m.tet(1, 4));
                 EXPECT_EQ(b.of(N), (Rows{{1, 1, 1}}));  // (1,1,1) - (0,0,0)
                 EXPECT_EQ(b.of(NV), (Rows{{1, 1}}));
               }});
  t.push_back({"ball3: absolute vertex numbers, the list position as reference",
               [] {
                 const int nl = 2, list[2] = {2, 5}, ip = 3;
                 std::vector<double> xyz(m.coord);
                 xyz.insert(xyz.end(), {0.5, 0.5, 0.5});
                 std::vector<int> tets(m.intmat);
                 tets[4 * 4 + 1] = -tets[4 * 4 + 1];  // a sign the kernel put on tetrahedron 5
                 return run("ball.meshb", [&](const char* n, int l) {
                   return zmfwrtmshball3(n, &dim, &m.npoin, &ip, xyz.data(), tets.data(), &nl, list,
                                         l);
                 });
               },
               {V, K, C, E},
               [](const Back& b) {
                 ASSERT_EQ(b.of(V).size(), 9u);
                 EXPECT_EQ(b.of(V)[8], (std::vector<double>{0.5, 0.5, 0.5, 0}));
                 EXPECT_EQ(b.of(K), (Rows{{double(m.tet(1, 2)), double(m.tet(2, 2)),
                                           double(m.tet(3, 2)), double(m.tet(4, 2)), 1},
                                          {double(m.tet(1, 5)), double(m.tet(2, 5)),
                                           double(m.tet(3, 5)), double(m.tet(4, 5)), 2}}));
                 EXPECT_EQ(b.of(C), (Rows{{9}}));
                 EXPECT_EQ(b.of(E), (Rows{{3, 9, 0}}));
               }});
  t.push_back({"ballcolv: volume 0 or less (or not a number) gives reference 1",
               [] {
                 const int nl = 4, list[4] = {1, 2, 3, 4};
                 std::vector<double> vol = {1.0, 0.0, -2.0, NAN, 1, 1};
                 return run("ballv.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballcolv(n, &dim, &m.npoin, m.coord.data(), m.im(), &nl, list,
                                            vol.data(), l);
                 });
               },
               {V, K},
               [](const Back& b) {
                 EXPECT_EQ(col(b.of(K), 4), (std::vector<double>{0, 1, 1, 1}));
               }});
  t.push_back({"ballbl: three edges between the extra point and the pair",
               [] {
                 const int nl = 0, i1 = 2, i2 = 7;
                 std::vector<double> xyz(m.coord);
                 xyz.insert(xyz.end(), {2, 2, 2});
                 return run("ballbl.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballbl(n, &dim, &m.npoin, xyz.data(), m.im(), &nl, nullptr, &i1,
                                          &i2, l);
                 });
               },
               {V, K, C, E},
               [](const Back& b) {
                 EXPECT_TRUE(b.of(K).empty());  // declared, with 0 lines
                 EXPECT_EQ(b.of(E), (Rows{{9, 7, 0}, {2, 7, 1}, {2, 9, 2}}));
               }});
  t.push_back({"ballfredg: the points of cor are corners, rows of three as triangles",
               [] {
                 const int nl = 2, list[2] = {3, 1}, nc = 2, i1 = 1, i2 = 2;
                 const int tri3[9] = {1, -2, 3, 4, 5, 6, 7, 8, 9};
                 const double pts[6] = {5, 5, 5, 6, 6, 6};
                 return run("shellfr.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballfredg(n, &dim, &np, s.coord.data(), &i1, &i2, tri3, &nl,
                                             list, &nc, pts, l);
                 });
               },
               {V, T, E, C},
               [](const Back& b) {
                 ASSERT_EQ(b.of(V).size(), 7u);
                 EXPECT_EQ(b.of(V)[6], (std::vector<double>{6, 6, 6, 0}));
                 EXPECT_EQ(b.of(T), (Rows{{7, 8, 9, 1}, {1, 2, 3, 2}}));
                 EXPECT_EQ(b.of(C), (Rows{{6}, {7}}));
               }});
  t.push_back({"lineline: six points after the vertices, joined in pairs",
               [] {
                 const int nl = 1, list[1] = {3};
                 const double x1[3] = {0, 0, 0}, u[3] = {1, 0, 0}, k = 3, x2[3] = {1, 1, 1},
                              v[3] = {0, 0, -1}, p[3] = {7, 7, 7}, q[3] = {8, 8, 8};
                 return run("ll.meshb", [&](const char* n, int l) {
                   return zmfwrtmshlineline(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                            s.lfasu.data(), s.bconi.data(), s.lpoib.data(), &nl,
                                            list, x1, u, &k, x2, v, p, q, l);
                 });
               },
               {V, T, E},
               [](const Back& b) {
                 ASSERT_EQ(b.of(V).size(), 11u);
                 EXPECT_EQ(b.of(V)[6], (std::vector<double>{3, 0, 0, 0}));  // x1 + 3 u
                 EXPECT_EQ(b.of(V)[8], (std::vector<double>{1, 1, 0, 0}));  // x2 + v
                 EXPECT_EQ(b.of(E), (Rows{{6, 7, 0}, {8, 9, 1}, {10, 11, 2}}));
                 EXPECT_EQ(b.of(T), (Rows{{1, 4, 5, 13}}));
               }});
  t.push_back({"intertet: sixteen points and no mesh vertex",
               [] {
                 const int tet[4] = {2, 3, 4, 5};
                 const double coor[3] = {0, 0, 0}, coop[3] = {0, 0, 1}, nor[3] = {0, 0, 1};
                 const double inted[6] = {1, 2, 3, 4, 5, 6}, intfa[4] = {-1, -2, -3, -4};
                 return run("it.meshb", [&](const char* n, int l) {
                   return zmfwrtmshintertet(n, &dim, &np, s.coord.data(), tet, coor, coop, nor,
                                            inted, intfa, l);
                 });
               },
               {V, K, E, R, C},
               [](const Back& b) {
                 ASSERT_EQ(b.of(V).size(), 16u);
                 EXPECT_EQ(col(b.of(V), 3),
                           (std::vector<double>{1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4}));
                 EXPECT_EQ(b.of(V)[2], (std::vector<double>{1, 0, 0, 2}));  // vertex 2
                 EXPECT_EQ(b.of(V)[11], (std::vector<double>{0, 0, 6, 3}));
                 EXPECT_EQ(b.of(V)[15], (std::vector<double>{0, 0, -4, 4}));
                 EXPECT_EQ(b.of(K), (Rows{{3, 4, 5, 6, 0}}));
                 EXPECT_EQ(b.of(R).size(), 10u);
               }});
  t.push_back({"lineplane: the point on the segment at t",
               [] {
                 const int ip = 2, tri[4] = {3, 4, 5, 0};
                 const double coop[3] = {3, 0, 0}, tt = 0.25;
                 return run("lp.meshb", [&](const char* n, int l) {
                   return zmfwrtlineplane(n, &dim, s.coord.data(), &ip, coop, tri, &tt, l);
                 });
               },
               {V, T, C, E},
               [](const Back& b) {
                 ASSERT_EQ(b.of(V).size(), 6u);
                 EXPECT_EQ(b.of(V)[5], (std::vector<double>{1.5, 0, 0, 0}));
                 EXPECT_EQ(b.of(T), (Rows{{3, 4, 5, 0}}));
               }});
  t.push_back({"surflen: an empty Edges section when both lists are empty",
               [] {
                 const int none = 0;
                 return run("len0.meshb", [&](const char* n, int l) {
                   return zmfwrtmshsurflen(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                           s.lfasu.data(), &none, &none, nullptr, nullptr, l);
                 });
               },
               {V, T, E},
               [](const Back& b) { EXPECT_TRUE(b.of(E).empty()); }});
  t.push_back({"surflen: long sides reference 1, short ones 2",
               [] {
                 const int nlo = 1, nsh = 2, lo[2] = {2, 1}, sh[4] = {1, 3, 4, 2};
                 return run("len.meshb", [&](const char* n, int l) {
                   return zmfwrtmshsurflen(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                           s.lfasu.data(), &nlo, &nsh, lo, sh, l);
                 });
               },
               {V, T, E},
               [](const Back& b) {
                 // Side 1 of (1,3,4) is (3,4); side 3 of (1,2,3) is (1,2); side 2 of (2,4,5) is
                 // (5,2).
                 EXPECT_EQ(b.of(E), (Rows{{3, 4, 1}, {1, 2, 2}, {5, 2, 2}}));
               }});
  t.push_back({"mshbak: no list gives no Edges, one required vertex, empty Corners",
               [] {
                 const int nl = 0;
                 return run("bak.meshb", [&](const char* n, int l) {
                   return zmfwrtmshbak(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                       s.lfasu.data(), cor, &nl, nullptr, l);
                 });
               },
               {V, T, R, C},
               [](const Back& b) {
                 EXPECT_EQ(b.of(V).back(), (std::vector<double>{9, 8, 7, 0}));
                 EXPECT_EQ(b.of(R), (Rows{{6}}));
                 EXPECT_TRUE(b.of(C).empty());
               }});
  t.push_back({"bakfndnrm: cor, prj and cor + norm after the vertices",
               [] {
                 return run("fnd.meshb", [&](const char* n, int l) {
                   return zmfwrtmshbakfndnrm(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                             s.lfasu.data(), cor, nrm, prj, l);
                 });
               },
               {V, T, R, C, E},
               [](const Back& b) {
                 ASSERT_EQ(b.of(V).size(), 8u);
                 EXPECT_EQ(b.of(V)[7], (std::vector<double>{9, 8, 9, 0}));
                 EXPECT_EQ(b.of(E), (Rows{{6, 8, 1}}));
                 EXPECT_EQ(b.of(C), (Rows{{7}}));
               }});
  t.push_back({"bakfnd: the name as it arrives, cor and prj after the vertices",
               [] {
                 return run("germ.meshb", [&](const char* n, int l) {
                   return zmfwrtmshbakfnd(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                          s.lfasu.data(), cor, prj, l);
                 });
               },
               {V, T, R, C},
               [](const Back& b) {
                 ASSERT_EQ(b.of(V).size(), 7u);
                 EXPECT_EQ(b.of(V)[6], (std::vector<double>{1, 2, 3, 0}));
                 EXPECT_EQ(b.of(R), (Rows{{6}}));
                 EXPECT_EQ(b.of(C), (Rows{{6}, {7}}));
               }});
  t.push_back({"ballfrmov: rows of intmat as triangles with the row's reference",
               [] {
                 const int nl = 2, list[2] = {2, 1}, i1 = 3, i2 = 5;
                 const int rows[8] = {1, -2, 3, 9, 4, 5, -6, 9};
                 const int ref[2] = {31, 32};
                 return run("ballfr3.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballfrmov(n, &dim, &np, s.coord.data(), &i1, &i2, rows, ref, &nl,
                                             list, l);
                 });
               },
               {V, T, E, C},
               [](const Back& b) {
                 EXPECT_EQ(b.of(T), (Rows{{4, 5, 6, 32}, {1, 2, 3, 31}}));
                 EXPECT_EQ(b.of(E), (Rows{{3, 5, 0}}));
                 EXPECT_EQ(b.of(C), (Rows{{3}, {5}}));
               }});
  t.push_back({"ballfrmovtyp: the list position's type as reference, no corners",
               [] {
                 const int nl = 2, list[2] = {2, 1}, i1 = 3, i2 = 5;
                 const int rows[8] = {1, 2, 3, 9, 4, 5, 6, 9}, typ[2] = {7, 8};
                 return run("typ.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballfrmovtyp(n, &dim, &np, s.coord.data(), &i1, &i2, rows, typ,
                                                &nl, list, l);
                 });
               },
               {V, T, E},
               [](const Back& b) {
                 EXPECT_EQ(b.of(T), (Rows{{4, 5, 6, 7}, {1, 2, 3, 8}}));
               }});
  t.push_back({"ballmovfr and ballmovcol: the moved point joined to its vertex",
               [] {
                 const int nl = 1, list[1] = {3}, ip = 2;
                 const std::vector<int> tri = {1, -4, 5, 0, 2, 3, 4, 0, -1, -2, -3, 0};
                 return run("movfr.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballmovfr(n, &dim, &np, s.coord.data(), tri.data(), &nl, list,
                                             &ip, cor, l);
                 });
               },
               {V, T, C, E},
               [](const Back& b) {
                 EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 0}}));
                 EXPECT_EQ(b.of(E), (Rows{{2, 6, 0}}));
                 EXPECT_EQ(b.of(V)[5], (std::vector<double>{9, 8, 7, 0}));
               }});
  t.push_back({"ballmovcol: the tetrahedra with their colours",
               [] {
                 const int nl = 2, list[2] = {6, 1}, ip = 8;
                 std::vector<int> colour = {11, 12, 13, 14, 15, 16};
                 return run("movcol.meshb", [&](const char* n, int l) {
                   return zmfwrtmshballmovcol(n, &dim, &m.npoin, m.coord.data(), m.im(),
                                              colour.data(), &nl, list, &ip, cor, l);
                 });
               },
               {V, K, C, E},
               [](const Back& b) {
                 EXPECT_EQ(col(b.of(K), 4), (std::vector<double>{16, 11}));
                 EXPECT_EQ(b.of(E), (Rows{{8, 9, 0}}));
               }});
  t.push_back(
      {"steiner3: tetrahedra, then triangles, the two points as corners",
       [] {
         const int ne = 1, el[1] = {2}, nft = 2, fl[2] = {4, 1}, ps = 3, pv = 7;
         return run("steiner.meshb", [&](const char* n, int l) {
           return zmfwrtmshsteiner3(n, &dim, &m.npoin, m.coord.data(), m.im(), m.bf(),
                                    m.lfasu.data(), &ne, el, &nft, fl, &ps, &pv, l);
         });
       },
       {V, K, T, C, E},
       [](const Back& b) {
         EXPECT_EQ(b.of(K).size(), 1u);
         EXPECT_EQ(col(b.of(T), 3), (std::vector<double>{double(m.lfasu[3]), double(m.lfasu[0])}));
         EXPECT_EQ(b.of(C), (Rows{{3}, {7}}));
         EXPECT_EQ(b.of(E), (Rows{{3, 7, 0}}));
       }});
  t.push_back({"msh3 and msh32: caller references, then the edges",
               [] {
                 std::vector<int> vref = {1, 2, 3, 4, 5, 6, 7, 8}, tref = {9, 8, 7, 6, 5, 4};
                 Dumped r = run("msh3.meshb", [&](const char* n, int l) {
                   return zmfwrtmsh3(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(),
                                     vref.data(), m.im(), tref.data(), m.bf(), m.lfasu.data(), l);
                 });
                 EXPECT_EQ(r.back.order, (std::vector<int>{V, T, K}));
                 EXPECT_EQ(col(r.back.of(V), 3), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
                 EXPECT_EQ(col(r.back.of(K), 4), (std::vector<double>{9, 8, 7, 6, 5, 4}));
                 const int ne = 2, edges[4] = {1, 8, 2, 7};
                 return run("msh32.meshb", [&](const char* n, int l) {
                   return zmfwrtmsh32(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(),
                                      m.bf(), m.lfasu.data(), &ne, edges, l);
                 });
               },
               {V, T, K, E},
               [](const Back& b) {
                 EXPECT_EQ(b.of(E), (Rows{{1, 8, 0}, {2, 7, 0}}));
                 EXPECT_EQ(col(b.of(K), 4), std::vector<double>(6, 0));
               }});
  t.push_back({"msh63: triangle rows of three integers",
               [] {
                 const std::vector<int> tri = {1, 2, 3, 2, 3, 4}, ref = {5, 6};
                 std::vector<int> colour(6, 2);
                 const int two = 2;
                 return run("msh63.meshb", [&](const char* n, int l) {
                   return zmfwrtmsh63(n, &dim, &m.npoin, &m.nelem, &two, m.coord.data(), m.im(),
                                      colour.data(), tri.data(), ref.data(), l);
                 });
               },
               {V, T, K},
               [](const Back& b) {
                 EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 5}, {2, 3, 4, 6}}));
                 EXPECT_EQ(col(b.of(K), 4), std::vector<double>(6, 2));
               }});
  t.push_back({"vbak: the tetrahedra between the triangles and the located point",
               [] {
                 const int nl = 2, list[2] = {4, 2};
                 return run("vbak.meshb", [&](const char* n, int l) {
                   return zmfwrtmshvbak(n, &dim, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
                                        m.bf(), m.lfasu.data(), m.im(), cor, &nl, list, l);
                 });
               },
               {V, T, K, E, R, C},
               [](const Back& b) {
                 EXPECT_EQ(b.of(K).size(), 6u);
                 EXPECT_EQ(b.of(E), (Rows{{9, 4, 100}}));
                 EXPECT_EQ(b.of(C), (Rows{{4}, {2}}));
               }});
  t.push_back({"bak2: the listed triangles with reference 10000",
               [] {
                 const int nl = 2, list[2] = {3, 1};
                 return run("bak2.meshb", [&](const char* n, int l) {
                   return zmfwrtmshbak2(n, &dim, &np, &nf, s.coord.data(), s.bface.data(),
                                        s.lfasu.data(), cor, &nl, list, l);
                 });
               },
               {V, T, R},
               [](const Back& b) {
                 EXPECT_EQ(b.of(T), (Rows{{1, 4, 5, 10000}, {1, 2, 3, 10000}}));
               }});
  t.push_back({"mshsurf: the fourth entry of a row is its reference",
               [] {
                 std::vector<int> tri = {1, 2, 3, 21, 2, 4, 5, 22};
                 const int two = 2;
                 return run("surf.meshb", [&](const char* n, int l) {
                   return zmfwrtmshsurf(n, &dim, &np, &two, s.coord.data(), tri.data(), l);
                 });
               },
               {V, T},
               [](const Back& b) {
                 EXPECT_EQ(b.of(T), (Rows{{1, 2, 3, 21}, {2, 4, 5, 22}}));
               }});
  t.push_back({"msh_edg_l: one edge per germ, the germ's slot as reference",
               [] {
                 const int np0 = 8;
                 std::vector<int> germ(6 * 8, 0);
                 germ[6 * 1 + 0] = 5;  // vertex 2, slot 1
                 germ[6 * 1 + 3] = 6;  // vertex 2, slot 4
                 germ[6 * 6 + 1] = 1;  // vertex 7, slot 2
                 const int all = 0;
                 return run("edgl.meshb", [&](const char* n, int l) {
                   return zmfwrtmsh_edg_l(n, &dim, &m.npoin, &np0, &m.nelem, &m.nface,
                                          m.coord.data(), germ.data(), m.im(), m.im(), m.bf(),
                                          m.lfasu.data(), &all, l);
                 });
               },
               {V, T, K, C, E},
               [](const Back& b) {
                 EXPECT_TRUE(b.of(C).empty());
                 EXPECT_EQ(b.of(E), (Rows{{2, 5, 0}, {2, 6, 3}, {7, 1, 1}}));
               }});
  t.push_back({"msh_edg: no new vertex declares Corners and Edges with 0 lines",
               [] {
                 std::vector<int> germ(8, 0);
                 const int all = 0;
                 return run("edg.meshb", [&](const char* n, int l) {
                   return zmfwrtmsh_edg(n, &dim, &m.npoin, &m.npoin, &m.nelem, &m.nface,
                                        m.coord.data(), germ.data(), m.im(), m.im(), m.bf(),
                                        m.lfasu.data(), &all, l);
                 });
               },
               {V, T, K, C, E},
               [](const Back& b) {
                 EXPECT_TRUE(b.of(C).empty());
                 EXPECT_TRUE(b.of(E).empty());
               }});
  t.push_back({"mshneg: volume exactly 0 gives reference 1; no triangles",
               [] {
                 std::vector<double> vol = {1, 0, -1, 2, 3, 4};
                 return run("neg.meshb", [&](const char* n, int l) {
                   return zmfwrtmshneg(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(),
                                       m.im(), vol.data(), m.bf(), l);
                 });
               },
               {V, K},
               [](const Back& b) {
                 EXPECT_EQ(col(b.of(K), 4), (std::vector<double>{0, 1, 1, 0, 0, 0}));
               }});
  t.push_back({"msh4: a vector per vertex as Normals, paired with itself",
               [] {
                 std::vector<double> gra(24);
                 for (int k = 0; k < 24; ++k) gra[k] = k;
                 return run("msh4.meshb", [&](const char* n, int l) {
                   return zmfwrtmsh4(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(),
                                     m.bf(), m.lfasu.data(), gra.data(), l);
                 });
               },
               {V, T, K, N, NV},
               [](const Back& b) {
                 ASSERT_EQ(b.of(N).size(), 8u);
                 EXPECT_EQ(b.of(N)[7], (std::vector<double>{21, 22, 23}));
                 EXPECT_EQ(b.of(NV)[5], (std::vector<double>{6, 6}));
               }});
  t.push_back({"topoitf: a face between two interface tetrahedra is written twice",
               [] {
                 std::vector<int> topo(8, 0);
                 // Every tetrahedron holds the diagonal (1, 8): faces (1, 2, 8) and (1, 4, 8) lie
                 // between two of them.
                 for (int v : {1, 2, 4, 8}) topo[v - 1] = 3;
                 const int id = 3;
                 return run("topo.meshb", [&](const char* n, int l) {
                   return zmfwrtmshtopoitf(n, &dim, &m.npoin, &m.nelem, &m.nface, &id,
                                           m.coord.data(), topo.data(), m.im(), m.bf(),
                                           m.lfasu.data(), l);
                 });
               },
               {V, T},
               [](const Back& b) {
                 // Brute force: every face of every tetrahedron with its three vertices in the set.
                 std::multiset<std::set<int>> want, got;
                 for (int e = 1; e <= m.nelem; ++e)
                   for (int k = 1; k <= 4; ++k) {
                     std::set<int> f;
                     for (int j = 1; j <= 4; ++j)
                       if (j != k) f.insert(m.tet(j, e));
                     bool in = true;
                     for (int v : f) in = in && (v == 1 || v == 2 || v == 4 || v == 8);
                     if (in) want.insert(f);
                   }
                 for (const auto& r : b.of(T)) {
                   got.insert({int(r[0]), int(r[1]), int(r[2])});
                   EXPECT_EQ(r[3], 1);
                 }
                 EXPECT_EQ(got, want);
                 EXPECT_EQ(got.count({1, 2, 8}), 2u);  // between the two tetrahedra around it
               }});
  t.push_back({"path: walk entries of 0 are skipped, the step as reference",
               [] {
                 const int nv = 3, walk[3] = {5, 0, 2}, ip = 4;
                 const double coop[3] = {0.2, 0.2, 0.2};
                 Dumped r = run("walk", [&](const char* n, int l) {
                   return zmfwrtpath(n, &dim, &m.npoin, &m.nelem, m.coord.data(), coop, m.im(), &ip,
                                     &nv, walk, l);
                 });
                 r.back = read_back(r.path + ".meshb");
                 return r;
               },
               {V, K, C, E},
               [](const Back& b) {
                 ASSERT_EQ(b.of(K).size(), 2u);
                 EXPECT_EQ(b.of(K)[0],
                           (std::vector<double>{double(m.tet(1, 5)), double(m.tet(2, 5)),
                                                double(m.tet(3, 5)), double(m.tet(4, 5)), 0}));
                 EXPECT_EQ(b.of(K)[1][4], 2);
                 EXPECT_EQ(b.of(E), (Rows{{4, 9, 0}}));
               }});
  t.push_back({"path2: the visited faces with the step as reference",
               [] {
                 const int nv = 2, walk[2] = {7, 3}, ip = 4;
                 const double coop[3] = {0.2, 0.2, 0.2};
                 Dumped r = run("walk2", [&](const char* n, int l) {
                   return zmfwrtpath2(n, &dim, &m.npoin, &m.nelem, m.coord.data(), coop, m.bf(),
                                      &ip, &nv, walk, l);
                 });
                 r.back = read_back(r.path + ".meshb");
                 return r;
               },
               {V, T, C, E},
               [](const Back& b) {
                 EXPECT_EQ(col(b.of(T), 3), (std::vector<double>{0, 1}));
                 EXPECT_EQ(b.of(T)[0][0], m.face(1, 7));
                 EXPECT_EQ(b.of(E), (Rows{{4, 9, 0}}));
               }});
  t.push_back(
      {"dlin: four vertices, two edges, one corner",
       [] {
         const double a[3] = {0, 0, 0}, bb[3] = {1, 0, 0}, p[3] = {0.5, 1, 0}, pn[3] = {0.5, 0, 0};
         return run("dlin.meshb",
                    [&](const char* n, int l) { return zmfwrtdlin(n, p, a, bb, pn, l); });
       },
       {V, E, C},
       [](const Back& b) {
         EXPECT_EQ(b.of(V).size(), 4u);
         EXPECT_EQ(b.of(E), (Rows{{2, 3, 0}, {1, 4, 1}}));
         EXPECT_EQ(b.of(C), (Rows{{4}}));
       }});
  t.push_back({"1lin: consecutive vertices of the line as edges",
               [] {
                 const int d1[4] = {2, 4, 0, 0}, d2[5] = {9, 3, 1, 5, 9};
                 return run("lin.meshb", [&](const char* n, int l) {
                   return zmfwrt1lin(n, &dim, &np, s.coord.data(), d1, d2, l);
                 });
               },
               {V, E},
               [](const Back& b) {
                 EXPECT_EQ(b.of(E), (Rows{{3, 1, 0}, {1, 5, 0}}));
               }});
  t.push_back({"1lin: a line starting before position 1 has no edge",
               [] {
                 const int d1[4] = {0, 2, 7, 8}, d2[3] = {1, 2, 3};
                 return run("lin0.meshb", [&](const char* n, int l) {
                   return zmfwrt1lin(n, &dim, &np, s.coord.data(), d1, d2 + 1, l);
                 });
               },
               {V, E},
               [](const Back& b) {
                 EXPECT_EQ(b.of(V).size(), size_t(np));
                 EXPECT_TRUE(b.of(E).empty());
               }});
  return t;
}

TEST_P(DumpSections, ReadBackInOrder) {
  const Case c = cases()[GetParam()];
  SCOPED_TRACE(c.what);
  const Dumped r = c.go();
  ASSERT_EQ(r.rc, DRAVIK_WRITE_OK) << r.out;
  if (c.order.empty()) return;
  ASSERT_TRUE(r.back.opened) << r.path;
  EXPECT_EQ(r.back.ver, 2);
  EXPECT_EQ(r.back.dim, 3);
  EXPECT_EQ(r.back.order, c.order);
  if (c.check) c.check(r.back);
}

INSTANTIATE_TEST_SUITE_P(Dumps, DumpSections,
                         ::testing::Range(0, static_cast<int>(cases().size())));

// ---- The coloured region of zmfwrtmsh8 and the metric of zmfwrtmetmov ----

TEST(VolumeDumpsRegion, UncolouredInteriorTetrahedronShowsItsFourFaces) {
  Cube c(2);
  auto& m = c.m;
  // A tetrahedron whose four neighbours are tetrahedra, found by brute force.
  int inner = 0;
  for (int e = 1; e <= m.nelem && inner == 0; ++e) {
    bool all = true;
    for (int k = 0; k < 4; ++k) all = all && c.esuel[4 * (e - 1) + k] > 0;
    if (all) inner = e;
  }
  ASSERT_GT(inner, 0);
  for (int uncoloured : {0, inner}) {
    SCOPED_TRACE(uncoloured);
    std::vector<int> col(m.nelem, 3);
    if (uncoloured > 0) col[uncoloured - 1] = 0;
    const int dim = 3;
    const Dumped r = run("msh8.meshb", [&](const char* n, int l) {
      return zmfwrtmsh8(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(),
                        c.esuel.data(), col.data(), m.bf(), m.lfasu.data(), l);
    });
    ASSERT_EQ(r.rc, DRAVIK_WRITE_OK);
    const int nin = uncoloured > 0 ? 4 : 0;
    EXPECT_EQ(r.back.of(K).size(), static_cast<size_t>(m.nelem - (uncoloured > 0)));
    ASSERT_EQ(r.back.of(T).size(), static_cast<size_t>(m.nface + nin));
    EXPECT_NE(r.out.find("nface " + std::to_string(m.nface + nin) + " \n"), std::string::npos);
    std::multiset<std::set<int>> marked;
    std::multiset<int> refs;
    for (const auto& t : r.back.of(T)) {
      refs.insert(int(t[3]));
      if (t[3] == 10000) marked.insert({int(t[0]), int(t[1]), int(t[2])});
    }
    EXPECT_EQ(refs.count(10000), static_cast<size_t>(nin));
    for (int ref = 1; ref <= 6; ++ref) EXPECT_EQ(refs.count(ref), 8u) << ref;
    std::multiset<std::set<int>> want;
    if (uncoloured > 0)
      for (int k = 1; k <= 4; ++k) {
        std::set<int> f;
        for (int j = 1; j <= 4; ++j)
          if (j != k) f.insert(m.tet(j, inner));
        want.insert(f);
      }
    EXPECT_EQ(marked, want);
  }
}

TEST(CavityDumps, MetricOfTheMovedPointLast) {
  const int dim = 3, np = 2, ipnew = 1;
  const std::vector<double> met = {1, 2, 3, 4, 5, 6, 10, 20, 30, 40, 50, 60};
  const double metnew[6] = {7, 8, 9, 10, 11, 12};
  const std::string path = path_of("cavity-base.solb");
  int rc = -1;
  const std::string out = capture_stdout([&] {
    rc = zmfwrtmetmov(path.c_str(), &dim, &np, met.data(), &ipnew, metnew, len_of(path));
  });
  ASSERT_EQ(rc, DRAVIK_WRITE_OK);
  EXPECT_EQ(out, "  % Output " + path + " Mesh ndimn=3, netot=1, mpoin=2\n");
  int ver = 0, d = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &d);
  ASSERT_NE(h, 0);
  int nfld = 0, size = 0, kinds[4] = {};
  ASSERT_EQ(ZmfStatKwd(h, ZmfSolAtVertices, &nfld, &size, kinds), 3);
  EXPECT_EQ(nfld, 1);
  EXPECT_EQ(kinds[0], ZmfSymMat);
  ZmfGotoKwd(h, ZmfSolAtVertices);
  std::vector<double> got;
  for (int i = 0; i < 3; ++i) {
    double v[6];
    ZmfGetLin(h, ZmfSolAtVertices, v);
    got.insert(got.end(), v, v + 6);
  }
  ZmfCloseMesh(h);
  // The third and fourth components change places.
  EXPECT_EQ(got,
            (std::vector<double>{1, 2, 4, 3, 5, 6, 10, 20, 40, 30, 50, 60, 7, 8, 10, 9, 11, 12}));
}

// ---- Progress lines, byte for byte ----

TEST(DumpProgress, LinesOfTheBallAndVolumeFamilies) {
  Patch s;
  Cube c(1);
  auto& m = c.m;
  const int dim = 2, nl = 1, list[1] = {1}, one = 1, two = 2, ip = 1, mf = 12;
  std::vector<double> xyz(m.coord);
  xyz.insert(xyz.end(), {0, 0, 0});
  const double pt[3] = {0, 0, 0};
  const double tt = 0.5;
  const int tri[4] = {1, 2, 3, 0};
  std::vector<double> met(6 * 8, 1.0);
  struct Line {
    const char* key;
    std::function<int(const char*, int)> write;
    std::string format;  // %s the file name
  };
  const std::vector<Line> lines = {
      {"P1",
       [&](const char* n, int l) {
         return zmfwrtmshlfa(n, &dim, &s.mpoin, &s.mface, s.coord.data(), s.bface.data(),
                             s.lfasu.data(), &nl, list, l);
       },
       "  % Output %s Mesh ndimn=2, mpoin=5, mface=4, nlist=1\n"},
      {"P2",
       [&](const char* n, int l) {
         return zmfwrtmshdbgoct(n, &dim, &s.mpoin, &s.mface, s.coord.data(), s.bface.data(),
                                s.lfasu.data(), &ip, &two, l);
       },
       "  % Output %s Mesh ndimn=2, mpoin=5, mface=4\n"},
      {"P3",
       [&](const char* n, int l) {
         return zmfwrtmshshellfr(n, &dim, &m.npoin, &mf, m.coord.data(), m.bf(), l);
       },
       "   % Output %s Mesh ndimn=2, mpoin=8, mface=12, nlist=12\n"},
      {"P4",
       [&](const char* n, int l) {
         return zmfwrtmshball(n, &dim, &m.npoin, m.coord.data(), m.im(), &nl, list, l);
       },
       "   % Output %s Mesh ndimn=2, mpoin=8, nlist=1\n"},
      {"P5",
       [&](const char* n, int l) {
         return zmfwrtmetmov(n, &dim, &m.npoin, met.data(), &ip, met.data(), l);
       },
       "  % Output %s Mesh ndimn=2, netot=1, mpoin=8\n"},
      {"P6",
       [&](const char* n, int l) {
         return zmfwrtmshlineface(n, &dim, &m.npoin, m.coord.data(), m.im(), &one, &two, pt, pt,
                                  &tt, &ip, pt, pt, l);
       },
       "   % Output %s Mesh ndimn=2, mpoin=8\n"},
      {"P7",
       [&](const char* n, int l) {
         return zmfwrtlineplane(n, &dim, m.coord.data(), &ip, pt, tri, &tt, l);
       },
       "   % Output %s Mesh \n"},
      {"volume P1",
       [&](const char* n, int l) {
         return zmfwrtmsh(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(), m.bf(), l);
       },
       "  % Output %s Mesh ndimn=2, mpoin=8, melem=6, mface=12  \n"},
      {"volume P2",
       [&](const char* n, int l) {
         return zmfwrtmsh_cor(n, &dim, &m.npoin, &m.npoin, &m.nelem, &m.nface, m.coord.data(),
                              m.im(), m.im(), m.bf(), m.lfasu.data(), l);
       },
       "  % Output %s Mesh  ndimn=2, mpoin=8, melem=6, mface=12 \n"},
      {"volume P3",
       [&](const char* n, int l) {
         return zmfwrtmsh3(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(), m.im(),
                           m.im(), m.bf(), m.lfasu.data(), l);
       },
       "  % Output %s Mesh  ndimn=2, mpoin=8, melem=6, mface=12  \n"},
      {"volume P4",
       [&](const char* n, int l) {
         return zmfwrtmsh4(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(), m.bf(),
                           m.lfasu.data(), xyz.data(), l);
       },
       "  % Output %s Mesh ndimn=2, mpoin=8, melem=6, mface=12\n"},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.key);
    const Dumped r = run("progress.meshb", line.write);
    EXPECT_EQ(r.rc, DRAVIK_WRITE_OK);
    std::string want = line.format;
    want.replace(want.find("%s"), 2, r.path);
    EXPECT_EQ(r.out.substr(0, want.size()), want);
    // A 2D call still gives a 3D file.
    if (r.back.opened) {
      EXPECT_EQ(r.back.dim, 3);
    }
  }
}

// ---- Names the dumps build ----

TEST(DumpNames, IterationAndSurfaceNumbersInTheName) {
  Cube c(1);
  auto& m = c.m;
  const int dim = 3;
  const std::string dir = dravik::test::temp_dir() + "/names";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const int faces[3] = {1, 2, 3}, inor[3] = {1, 1, 1};
  std::vector<int> blinfo(27, 0);
  for (int k = 0; k < 3; ++k) blinfo[9 * k] = k + 1;
  const double siz = 0.5, blcoo[3] = {0, 0, 1};
  auto faprism = [&](const std::string& base, int ite) {
    capture_stdout([&] {
      zmfwrtfaprismite(base.c_str(), &ite, &dim, &m.npoin, m.coord.data(), faces, inor,
                       blinfo.data(), &siz, blcoo, len_of(base));
    });
  };
  faprism(dir + "/fa", 7);
  faprism(dir + "/fa", 42);
  faprism(dir + "/fa", 10000);
  EXPECT_TRUE(std::filesystem::exists(dir + "/fa.7.meshb"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/fa.42.meshb"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/fa.10000.meshb"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/fa"));
  const Back fa = read_back(dir + "/fa.42.meshb");
  EXPECT_EQ(fa.order, (std::vector<int>{V, T, E}));
  EXPECT_EQ(fa.of(V)[8], (std::vector<double>{0, 0, 0.5, 0}));  // vertex 1 pushed up
  EXPECT_EQ(fa.of(E)[3], (std::vector<double>{9, 10, 1}));

  const std::vector<int> pris = {1, 2, 3, 5, 6, 7};
  const int one = 1;
  for (int ipos : {7, 12}) {
    const std::string base = dir + "/lay";
    capture_stdout([&] {
      zmfwrtblprisite(base.c_str(), &ipos, &m.npoin, &one, m.coord.data(), pris.data(),
                      len_of(base));
    });
  }
  EXPECT_TRUE(std::filesystem::exists(dir + "/lay.7.meshb"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/lay.12.meshb"));

  std::vector<int> germ(8, 1);
  const int ite = 7, all = 0;
  const std::string edg = dir + "/germs";
  capture_stdout([&] {
    zmfwrtmsh_edg_ite(edg.c_str(), &ite, &dim, &m.npoin, &m.npoin, &m.nelem, &m.nface,
                      m.coord.data(), germ.data(), m.im(), m.im(), m.bf(), m.lfasu.data(), &all,
                      len_of(edg));
  });
  EXPECT_TRUE(std::filesystem::exists(dir + "/germs.7.meshb"));

  Patch s;
  std::vector<double> met(6 * s.mpoin, 0.0);
  for (int i = 0; i < s.mpoin; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = i + 1;
  const int isurf = 12, np0 = 4;
  const std::string patch = dir + "/patch.meshb";
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(zmfwrtisurffr(patch.c_str(), &dim, &s.mpoin, &np0, &s.mpoin, &s.mface, s.bconi.data(),
                            s.bconr.data(), s.lpoib.data(), s.coord.data(), s.colpoi.data(),
                            s.bface.data(), s.lfasu.data(), met.data(), &isurf, len_of(patch)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_FALSE(std::filesystem::exists(patch));
  const Back b = read_back(dir + "/patch.12.meshb");
  EXPECT_EQ(b.order, (std::vector<int>{V, T, C, N, NV}));
  EXPECT_EQ(col(b.of(V), 3), (std::vector<double>{1, 1, 0, 1, 2}));
  EXPECT_EQ(b.of(T), (Rows{{1, 3, 4, 12}}));
  EXPECT_EQ(b.of(C), (Rows{{5}}));
  EXPECT_EQ(b.of(NV)[2], (std::vector<double>{3, 3}));
  EXPECT_EQ(b.of(N)[1], (std::vector<double>{0, 0, 1}));  // bconr(3:5, 2)
  EXPECT_TRUE(std::filesystem::exists(dir + "/patch.12.solb"));
  EXPECT_NE(
      out.find("  % dumping surf mesh :  " + dir + "/patch.12.meshb Mesh ndimn=3, mpoin=5 surf=12"),
      std::string::npos)
      << out;
}

// ---- Caller state: the stamps the cavity dumps move, and nothing else ----

TEST(DumpCallerState, StampsMoveOnceAndOtherArraysStay) {
  Cube c(1);
  auto& m = c.m;
  Patch s;
  const int dim = 3;
  const double pt[3] = {0.5, 0.5, 0.5};
  const auto coord0 = m.coord;
  const auto intmat0 = m.intmat;
  const auto bface0 = m.bface;

  // zmfwrtmshcavity, typ 1, mark 6: every tetrahedron, those of the list with reference 1.
  {
    int mark = 6, typ = 1, nl = 2, list[2] = {2, 5}, ip = 1;
    std::vector<int> tmark(6, 6);
    const Dumped r = run("cavity-del.meshb", [&](const char* n, int l) {
      return zmfwrtmshcavity(&typ, n, &dim, &m.npoin, &m.nelem, m.coord.data(), m.im(), &mark,
                             tmark.data(), &nl, list, &ip, pt, l);
    });
    EXPECT_EQ(mark, 7);
    EXPECT_EQ(tmark, (std::vector<int>{6, 7, 6, 6, 7, 6}));
    EXPECT_EQ(col(r.back.of(K), 4), (std::vector<double>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(r.back.order, (std::vector<int>{V, K, C}));
  }
  // zmfwrtmshcavity1, typ 1: unstamped entities are rows of zeros that keep their place.
  {
    int mark = 3, typ = 1, nl = 1, list[1] = {4}, nfl = 2, lface[2] = {12, 2}, ip = 1;
    std::vector<int> tmark(6, 0), fmark(12, 0), coltet = {1, 2, 3, 4, 5, 6};
    const Dumped r = run("cavity-final.meshb", [&](const char* n, int l) {
      return zmfwrtmshcavity1(&typ, n, &dim, &m.npoin, &m.nface, &m.nelem, m.coord.data(), m.bf(),
                              m.lfasu.data(), m.im(), coltet.data(), &mark, tmark.data(),
                              fmark.data(), &nl, list, &nfl, lface, &ip, pt, l);
    });
    EXPECT_EQ(mark, 4);
    EXPECT_EQ(tmark[3], 4);
    EXPECT_EQ(fmark[11], 4);
    EXPECT_EQ(fmark[1], 4);
    ASSERT_EQ(r.back.of(K).size(), 6u);
    EXPECT_EQ(r.back.of(K)[0], (std::vector<double>{0, 0, 0, 0, 1}));
    EXPECT_EQ(r.back.of(K)[3][4], 1004);
    EXPECT_EQ(r.back.of(K)[3][0], m.tet(1, 4));
    ASSERT_EQ(r.back.of(T).size(), 12u);
    EXPECT_EQ(r.back.of(T)[11][3], m.lfasu[11] + 10000);
    EXPECT_EQ(r.back.of(T)[0], (std::vector<double>{0, 0, 0, double(m.lfasu[0])}));
    EXPECT_EQ(r.back.order, (std::vector<int>{V, K, T, C}));
  }
  // zmfwrtmshblsurfref: one new stamp; the normals of the second call's vertices only.
  {
    int mark = 10;
    std::vector<int> pmark(s.mpoin, 0);
    std::vector<double> bldno(15);
    for (int k = 0; k < 15; ++k) bldno[k] = k;
    for (int call = 1; call <= 2; ++call) {
      std::vector<int> tri = s.bface;
      if (call == 2) tri[0] = 0, tri[4] = 0, tri[8] = 0;  // only (2, 4, 5) stays
      const Dumped r = run("blsurf.meshb", [&](const char* n, int l) {
        return zmfwrtmshblsurfref(n, &dim, &s.mpoin, &s.mface, s.coord.data(), s.colpoi.data(),
                                  bldno.data(), &mark, pmark.data(), tri.data(), s.lfasu.data(), l);
      });
      EXPECT_EQ(mark, 10 + call);
      EXPECT_EQ(r.back.order, (std::vector<int>{V, T, N, NV}));
      EXPECT_EQ(col(r.back.of(V), 3), (std::vector<double>{1, 1, 0, 1, 2}));
      if (call == 2) {
        EXPECT_EQ(r.back.of(NV), (Rows{{1, 2}, {2, 4}, {3, 5}}));
        EXPECT_EQ(r.back.of(N)[1], (std::vector<double>{9, 10, 11}));
      } else {
        EXPECT_EQ(r.back.of(NV).size(), 5u);
      }
    }
  }
  // zmfwrtisurfcav and zmfwrtilinecav only read their stamps.
  {
    const int mark = 5, isurf = 0, np0 = 2, nsurf = 2, lsurf[2] = {12, 14};
    const std::vector<int> fmark = {5, 4, 5, 5};
    const Dumped a = run("isurfcav.meshb", [&](const char* n, int l) {
      return zmfwrtisurfcav(n, &dim, &s.mpoin, &np0, &s.mpoin, &s.mface, s.bconi.data(),
                            s.bconr.data(), s.lpoib.data(), s.coord.data(), s.bface.data(),
                            s.lfasu.data(), &mark, fmark.data(), &isurf, l);
    });
    EXPECT_EQ(a.back.of(T),
              (Rows{{1, 2, 3, 10011}, {0, 0, 0, 0}, {1, 4, 5, 10013}, {2, 4, 5, 10014}}));
    EXPECT_EQ(a.back.of(C), (Rows{{2}}));
    const Dumped b = run("ilinecav.meshb", [&](const char* n, int l) {
      return zmfwrtilinecav(n, &dim, &s.mpoin, &np0, &s.mpoin, &s.mface, s.bconi.data(),
                            s.bconr.data(), s.lpoib.data(), s.coord.data(), s.bface.data(),
                            s.lfasu.data(), &mark, fmark.data(), &nsurf, lsurf, l);
    });
    EXPECT_EQ(b.back.of(T), (Rows{{0, 0, 0, 0}, {1, 3, 4, 12}, {0, 0, 0, 0}, {2, 4, 5, 10014}}));
    EXPECT_EQ(b.back.order, (std::vector<int>{V, T, C, N, NV}));
  }
  // zmfwrtisurfcav2 stamps the listed faces and their vertices with one new mark.
  {
    int mark = 1;
    const int np0 = 3, nfsup = 3, fasup[3] = {2, 0, 4};
    std::vector<int> fmark(4, 1), pmark(5, 1);
    const Dumped r = run("isurfcav2.meshb", [&](const char* n, int l) {
      return zmfwrtisurfcav2(n, &dim, &s.mpoin, &np0, &s.mpoin, &s.mface, s.bconi.data(),
                             s.bconr.data(), s.lpoib.data(), s.coord.data(), s.bface.data(),
                             s.lfasu.data(), &mark, fmark.data(), pmark.data(), &nfsup, fasup, l);
    });
    EXPECT_EQ(mark, 2);
    EXPECT_EQ(fmark, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(pmark, (std::vector<int>{2, 2, 2, 2, 2}));
    EXPECT_EQ(r.back.of(T), (Rows{{0, 0, 0, 0}, {1, 3, 4, 12}, {0, 0, 0, 0}, {2, 4, 5, 14}}));
    // The stamped vertices in order, then npoi0 once more.
    EXPECT_EQ(r.back.of(NV), (Rows{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 3}}));
    EXPECT_NE(r.out.find(" cavity =  2  0  4 \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" cavity triangle bface 1 3 4 12 \n"), std::string::npos);
  }
  EXPECT_EQ(m.coord, coord0);
  EXPECT_EQ(m.intmat, intmat0);
  EXPECT_EQ(m.bface, bface0);
}

// ---- Two Edges sections in one file ----

// zmfwrtmshedgbak writes the mesh edges, then a second Edges section with the segment between
// its two points. Both forms hold both sections, and a reader gets both, in file order.
TEST(LocationDumps, TwoEdgesSectionsAndWhatAReaderGets) {
  Patch s;
  const int dim = 3, ne = 2, inpoed[8] = {1, 2, 0, 0, 2, 3, 0, 0}, ledge[2] = {5, 6};
  const double coop[3] = {1, 1, 1}, coon[3] = {2, 2, 2};
  for (const char* ext : {".mesh", ".meshb"}) {
    SCOPED_TRACE(ext);
    const Dumped r = run(std::string("edgbak") + ext, [&](const char* n, int l) {
      return zmfwrtmshedgbak(n, &dim, &s.mpoin, &ne, s.coord.data(), inpoed, ledge, coop, coon, l);
    });
    ASSERT_EQ(r.rc, DRAVIK_WRITE_OK);
    EXPECT_EQ(r.out, "  % Output " + r.path + " Mesh ndimn=3, mpoin=5,  medge=2  \n");
    EXPECT_EQ(r.back.of(V).size(), 7u);
    EXPECT_EQ(r.back.of(R), (Rows{{6}, {7}}));
    EXPECT_EQ(r.back.of(E), (Rows{{1, 2, 5}, {2, 3, 6}, {6, 7, 0}}));
    if (std::string(ext) == ".mesh") {
      std::vector<std::pair<std::string, long>> want = {
          {"MeshVersionFormatted", 2}, {"Dimension", 3}, {"Vertices", 7}, {"Edges", 2},
          {"RequiredVertices", 2},     {"Edges", 1},     {"End", -1}};
      EXPECT_EQ(dump_test::text_sections(r.path), want);
    }
  }
}

// ---- A file that cannot be created ----

TEST(DumpFailures, NothingWrittenAndTheCallerGoesOn) {
  Patch s;
  Cube c(1);
  auto& m = c.m;
  const int dim = 3, nl = 1, list[1] = {1}, ip = 1;
  const double pt[3] = {0, 0, 0};
  int mark = 0;
  std::vector<int> tmark(6, 0);
  const std::vector<std::function<int(const char*, int)>> writers = {
      [&](const char* n, int l) {
        return zmfwrtmshballmov(n, &dim, &m.npoin, m.coord.data(), m.im(), &nl, list, &ip, pt, l);
      },
      [&](const char* n, int l) {
        const int typ = 1;
        return zmfwrtmshcavity(&typ, n, &dim, &m.npoin, &m.nelem, m.coord.data(), m.im(), &mark,
                               tmark.data(), &nl, list, &ip, pt, l);
      },
      [&](const char* n, int l) {
        return zmfwrtmsh8(n, &dim, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(),
                          c.esuel.data(), m.im(), m.bf(), m.lfasu.data(), l);
      },
      [&](const char* n, int l) {
        return zmfwrtmshsurflen(n, &dim, &s.mpoin, &s.mface, s.coord.data(), s.bface.data(),
                                s.lfasu.data(), &ip, &ip, list, list, l);
      }};
  for (size_t k = 0; k < writers.size(); ++k) {
    SCOPED_TRACE(k);
    const std::string path = dravik::test::temp_dir() + "/no_such_folder/dump.meshb";
    int rc = -1;
    const std::string out = capture_stdout([&] { rc = writers[k](path.c_str(), len_of(path)); });
    EXPECT_EQ(rc, DRAVIK_WRITE_NOT_CREATED);
    EXPECT_NE(out.find("  ## ERROR: CANNOT CREATE FILE \n"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

}  // namespace
}  // namespace diagnostic_dumps_test
