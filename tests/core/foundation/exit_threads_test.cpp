// Which thread may jump back to the host: the one that entered the engine, or the main
// thread while nobody has; a signal caught anywhere else ends the process with status 13.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "capture.h"
#include "core/foundation/debug_trace.h"
#include "core/foundation/exit.h"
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

}  // namespace
