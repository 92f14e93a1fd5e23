// The pool: opening and closing a context, entity types and their blocks, plain launches,
// parallel clearing, exits raised on a worker, and threads that cannot be started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "kovala/kovala.h"
#include "kovala/records.h"

namespace {

#ifdef __SANITIZE_THREAD__
constexpr bool UnderTsan = true;
#else
constexpr bool UnderTsan = false;
#endif

using dravik::kovala::context;
using dravik::kovala::ParSct;

// Opens a context for the test's lifetime.
struct Pool {
  int64_t h;
  explicit Pool(int n) : h(InitParallel(n)) {}
  ~Pool() { StopParallel(h); }
  ParSct* par() const { return context(h); }
};

struct Visits {
  std::vector<int> count;
  std::vector<int> thread;
  int nmbcpu;
};

void visit(int beg, int end, int pth, void* arg) {
  auto* v = static_cast<Visits*>(arg);
  for (int i = beg; i <= end; i++) {
    v->count[i]++;
    v->thread[i] = pth;
  }
}

TEST(KovalaPool, PlainLaunchVisitsEveryLineOnce) {
  for (int nmbcpu : {1, 2, 8}) {
    Pool pool(nmbcpu);
    ASSERT_NE(pool.h, 0);
    for (int nmblin : {1, 10, 1000000}) {
      SCOPED_TRACE("threads " + std::to_string(nmbcpu) + " lines " + std::to_string(nmblin));
      int typ = NewType(pool.h, nmblin);
      ASSERT_GT(typ, 0);
      Visits v{std::vector<int>(nmblin + 1, 0), std::vector<int>(nmblin + 1, -1), nmbcpu};
      EXPECT_EQ(LaunchParallel(pool.h, typ, 0, visit, &v), static_cast<float>(nmbcpu));
      EXPECT_EQ(v.count[0], 0);
      int wrong = 0;
      for (int i = 1; i <= nmblin; i++)
        wrong += v.count[i] != 1 || v.thread[i] < 0 || v.thread[i] >= nmbcpu;
      EXPECT_EQ(wrong, 0);
      FreeType(pool.h, typ);
    }
  }
}

// (A request above 1024 threads is in the renumbering with many threads.)
TEST(KovalaPool, ZeroThreadsMeansOneAProcessor) {
  Pool pool(0);
  ASSERT_NE(pool.h, 0);
  EXPECT_EQ(pool.par()->NmbCpu, GetNumberOfCores());
}

TEST(KovalaPool, LibraryStacksHaveAtLeast16KiB) {
  if (UnderTsan) GTEST_SKIP() << "the race detector needs larger thread stacks";
  int64_t h = InitParallelAttr(2, 1000);
  ASSERT_NE(h, 0);
  for (int i = 0; i < 2; i++) EXPECT_EQ(context(h)->PthTab[i].StkSiz, 16384u);
  int typ = NewType(h, 100);
  Visits v{std::vector<int>(101, 0), std::vector<int>(101, -1), 2};
  EXPECT_EQ(LaunchParallel(h, typ, 0, visit, &v), 2.0f);
  EXPECT_EQ(v.count[100], 1);
  StopParallel(h);
}

// The intervals dealt to each thread, in slot order.
std::vector<std::vector<std::pair<int, int>>> intervals(ParSct* par, int typ) {
  std::vector<std::vector<std::pair<int, int>>> out(par->NmbCpu);
  for (int t = 0; t < par->NmbCpu; t++)
    for (auto& itl : par->TypTab[typ].BigWrkTab[t].ItlTab)
      if (itl[0] && itl[1] && itl[1] >= itl[0]) out[t].push_back({itl[0], itl[1]});
  return out;
}

TEST(KovalaPool, BigBlocksInterleaveTheNumbering) {
  {
    Pool pool(3);
    int typ = NewType(pool.h, 10);
    auto itl = intervals(pool.par(), typ);
    EXPECT_EQ(itl[0].size(), 4u);
    EXPECT_EQ(itl[1].size(), 3u);
    EXPECT_EQ(itl[2].size(), 3u);
    // Ten intervals of one line, dealt in turn; line 10 is in the last interval.
    for (int t = 0; t < 3; t++)
      for (std::size_t k = 0; k < itl[t].size(); k++) {
        EXPECT_EQ(itl[t][k].first, itl[t][k].second);
        EXPECT_EQ(itl[t][k].first, static_cast<int>(3 * k + t + 1));
      }
  }
  {
    Pool pool(3);
    int typ = NewType(pool.h, 1);
    auto itl = intervals(pool.par(), typ);
    ASSERT_EQ(itl[0].size(), 1u);
    EXPECT_EQ(itl[0][0], std::make_pair(1, 1));
    EXPECT_TRUE(itl[1].empty() && itl[2].empty());
  }
  {
    Pool pool(4);
    int typ = NewType(pool.h, 1000000);
    auto itl = intervals(pool.par(), typ);
    for (int t = 0; t < 4; t++) ASSERT_EQ(itl[t].size(), 32u);
    EXPECT_EQ(itl[0][0], std::make_pair(1, 7812));
    // Thread 0 holds intervals 0, 4, 8, ... of 7812.5 lines each.
    EXPECT_EQ(itl[0][1], std::make_pair(31251, 39062));
    EXPECT_EQ(itl[1][0], std::make_pair(7813, 15625));
    EXPECT_EQ(itl[3][31].second, 1000000);
  }
}

TEST(KovalaPool, SmallBlocks) {
  Pool pool(2);
  int one = NewType(pool.h, 255);
  const auto& t1 = pool.par()->TypTab[one];
  EXPECT_EQ(t1.NmbSmlWrk, 1);
  EXPECT_EQ(t1.SmlWrkTab[0].BegIdx, 1);
  EXPECT_EQ(t1.SmlWrkTab[0].EndIdx, 255);
  int many = NewType(pool.h, 1000);
  const auto& t2 = pool.par()->TypTab[many];
  EXPECT_EQ(t2.SmlWrkSiz, 3);
  EXPECT_EQ(t2.NmbSmlWrk, 334);
  EXPECT_EQ(t2.SmlWrkTab[333].BegIdx, 1000);
  EXPECT_EQ(t2.SmlWrkTab[333].EndIdx, 1000);
}

TEST(KovalaPool, CountsNearTheIntLimitAreDeclaredWithWholeBlocks) {
  for (int nmbcpu : {1, 3, 8}) {
    Pool pool(nmbcpu);
    for (int nmblin : {INT_MAX, INT_MAX - 1, INT_MAX - 511, 1 << 30}) {
      SCOPED_TRACE("threads " + std::to_string(nmbcpu) + " lines " + std::to_string(nmblin));
      const int typ = NewType(pool.h, nmblin);
      ASSERT_GT(typ, 0);
      const auto& t = pool.par()->TypTab[typ];
      EXPECT_EQ(t.NmbLin, nmblin);
      EXPECT_GE(t.MaxNmbLin, nmblin);
      ASSERT_GE(t.NmbSmlWrk, 1);
      EXPECT_EQ(t.SmlWrkTab[0].BegIdx, 1);
      for (int k = 1; k < t.NmbSmlWrk; k++)
        ASSERT_EQ(t.SmlWrkTab[k].BegIdx, t.SmlWrkTab[k - 1].EndIdx + 1) << k;
      EXPECT_EQ(t.SmlWrkTab[t.NmbSmlWrk - 1].EndIdx, nmblin);
      // The big blocks, laid end to end in numbering order, cover 1..nmblin.
      std::vector<std::pair<int, int>> all;
      for (const auto& th : intervals(pool.par(), typ)) all.insert(all.end(), th.begin(), th.end());
      std::sort(all.begin(), all.end());
      ASSERT_FALSE(all.empty());
      EXPECT_EQ(all.front().first, 1);
      for (std::size_t k = 1; k < all.size(); k++)
        ASSERT_EQ(all[k].first, all[k - 1].second + 1) << k;
      EXPECT_EQ(all.back().second, nmblin);
      FreeType(pool.h, typ);
    }
  }
}

TEST(KovalaPool, RefusalsLeaveTheContextUntouched) {
  Pool pool(2);
  int typ = NewType(pool.h, 100);
  int other = NewType(pool.h, 50);
  Visits v{std::vector<int>(101, 0), std::vector<int>(101, -1), 2};
  struct Case {
    int t1, t2;
  } cases[] = {{0, 0}, {101, 0}, {typ, typ}, {typ, -1}, {typ, 101}, {7, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.t1) + "," + std::to_string(c.t2));
    EXPECT_EQ(LaunchParallel(pool.h, c.t1, c.t2, visit, &v), -1.0f);
  }
  // A dependency-aware launch needs declared dependencies.
  EXPECT_EQ(LaunchParallel(pool.h, typ, other, visit, &v), -1.0f);
  EXPECT_EQ(LaunchParallel(0, typ, 0, visit, &v), -1.0f);
  for (int i = 0; i <= 100; i++) EXPECT_EQ(v.count[i], 0);

  EXPECT_EQ(NewType(pool.h, 0), 0);
  EXPECT_EQ(NewType(0, 10), 0);
  EXPECT_EQ(ParallelMemClear(0, v.count.data(), 8), 0);
  EXPECT_EQ(ParallelMemClear(pool.h, nullptr, 8), 0);
}

TEST(KovalaPool, TypeTableHoldsOneHundred) {
  Pool pool(1);
  for (int i = 1; i <= 100; i++) ASSERT_EQ(NewType(pool.h, i), i);
  EXPECT_EQ(NewType(pool.h, 5), 0);
  FreeType(pool.h, 42);
  EXPECT_EQ(NewType(pool.h, 5), 42);
  int cpu = 0, typ = 0;
  GetKovalaInformation(pool.h, &cpu, &typ);
  EXPECT_EQ(typ, 100);
}

TEST(KovalaPool, ResizeWithinTwiceTheDeclaredLines) {
  Pool pool(2);
  int typ = NewType(pool.h, 1000);
  EXPECT_EQ(ResizeType(pool.h, typ, 999), 0);
  EXPECT_EQ(ResizeType(pool.h, typ, 2001), 0);
  EXPECT_EQ(ResizeType(pool.h, 0, 1500), 0);
  // Many small steps up to the limit: every line is still run exactly once.
  for (int n = 1001; n <= 2000; n += 37) ASSERT_EQ(ResizeType(pool.h, typ, n), typ);
  ASSERT_EQ(ResizeType(pool.h, typ, 2000), typ);
  const auto& t = pool.par()->TypTab[typ];
  EXPECT_EQ(t.SmlWrkTab[t.NmbSmlWrk - 1].EndIdx, 2000);
  for (int k = 1; k < t.NmbSmlWrk; k++)
    EXPECT_EQ(t.SmlWrkTab[k].BegIdx, t.SmlWrkTab[k - 1].EndIdx + 1);
  Visits v{std::vector<int>(2001, 0), std::vector<int>(2001, -1), 2};
  LaunchParallel(pool.h, typ, 0, visit, &v);
  for (int i = 1; i <= 2000; i++) ASSERT_EQ(v.count[i], 1) << i;
}

TEST(KovalaPool, MemClearClearsEveryByte) {
  struct Case {
    int nmbcpu;
    std::size_t siz;
  } cases[] = {{8, 8}, {8, 1003}, {3, 100000}, {1, 1}};
  for (auto c : cases) {
    Pool pool(c.nmbcpu);
    std::vector<unsigned char> buf(c.siz + 16, 0xAB);
    EXPECT_EQ(ParallelMemClear(pool.h, buf.data() + 8, c.siz), 1);
    for (std::size_t i = 0; i < buf.size(); i++) {
      bool inside = i >= 8 && i < 8 + c.siz;
      ASSERT_EQ(buf[i], inside ? 0 : 0xAB) << "byte " << i << " of " << c.siz;
    }
  }
  Pool pool(8);
  std::vector<unsigned char> buf(7, 0xAB);
  EXPECT_EQ(ParallelMemClear(pool.h, buf.data(), 7), 0);
  for (auto b : buf) EXPECT_EQ(b, 0xAB);
}

void fail_at_line_5(int beg, int end, int, void* arg) {
  auto* v = static_cast<Visits*>(arg);
  for (int i = beg; i <= end; i++) {
    if (i == 5) dravik_errorexit();
    v->count[i]++;
  }
}

TEST(KovalaPool, ExitOnAWorkerReachesTheLaunchingThread) {
  Pool pool(4);
  int typ = NewType(pool.h, 1000);
  Visits v{std::vector<int>(1001, 0), std::vector<int>(1001, -1), 4};
  int code = dravik::catch_exit([&] { LaunchParallel(pool.h, typ, 0, fail_at_line_5, &v); });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_EQ(v.count[5], 0);

  // Outside any entry point the host's jump buffer receives it on this thread.
  volatile int rc = setjmp(ex_buf__);
  if (rc == 0) {
    LaunchParallel(pool.h, typ, 0, fail_at_line_5, &v);
    ADD_FAILURE() << "the launch returned after an exit";
  }
  EXPECT_EQ(rc, DRAVIK_EXIT_ERROR);

  // The context goes on working.
  Visits w{std::vector<int>(1001, 0), std::vector<int>(1001, -1), 4};
  EXPECT_EQ(LaunchParallel(pool.h, typ, 0, visit, &w), 4.0f);
  for (int i = 1; i <= 1000; i++) ASSERT_EQ(w.count[i], 1);
}

void throws_other(int, int, int, void*) { throw std::bad_alloc(); }

TEST(KovalaPool, NoExceptionLeavesAWorker) {
  Pool pool(2);
  int typ = NewType(pool.h, 10);
  EXPECT_EQ(dravik::catch_exit([&] { LaunchParallel(pool.h, typ, 0, throws_other, nullptr); }),
            DRAVIK_EXIT_MEMORY);
}

int threads_left = 0;

// Starts threads_left threads, then fails.
int create_limited(pthread_t* pth, const pthread_attr_t* atr, void* (*fn)(void*), void* arg) {
  if (threads_left-- <= 0) return EAGAIN;
  return pthread_create(pth, atr, fn, arg);
}

TEST(KovalaPool, ThreadThatCannotStartFailsTheOpening) {
  auto& hooks = dravik::kovala::hooks();
  auto saved = hooks.create;
  for (int ok : {0, 3}) {
    threads_left = ok;
    hooks.create = create_limited;
    int64_t h = -1;
    std::string err = dravik::test::capture_stderr([&] { h = InitParallel(6); });
    hooks.create = saved;
    EXPECT_EQ(h, 0);
    EXPECT_EQ(err,
              "  ## ERROR: KOVALA: CANNOT START THREAD " + std::to_string(ok + 1) + " OF 6 \n");
  }
  // The hook restored, the pool opens again.
  Pool pool(6);
  EXPECT_NE(pool.h, 0);
}

TEST(KovalaPool, ServicesAndNullHandles) {
  EXPECT_GT(GetNumberOfCores(), 0);
  double t0 = GetWallClock();
  EXPECT_GT(t0, 1.0e9);
  EXPECT_GE(GetWallClock(), t0);
  int cpu = -7, typ = -7;
  GetKovalaInformation(0, &cpu, &typ);
  EXPECT_EQ(cpu, -7);
  EXPECT_EQ(typ, -7);
  StopParallel(0);
  FreeType(0, 1);
}

}  // namespace
