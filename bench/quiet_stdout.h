// The engine's report lines sent to /dev/null for the length of a scope, so that a benchmark's
// figures alone reach its standard output.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace dravik::bench {

struct QuietStdout {
  int saved = dup(1);
  QuietStdout() {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;
};

}  // namespace dravik::bench
