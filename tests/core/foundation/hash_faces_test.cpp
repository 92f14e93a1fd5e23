#include "core/foundation/hash_faces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "capture.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

struct Table {
  DravikHashTable* t;
  Table(int size, int nbrobj) : t(dravik_NewHashTable(size, nbrobj)) {}
  ~Table() { dravik_FreeHashTable(t); }
};

TEST(FaceHash, CapacityIsNbrObjPlusOneAndAFullTableSaysSo) {
  Table tab(7, 3);
  ASSERT_NE(tab.t, nullptr);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(dravik_AddHashTabTriVoi(tab.t, i, i, i + 1, 0), 0);
  int r = -1;
  const std::string err = capture_stderr([&] { r = dravik_AddHashTabTriVoi(tab.t, 5, 5, 6, 0); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(err,
            "  ## HASHTABLE FATAL ERROR: FULL HASH TABLE \n"
            "     MAX NBR OF FACES 3 CURRENT SIZE 4 \n");
  EXPECT_EQ(tab.t->CurSiz, 4);
  EXPECT_EQ(dravik_NewHashTable(0, 3), nullptr);
  EXPECT_EQ(dravik_NewHashTable(3, 0), nullptr);
  EXPECT_EQ(dravik_AddHashTabTriVoi(nullptr, 1, 1, 2, 0), 1);
}

TEST(FaceHash, NeighbourLookupsIgnoreVertexOrder) {
  Table tab(11, 20);
  dravik_AddHashTabTetVoi(tab.t, 12, 3, 7, 5, 2);
  int* f = dravik_HashTabFindTetVoi(tab.t, 7, 5, 3);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f[3], 2);
  EXPECT_EQ(f[4], 12);
  EXPECT_EQ(dravik_HashTabFindTetVoi(tab.t, 7, 5, 4), nullptr);
  dravik_AddHashTabTriVoi(tab.t, 4, 9, 2, 1);
  int* e = dravik_HashTabFindTriVoi(tab.t, 2, 9);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e[2], 4);
  ++e[4];  // callers count further triangles through the entry
  EXPECT_EQ(dravik_HashTabFindTriVoi(tab.t, 9, 2)[4], 1);
  dravik_AddHashTabEdgVoi(tab.t, 8, 6, 2);
  int* v = dravik_HashTabFindEdgVoi(tab.t, 6);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[2], 8);
  EXPECT_EQ(v[3], 2);
}

TEST(FaceHash, RidgesOfAClosedSurfaceAndOfOneTriangle) {
  // Octahedron: 8 triangles, every edge shared by two.
  const int tri[8][3] = {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 2},
                         {6, 3, 2}, {6, 4, 3}, {6, 5, 4}, {6, 2, 5}};
  Table tab(8, 24);
  for (int t = 0; t < 8; ++t)
    for (int j = 0; j < 3; ++j) {
      const int a = tri[t][(j + 1) % 3], b = tri[t][(j + 2) % 3];
      if (int* e = dravik_HashTabFindTriVoi(tab.t, a, b))
        ++e[4];
      else
        dravik_AddHashTabTriVoi(tab.t, t + 1, a, b, j);
    }
  int n = -1;
  int* pairs = dravik_HashTableRidges(tab.t, &n);
  EXPECT_EQ(n, 0);
  std::free(pairs);

  Table one(3, 3);
  dravik_AddHashTabTriVoi(one.t, 1, 2, 3, 0);
  dravik_AddHashTabTriVoi(one.t, 1, 3, 1, 1);
  dravik_AddHashTabTriVoi(one.t, 1, 1, 2, 2);
  pairs = dravik_HashTableRidges(one.t, &n);
  EXPECT_EQ(n, 3);
  std::free(pairs);
}

TEST(FaceHash, RidgeListGrowsPastItsFirstRoom) {
  Table tab(1000, 25000);
  for (int i = 1; i <= 25000; ++i) dravik_AddHashTabTriVoi(tab.t, i, i, i + 1, 0);
  int n = 0;
  int* pairs = dravik_HashTableRidges(tab.t, &n);
  EXPECT_EQ(n, 25000);
  long long sum = 0;
  for (int i = 0; i < n; ++i) sum += pairs[2 * i];
  EXPECT_EQ(sum, 25000LL * 25001 / 2);
  std::free(pairs);
}

TEST(FaceHash, RemovalResults) {
  Table tab(16, 8);
  int obj[5] = {3, 5, 7, 0, 0};
  EXPECT_EQ(dravik_RemHashTab(tab.t, obj, key_int4, cmp_int4), 2);  // empty chain
  EXPECT_EQ(dravik_AddHashTab(tab.t, obj, key_int4), 0);
  int other[5] = {5, 3, 7, 0, 0};  // same key, other order
  EXPECT_EQ(dravik_RemHashTab(tab.t, other, key_int4, cmp_int4), 1);
  EXPECT_EQ(dravik_RemHashTab(tab.t, nullptr, key_int4, cmp_int4), 2);
  EXPECT_EQ(dravik_RemHashTab(tab.t, obj, key_int4, cmp_int4), 0);
  EXPECT_EQ(tab.t->CurSiz, 0);
  // Removing and adding never lowers what the table can still take.
  for (int i = 0; i < 9; ++i) {
    int o[5] = {i, i + 1, i + 2, 0, 0};
    EXPECT_EQ(dravik_AddHashTab(tab.t, o, key_int4), 0);
  }
}

TEST(FaceHash, ProcessWideTableEntries) {
  int size = 13, nbrobj = 4, ierro = -1;
  f77newhashtable(&size, &nbrobj, &ierro);
  ASSERT_EQ(ierro, 0);
  int a[5] = {3, 5, 7, 40, 50};
  f77addhashtab(a, &ierro);
  EXPECT_EQ(ierro, 0);
  int found[5] = {-1, -1, -1, -1, -1};
  int q1[5] = {5, 7, 3, 0, 0};
  f77findhashtab(q1, found, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(found[0], 0);
  f77findhashtab(a, found, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(found[4], 50);
  EXPECT_EQ(capture_stdout([] { f77printhashtab(); }),
            "         3        5        7 from face         50 from  40  \n");
  f77findremhashtab(a, found, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(found[3], 40);
  f77sizehashtab(&size);
  EXPECT_EQ(size, 0);
  for (int i = 0; i < 5; ++i) {
    int o[5] = {i, 1, 1, 0, 0};
    f77addhashtab(o, &ierro);
    EXPECT_EQ(ierro, 0);
  }
  f77resethashtable(&ierro);
  EXPECT_EQ(ierro, 0);
  f77sizehashtab(&size);
  EXPECT_EQ(size, 0);
  for (int i = 0; i < 5; ++i) {
    int o[5] = {i, 2, 2, 0, 0};
    f77addhashtab(o, &ierro);
    EXPECT_EQ(ierro, 0);
  }
  int o[5] = {9, 9, 9, 0, 0};
  capture_stderr([&] { f77addhashtab(o, &ierro); });
  EXPECT_EQ(ierro, 1);
  f77remhashtab(o, &ierro);
  EXPECT_EQ(ierro, 2);
  f77freehashtable();
  EXPECT_EQ(DravikGloHashTab, nullptr);
  f77resethashtable(&ierro);
  EXPECT_EQ(ierro, 1);
  f77addhashtab(o, &ierro);
  EXPECT_EQ(ierro, 1);
  f77sizehashtab(&size);
  EXPECT_EQ(size, 0);
}

TEST(FaceHash, StatisticsLines) {
  Table tab(4, 10);
  dravik_AddHashTabEdgVoi(tab.t, 1, 1, 1);
  dravik_AddHashTabEdgVoi(tab.t, 2, 5, 1);
  dravik_AddHashTabEdgVoi(tab.t, 3, 9, 1);
  dravik_AddHashTabEdgVoi(tab.t, 4, 2, 1);
  EXPECT_EQ(capture_stdout([&] { dravik_HashTableStat(tab.t); }),
            "    Number of objects    4 Table size 4\n"
            "    Number of collisions 2\n"
            "    Number of empty box  2\n"
            "    Maximum number of collisons for a key 2\n"
            "    Mean    number of collisons for a key 2.00\n");
}

}  // namespace
