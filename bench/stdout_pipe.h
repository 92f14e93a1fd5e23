// The process's standard output sent, line by line, into a pipe that a reader thread of the
// benchmark reads while the run prints, so that each line is stamped when it is written.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace dravik::bench {

class StdoutPipe {
 public:
  // False when no pipe could be made; stdout is then left as it was.
  bool open() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(stdout);
    // Line by line, so that each report line reaches the reader when it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    saved_ = dup(1);
    dup2(fds[1], 1);
    close(fds[1]);
    read_fd_ = fds[0];
    return true;
  }
  // For the reader thread, which closes it at the end of the lines.
  FILE* reader() const { return fdopen(read_fd_, "r"); }
  // stdout back to where it went before open(); the reader then sees the end of the lines.
  void restore() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_ = -1, read_fd_ = -1;
};

}  // namespace dravik::bench
