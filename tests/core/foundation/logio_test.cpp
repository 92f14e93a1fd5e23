#include "core/foundation/logio.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs fn in a child process and returns its exit status (or -signal).
template <class Fn>
int in_child(Fn fn) {
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
}

TEST(LogRedirection, CapturesBothStreamsAndGivesThemBack) {
  std::string dir = dravik::test::temp_dir();
  std::string log = dir + "/run.log";
  std::string after = dir + "/after.txt";
  int st = in_child([&] {
    // After the redirection ends, stdout must reach the original descriptor again.
    FILE* f = freopen(after.c_str(), "w", stdout);
    if (!f) return 10;
    int out_bak = -1, err_bak = -1;
    dravik_setlogfile(log.c_str(), &out_bak, &err_bak);
    if (out_bak < 0 || err_bak < 0) return 11;
    printf("to stdout\n");
    fprintf(stderr, "to stderr\n");
    dravik_restoreIO(log.c_str(), out_bak, err_bak);
    printf("back on stdout\n");
    fflush(stdout);
    return 0;
  });
  ASSERT_EQ(st, 0);
  std::string text = slurp(log);
  EXPECT_NE(text.find("to stdout\n"), std::string::npos);
  EXPECT_NE(text.find("to stderr\n"), std::string::npos);
  EXPECT_EQ(text.find("back on stdout"), std::string::npos);
  EXPECT_EQ(slurp(after), "back on stdout\n");
}

// A host that closed its standard output: both streams reach the log, and after it the host's
// own lines reach its standard error again, not the log.
TEST(LogRedirection, AClosedStandardOutputIsClosedAgainAfterTheLog) {
  const std::string dir = dravik::test::temp_dir();
  const std::string log = dir + "/closed.log", err = dir + "/err.txt";
  int st = in_child([&] {
    if (!freopen(err.c_str(), "w", stderr)) return 10;
    close(1);
    int o = -1, e = -1;
    dravik_setlogfile(log.c_str(), &o, &e);
    printf("to stdout\n");
    fflush(stdout);
    fprintf(stderr, "to stderr\n");
    dravik_restoreIO(log.c_str(), o, e);
    fprintf(stderr, "host after\n");
    fflush(stderr);
    printf("lost\n");
    fflush(stdout);
    return fcntl(1, F_GETFD) == -1 ? 0 : 11;
  });
  ASSERT_EQ(st, 0);
  EXPECT_EQ(slurp(log), "to stdout\nto stderr\n");
  EXPECT_EQ(slurp(err), "host after\n");
}

TEST(LogRedirection, SecondRunTruncates) {
  std::string log = dravik::test::temp_dir() + "/again.log";
  for (const char* word : {"first run with a long line\n", "second\n"}) {
    int st = in_child([&] {
      int o = -1, e = -1;
      dravik_setlogfile(log.c_str(), &o, &e);
      fputs(word, stdout);
      dravik_restoreIO(log.c_str(), o, e);
      return 0;
    });
    ASSERT_EQ(st, 0);
  }
  EXPECT_EQ(slurp(log), "second\n");
}

TEST(LogRedirection, NullNameTouchesNothing) {
  int o = -7, e = -9;
  dravik_setlogfile(nullptr, &o, &e);
  EXPECT_EQ(o, -7);
  EXPECT_EQ(e, -9);
  dravik_restoreIO(nullptr, o, e);  // must not close or dup anything
  EXPECT_NE(fcntl(1, F_GETFD), -1);
}

struct SignalCase {
  int sig;
  const char* message;
};

TEST(SignalCatching, CaughtSignalPrintsItsLineAndReturnsCode13) {
  const SignalCase cases[] = {
      {SIGSEGV, "\n  ## ERROR: DRAVIK: SEGMENTATION VIOLATION DETECTED.\n"},
      {SIGFPE, "\n  ## ERROR: DRAVIK: FLOATING POINT EXCEPTION DETECTED.\n"},
      {SIGINT, "\n  ## ERROR: DRAVIK: INTERRUPTION SIGNAL DETECTED.\n"},
      {SIGTERM, ""},
  };
  for (const auto& c : cases) {
    std::string err = dravik::test::temp_dir() + "/err.txt";
    int st = in_child([&] {
      if (!freopen(err.c_str(), "w", stderr)) return 10;
      dravik_catchsignals(1);
      int code = setjmp(ex_buf__);
      if (code == 0) {
        raise(c.sig);
        return 11;
      }
      if (code != 13) return 12;
      // The signal is unblocked again: a second one is caught too.
      int again = setjmp(ex_buf__);
      if (again == 0) {
        raise(c.sig);
        return 14;
      }
      return again == 13 ? 0 : 15;
    });
    EXPECT_EQ(st, 0) << "signal " << c.sig;
    EXPECT_EQ(slurp(err), std::string(c.message) + c.message) << "signal " << c.sig;
  }
}

TEST(SignalCatching, OtherValuesInstallNothing) {
  int st = in_child([] {
    dravik_catchsignals(0);
    // SIGTERM: sanitizers install their own handlers for the fault signals.
    return signal(SIGTERM, SIG_DFL) == SIG_DFL ? 0 : 1;
  });
  EXPECT_EQ(st, 0);
}

}  // namespace
