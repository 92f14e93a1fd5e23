#include "core/foundation/work_storage.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <thread>

#include "capture.h"
#include "core/foundation/debug_trace.h"
#include "core/foundation/exit.h"
#include "core/foundation/logio.h"

namespace {

using dravik::WorkLease;
using dravik::WorkUse;
using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

struct Ints : WorkUse<int> {
  static constexpr char name[] = "TEST INTS";
};
struct OtherInts : WorkUse<int> {
  static constexpr char name[] = "TEST OTHER INTS";
};
struct Pair {
  int a;
  double b;
};
struct Pairs : WorkUse<Pair> {
  static constexpr char name[] = "TEST PAIRS";
};

TEST(WorkStorage, LaterLeasesReuseTheBufferAndGrowOnlyWhenAsked) {
  int* first;
  {
    WorkLease<Ints> w(100);
    first = w.data();
    for (int k = 0; k < 100; ++k) w[k] = k;
  }
  EXPECT_EQ(WorkLease<Ints>::retained_bytes(), 100 * sizeof(int));
  {
    WorkLease<Ints> w(50);
    EXPECT_EQ(w.data(), first);
    EXPECT_EQ(w[99], 99);  // same memory, nothing released in between
  }
  {
    WorkLease<Ints> w(1000);
    for (int k = 0; k < 1000; ++k) w[k] = -k;
    EXPECT_EQ(w[999], -999);
  }
  EXPECT_EQ(WorkLease<Ints>::retained_bytes(), 1000 * sizeof(int));
  // A lease of nothing still names storage that belongs to the holder.
  WorkLease<Ints> none(0);
  EXPECT_NE(none.data(), nullptr);
}

TEST(WorkStorage, UsesAndThreadsHaveTheirOwnBuffers) {
  WorkLease<Ints> a(10);
  WorkLease<OtherInts> b(10);
  WorkLease<Pairs> c(10);
  EXPECT_NE(static_cast<void*>(a.data()), static_cast<void*>(b.data()));
  EXPECT_NE(static_cast<void*>(a.data()), static_cast<void*>(c.data()));
  a[0] = 7;
  // Another thread leases the same use while this one holds it: no nesting, its own memory.
  int* theirs = nullptr;
  int code = -1;
  std::thread t([&] {
    code = dravik::catch_exit([&] {
      WorkLease<Ints> w(10);
      w[0] = 8;
      theirs = w.data();
    });
  });
  t.join();
  EXPECT_EQ(code, 0);
  EXPECT_NE(theirs, a.data());
  EXPECT_EQ(a[0], 7);
}

TEST(WorkStorage, NestedLeaseOfOneUseEndsTheRunWithCode13) {
  int* outer = nullptr;
  int inner_reached = 0;
  std::string err = capture_stderr([&] {
    int code = dravik::catch_exit([&] {
      WorkLease<Ints> w(10);
      outer = w.data();
      WorkLease<Ints> again(1 << 20);  // would move the outer holder's buffer
      inner_reached = 1;
    });
    EXPECT_EQ(code, DRAVIK_EXIT_INTERNAL);
  });
  EXPECT_EQ(inner_reached, 0);
  EXPECT_EQ(err, "  ## ERROR: DRAVIK: WORK STORAGE TEST INTS ALREADY IN USE (NESTED CALL) \n");
  // The outer lease was returned while unwinding; the use is free again, buffer unchanged.
  WorkLease<Ints> w(10);
  EXPECT_EQ(w.data(), outer);
}

TEST(WorkStorage, AnInterruptRequestEndsTheRunAtTheNextLeaseOnce) {
  int leases = 0;
  std::string err = capture_stderr([&] {
    int code = dravik::catch_exit([&] {
      for (int k = 0; k < 3; ++k) {
        if (k == 1) dravik_interrupt(1);  // as a signal handler would, between two leases
        WorkLease<Ints> w(10);
        ++leases;
      }
    });
    EXPECT_EQ(code, DRAVIK_EXIT_INTERNAL);
    // Taken once: the steps after the end pass safe points freely.
    EXPECT_EQ(dravik::catch_exit([] { WorkLease<Ints> w(10); }), 0);
    // A request withdrawn before any run takes it ends nothing.
    dravik_interrupt(1);
    dravik_interrupt(0);
    EXPECT_EQ(dravik::catch_exit([] { WorkLease<Ints> w(10); }), 0);
  });
  EXPECT_EQ(leases, 1);
  EXPECT_EQ(err, "\n  ## ERROR: DRAVIK: INTERRUPTION SIGNAL DETECTED.\n");
  // The lease the run held when it ended was given back.
  WorkLease<Ints> w(10);
  EXPECT_TRUE(w);
}

TEST(WorkStorage, LargeBuffersGoBackToTheHeap) {
  const std::size_t big = dravik::detail::kWorkRetainBytes / sizeof(Pair) + 1;
  {
    WorkLease<Pairs> w(big);
    w[big - 1] = {1, 2.0};
    EXPECT_GE(WorkLease<Pairs>::retained_bytes(), big * sizeof(Pair));
  }
  EXPECT_EQ(WorkLease<Pairs>::retained_bytes(), 0u);
  { WorkLease<Pairs> w(16); }
  EXPECT_EQ(WorkLease<Pairs>::retained_bytes(), 16 * sizeof(Pair));
}

struct HotList : WorkUse<int> {
  static constexpr char name[] = "TEST HOT LIST";
  static constexpr std::size_t retain_bytes = 2 * dravik::detail::kWorkRetainBytes;
};

TEST(WorkStorage, AUseMayKeepALargerBufferBetweenLeases) {
  const std::size_t n = dravik::detail::kWorkRetainBytes / sizeof(int) + 1;
  int* first = nullptr;
  {
    WorkLease<HotList> w(n);
    first = w.data();
  }
  EXPECT_EQ(WorkLease<HotList>::retained_bytes(), n * sizeof(int));
  WorkLease<HotList> again(n);
  EXPECT_EQ(again.data(), first);
}

TEST(WorkStorage, ImpossibleSizeIsAMemoryExitOrAnEmptyLease) {
  const std::size_t huge = SIZE_MAX / 2;
  {
    WorkLease<Ints> w(huge, std::nothrow);
    EXPECT_FALSE(w);
  }
  std::string out = capture_stdout(
      [&] { EXPECT_EQ(dravik::catch_exit([&] { WorkLease<Ints> w(huge); }), DRAVIK_EXIT_MEMORY); });
  EXPECT_EQ(out, "  ## ERROR: DRAVIK: CANNOT ALLOCATE TEST INTS ADR (nil) \n");
  // A failed lease holds nothing: the use is still free.
  EXPECT_EQ(dravik::catch_exit([] { WorkLease<Ints> w(4); }), 0);
}

// A jump back to the host abandons the frames that held leases; the uses are free after it.
TEST(WorkStorage, JumpToTheHostEndsTheLeasesItLeavesBehind) {
  double coord[3] = {0, 0, 0}, met[6] = {1, 0, 0, 1, 0, 1};
  int intmat[4] = {1, 1, 1, 1};
  clear_signal(coord, intmat, met);
  for (int round = 0; round < 3; ++round) {
    volatile int code = 0;
    capture_stdout([&] {
      code = setjmp(ex_buf__);
      if (code == 0) {
        // A lease whose frame the jump abandons: it is never destroyed.
        alignas(WorkLease<Ints>) static unsigned char frame[sizeof(WorkLease<Ints>)];
        new (frame) WorkLease<Ints>(10);
        raise(SIGFPE);
      }
    });
    EXPECT_EQ(code, DRAVIK_EXIT_INTERNAL);
    EXPECT_EQ(dravik::catch_exit([] { WorkLease<Ints> w(10); }), 0) << round;
  }
  signal(SIGFPE, SIG_DFL);
  signal(SIGABRT, SIG_DFL);
}

}  // namespace
