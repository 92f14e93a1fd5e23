// Pipelines: numbering, completion dependencies, the bound on running pipelines, exits and
// failures carried to the waiting thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "kovala/kovala.h"
#include "kovala/records.h"

namespace {

using dravik::test::capture_stdout;

std::atomic<int> clock_tick{0};

struct Task {
  int sleep_ms = 0;
  int started = -1, finished = -1;
};

void run_task(void* arg) {
  auto* t = static_cast<Task*>(arg);
  t->started = clock_tick++;
  std::this_thread::sleep_for(std::chrono::milliseconds(t->sleep_ms));
  t->finished = clock_tick++;
}

TEST(KovalaPipeline, NumbersAndDependencies) {
  int64_t h = InitParallel(4);
  std::vector<Task> tasks(4);
  tasks[2].sleep_ms = 30;
  int wait_for_3[1] = {3};
  capture_stdout([&] {
    // The first pipeline waits for the third, launched after it.
    EXPECT_EQ(LaunchPipeline(h, run_task, &tasks[0], 1, wait_for_3), 1);
    EXPECT_EQ(LaunchPipeline(h, run_task, &tasks[1], 0, nullptr), 2);
    EXPECT_EQ(LaunchPipeline(h, run_task, &tasks[2], 0, nullptr), 3);
    int both[2] = {1, 2};
    EXPECT_EQ(LaunchPipeline(h, run_task, &tasks[3], 2, both), 4);
    WaitPipeline(h);
  });
  EXPECT_GT(tasks[0].started, tasks[2].finished);
  EXPECT_GT(tasks[3].started, tasks[0].finished);
  EXPECT_GT(tasks[3].started, tasks[1].finished);
  StopParallel(h);
}

std::atomic<int> running{0}, most_running{0};

void count_running(void*) {
  int now = ++running;
  int seen = most_running.load();
  while (now > seen && !most_running.compare_exchange_weak(seen, now)) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  --running;
}

TEST(KovalaPipeline, NoMoreRunThanThreads) {
  int64_t h = InitParallel(2);
  most_running = 0;
  capture_stdout([&] {
    for (int i = 0; i < 5; i++) EXPECT_GT(LaunchPipeline(h, count_running, nullptr, 0, nullptr), 0);
    WaitPipeline(h);
  });
  EXPECT_GE(most_running.load(), 1);
  EXPECT_LE(most_running.load(), 2);
  StopParallel(h);
}

TEST(KovalaPipeline, ReportsTheStackSize) {
  int64_t h = InitParallelAttr(1, 1 << 20);
  Task t;
  std::string out = capture_stdout([&] {
    LaunchPipeline(h, run_task, &t, 0, nullptr);
    WaitPipeline(h);
  });
  EXPECT_EQ(out, "Thread stack size is 1048576. (1 Mb)\n");
  EXPECT_GE(t.finished, 0);
  StopParallel(h);
}

TEST(KovalaPipeline, Refusals) {
  int64_t h = InitParallel(1);
  std::vector<int> deps(101, 1);
  EXPECT_EQ(LaunchPipeline(0, run_task, nullptr, 0, nullptr), 0);
  EXPECT_EQ(LaunchPipeline(h, run_task, nullptr, 101, deps.data()), 0);
  int never[1] = {0};
  EXPECT_EQ(LaunchPipeline(h, run_task, nullptr, 1, never), 0);
  EXPECT_EQ(LaunchPipelineMultiArg(h, 0, nullptr, reinterpret_cast<void*>(run_task), 21), -1);
  // A context has numbers for 65536 pipelines in its life.
  dravik::kovala::context(h)->NmbPip = 65536;
  Task t;
  EXPECT_EQ(LaunchPipeline(h, run_task, &t, 0, nullptr), 0);
  WaitPipeline(h);  // nothing pending: returns after one poll
  EXPECT_EQ(t.started, -1);
  WaitPipeline(0);
  StopParallel(h);
}

void exit_in_pipeline(void*) { dravik_ioerror(); }

TEST(KovalaPipeline, ExitReachesTheWaitingThread) {
  int64_t h = InitParallel(2);
  Task after;
  int dep[1] = {1};
  int code = 0;
  capture_stdout([&] {
    LaunchPipeline(h, exit_in_pipeline, nullptr, 0, nullptr);
    LaunchPipeline(h, run_task, &after, 1, dep);
    code = dravik::catch_exit([&] { WaitPipeline(h); });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_IO);
  EXPECT_GE(after.finished, 0);  // a failed pipeline still counts as finished
  EXPECT_EQ(dravik::catch_exit([&] { WaitPipeline(h); }), 0);

  // Not awaited: the closing of the context hands it on once everything is released.
  capture_stdout([&] {
    LaunchPipeline(h, exit_in_pipeline, nullptr, 0, nullptr);
    EXPECT_EQ(dravik::catch_exit([&] { StopParallel(h); }), DRAVIK_EXIT_IO);
  });
}

int failing_stack_query(std::size_t*) { return -1; }
int failing_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

TEST(KovalaPipeline, FailuresOfTheThreadLibrary) {
  auto& hooks = dravik::kovala::hooks();
  const auto saved = hooks;
  int64_t h = InitParallel(1);
  Task t;
  int code = 0;
  hooks.stack_size = failing_stack_query;
  std::string out = capture_stdout([&] {
    LaunchPipeline(h, run_task, &t, 0, nullptr);
    code = dravik::catch_exit([&] { WaitPipeline(h); });
  });
  hooks = saved;
  EXPECT_EQ(out, "error in pthread_attr_getstackstate()");
  EXPECT_EQ(code, DRAVIK_EXIT_INTERNAL);
  EXPECT_EQ(t.started, -1);

  hooks.create = failing_create;
  std::string err = dravik::test::capture_stderr(
      [&] { EXPECT_EQ(LaunchPipeline(h, run_task, &t, 0, nullptr), 0); });
  hooks = saved;
  EXPECT_EQ(err, "  ## ERROR: KOVALA: CANNOT START PIPELINE THREAD \n");
  // The number was not used up.
  capture_stdout([&] {
    EXPECT_EQ(LaunchPipeline(h, run_task, &t, 0, nullptr), 2);
    WaitPipeline(h);
  });
  StopParallel(h);
}

TEST(KovalaPipeline, ClosingWaitsForPendingPipelines) {
  int64_t h = InitParallel(1);
  Task t;
  t.sleep_ms = 20;
  capture_stdout([&] {
    LaunchPipeline(h, run_task, &t, 0, nullptr);
    StopParallel(h);
  });
  EXPECT_GE(t.finished, 0);
}

}  // namespace
