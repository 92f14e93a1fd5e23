// A launch in a threaded host: the lines the host's other threads print on the process's
// streams while the run goes on pass through, and the failed run's reason is the run's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/run/launch.h"
#include "run_folder.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

class LaunchInAThreadedHost : public dravik::test::RunFolder {};

TEST_F(LaunchInAThreadedHost, TheFailedRunsReasonIsItsOwn) {
  const std::string reason =
      "  ## ERROR: KR_LPADAP: THE CURVED ROAD (-pk) ADAPTS PLANE TRIANGLES; THE INPUT HAS "
      "TETRAHEDRA: NO ROAD CURVES A VOLUME MESH, WITH OR WITHOUT ITS CAD MODEL (-cad) \n";
  const std::string host_line = "  ## ERROR: THE HOST'S OWN LINE \n";
  const struct {
    bool on_stdout, on_stderr;
  } hosts[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& h : hosts) {
    SCOPED_TRACE(std::string(h.on_stdout ? "stdout " : "") + (h.on_stderr ? "stderr" : ""));
    DravikInterface* ifp = dravik_NewInterface();
    ASSERT_NE(ifp, nullptr);
    int code = 0, printed = 0;
    std::string out;
    const std::string err = capture_stderr([&] {
      out = capture_stdout([&] {
        std::atomic<bool> stop{false};
        // The host's thread prints all the while the launch runs, and after it.
        std::thread host([&] {
          do {
            // Each error line of its own after a line of progress.
            if (h.on_stdout) std::fputs(("  host: working \n" + host_line).c_str(), stdout);
            if (h.on_stderr) std::fputs(host_line.c_str(), stderr);
            ++printed;
            usleep(200);
          } while (!stop.load());
        });
        code = dravik_launch("dravik -in cube -met cube -pk 2 -imem 1 -out never", 0, nullptr,
                             nullptr, ifp);
        usleep(5000);
        stop.store(true);
        host.join();
        std::fflush(stdout);
      });
    });
    EXPECT_EQ(dravik_FreeInterface(ifp), nullptr);
    EXPECT_EQ(code, 15);
    EXPECT_GT(printed, 1);
    EXPECT_NE(out.find(reason), std::string::npos) << out;
    // Said where errors go, once; a line the host printed only on stdout never reaches stderr.
    const size_t at = err.find(reason);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.rfind(reason), at) << err;
    if (!h.on_stderr) {
      EXPECT_EQ(err.find(host_line), std::string::npos) << err;
    }
  }
}

// A host thread that prints on both streams without a pause while the main thread launches one
// run after another, every other one failing: no launch may take the thread's stream from under
// it (it held the stand-in of a launch that had ended), and every launch ends with its code.
TEST_F(LaunchInAThreadedHost, StreamsStayUsableForTheHostsOtherThreads) {
  // What the loop prints goes nowhere: the process's descriptors are borrowed for the test.
  std::fflush(stdout);
  std::fflush(stderr);
  const int out = ::dup(1), err = ::dup(2), null = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  ASSERT_GE(::dup2(null, 1), 0);
  ASSERT_GE(::dup2(null, 2), 0);
  ::alarm(600);  // a launch that never ends fails the test instead of holding it
  std::atomic<bool> stop{false};
  std::atomic<long> printed{0};
  std::thread host([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      std::fprintf(stdout, "  host: working %ld \n", printed.load());
      std::fprintf(stderr, "  host: still working \n");
      printed.fetch_add(1, std::memory_order_relaxed);
    }
  });
  std::vector<int> codes;
  for (int k = 0; k < 20; ++k) {
    DravikInterface* ifp = dravik_NewInterface();
    ASSERT_NE(ifp, nullptr);
    const char* words = k % 2 == 0 ? "dravik -in cube -hmax 0.8 -imem 1 -v 0 -out o"
                                   : "dravik -in cube -met nosuch -imem 1 -out o";
    codes.push_back(dravik_launch(words, 0, nullptr, nullptr, ifp));
    dravik_FreeInterface(ifp);
  }
  stop.store(true);
  host.join();
  ::alarm(0);
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::close(out);
  ::close(err);
  ::close(null);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(codes[k], k % 2 == 0 ? 1 : 14) << k;
  EXPECT_GT(printed.load(), 20);
}

}  // namespace
