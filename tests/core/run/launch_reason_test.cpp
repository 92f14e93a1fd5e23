// A launch in a threaded host: the lines the host's other threads print on the process's
// streams while the run goes on pass through, and the failed run's reason is the run's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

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
      "TETRAHEDRA: CURVING A VOLUME MESH NEEDS ITS CAD MODEL (-cad) \n";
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

}  // namespace
