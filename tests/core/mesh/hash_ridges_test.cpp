#include "core/mesh/hash_ridges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"

// Test programs are the engine's host: keep the support library's jump buffer in the link.
__attribute__((used)) static void* const host_jump_buffer = &ex_buf__;

namespace {

using Pair = std::pair<int, int>;
using Model = std::map<Pair, std::pair<int, int>>;  // (p, q) -> (type, reference)

// A mesh record that only carries the edge hash.
struct MeshWithHash {
  DravikMesh m;
  explicit MeshWithHash(int size = 1024, int nbobj = 1000) {
    dravik_NullifyMesh(&m);
    gloinihashefr(&m.imsh, &size, &nbobj);
  }
  ~MeshWithHash() { dravik_FreeMesh(&m); }
  lint* izor() { return &m.imsh; }
};

// Every live entry of the table, read back through the driver-side walk.
Model contents(DravikHash3Table* tab) {
  Model out;
  for (int h = 0; h < tab->MaxSiz; ++h)
    for (DravikHash3Bucket* b = tab->Head[h]; b != nullptr; b = b->Nxt)
      out[{b->Obj[0], b->Obj[1]}] = {b->Obj[2], b->Obj[3]};
  return out;
}

using Row = std::array<int, 4>;  // p, q, type, reference

std::vector<Row> sorted_rows(DravikHash3Table* tab) {
  std::vector<Row> rows;
  for (int h = 0; h < tab->MaxSiz; ++h)
    for (DravikHash3Bucket* b = tab->Head[h]; b != nullptr; b = b->Nxt)
      rows.push_back({b->Obj[0], b->Obj[1], b->Obj[2], b->Obj[3]});
  std::sort(rows.begin(), rows.end());
  return rows;
}

uint64_t edge_key(int p, int q) {
  return static_cast<uint64_t>(p) << 32 | static_cast<uint32_t>(q);
}

// The set model: (smaller, larger) -> (type, reference).
std::vector<Row> sorted_rows(const std::unordered_map<uint64_t, std::pair<int, int>>& model) {
  std::vector<Row> rows;
  rows.reserve(model.size());
  for (const auto& [k, v] : model)
    rows.push_back(
        {static_cast<int>(k >> 32), static_cast<int>(k & 0xffffffffu), v.first, v.second});
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(EdgeHash, RandomEdgesMatchASetModel) {
  // A small first block and few heads: the table grows by two blocks and its chains run about
  // thirty buckets long, which a million edges over many more heads exercised no better.
  const int npoin = 30000, nedge = 120000;
  MeshWithHash mh(1 << 12, 1000);
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> vert(1, npoin), typ(0, 3), ref(0, 50);
  std::unordered_map<uint64_t, std::pair<int, int>> model;
  model.reserve(nedge);
  int dup_seen = 0, dup_reported = 0;
  for (int i = 0; i < nedge; ++i) {
    const int a = vert(rng), b = vert(rng);
    if (a == b) continue;
    int edge[4] = {a, b, typ(rng), ref(rng)};
    int ierro = -1;
    glovaddhashefr(mh.izor(), edge, &ierro);
    const auto [it, fresh] =
        model.try_emplace(edge_key(std::min(a, b), std::max(a, b)), edge[2], edge[3]);
    if (!fresh) {
      ++dup_seen;
      dup_reported += ierro == 2;
    } else {
      ASSERT_EQ(ierro, 0);
    }
  }
  EXPECT_GT(dup_seen, 0);
  EXPECT_EQ(dup_reported, dup_seen);
  int size = 0;
  glosizhashefr(mh.izor(), &size);
  EXPECT_EQ(size, static_cast<int>(model.size()));
  EXPECT_EQ(mh.m.hshefr->MaxSiz, 1 << 12);
  EXPECT_GE(mh.m.hshefr->NbrMemBlk, 3);

  for (const auto& [k, v] : model) {
    int p = static_cast<int>(k >> 32), q = static_cast<int>(k & 0xffffffffu), fnd = 0, obj[4];
    glovfndhashefr(mh.izor(), &p, &q, &fnd, obj);
    ASSERT_EQ(fnd, 1);
    ASSERT_EQ(obj[2], v.first);
    ASSERT_EQ(obj[3], v.second);
  }

  // Remove a third of the edges; removing them again finds nothing.
  std::vector<uint64_t> keys;
  for (const auto& kv : model) keys.push_back(kv.first);
  std::sort(keys.begin(), keys.end());
  std::shuffle(keys.begin(), keys.end(), rng);
  for (std::size_t i = 0; i < keys.size() / 3; ++i) {
    int p = static_cast<int>(keys[i] >> 32), q = static_cast<int>(keys[i] & 0xffffffffu);
    int old[4], ierro = -1;
    gloremhashefr(mh.izor(), &p, &q, old, &ierro);
    ASSERT_EQ(ierro, 0);
    ASSERT_EQ(old[2], model[keys[i]].first);
    model.erase(keys[i]);
    gloremhashefr(mh.izor(), &p, &q, old, &ierro);
    ASSERT_EQ(ierro, 1);
  }
  EXPECT_EQ(sorted_rows(mh.m.hshefr), sorted_rows(model));

  // Renumber with a map that reverses the vertex order: each pair keeps its slots, so the
  // renumbered pairs come larger vertex first and are found that way.
  std::vector<int> lpoin(npoin);
  for (int i = 1; i <= npoin; ++i) lpoin[i - 1] = npoin + 1 - i;
  int ierro = -1;
  glocmphashefr(mh.izor(), lpoin.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  std::unordered_map<uint64_t, std::pair<int, int>> renumbered;
  for (const auto& [k, v] : model) {
    const int p = lpoin[(k >> 32) - 1], q = lpoin[(k & 0xffffffffu) - 1];
    renumbered[edge_key(p, q)] = v;
  }
  const std::vector<Row> rows = sorted_rows(mh.m.hshefr);
  EXPECT_EQ(rows, sorted_rows(renumbered));
  for (const Row& r : rows) {
    int p = r[0], q = r[1], fnd = 0, t = -1;
    ASSERT_GT(p, q);
    glofndhashefr(mh.izor(), &p, &q, &fnd, &t);
    ASSERT_EQ(fnd, 1);
    ASSERT_EQ(t, r[2]);
  }
}

TEST(EdgeHash, PairsMatchExactlyAsGiven) {
  MeshWithHash mh;
  int edge[4] = {9, 4, 1, 3}, ierro = -1;
  glovaddhashefr(mh.izor(), edge, &ierro);
  int p = 9, q = 4, fnd = -1, typ = -1;
  glofndhashefr(mh.izor(), &p, &q, &fnd, &typ);
  EXPECT_EQ(fnd, 0);
  EXPECT_EQ(typ, 0);
  std::swap(p, q);
  glofndhashefr(mh.izor(), &p, &q, &fnd, &typ);
  EXPECT_EQ(fnd, 1);
  EXPECT_EQ(typ, 1);
  int ref = -5;
  int a = 9, b = 4;
  glofndrefefr(mh.izor(), &a, &b, &fnd, &ref);
  EXPECT_EQ(ref, -5);  // left as it was
  glofndrefefr(mh.izor(), &p, &q, &fnd, &ref);
  EXPECT_EQ(ref, 3);
}

TEST(EdgeHash, AddingAPresentPairChangesNothing) {
  MeshWithHash mh;
  int p = 2, q = 7, typ = 1, ierro = -1;
  gloaddhashefr(mh.izor(), &p, &q, &typ, &ierro);
  EXPECT_EQ(ierro, 0);
  int typ2 = 5;
  gloaddhashefr(mh.izor(), &p, &q, &typ2, &ierro);
  EXPECT_EQ(ierro, 2);
  int fnd = 0, obj[4];
  glovfndhashefr(mh.izor(), &p, &q, &fnd, obj);
  EXPECT_EQ(obj[2], 1);
  EXPECT_EQ(obj[3], 0);
}

TEST(EdgeHash, SettersAndUpdate) {
  MeshWithHash mh;
  int p = 1, q = 2, typ = 0, ierro;
  gloaddhashefr(mh.izor(), &p, &q, &typ, &ierro);
  int fnd = 0, ref = 8, t = 4;
  glosetrefefr(mh.izor(), &p, &q, &fnd, &ref);
  EXPECT_EQ(fnd, 1);
  glotyphashefr(mh.izor(), &p, &q, &fnd, &t);
  int obj[4];
  glovfndhashefr(mh.izor(), &p, &q, &fnd, obj);
  EXPECT_EQ(obj[2], 4);
  EXPECT_EQ(obj[3], 8);
  int r0 = 0, t1 = 1;
  const std::string out =
      dravik::test::capture_stdout([&] { glovupdhashefr(mh.izor(), &p, &q, &fnd, &t1, &r0); });
  EXPECT_EQ(out, " ****** glovupdhashefr : adding             1          2  ref 0 typ 1\n");
  int r = 3, a = 5, b = 6;
  glosetrefefr(mh.izor(), &a, &b, &fnd, &r);
  EXPECT_EQ(fnd, 0);
}

// Without a table an edge cannot be kept: the add reports it instead of dropping it silently.
TEST(EdgeHash, AddingToAMissingTableReportsFailure) {
  DravikMesh m;
  dravik_NullifyMesh(&m);
  int p = 1, q = 2, typ = 1, ierro = 0;
  gloaddhashefr(&m.imsh, &p, &q, &typ, &ierro);
  EXPECT_EQ(ierro, 1);
  int edge[4] = {3, 1, 1, 0};
  ierro = 0;
  glovaddhashefr(&m.imsh, edge, &ierro);
  EXPECT_EQ(ierro, 1);
  lint none = 0;
  ierro = 0;
  uti_addhashefr(&none, &p, &q, &typ, &ierro);
  EXPECT_EQ(ierro, 1);
  ierro = 0;
  gloaddhashefr(nullptr, &p, &q, &typ, &ierro);
  EXPECT_EQ(ierro, 1);
  // Lookups, removals and extraction treat the missing table as empty.
  int fnd = 7, old[4];
  glofndhashefr(&m.imsh, &p, &q, &fnd, &typ);
  EXPECT_EQ(fnd, 0);
  gloremhashefr(&m.imsh, &p, &q, old, &ierro);
  EXPECT_EQ(ierro, 0);
  int npoin = 3, medge = 4, nedge = 9, inpoed[16], ledge[4], letyp[4];
  glogetdlines(&m.imsh, &npoin, &medge, &nedge, inpoed, ledge, letyp, &ierro);
  EXPECT_EQ(nedge, 0);
  EXPECT_EQ(ierro, 0);
}

TEST(EdgeHash, HeadCountsFollowSizeAndObjectCount) {
  struct Case {
    int size, nbobj, alloc, used;
  } cases[] = {{1000, 10, 512, 512},
               {1024, 10, 1024, 1024},
               {400000, 1000000, 262144, 262144},
               {1 << 22, 2000000, 1 << 22, 1 << 20},
               {1 << 22, 1202604, 1 << 22, 1 << 18},
               {1 << 22, 1202605, 1 << 22, 1 << 20}};
  for (const Case& c : cases) {
    DravikHash3Table* tab = dravik_newHash3Table(c.size, c.nbobj);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->MaxAllocSiz, c.alloc) << c.size;
    EXPECT_EQ(tab->MaxSiz, c.used) << c.size << " " << c.nbobj;
    EXPECT_EQ(dravik_freeHash3Table(tab), nullptr);
  }
  EXPECT_EQ(dravik_newHash3Table(0, 10), nullptr);
}

TEST(EdgeHash, GrowthKeepsEveryEntry) {
  lint ihsh = 0;
  int size = 64, nbobj = 3;
  uti_inihashefr(&ihsh, &size, &nbobj);
  ASSERT_NE(ihsh, 0);
  for (int i = 1; i <= 10; ++i) {
    int p = i, q = i + 100, typ = i % 2, ierro = -1;
    uti_addhashefr(&ihsh, &p, &q, &typ, &ierro);
    ASSERT_EQ(ierro, 0);
  }
  auto* tab = reinterpret_cast<DravikHash3Table*>(static_cast<intptr_t>(ihsh));
  EXPECT_EQ(tab->NbrMemBlk, 2);
  for (int i = 1; i <= 10; ++i) {
    int p = i, q = i + 100, fnd = 0, typ = -1;
    uti_fndhashefr(&ihsh, &p, &q, &fnd, &typ);
    EXPECT_EQ(fnd, 1);
    EXPECT_EQ(typ, i % 2);
  }
  int p = 4, q = 104, old[4], ierro = -1;
  uti_remhashefr(&ihsh, &p, &q, old, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(old[0], 4);
  uti_freehashefr(&ihsh);
  EXPECT_EQ(ihsh, 0);
  uti_freehashefr(&ihsh);
}

TEST(EdgeHash, HandOverLeavesTheMeshWithoutTable) {
  MeshWithHash mh;
  int edge[4] = {1, 2, 1, 4}, ierro;
  glovaddhashefr(mh.izor(), edge, &ierro);
  lint ihsh = 0;
  gloduplicatehashefr(mh.izor(), &ihsh);
  EXPECT_NE(ihsh, 0);
  EXPECT_EQ(mh.m.hshefr, nullptr);
  int p = 1, q = 2, fnd = 1, typ;
  glofndhashefr(mh.izor(), &p, &q, &fnd, &typ);
  EXPECT_EQ(fnd, 0);
  uti_fndhashefr(&ihsh, &p, &q, &fnd, &typ);
  EXPECT_EQ(fnd, 1);
  int size = -1;
  glosizhashefr(mh.izor(), &size);
  EXPECT_EQ(size, 0);
  uti_freehashefr(&ihsh);
}

// Lines 1-2-3-4 (reference 7) and a plain edge 5-6.
void add_lines(lint* izor) {
  int rows[][4] = {{1, 2, 1, 7}, {3, 2, 1, 7}, {3, 4, 2, 7}, {5, 6, 0, 0}};
  for (auto& r : rows) {
    int ierro;
    glovaddhashefr(izor, r, &ierro);
    ASSERT_EQ(ierro, 0);
  }
}

TEST(EdgeHash, ExtractionOfTypedEdges) {
  MeshWithHash mh;
  add_lines(mh.izor());
  int npoin = 6, medge = 10, nedge = 0, ierro = -1;
  std::vector<int> inpoed(4 * medge, -9), ledge(medge), letyp(medge);
  glogetdlines(mh.izor(), &npoin, &medge, &nedge, inpoed.data(), ledge.data(), letyp.data(),
               &ierro);
  ASSERT_EQ(ierro, 0);
  ASSERT_EQ(nedge, 3);
  std::map<Pair, std::pair<int, int>> seen;
  int ends = 0;
  for (int e = 0; e < nedge; ++e) {
    seen[{inpoed[4 * e], inpoed[4 * e + 1]}] = {letyp[e], ledge[e]};
    ends += (inpoed[4 * e + 2] == 0) + (inpoed[4 * e + 3] == 0);
  }
  EXPECT_EQ(seen, (Model{{{1, 2}, {1, 7}}, {{2, 3}, {1, 7}}, {{3, 4}, {2, 7}}}));
  EXPECT_EQ(ends, 2);  // one open line: two free ends

  glogetnbrdlines(mh.izor(), &nedge, &ierro);
  EXPECT_EQ(nedge, 3);
  int medge2 = 2;
  glogetdlines(mh.izor(), &npoin, &medge2, &nedge, inpoed.data(), ledge.data(), letyp.data(),
               &ierro);
  EXPECT_EQ(ierro, 2);
  EXPECT_EQ(nedge, 2);
  std::vector<int> pairs(2 * 2 + 2, -1);
  glogetedges(mh.izor(), &npoin, &medge2, &nedge, pairs.data(), &ierro);
  EXPECT_EQ(ierro, 2);
  EXPECT_EQ(pairs[4], -1);  // nothing past medge pairs
  glogetdlines0(mh.izor(), &npoin, &medge, &nedge, inpoed.data(), &ierro);
  EXPECT_EQ(nedge, 3);

  int count = 0;
  kro_int3* rows3 = dravik_efrHash3Table(mh.m.hshefr, &count);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < count; ++i) EXPECT_EQ(rows3[i][2], 7);
  std::free(rows3);
  kro_int4* rows4 = dravik_efrHash4Table(mh.m.hshefr, &count);
  EXPECT_EQ(count, 3);
  std::free(rows4);
  EXPECT_EQ(dravik_maxRefLine(mh.m.hshefr), 7);
  EXPECT_EQ(dravik_maxRefLine(nullptr), 0);
  EXPECT_EQ(dravik_efrHash3Table(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(EdgeHash, CompactionKeepsEachPairInItsSlots) {
  struct Case {
    int p, q;    // stored pair
    int np, nq;  // lpoin(p), lpoin(q)
  } cases[] = {
      {2, 5, 4, 1},  // the map reverses the order: (4, 1) stays larger first
      {5, 2, 1, 4},  // stored larger first, the map makes it smaller first
      {1, 4, 3, 5},  // order kept by the map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + "," + std::to_string(c.q));
    MeshWithHash mh;
    int p = c.p, q = c.q, typ = 1, ierro = -1;
    gloaddhashefr(mh.izor(), &p, &q, &typ, &ierro);
    ASSERT_EQ(ierro, 0);
    std::vector<int> lpoin(6, 0);
    lpoin[c.p - 1] = c.np;
    lpoin[c.q - 1] = c.nq;
    glocmphashefr(mh.izor(), lpoin.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(sorted_rows(mh.m.hshefr), (std::vector<Row>{{c.np, c.nq, 1, 0}}));
    int fnd = -1, t = -1;
    p = c.np;
    q = c.nq;
    glofndhashefr(mh.izor(), &p, &q, &fnd, &t);
    EXPECT_EQ(fnd, 1);
  }
}

TEST(EdgeHash, CompactionDropsAnEdgeThatLostAnEnd) {
  // Written out later, such an edge would name vertex 0.
  const std::pair<int, int> maps[] = {{0, 2}, {2, 0}, {0, 0}};
  for (const auto& [np, nq] : maps) {
    MeshWithHash mh;
    int p = 3, q = 6, typ = 1, ierro = -1;
    gloaddhashefr(mh.izor(), &p, &q, &typ, &ierro);
    p = 1;
    q = 4;
    gloaddhashefr(mh.izor(), &p, &q, &typ, &ierro);
    std::vector<int> lpoin{1, 0, np, 4, 0, nq};
    glocmphashefr(mh.izor(), lpoin.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(sorted_rows(mh.m.hshefr), (std::vector<Row>{{1, 4, 1, 0}})) << np << "," << nq;
  }
}

TEST(EdgeHash, MarkingAndCompactionDropVertexZero) {
  MeshWithHash mh;
  add_lines(mh.izor());
  std::vector<int> lpoin(6, 0), lpoib(6, 0);
  int ierro = -1;
  glolpoinhashefr(mh.izor(), lpoin.data(), lpoib.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(lpoin, (std::vector<int>{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(lpoib, (std::vector<int>{-1, -1, -1, -1, 0, 0}));

  std::vector<int> identity{1, 2, 3, 4, 5, 6};
  const Model before = contents(mh.m.hshefr);
  glocmphashefr(mh.izor(), identity.data(), &ierro);
  EXPECT_EQ(contents(mh.m.hshefr), before);

  // An entry stored with vertex 0 is not marked (its other end is) and disappears at the next
  // compaction.
  int zero[4] = {0, 6, 1, 0};
  dravik_addHash3TableNoCheck(mh.m.hshefr, zero);
  std::vector<int> guarded(8, 0), guarded_b(8, 0);  // guard slots around lpoin(1..6)
  guarded[0] = guarded_b[0] = 9;
  glolpoinhashefr(mh.izor(), guarded.data() + 1, guarded_b.data() + 1, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(guarded, (std::vector<int>{9, 1, 2, 3, 4, 0, 6, 0}));
  EXPECT_EQ(guarded_b, (std::vector<int>{9, -1, -1, -1, -1, 0, -1, 0}));
  glocmphashefr(mh.izor(), identity.data(), &ierro);
  EXPECT_EQ(contents(mh.m.hshefr), before);
  int size = 0;
  glosizhashefr(mh.izor(), &size);
  EXPECT_EQ(size, 4);
}

}  // namespace
