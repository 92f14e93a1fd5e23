// The vertex-to-element table against a brute-force map of the same additions.
#include "ruzarezo/log_simplex/vertex_element_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

struct Table {
  int64_t h = hsh_NewTable();
  ~Table() { hsh_FreeTable(h); }
  HshTabSct* rec() const { return reinterpret_cast<HshTabSct*>(static_cast<intptr_t>(h)); }
  std::vector<int> get(int typ, std::vector<int> ver) {
    int* ele = nullptr;
    const int n = hsh_GetItem(h, typ, static_cast<int>(ver.size()), ver.data(), &ele, nullptr);
    return n > 0 ? std::vector<int>(ele, ele + n) : std::vector<int>{};
  }
};

TEST(VertexElementHash, EdgeCases) {
  Table t;
  // Repeat add with the check refused; a negative vertex refused.
  EXPECT_EQ(hsh_AddItem(t.h, 1, 3, 7, 1), 1);
  EXPECT_EQ(hsh_AddItem(t.h, 1, 3, 7, 1), 0);
  EXPECT_EQ(hsh_AddItem(t.h, 1, -3, 7, 1), 0);
  // Nine elements on one vertex: two tuples, the newest tuple's elements first.
  for (int e = 1; e <= 9; ++e) hsh_AddItem(t.h, 2, 20, 100 + e, 0);
  EXPECT_EQ(t.get(2, {20}), (std::vector<int>{109, 101, 102, 103, 104, 105, 106, 107, 108}));
  // Shared elements, in the order of the last vertex's list.
  for (int e : {10, 11, 12}) hsh_AddItem(t.h, 3, 1, e, 1);
  for (int e : {13, 12, 11}) hsh_AddItem(t.h, 3, 2, e, 1);
  EXPECT_EQ(t.get(3, {1, 2}), (std::vector<int>{12, 11}));
  EXPECT_EQ(t.get(0, {1, 2}), (std::vector<int>{12, 11}));
  // Any type with 0; one type alone otherwise.
  hsh_AddItem(t.h, 4, 1, 50, 1);
  EXPECT_EQ(t.get(0, {1}).size(), 4u);
  EXPECT_EQ(t.get(4, {1}), (std::vector<int>{50}));
  // Refused queries write nothing.
  int ver[5] = {1, 2, 3, 4, 5};
  int* ele = nullptr;
  EXPECT_EQ(hsh_GetItem(t.h, 0, 5, ver, &ele, nullptr), 0);
  EXPECT_EQ(hsh_GetItem(t.h, 0, 0, ver, &ele, nullptr), 0);
  int neg[2] = {1, -2};
  EXPECT_EQ(hsh_GetItem(t.h, 0, 2, neg, &ele, nullptr), 0);
  EXPECT_EQ(ele, nullptr);
  // Delete: present once, then absent.
  EXPECT_EQ(hsh_DeleteItem(t.h, 3, 1, 11), 1);
  EXPECT_EQ(hsh_DeleteItem(t.h, 3, 1, 11), 0);
  EXPECT_EQ(t.get(3, {1, 2}), (std::vector<int>{12}));
  // The kernel entry copies at most TabSiz elements and their types.
  int64_t h = t.h;
  int typ = 3, nv = 2, siz = 1, out[2] = {-1, -1}, typs[2] = {-1, -1}, v2[2] = {2, 2};
  EXPECT_EQ(hshgetitem_(&h, &typ, &nv, v2, &siz, out, typs), 1);
  EXPECT_EQ(out[0], 13);
  EXPECT_EQ(typs[0], 3);
  EXPECT_EQ(out[1], -1);
}

// Past 16 entries per head the head array doubles; every vertex keeps all its elements.
TEST(VertexElementHash, HeadsDoubleAndEverythingIsFound) {
  Table t;
  std::map<int, std::vector<int>> truth;
  const int nver = 25000;
  int n = 0;
  for (int e = 0; n <= 160000; ++e)
    for (int j = 0; j < 4 && n <= 160000; ++j, ++n) {
      const int v = (e * 7 + j * 13) % nver;
      hsh_AddItem(t.h, 1, v, e, 0);
      truth[v].push_back(e);
    }
  EXPECT_EQ(t.rec()->IdxSiz, 10000);
  // A vertex that owns nothing yet makes a new tuple: the heads double first.
  hsh_AddItem(t.h, 1, 99991, 7, 0);
  truth[99991].push_back(7);
  EXPECT_EQ(t.rec()->IdxSiz, 20000);
  for (auto& [v, want] : truth) {
    std::vector<int> got = t.get(1, {v});
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got, want) << "vertex " << v;
  }
  EXPECT_EQ(hsh_FreeTable(t.h) > 0, true);
  t.h = hsh_NewTable();
}

// An untyped query that grows its buffers, then a typed one of the same size: the types must
// fit (the type buffer used to grow only with the last vertex's buffer).
TEST(VertexElementHash, TypedQueryAfterGrowthStaysInBounds) {
  Table t;
  const int n = 25000;
  for (int e = 0; e < n; ++e) {
    hsh_AddItem(t.h, 1, 5, e, 0);
    hsh_AddItem(t.h, 1, 6, e, 0);
  }
  int ver[2] = {5, 6};
  int* ele = nullptr;
  // Untyped two-vertex query: the first buffer grows while the last vertex's records no types.
  ASSERT_EQ(hsh_GetItem(t.h, 1, 2, ver, &ele, nullptr), n);
  char* typs = nullptr;
  ASSERT_EQ(hsh_GetItem(t.h, 1, 1, ver, &ele, &typs), n);
  for (int k = 0; k < n; ++k) ASSERT_EQ(typs[k], 1);
}

// An untyped query over tetrahedra (type 1) and triangles (type 2) numbered from 1 each: an
// element holds the vertices only with its own type, checked against the element lists.
TEST(VertexElementHash, UntypedQueryMatchesNumberAndType) {
  Table t;
  // Vertex 1 in tetrahedron 5 only, vertex 2 in triangle 5 only: no element holds both.
  hsh_AddItem(t.h, 1, 1, 5, 1);
  hsh_AddItem(t.h, 2, 2, 5, 1);
  EXPECT_EQ(t.get(0, {1, 2}), std::vector<int>{});
  EXPECT_EQ(t.get(0, {1}), std::vector<int>{5});

  Table m;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(1, 40);
  std::vector<std::vector<int>> elems[3];  // by type, element k + 1
  for (int typ : {1, 2})
    for (int k = 0; k < 300; ++k) {
      std::set<int> vs;
      while (static_cast<int>(vs.size()) < (typ == 1 ? 4 : 3)) vs.insert(pick(rng));
      elems[typ].emplace_back(vs.begin(), vs.end());
      for (int v : vs) hsh_AddItem(m.h, typ, v, k + 1, 1);
    }
  int checked = 0;
  for (int typ : {1, 2})
    for (const auto& el : elems[typ])
      for (int a = 0; a < static_cast<int>(el.size()); ++a)
        for (int b = a + 1; b < static_cast<int>(el.size()); ++b) {
          std::vector<int> ver = {el[a], el[b]};
          std::multiset<std::pair<int, int>> want, got;
          for (int ty : {1, 2})
            for (int k = 0; k < static_cast<int>(elems[ty].size()); ++k) {
              const auto& e = elems[ty][k];
              if (std::count(e.begin(), e.end(), ver[0]) && std::count(e.begin(), e.end(), ver[1]))
                want.insert({k + 1, ty});
            }
          int* ele = nullptr;
          char* typs = nullptr;
          const int n = hsh_GetItem(m.h, 0, 2, ver.data(), &ele, &typs);
          for (int k = 0; k < n; ++k) got.insert({ele[k], typs[k]});
          ASSERT_EQ(got, want) << ver[0] << " " << ver[1];
          ++checked;
        }
  EXPECT_GT(checked, 2000);
}

}  // namespace
