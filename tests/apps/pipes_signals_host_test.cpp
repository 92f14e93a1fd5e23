// The host programs and a host of the launch under the signal habits of the places they run
// in: a reader of their output that stops early, a file size limit, a host that waits for any
// child in its own SIGCHLD handler, a standard output closed by the caller. Each run ends with
// the code it is owed and leaves the files it was asked for, or none and no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_fixture.h"

namespace {

using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
namespace fs = std::filesystem;

struct Habits {
  bool reader_gone = false;  // standard output is a pipe whose reader has left
  rlim_t file_limit = RLIM_INFINITY;
  bool closed = false;  // standard output is closed, as `>&-` leaves it
};

// Runs program with words in dir as a shell would, under habits, for at most a minute; its
// status, 128 + the signal that ended it, or -1 when it had to be killed.
Result run_under(const fs::path& dir, const fs::path& logs, const char* program,
                 const std::vector<std::string>& words, const Habits& h) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (int sig : {SIGPIPE, SIGXFSZ, SIGCHLD}) signal(sig, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(100);
    const rlimit limit = {h.file_limit, h.file_limit};
    if (h.file_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    if (!freopen((logs / "err").c_str(), "w", stderr)) _exit(101);
    int gone[2];
    if (h.closed) {
      close(1);
    } else if (h.reader_gone) {
      if (pipe(gone) != 0 || dup2(gone[1], 1) < 0) _exit(101);
      close(gone[0]);
      close(gone[1]);
    } else if (!freopen((logs / "out").c_str(), "w", stdout)) {
      _exit(101);
    }
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(102);
  }
  Result r;
  int st = 0;
  const timespec tick = {0, 20000000L};
  for (int i = 0; i < 3000 && waitpid(pid, &st, WNOHANG) == 0; ++i) nanosleep(&tick, nullptr);
  if (waitpid(pid, &st, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    r.status = -1;
  } else {
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  r.out = h.reader_gone || h.closed ? "" : slurp(logs / "out");
  r.err = slurp(logs / "err");
  return r;
}

class PipesAndSignals : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    for (const char* f : {"part.mesh", "box.brep"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
  }
};

TEST_F(PipesAndSignals, RunsEndWithTheirCodeAndLeaveTheirFilesOrNone) {
  const std::vector<std::string> field = {"-in", "cube.mesh", "-solwrite", "-fun", "1",
                                          "-pk", "2",         "-out",      "field"};
  const std::vector<std::string> metric = {"-in",  "cube",   "-met",  "cube",
                                           "-out", "o.mesh", "-imem", "1"};
  const Habits closed = {false, RLIM_INFINITY, true};
  const struct {
    const char* what;
    const char* program;
    std::vector<std::string> words;
    Habits habits;
    int status;
    std::set<std::string> written;  // every file the run adds, and no other
    const char* says;               // on standard error
  } rows[] = {
      {"a reader that stops early",
       DRAVIK_HOST,
       {"-in", "part.mesh", "-hmax", "0.3", "-out", "o.mesh", "-imem", "1"},
       {true},
       0,
       {"o.mesh", "o.sol"},
       ""},
      {"a reader that stops early", RUZAREZO_HOST, field, {true}, 0, {"field.sol"}, ""},
      // The metric file needs about 74 kB.
      {"a file size limit", RUZAREZO_HOST, field, {false, 16384}, DRAVIK_EXIT_IO, {}, "field.sol"},
      // The model is read in a child process first: its end must be known to the run.
      {"a SIGCHLD handler that waits for any child",
       SIGNAL_HOST,
       {"reap-chld", "-cad", "box.brep", "-hmax", "0.5", "-imem", "1", "-out", "box.mesh"},
       {},
       0,
       {"box.mesh", "box.sol"},
       ""},
      // No output may take the closed stream's descriptor and receive the run's lines: the hosts
      // open the streams first, the engine keeps its outputs off them for hosts that do not.
      {"closed streams", DRAVIK_HOST, metric, closed, 0, {"o.mesh", "o.sol"}, ""},
      {"closed streams", RUZAREZO_HOST, field, closed, 0, {"field.sol"}, ""},
      {"closed streams",
       SIGNAL_HOST,
       {"plain", "-in", "cube", "-met", "cube", "-out", "o.mesh", "-imem", "1"},
       closed,
       0,
       {"o.mesh", "o.sol"},
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.what) + ": " + fs::path(row.program).filename().string());
    const std::set<std::string> before = files();
    const Result r = run_under(dir_, logs_, row.program, row.words, row.habits);
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    std::set<std::string> added;
    for (const std::string& f : files())
      if (before.count(f) == 0) added.insert(f);
    EXPECT_EQ(added, row.written);
    // The files are those of the same run with its streams open, byte for byte.
    std::map<std::string, std::string> closed_files;
    for (const std::string& f : added) {
      if (row.habits.closed) closed_files[f] = slurp(dir_ / f);
      fs::remove(dir_ / f);
    }
    if (closed_files.empty()) continue;
    const Result open = run_under(dir_, logs_, row.program, row.words, {});
    EXPECT_EQ(open.status, 0) << open.err;
    for (const auto& [f, bytes] : closed_files) {
      EXPECT_TRUE(slurp(dir_ / f) == bytes) << f << " differs from the run with open streams";
      fs::remove(dir_ / f);
    }
  }
}

}  // namespace
