// The library's own children must be waited for whatever the host did with SIGCHLD. A host
// that ignores it (a daemon, a supervisor, a script that set it so before exec) has its
// children reaped by the system, and waitpid then finds none. While an object of this class
// lives, the system leaves ended children to their parent; the host's disposition comes back
// with the object.
//
// A host whose own SIGCHLD handler waits for any child (the usual server idiom) takes the
// status of the library's children too: waitpid then fails with ECHILD. So each child also
// leaves how it ended in a pipe of its own (ChildEnd) just before it ends, and a child whose
// status another part of the process took is judged by that record; blocking SIGCHLD around
// the wait would not do, as any other thread of the host may run the handler.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "core/foundation/exit.h"

namespace dravik::detail {

class ChildReaping {
 public:
  ChildReaping() {
    if (::sigaction(SIGCHLD, nullptr, &saved_) != 0) return;
    if (saved_.sa_handler != SIG_IGN && (saved_.sa_flags & SA_NOCLDWAIT) == 0) return;
    // A handler of the host's own keeps running; only the reaping by the system stops.
    struct sigaction ours = saved_;
    if (ours.sa_handler == SIG_IGN) ours.sa_handler = SIG_DFL;
    ours.sa_flags &= ~SA_NOCLDWAIT;
    changed_ = ::sigaction(SIGCHLD, &ours, nullptr) == 0;
  }
  ~ChildReaping() {
    if (changed_) ::sigaction(SIGCHLD, &saved_, nullptr);
  }
  ChildReaping(const ChildReaping&) = delete;
  ChildReaping& operator=(const ChildReaping&) = delete;

 private:
  struct sigaction saved_;
  bool changed_ = false;
};

// In a child just forked from parent (getpid() before the fork): the child ends with the
// thread that made it, so that a host ended by a signal it does not catch takes its children
// with it. A parent that ended before the request could be made is not waited for.
inline void end_with_parent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) _exit(DRAVIK_EXIT_INTERNAL);
}

// The pipe through which one child tells how it ended. The parent keeps the read end, the
// child the write end; the child's record is in the pipe once the child has ended.
class ChildEnd {
 public:
  ChildEnd() = default;
  ~ChildEnd() { close_both(); }
  ChildEnd(const ChildEnd&) = delete;
  ChildEnd& operator=(const ChildEnd&) = delete;
  // Before the fork; false when no pipe can be made.
  bool open() {
    close_both();
    return ::pipe2(fd_, O_CLOEXEC) == 0;
  }
  // In the child: the descriptor to write the record to.
  int child_side() {
    ::close(fd_[0]);
    fd_[0] = -1;
    return fd_[1];
  }
  // In the parent, after the fork: only the read end stays, and reads never block (a
  // descendant of the child may still hold the write end).
  void parent_side() {
    ::close(fd_[1]);
    fd_[1] = -1;
    ::fcntl(fd_[0], F_SETFL, O_NONBLOCK);
  }
  // Once the child has ended: up to n bytes of its record, -1 when it left none.
  ssize_t record(void* buf, size_t n) const {
    ssize_t got = -1;
    while ((got = ::read(fd_[0], buf, n)) < 0 && errno == EINTR) {
    }
    return got > 0 ? got : -1;
  }
  void close_both() {
    for (int& fd : fd_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }

 private:
  int fd_[2] = {-1, -1};
};

}  // namespace dravik::detail
