// Holding a run inside the engine without timing: the hook library of tests/support/hold_hook.c
// put in the working folder stops every adaptation that prepares its metric there, holding what
// the run holds (the engine, the streams a launch took), until the test lets it go.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifndef DRAVIK_HOLD_HOOK
#error "DRAVIK_HOLD_HOOK names the hook library (tests/support/CMakeLists.txt)"
#endif

namespace dravik::test {

// The calling thread's number, as /proc names it.
inline pid_t thread_number() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Whether thread `tid` of this process comes to wait in system call `nr` (SYS_futex, ...)
// within `seconds`.
inline bool waits_in(pid_t tid, long nr, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(path);
    long now = -1;
    if (in >> now && now == nr) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// While it lives, the runs of the working folder stop in the engine as they prepare their
// metric, until let_go. Made and ended while no other thread runs (it sets the environment).
class HeldRuns {
 public:
  HeldRuns() {
    std::filesystem::copy_file(DRAVIK_HOLD_HOOK, "adap.so",
                               std::filesystem::copy_options::overwrite_existing);
    if (pipe(arrived_) != 0 || pipe(go_) != 0) return;
    setenv("DRAVIK_TEST_HOLD_ARRIVED", std::to_string(arrived_[1]).c_str(), 1);
    setenv("DRAVIK_TEST_HOLD_GO", std::to_string(go_[0]).c_str(), 1);
  }
  ~HeldRuns() {
    let_go();
    forget();
    std::filesystem::remove("adap.so");
  }
  HeldRuns(const HeldRuns&) = delete;
  HeldRuns& operator=(const HeldRuns&) = delete;

  // Whether a run has come to the hold (within `seconds`) since the last time.
  bool arrived(double seconds = 60) {
    pollfd p = {arrived_[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return false;
    char c;
    return read(arrived_[0], &c, 1) == 1;
  }
  // Every run held, and every run to come, goes on (in a child too, once the child has let go
  // or ended).
  void let_go() {
    if (go_[1] >= 0) close(go_[1]);
    go_[1] = -1;
  }
  // In a forked child: its runs are not held, and it keeps nothing of the parent's hold.
  void forget() {
    unsetenv("DRAVIK_TEST_HOLD_ARRIVED");
    unsetenv("DRAVIK_TEST_HOLD_GO");
    for (int* fd : {&arrived_[0], &arrived_[1], &go_[0], &go_[1]}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }

 private:
  int arrived_[2] = {-1, -1}, go_[2] = {-1, -1};
};

}  // namespace dravik::test
