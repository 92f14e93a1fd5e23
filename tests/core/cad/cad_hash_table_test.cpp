// The CAD entity hash table (sizing, pooled blocks, duplicates, links, equivalent edges by end
// nodes), the mesh-point appenders and the curvature forwarding.
#include "core/cad/cad_hash_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad_record_fixture.h"
#include "capture.h"
#include "core/cad/cad_mesh_points.h"
#include "core/cad/curvature_pk.h"
#include "core/cad_model/model.h"

namespace {

using dravik::test::CadRecord;
using dravik::test::capture_stdout;

TEST(CadHashTable, HeadsArePowersOfTwo) {
  const int cases[][2] = {{1000, 512}, {1024, 1024}, {100000, 65536}, {1, 1}};
  for (const auto& c : cases) {
    DravikHashCadTable* h = dravik_newHashCadTable(c[0], 10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->MaxSiz, c[1]) << c[0];
    EXPECT_EQ(dravik_freeHashCadTable(h), nullptr);
  }
  EXPECT_EQ(dravik_newHashCadTable(0, 10), nullptr);
}

TEST(CadHashTable, PooledBlocksDuplicatesAndLinks) {
  DravikHashCadTable* h = dravik_newHashCadTable(64, 0);
  ASSERT_NE(h, nullptr);
  // Handles are only compared and hashed: addresses in an array serve.
  std::vector<char> objs(1100);
  auto obj = [&](int i) { return reinterpret_cast<ego>(&objs[i]); };
  for (int i = 0; i < 1001; ++i) {
    int o[2] = {i, -i};
    ASSERT_EQ(dravik_addHashCadTable(h, obj(i), o), 0);
  }
  EXPECT_EQ(h->NbrMemBlk, 1);
  int o[2] = {5, 5};
  EXPECT_EQ(dravik_addHashCadTable(h, obj(7), o), 2);
  EXPECT_EQ(h->CurSiz, 1001);
  EXPECT_EQ(dravik_addHashCadTable(h, obj(1001), o), 0);
  EXPECT_EQ(h->NbrMemBlk, 2);
  for (int i = 0; i <= 1001; i += 97) {
    int* f = dravik_findHashCadTable(h, obj(i));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f[0], i == 1001 ? 5 : i);
  }
  EXPECT_EQ(dravik_findHashCadTable(h, obj(1050)), nullptr);
  EXPECT_EQ(dravik_findAllHashCadTable(h, nullptr), nullptr);
  EXPECT_EQ(dravik_findAllHashCadTable(nullptr, obj(1)), nullptr);
  EXPECT_EQ(dravik_addLinkHashCadTable(h, obj(3), obj(10)), 1);
  EXPECT_EQ(dravik_addLinkHashCadTable(h, obj(3), obj(11)), 1);
  EXPECT_EQ(dravik_addLinkHashCadTable(h, obj(1050), obj(11)), 0);
  DravikHashCadBucket* b = dravik_findAllHashCadTable(h, obj(3));
  ASSERT_NE(b->CadLnk, nullptr);
  EXPECT_EQ(b->CadLnk->Obj, obj(11));  // most recent first
  EXPECT_EQ(b->CadLnk->Nxt->Obj, obj(10));
  EXPECT_EQ(dravik_addHashCadTable(nullptr, obj(1), o), 0);
  h = dravik_freeHashCadTable(h);
}

TEST(CadHashTable, Statistics) {
  DravikHashCadTable* h = dravik_newHashCadTable(4, 8);
  // Keys by hand through the edge form: (0, 0) and (2, 2) share head 0, (1, 0) has head 1.
  std::vector<char> objs(3);
  int k[3][2] = {{0, 0}, {2, 2}, {1, 0}};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(dravik_addHashCadEdge(h, reinterpret_cast<ego>(&objs[i]), k[i]), 0);
  std::string out = capture_stdout([&] { dravik_statHashCadTable(h); });
  EXPECT_EQ(out,
            "    Number of objects    3 Table size 4\n"
            "    Number of collisions 1\n"
            "    Number of empty box  2\n"
            "    Maximum number of collisons for a key 1\n"
            "    Mean    number of collisons for a key 1.00\n");
  dravik_freeHashCadTable(h);
}

TEST(CadHashTable, EquivalentEdgesByEndNodes) {
  // The radius-2 circle (range 2 pi) and a box edge of its length 4 pi (range 4 pi): equal
  // lengths, different ranges. A unit box edge matches neither.
  CadRecord cad("cylinder 0 0 0 2 1; box 10 0 0 12.566370614359172 1 1; box 30 0 0 1 1 1");
  ASSERT_TRUE(cad.open());
  const int circle = cad.edge_of_kind(CAD_CIRCLE);
  int along = 0, unit = 0;
  for (int e = 1; e <= cad.msh.ncadedg; ++e) {
    double t[2], len = 0;
    CadRecord::data(cad.edge(e), t);
    EG_arcLength(cad.edge(e), t[0], t[1], &len);
    if (along == 0 && std::fabs(len - 4 * M_PI) < 1e-9 && cad.edge(e)->geom->mtype == CAD_LINE)
      along = e;
    if (unit == 0 && std::fabs(len - 1) < 1e-12 && e > 16) unit = e;
  }
  ASSERT_GT(along, 0);
  ASSERT_GT(unit, 0);
  DravikHashCadTable* h = dravik_newHashCadTable(16, 0);
  int stored[2] = {7, 3}, key[2] = {3, 7};
  ASSERT_EQ(dravik_addHashCadEdge(h, cad.edge(circle), stored), 0);
  ego fnd = nullptr;
  int* got = dravik_findHashCadEdge(h, cad.edge(along), key, &fnd);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(fnd, cad.edge(circle));
  EXPECT_EQ(got[0], 7);
  EXPECT_EQ(dravik_addHashCadEdge(h, cad.edge(along), key), 2);
  fnd = cad.edge(1);
  EXPECT_EQ(dravik_findHashCadEdge(h, cad.edge(unit), key, &fnd), nullptr);
  EXPECT_EQ(fnd, nullptr);
  int other[2] = {3, 8};
  EXPECT_EQ(dravik_findHashCadEdge(h, cad.edge(circle), other, &fnd), nullptr);
  dravik_freeHashCadTable(h);
}

TEST(CadHashTable, SortComparators) {
  CadNodes n[3] = {
      {{1, 0, 0}, 0, 0, nullptr}, {{0, 2, 0}, 0, 1, nullptr}, {{0, 1, 5}, 0, 2, nullptr}};
  std::qsort(n, 3, sizeof(CadNodes), cmp_cadnodes);
  EXPECT_EQ(n[0].iNod, 2);
  EXPECT_EQ(n[1].iNod, 1);
  EXPECT_EQ(n[2].iNod, 0);
  CadEdges e[3] = {{{2, 1}, 0, 0, 0}, {{1, 5}, 0, 1, 0}, {{1, 4}, 0, 2, 0}};
  std::qsort(e, 3, sizeof(CadEdges), cmp_cadedges);
  EXPECT_EQ(e[0].iEdg, 2);
  EXPECT_EQ(e[1].iEdg, 1);
  EXPECT_EQ(e[2].iEdg, 0);
  EXPECT_EQ(cmp_cadedges(&e[0], &e[0]), 0);
}

TEST(CadMeshPoints, AppendUntilOneShortOfCapacity) {
  constexpr int m = 10;
  kro_double3 coord[m];
  int lpoib[m];
  kro_int6 bconi[m];
  kro_double5 bconr[m];
  kro_double6 met[m];
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  msh.mpoin = msh.mboun = m;
  msh.coord = coord, msh.lpoib = lpoib, msh.bconi = bconi, msh.bconr = bconr;
  msh.usrmet1 = met;
  msh.npoin = 3, msh.nboun = 1;
  double x[3] = {1, 2, 3};
  ASSERT_EQ(cad_addmshpoint(&msh, x, 2, 7), 1);
  EXPECT_EQ(msh.npoin, 4);
  EXPECT_EQ(msh.nboun, 2);
  EXPECT_EQ(lpoib[3], 2);
  EXPECT_EQ(coord[3][2], 3.0);
  const int wanti[6] = {4, 0, 0, 2, 7, 0};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(bconi[1][c], wanti[c]);
  EXPECT_EQ(bconr[1][4], 1.0);
  double h[6] = {1, 0, 1, 0, 0, 1};
  ASSERT_EQ(cad_addlinmshpoint(&msh, x, 1, 3, 0.25, h), 1);
  EXPECT_EQ(bconr[2][0], 0.25);
  EXPECT_EQ(bconr[2][4], 0.0);
  EXPECT_EQ(met[4][5], 1.0);
  msh.nboun = 9;
  EXPECT_EQ(cad_addmshpoint(&msh, x, 2, 7), 0);
  EXPECT_EQ(msh.npoin, 5);
  msh.nboun = 2, msh.npoin = 9;
  EXPECT_EQ(cad_addlinmshpoint(&msh, x, 1, 3, 0.5, h), 0);
}

TEST(CurvaturePk, OrderOneForwardsAndHighOrdersAreRefused) {
  CadRecord cad("cylinder 0 0 0 2 1");
  const int lateral = cad.face_of_kind(CAD_CYLINDRICAL);
  double uv[2] = {0.5, 0.5}, a[8], b[8];
  ASSERT_EQ(EG_curvature(cad.face(lateral), uv, a), CAD_SUCCESS);
  for (int deg : {0, 1}) {
    ASSERT_EQ(EG_curvaturePk(deg, cad.face(lateral), uv, b), CAD_SUCCESS);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], b[i]);
  }
  EXPECT_NEAR(std::fabs(a[0]), 0.5, 1e-12);
  double c[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  std::string out =
      capture_stdout([&] { EXPECT_NE(EG_curvaturePk(5, cad.face(lateral), uv, c), 0); });
  EXPECT_EQ(out, "EG_curvaturePk : degree 7 is not supported\n Please increase MAXDER = 7\n");
  EXPECT_EQ(c[0], 9.0);
}

}  // namespace
