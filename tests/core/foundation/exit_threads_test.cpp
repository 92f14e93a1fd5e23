// Which thread may jump back to the host: the one that entered the engine, or the main
// thread while nobody has; a signal caught anywhere else ends the process with status 13.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <mutex>
#include <new>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>

#include "capture.h"
#include "core/foundation/debug_trace.h"
#include "core/foundation/exit.h"
#include "core/foundation/fork_locks.h"
#include "core/foundation/logio.h"

namespace {

using dravik::detail::on_host_thread;
using dravik::test::capture_stdout;

bool host_on_new_thread(bool worker, bool entered) {
  bool host = true;
  std::thread t([&] {
    std::optional<dravik::WorkerScope> w;
    std::optional<dravik::EntryScope> e;
    if (worker) w.emplace();
    if (entered) e.emplace();
    host = on_host_thread();
  });
  t.join();
  return host;
}

TEST(HostThread, TheThreadThatEnteredOrElseMain) {
  EXPECT_TRUE(on_host_thread());
  EXPECT_FALSE(host_on_new_thread(false, false));
  EXPECT_TRUE(host_on_new_thread(false, true));
  // A pool worker runs entry points for the thread that launched it, never as the host.
  EXPECT_FALSE(host_on_new_thread(true, true));
  EXPECT_TRUE(on_host_thread());

  // While another thread is inside the engine, the main thread is not the host.
  std::atomic<int> stage{0};
  bool main_while_inside = true;
  std::thread t([&] {
    dravik::EntryScope e;
    stage = 1;
    while (stage != 2) std::this_thread::yield();
  });
  while (stage != 1) std::this_thread::yield();
  main_while_inside = on_host_thread();
  stage = 2;
  t.join();
  EXPECT_FALSE(main_while_inside);
  EXPECT_TRUE(on_host_thread());
}

// The engine's state is the process's: a second thread that enters waits until the first has
// left, then enters; a worker of the first enters at once.
TEST(HostThread, ASecondThreadEntersWhenTheFirstHasLeft) {
  std::atomic<int> stage{0};
  std::atomic<bool> second_inside{false}, worker_inside{false};
  bool second_inside_early = true;
  std::thread first([&] {
    dravik::EntryScope e;
    std::thread worker([&] {
      dravik::WorkerScope w;
      dravik::EntryScope inner;
      worker_inside = true;
    });
    worker.join();
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    second_inside_early = second_inside.load();
  });
  while (stage != 1) std::this_thread::yield();
  std::thread second([&] {
    stage = 2;
    dravik::EntryScope e;
    second_inside = true;
  });
  first.join();
  second.join();
  EXPECT_TRUE(worker_inside.load());
  EXPECT_FALSE(second_inside_early);
  EXPECT_TRUE(second_inside.load());
  EXPECT_TRUE(on_host_thread());
}

void raise_on_other_thread(int sig) {
  std::thread t([sig] { raise(sig); });
  t.join();
}

struct Handler {
  const char* what;
  void (*install)();
  const char* stderr_text;
};

void install_debug_handler() {
  static double coord[3], met[6];
  static int intmat[4];
  clear_signal(coord, intmat, met);
}
void install_run_handler() { dravik_catchsignals(1); }

TEST(HostThreadDeathTest, SignalOnAnotherThreadEndsTheProcessWith13) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Handler handlers[] = {
      {"debug trace", install_debug_handler, ""},
      {"run", install_run_handler, "FLOATING POINT EXCEPTION DETECTED"},
  };
  for (const Handler& h : handlers) {
    SCOPED_TRACE(h.what);
    EXPECT_EXIT(
        {
          h.install();
          raise_on_other_thread(SIGFPE);
          _exit(0);  // not reached: the handler ends the process
        },
        testing::ExitedWithCode(DRAVIK_EXIT_INTERNAL), h.stderr_text);
  }
}

TEST(HostThreadDeathTest, MainIsNoHostWhileAnotherThreadIsInside) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_debug_handler();
        std::atomic<int> stage{0};
        std::thread t([&] {
          dravik::EntryScope e;
          stage = 1;
          while (stage != 2) std::this_thread::yield();
        });
        while (stage != 1) std::this_thread::yield();
        if (setjmp(ex_buf__) == 0) raise(SIGFPE);
        _exit(0);  // jumped instead of ending
      },
      testing::ExitedWithCode(DRAVIK_EXIT_INTERNAL), "");
}

// The thread that entered the engine keeps today's behaviour: the jump with code 13, after
// which it has left the engine and the main thread is the host again.
TEST(HostThread, SignalOnTheEnteringThreadJumps) {
  install_debug_handler();
  volatile int code = -1;
  int depth_after = -1;
  bool host_after = false;
  std::string out = capture_stdout([&] {
    std::thread t([&] {
      code = setjmp(ex_buf__);
      if (code == 0) {
        // An entry scope in a frame the jump abandons.
        alignas(dravik::EntryScope) static unsigned char frame[sizeof(dravik::EntryScope)];
        new (frame) dravik::EntryScope;
        raise(SIGFPE);
      }
      depth_after = dravik::detail::entry_depth();
    });
    t.join();
    host_after = on_host_thread();
  });
  EXPECT_EQ(code, DRAVIK_EXIT_INTERNAL);
  EXPECT_EQ(depth_after, 0);
  EXPECT_TRUE(host_after);
  EXPECT_NE(out.find("  ... exiting dravik \n"), std::string::npos);

  volatile int main_code = 0;
  capture_stdout([&] {
    main_code = setjmp(ex_buf__);
    if (main_code == 0) raise(SIGFPE);
  });
  EXPECT_EQ(main_code, DRAVIK_EXIT_INTERNAL);
  signal(SIGFPE, SIG_DFL);
  signal(SIGABRT, SIG_DFL);
}

// Runs child in a forked process, ended by an alarm if it waits; its exit status, or 128 + the
// signal that ended it.
template <class Child>
int in_child(Child child) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);
    _exit(child());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child forked while another thread holds the engine has no such thread: it enters at once,
// and an interruption asked of that thread's run does not end the child's.
TEST(HostThread, AChildForkedWhileAnotherThreadHoldsTheEngineEntersIt) {
  std::atomic<int> stage{0};
  std::thread holder([&] {
    dravik::EntryScope e;
    stage = 1;
    while (stage != 2) std::this_thread::yield();
  });
  while (stage != 1) std::this_thread::yield();
  dravik_interrupt(1);
  const int status = in_child([] {
    if (!on_host_thread()) return 1;
    dravik::EntryScope e;
    return dravik::detail::interrupt_request.load() == 0 && on_host_thread() ? 0 : 2;
  });
  dravik_interrupt(0);
  stage = 2;
  holder.join();
  EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "the child waited for the engine" : "");
}

// The locks given to free_in_forked_child are free in a child forked while another thread held
// them: the fork waits for them.
TEST(ForkLocks, AChildFindsFreeTheLocksAnotherThreadHeld) {
  static std::mutex& plain = *new std::mutex;
  static std::shared_mutex& shared = *new std::shared_mutex;
  static const bool given = [] {
    dravik::detail::free_in_forked_child(plain);
    dravik::detail::free_in_forked_child(shared);
    return true;
  }();
  ASSERT_TRUE(given);
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "written" : "read");
    std::atomic<int> stage{0};
    std::thread holder([&] {
      {
        std::unique_lock<std::mutex> p(plain);
        std::optional<std::unique_lock<std::shared_mutex>> w;
        std::optional<std::shared_lock<std::shared_mutex>> r;
        if (exclusive)
          w.emplace(shared);
        else
          r.emplace(shared);
        stage = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      while (stage != 2) std::this_thread::yield();
    });
    while (stage != 1) std::this_thread::yield();
    const int status = in_child([] {
      if (!plain.try_lock() || !shared.try_lock()) return 1;
      shared.unlock();
      plain.unlock();
      return 0;
    });
    stage = 2;
    holder.join();
    EXPECT_EQ(status, 0);
  }
}

// A call from a signal handler on the thread that is inside the engine is refused, naming the
// entry; on a thread outside it, the call is no nested one.
// Whether a run ended refusing an input file that was read (the closing line then calls no file
// missing) is that run's own: once a run has let the engine go, another thread's run may start
// and end before the first says how it ended, and neither answer changes.
TEST(HostThread, AnInvalidInputIsTheRunsOwn) {
  const auto run_on_new_thread = [](void (*end)()) {
    bool invalid = false;
    int code = 0;
    std::thread t([&] {
      code = dravik::catch_exit(end);
      invalid = dravik::invalid_input();
    });
    t.join();
    EXPECT_EQ(code, DRAVIK_EXIT_IO);
    return invalid;
  };
  const auto refused = [] { dravik::raise_invalid_input(); };
  const auto missing = [] { dravik::raise_exit(DRAVIK_EXIT_IO); };
  EXPECT_EQ(dravik::catch_exit(refused), DRAVIK_EXIT_IO);
  EXPECT_TRUE(dravik::invalid_input());
  EXPECT_FALSE(run_on_new_thread(missing));
  EXPECT_TRUE(dravik::invalid_input());
  // This thread's next run starts afresh, and another's refusal is not its own.
  EXPECT_EQ(dravik::catch_exit(missing), DRAVIK_EXIT_IO);
  EXPECT_FALSE(dravik::invalid_input());
  EXPECT_TRUE(run_on_new_thread(refused));
  EXPECT_FALSE(dravik::invalid_input());
}

TEST(HostThread, ANestedEntryIsRefusedByName) {
  EXPECT_FALSE(dravik::detail::nested_entry("kroi_adapmesh"));
  bool nested = false;
  const std::string err = dravik::test::capture_stderr([&] {
    dravik::EntryScope e;
    nested = dravik::detail::nested_entry("kroi_adapmesh");
  });
  EXPECT_TRUE(nested);
  EXPECT_EQ(err,
            "  ## ERROR: DRAVIK: kroi_adapmesh REFUSED: THIS THREAD IS ALREADY RUNNING THE ENGINE "
            "(NESTED CALL) \n");
}

}  // namespace
