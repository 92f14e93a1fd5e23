// The library's own children must be waited for whatever the host did with SIGCHLD. A host
// that ignores it (a daemon, a supervisor, a script that set it so before exec) has its
// children reaped by the system, and waitpid then finds none. While an object of this class
// lives, the system leaves ended children to their parent; the host's disposition comes back
// with the object.
#pragma once

#include <signal.h>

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

}  // namespace dravik::detail
