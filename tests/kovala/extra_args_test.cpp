// Launches with extra arguments and the kernel-callable entry points.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "kovala/kovala.h"
#include "kovala/records.h"

namespace {

// What the loops saw; each thread writes only its own slot.
struct Seen {
  std::vector<int> count;
  void *a[3] = {}, *b[3] = {}, *c[3] = {};
};

// A kernel routine: every argument by reference.
extern "C" void kernel_loop(int* beg, int* end, int* pth, double* a, int* b, Seen* c) {
  for (int i = *beg; i <= *end; i++) c->count[i]++;
  if (*pth < 0 || *pth >= 3) return;
  c->a[*pth] = a;
  c->b[*pth] = b;
  c->c[*pth] = c;
}

extern "C" void by_value(int beg, int end, int pth, void* a, void* b) {
  auto* s = static_cast<Seen*>(b);
  for (int i = beg; i <= end; i++) s->count[i]++;
  if (pth >= 0 && pth < 3) s->a[pth] = a;
}

void plain(int beg, int end, int, void* arg) {
  auto* s = static_cast<Seen*>(arg);
  for (int i = beg; i <= end; i++) s->count[i] += 10;
}

TEST(KovalaExtraArgs, ByReferenceThenPlainAgain) {
  int cpu = 3, n = 500, t2 = 0, nmbarg = 3;
  int64_t h = initparallel(&cpu);
  ASSERT_NE(h, 0);
  int typ = newtype(&h, &n);
  ASSERT_GT(typ, 0);
  Seen s;
  s.count.assign(n + 1, 0);
  double a = 1.5;
  int b = 7;
  EXPECT_EQ(
      launchparallel(&h, &typ, &t2, reinterpret_cast<void*>(kernel_loop), &nmbarg, &a, &b, &s),
      3.0f);
  // Every thread ran intervals (500 lines on 3 threads), with the launch's addresses.
  for (int t = 0; t < 3; t++) {
    EXPECT_EQ(s.a[t], &a);
    EXPECT_EQ(s.b[t], &b);
    EXPECT_EQ(s.c[t], &s);
  }
  for (int i = 1; i <= n; i++) ASSERT_EQ(s.count[i], 1);
  EXPECT_EQ(dravik::kovala::context(h)->NmbRefArg, 0);

  EXPECT_EQ(LaunchParallel(h, typ, 0, plain, &s), 3.0f);
  for (int i = 1; i <= n; i++) ASSERT_EQ(s.count[i], 11);

  double other = 0;
  EXPECT_EQ(LaunchParallelMultiArg(h, typ, 0, reinterpret_cast<void*>(by_value), 2, &other, &s),
            3.0f);
  for (int t = 0; t < 3; t++) EXPECT_EQ(s.a[t], &other);
  for (int i = 1; i <= n; i++) ASSERT_EQ(s.count[i], 12);
  EXPECT_EQ(LaunchParallel(h, typ, 0, plain, &s), 3.0f);
  for (int i = 1; i <= n; i++) ASSERT_EQ(s.count[i], 22);

  // Counts that do not fit the argument table launch nothing.
  void* p = &s;
  EXPECT_EQ(LaunchParallelMultiArg(h, typ, 0, reinterpret_cast<void*>(by_value), 21, p, p, p, p, p,
                                   p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p),
            -1.0f);
  for (int bad : {0, 21}) {
    EXPECT_EQ(launchparallel(&h, &typ, &t2, reinterpret_cast<void*>(kernel_loop), &bad, &a, &b, &s),
              -1.0f);
  }
  for (int i = 1; i <= n; i++) ASSERT_EQ(s.count[i], 22);
  stopparallel(&h);
}

// Twenty arguments, the most a launch carries: each receives its own address.
extern "C" void twenty(int* beg, int* end, int*, int** a1, int** a2, int** a3, int** a4, int** a5,
                       int** a6, int** a7, int** a8, int** a9, int** a10, int** a11, int** a12,
                       int** a13, int** a14, int** a15, int** a16, int** a17, int** a18, int** a19,
                       int** a20) {
  int** all[20] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10,
                   a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
  if (*beg != 1 || *end != 1) return;
  for (int i = 0; i < 20; i++) *all[i] = reinterpret_cast<int*>(all[i]);
}

TEST(KovalaExtraArgs, TwentyArguments) {
  int cpu = 1, n = 1, t2 = 0, nmbarg = 20;
  int64_t h = initparallel(&cpu);
  int typ = newtype(&h, &n);
  int* slot[20] = {};
  launchparallel(&h, &typ, &t2, reinterpret_cast<void*>(twenty), &nmbarg, &slot[0], &slot[1],
                 &slot[2], &slot[3], &slot[4], &slot[5], &slot[6], &slot[7], &slot[8], &slot[9],
                 &slot[10], &slot[11], &slot[12], &slot[13], &slot[14], &slot[15], &slot[16],
                 &slot[17], &slot[18], &slot[19]);
  for (int i = 0; i < 20; i++) EXPECT_EQ(slot[i], reinterpret_cast<int*>(&slot[i])) << i;
  stopparallel(&h);
}

extern "C" void pipeline_args(int* a, int* b) { *a += *b; }

TEST(KovalaExtraArgs, PipelinesWithArguments) {
  int cpu = 2, ndep = 0, nmbarg = 2;
  int64_t h = initparallel(&cpu);
  int a = 1, b = 41, c = 0;
  dravik::test::capture_stdout([&] {
    EXPECT_EQ(
        launchpipeline(&h, &ndep, nullptr, reinterpret_cast<void*>(pipeline_args), &nmbarg, &a, &b),
        1);
    int dep[1] = {1};
    EXPECT_EQ(LaunchPipelineMultiArg(h, 1, dep, reinterpret_cast<void*>(pipeline_args), 2, &c, &a),
              2);
    waitpipeline(&h);
  });
  EXPECT_EQ(a, 42);
  EXPECT_EQ(c, 42);
  EXPECT_EQ(dravik::kovala::context(h)->NmbRefArg, 0);
  stopparallel(&h);
}

TEST(KovalaExtraArgs, KernelEntriesForward) {
  int cpu = 2, n = 4000, m = 5000;
  int64_t h = initparallel(&cpu);
  int t1 = newtype(&h, &n), t2 = newtype(&h, &m);
  int ncpu = 0, ntyp = 0;
  getkovalainformation(&h, &ncpu, &ntyp);
  EXPECT_EQ(ncpu, 2);
  EXPECT_EQ(ntyp, 2);
  EXPECT_GT(begindependency(&h, &t1, &t2), 0);
  for (int i = 1; i <= n; i++) adddependency(&h, &i, &i);
  float sta[2] = {0, 0};
  enddependency(&h, sta);
  EXPECT_GT(sta[1], 0.0f);
  freetype(&h, &t2);
  getkovalainformation(&h, &ncpu, &ntyp);
  EXPECT_EQ(ntyp, 1);

  std::vector<char> buf(1001, 1);
  int siz = 1000;
  parallelmemclear(&h, buf.data(), &siz);
  for (int i = 0; i < 1000; i++) ASSERT_EQ(buf[i], 0);
  EXPECT_EQ(buf[1000], 1);
  EXPECT_EQ(getnumberofcores(), GetNumberOfCores());
  EXPECT_GT(getwallclock(), 0.0);
  stopparallel(&h);
}

void fail(int* beg, int*, int*, int* a) {
  if (*beg == 1) dravik_errorexit();
  ++*a;
}

TEST(KovalaExtraArgs, ExitRestoresThePlainForm) {
  int cpu = 2, n = 100, t2 = 0, nmbarg = 1, x = 0;
  int64_t h = initparallel(&cpu);
  int typ = newtype(&h, &n);
  EXPECT_EQ(dravik::catch_exit(
                [&] { launchparallel(&h, &typ, &t2, reinterpret_cast<void*>(fail), &nmbarg, &x); }),
            DRAVIK_EXIT_ERROR);
  EXPECT_EQ(dravik::kovala::context(h)->NmbRefArg, 0);
  stopparallel(&h);
}

}  // namespace
