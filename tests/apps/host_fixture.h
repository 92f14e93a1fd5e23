// The dravik program run in a folder of its own, as a user runs it: the fixture every host test
// file shares.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"

namespace dravik::test::host {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Result {
  int status = -1;
  std::string out, err;
};

// How a process watched for its temporary output files stopped.
struct TemporaryStop {
  bool ended = false;  // it ended first: status says how
  int status = 0;
  std::string midway;  // the temporary file it was stopped writing; "" when already gone
};

// Reads `watch` (inotify, IN_CREATE on dir) until process pid creates its nth temporary output
// file (".<name>.<pid>.<k>.tmp") and stops it there (SIGSTOP), or until it ends.
inline TemporaryStop stop_at_temporary(int watch, const fs::path& dir, pid_t pid, int nth) {
  TemporaryStop s;
  std::vector<char> events(4096);
  bool seen = false;
  int created = 0;
  while (!seen && !s.ended) {
    pollfd p = {watch, POLLIN, 0};
    if (poll(&p, 1, 100) == 0) {
      s.ended = waitpid(pid, &s.status, WNOHANG) == pid;
      continue;
    }
    const ssize_t n = read(watch, events.data(), events.size());
    if (n <= 0) break;
    for (ssize_t at = 0; at < n && !seen;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events.data() + at);
      const std::string name = e->len ? e->name : "";
      if (name.size() > 4 && name[0] == '.' && name.ends_with(".tmp") && ++created == nth) {
        kill(pid, SIGSTOP);
        seen = true;
        if (fs::exists(dir / name)) s.midway = name;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return s;
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = dravik::test::temp_dir();
    logs_ = dravik::test::temp_dir();
    for (const char* f : {"cube.mesh", "cube.sol", "sphere.mesh"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(logs_);
  }
  // With seconds > 0, a run still going after that long is killed (status 137): a case that
  // would never end fails instead.
  Result run(const std::string& args, int seconds = 0) const {
    const std::string bound =
        seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : std::string();
    const std::string cmd = "cd '" + dir_.string() + "' && " + bound + "'" DRAVIK_HOST "' " + args +
                            " > '" + (logs_ / "out").string() + "' 2> '" +
                            (logs_ / "err").string() + "'";
    Result r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = slurp(logs_ / "out");
    r.err = slurp(logs_ / "err");
    return r;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }
  fs::path dir_, logs_;
};

}  // namespace dravik::test::host
