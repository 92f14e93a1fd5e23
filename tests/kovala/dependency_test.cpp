// Block dependencies and the dependency-aware launch.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/exit.h"
#include "kovala/kovala.h"
#include "kovala/records.h"

namespace {

using dravik::kovala::context;

struct DependencyPool {
  int64_t h;
  explicit DependencyPool(int n) : h(InitParallel(n)) {}
  ~DependencyPool() { StopParallel(h); }
  dravik::kovala::TypSct& type(int t) const { return context(h)->TypTab[t]; }
};

// An edge graph whose loop adds to both end vertices without atomics: only the scheduling
// keeps two blocks that share a vertex apart.
struct Graph {
  int nv = 0;
  std::vector<int> a, b;  // 1-based edges a[e], b[e]
  std::vector<long> val;
  // Per block (by its first line): the ticks at which it started and ended; per edge: the
  // first line of the block that ran it.
  std::vector<long> beg_tick, end_tick;
  std::vector<int> block_of;
  std::atomic<long> tick{0};
  int ne() const { return static_cast<int>(a.size()) - 1; }
};

void random_graph(Graph& g, int nv, int ne, unsigned seed) {
  g.nv = nv;
  std::mt19937 rng(seed);
  g.a.assign(ne + 1, 0);
  g.b.assign(ne + 1, 0);
  for (int e = 1; e <= ne; e++) {
    int u = 1 + static_cast<int>(rng() % nv);
    // Mostly short edges (blocks can run side by side), some across the whole graph.
    int v = rng() % 10 ? std::min(nv, u + 1 + static_cast<int>(rng() % 40))
                       : 1 + static_cast<int>(rng() % nv);
    g.a[e] = u;
    g.b[e] = v;
  }
  g.val.assign(nv + 1, 0);
  g.beg_tick.assign(ne + 2, -1);
  g.end_tick.assign(ne + 2, -1);
  g.block_of.assign(ne + 1, 0);
}

void add_on_edges(int beg, int end, int, void* arg) {
  auto* g = static_cast<Graph*>(arg);
  g->beg_tick[beg] = g->tick.fetch_add(1);
  for (int e = beg; e <= end; e++) {
    g->val[g->a[e]] += 1 + e % 3;
    g->val[g->b[e]] += 2;
    g->block_of[e] = beg;
  }
  g->end_tick[beg] = g->tick.fetch_add(1);
}

std::vector<long> serial(const Graph& g) {
  std::vector<long> v(g.nv + 1, 0);
  for (int e = 1; e <= g.ne(); e++) {
    v[g.a[e]] += 1 + e % 3;
    v[g.b[e]] += 2;
  }
  return v;
}

// Number of pairs of blocks that share a vertex and whose runs overlapped.
int overlapping_conflicts(const Graph& g) {
  std::vector<std::vector<int>> at(g.nv + 1);
  for (int e = 1; e <= g.ne(); e++) {
    at[g.a[e]].push_back(g.block_of[e]);
    at[g.b[e]].push_back(g.block_of[e]);
  }
  int bad = 0;
  for (auto& blocks : at) {
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (std::size_t i = 0; i < blocks.size(); i++)
      for (std::size_t j = i + 1; j < blocks.size(); j++) {
        int p = blocks[i], q = blocks[j];
        bool apart = g.end_tick[p] < g.beg_tick[q] || g.end_tick[q] < g.beg_tick[p];
        bad += !apart;
      }
  }
  return bad;
}

void declare(int64_t h, int t1, int t2, const Graph& g) {
  ASSERT_GT(BeginDependency(h, t1, t2), 0);
  for (int e = 1; e <= g.ne(); e++) {
    ASSERT_GT(AddDependency(h, e, g.a[e]), 0);
    ASSERT_GT(AddDependency(h, e, g.b[e]), 0);
  }
  float sta[2] = {-1, -1};
  ASSERT_EQ(EndDependency(h, sta), 1);
  EXPECT_GT(sta[0], 0.0f);
  EXPECT_GE(sta[1], sta[0]);
}

TEST(KovalaDependency, RepeatedLaunchesGiveTheSerialResult) {
  DependencyPool pool(8);
  Graph g;
  random_graph(g, 6000, 12000, 7);
  const std::vector<long> want = serial(g);
  int edges = NewType(pool.h, g.ne());
  int verts = NewType(pool.h, g.nv);
  declare(pool.h, edges, verts, g);
  for (int run = 0; run < 50; run++) {
    std::fill(g.val.begin(), g.val.end(), 0);
    float busy = LaunchParallel(pool.h, edges, verts, add_on_edges, &g);
    ASSERT_GE(busy, 0.0f);
    ASSERT_LE(busy, 8.0f);
    ASSERT_EQ(g.val, want) << "run " << run;
    ASSERT_EQ(overlapping_conflicts(g), 0) << "run " << run;
  }
}

std::atomic<int> in_flight{0}, most_in_flight{0};

void count_in_flight(int, int, int, void*) {
  int now = ++in_flight;
  int seen = most_in_flight.load();
  while (now > seen && !most_in_flight.compare_exchange_weak(seen, now)) {
  }
  std::this_thread::sleep_for(std::chrono::microseconds(20));
  --in_flight;
}

TEST(KovalaDependency, OneGroupRunsBlocksOneAtATime) {
  DependencyPool pool(4);
  int t1 = NewType(pool.h, 2048);
  int t2 = NewType(pool.h, 100);  // fewer than 512 lines a thread: a single group
  ASSERT_EQ(BeginDependency(pool.h, t1, t2), 1);
  EXPECT_EQ(pool.type(t1).DepWrkSiz, 100);
  for (int e = 1; e <= 2048; e++) AddDependency(pool.h, e, 1 + e % 100);
  float sta[2];
  ASSERT_EQ(EndDependency(pool.h, sta), 1);
  EXPECT_FLOAT_EQ(sta[0], 100.0f);
  most_in_flight = 0;
  LaunchParallel(pool.h, t1, t2, count_in_flight, nullptr);
  EXPECT_EQ(most_in_flight.load(), 1);
}

TEST(KovalaDependency, GroupSizes) {
  DependencyPool pool(8);
  int t1 = NewType(pool.h, 5000);
  int t2 = NewType(pool.h, 1000000);
  EXPECT_EQ(BeginDependency(pool.h, t1, t2), 129);
  EXPECT_EQ(pool.type(t1).DepWrkSiz, 244);
  // Declaring again replaces the tables (and keeps the group size of a large type 2).
  EXPECT_EQ(BeginDependency(pool.h, t1, t2), 129);
  EXPECT_EQ(BeginDependency(pool.h, t1, t1), 0);
  EXPECT_EQ(BeginDependency(pool.h, t1, 55), 0);
  EXPECT_EQ(BeginDependency(0, t1, t2), 0);
}

TEST(KovalaDependency, DeclarationCalls) {
  DependencyPool pool(1);
  int t1 = NewType(pool.h, 384);    // 128 blocks of 3 lines
  int t2 = NewType(pool.h, 10000);  // groups of 19 lines, 527 groups
  ASSERT_EQ(BeginDependency(pool.h, t1, t2), 17);
  EXPECT_EQ(AddDependency(pool.h, 1, 1), 1);
  EXPECT_EQ(AddDependency(pool.h, 1, 1), 1);
  EXPECT_EQ(AddDependency(pool.h, 2, 19), 1);  // same block, same group
  EXPECT_EQ(AddDependency(pool.h, 1, 20), 2);
  EXPECT_EQ(AddDependency(pool.h, 1, 0), 0);
  EXPECT_EQ(AddDependency(pool.h, 1, 10001), 0);
  EXPECT_EQ(AddDependency(pool.h, 0, 5), 0);
  EXPECT_EQ(AddDependency(pool.h, 385, 5), 0);
  EXPECT_EQ(pool.type(t1).SmlWrkTab[0].NmbDep, 2);
  EXPECT_EQ(GetBlkIdx(pool.h, t1, 4), 1);
  EXPECT_EQ(GetBlkIdx(0, t1, 4), -1);
  EXPECT_EQ(ChkBlkDep(pool.h, t1, 0, 1), 0);
  AddDependency(pool.h, 4, 20);
  EXPECT_EQ(ChkBlkDep(pool.h, t1, 0, 1), 1);
  EXPECT_EQ(ChkBlkDep(0, t1, 0, 1), -1);
}

TEST(KovalaDependency, EndSortsMostDependentFirst) {
  DependencyPool pool(1);
  int t1 = NewType(pool.h, 384);
  int t2 = NewType(pool.h, 10000);
  ASSERT_EQ(BeginDependency(pool.h, t1, t2), 17);
  const int counts[3] = {3, 7, 5};
  for (int blk = 0; blk < 3; blk++)
    for (int g = 0; g < counts[blk]; g++) AddDependency(pool.h, 3 * blk + 1, 1 + 19 * g);
  float sta[2];
  float stats[2];
  GetDependencyStats(pool.h, t1, t2, stats);
  ASSERT_EQ(EndDependency(pool.h, sta), 1);
  const float G = 527.0f;
  EXPECT_FLOAT_EQ(sta[0], 100.0f * 15 / (128 * G));
  EXPECT_FLOAT_EQ(sta[1], 100.0f * 7 / G);
  EXPECT_FLOAT_EQ(stats[0], sta[0]);
  EXPECT_FLOAT_EQ(stats[1], sta[1]);
  const auto& typ = pool.type(t1);
  EXPECT_EQ(typ.SmlWrkTab[0].NmbDep, 7);
  EXPECT_EQ(typ.SmlWrkTab[0].BegIdx, 4);
  EXPECT_EQ(typ.SmlWrkTab[1].NmbDep, 5);
  EXPECT_EQ(typ.SmlWrkTab[1].BegIdx, 7);
  EXPECT_EQ(typ.SmlWrkTab[2].NmbDep, 3);
  EXPECT_EQ(typ.SmlWrkTab[2].BegIdx, 1);
}

TEST(KovalaDependency, SecondDeclarationLandsOnTheBlocksOfItsLines) {
  DependencyPool pool(1);
  int t1 = NewType(pool.h, 384);  // 128 blocks of 3 lines
  int t2 = NewType(pool.h, 10000);
  ASSERT_EQ(BeginDependency(pool.h, t1, t2), 17);
  for (int g = 0; g < 4; g++) AddDependency(pool.h, 7, 1 + 19 * g);  // block of lines 7..9
  float sta[2];
  ASSERT_EQ(EndDependency(pool.h, sta), 1);
  ASSERT_EQ(pool.type(t1).SmlWrkTab[0].BegIdx, 7);  // sorted first

  // Declared again: lines 1 and 4 share a group, so their blocks must conflict.
  ASSERT_EQ(BeginDependency(pool.h, t1, t2), 17);
  EXPECT_EQ(AddDependency(pool.h, 1, 100), 1);
  EXPECT_EQ(AddDependency(pool.h, 4, 100), 1);
  EXPECT_EQ(GetBlkIdx(pool.h, t1, 4), 1);
  const auto& typ = pool.type(t1);
  for (int k = 0; k < typ.NmbSmlWrk; k++) {
    ASSERT_EQ(typ.SmlWrkTab[k].BegIdx, 3 * k + 1);
    EXPECT_EQ(typ.SmlWrkTab[k].NmbDep, k < 2 ? 1 : 0) << k;
  }
  EXPECT_EQ(ChkBlkDep(pool.h, t1, 0, 1), 1);
  EXPECT_EQ(ChkBlkDep(pool.h, t1, 0, 2), 0);
}

TEST(KovalaDependency, EndWithoutAnyDependency) {
  DependencyPool pool(2);
  int t1 = NewType(pool.h, 1000);
  int t2 = NewType(pool.h, 10);
  float sta[2] = {-1, -1};
  EXPECT_EQ(EndDependency(pool.h, sta), 0);  // no current pair
  EXPECT_EQ(sta[1], 0.0f);
  ASSERT_EQ(BeginDependency(pool.h, t1, t2), 1);
  sta[0] = sta[1] = -1;
  EXPECT_EQ(EndDependency(pool.h, sta), 0);
  EXPECT_EQ(sta[0], -1.0f);
  EXPECT_EQ(sta[1], 0.0f);
  EXPECT_EQ(EndDependency(pool.h, nullptr), 0);
  // Every block still runs, once.
  std::vector<int> count(1001, 0);
  LaunchParallel(
      pool.h, t1, t2,
      [](int b, int e, int, void* p) {
        for (int i = b; i <= e; i++) (*static_cast<std::vector<int>*>(p))[i]++;
      },
      &count);
  for (int i = 1; i <= 1000; i++) ASSERT_EQ(count[i], 1);
}

TEST(KovalaDependency, SingleBlockRunsOnOneThread) {
  DependencyPool pool(1);
  int t1 = NewType(pool.h, 50);
  int t2 = NewType(pool.h, 50);
  BeginDependency(pool.h, t1, t2);
  for (int i = 1; i <= 50; i++) AddDependency(pool.h, i, i);
  float sta[2];
  EndDependency(pool.h, sta);
  int thread = -1;
  float busy = LaunchParallel(
      pool.h, t1, t2, [](int, int, int p, void* a) { *static_cast<int*>(a) = p; }, &thread);
  EXPECT_EQ(thread, 0);
  // Hand-outs: to the idle thread (none busy), to itself when done (one busy), then the
  // launching thread's last scan (none busy).
  EXPECT_FLOAT_EQ(busy, 1.0f / 3.0f);
}

TEST(KovalaDependency, FastDeclarationsMatchThePlainOnes) {
  DependencyPool pool(2);
  Graph g;
  random_graph(g, 3000, 5000, 3);
  int e1 = NewType(pool.h, g.ne()), v1 = NewType(pool.h, g.nv);
  int e2 = NewType(pool.h, g.ne()), v2 = NewType(pool.h, g.nv);
  BeginDependency(pool.h, e1, v1);
  for (int e = 1; e <= g.ne(); e++) {
    AddDependency(pool.h, e, g.a[e]);
    AddDependency(pool.h, e, g.b[e]);
  }
  BeginDependency(pool.h, e2, v2);
  for (int e = 1; e <= g.ne(); e++) {
    int ends[2] = {g.a[e], g.b[e]};
    AddDependencyFast(pool.h, 1, &e, 2, ends);
  }
  // Out-of-range entries are skipped, not written.
  int bad1[2] = {0, g.ne() + 1}, ends[1] = {1};
  AddDependencyFast(pool.h, 2, bad1, 1, ends);
  int huge[1] = {1 << 30};
  AddDependencyFast(pool.h, 1, ends, 1, huge);
  int bad2[2] = {0, -3};
  UpdateDependencyFast(pool.h, e2, 2, bad2, v2, 1, ends);
  const auto &a = pool.type(e1), &b = pool.type(e2);
  ASSERT_EQ(a.NmbSmlWrk, b.NmbSmlWrk);
  for (int k = 0; k < a.NmbSmlWrk; k++) ASSERT_EQ(a.SmlWrkTab[k].NmbDep, b.SmlWrkTab[k].NmbDep);
}

TEST(KovalaDependency, UpdateStaysInsideTheTables) {
  DependencyPool pool(1);
  int t1 = NewType(pool.h, 1000);
  int t2 = NewType(pool.h, 1000);
  ASSERT_GT(BeginDependency(pool.h, t1, t2), 0);
  // Lines of type 1 beyond its blocks have no dependency words: refused.
  EXPECT_EQ(UpdateDependency(pool.h, t1, t2, 1500, 1), 0);
  // Type 2 may grow after the declaration.
  ASSERT_EQ(ResizeType(pool.h, t2, 2000), t2);
  EXPECT_GT(UpdateDependency(pool.h, t1, t2, 10, 1999), 0);
  EXPECT_EQ(UpdateDependency(pool.h, t1, t2, 10, 2001), 0);
  EXPECT_EQ(UpdateDependency(pool.h, t1, t1, 10, 1), 0);
  // Type 1 cannot grow under its declared blocks.
  EXPECT_EQ(ResizeType(pool.h, t1, 1500), 0);
}

void fail_on_block_with_line_777(int beg, int end, int, void* arg) {
  if (beg <= 777 && 777 <= end) dravik_invalidmetric();
  add_on_edges(beg, end, 0, arg);
}

TEST(KovalaDependency, ExitOnAWorkerEndsTheLaunch) {
  DependencyPool pool(4);
  Graph g;
  random_graph(g, 5000, 20000, 11);
  int edges = NewType(pool.h, g.ne());
  int verts = NewType(pool.h, g.nv);
  declare(pool.h, edges, verts, g);
  int code = dravik::catch_exit(
      [&] { LaunchParallel(pool.h, edges, verts, fail_on_block_with_line_777, &g); });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  std::fill(g.val.begin(), g.val.end(), 0);
  LaunchParallel(pool.h, edges, verts, add_on_edges, &g);
  EXPECT_EQ(g.val, serial(g));
}

}  // namespace
