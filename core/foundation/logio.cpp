#include "core/foundation/logio.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/foundation/processes.h"

namespace {

// A copy of standard stream fd above the standard streams, so that the redirection cannot
// overwrite it, or -2 for a stream the host closed.
int stream_backup(int fd) {
  const int copy = fcntl(fd, F_DUPFD, 3);
  return copy < 0 && errno == EBADF ? -2 : copy;
}

void restore_stream(int fd, int backup) {
  if (backup >= 0) {
    dup2(backup, fd);
    close(backup);
  } else if (backup == -2) {
    // Closed again: the host's later lines stay out of the log.
    close(fd);
  }
}

}  // namespace

extern "C" void dravik_setlogfile(const char* logFile, int* stdout_bak, int* stderr_bak) {
  char* name = dvp_mpilogfile(logFile);
  if (name == nullptr) return;
  *stdout_bak = stream_backup(1);
  *stderr_bak = stream_backup(2);
  const int fd = dravik::detail::open_log(name);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  free(name);
}

namespace dravik::detail {

namespace {
std::atomic<int> launch_log{-1};
std::atomic<std::uintptr_t> log_launcher{0};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free, "read in signal handlers");
}  // namespace

void set_launch_log(int fd, pthread_t launcher) {
  log_launcher.store(static_cast<std::uintptr_t>(launcher));
  launch_log.store(fd);
}

bool runs_for(pthread_t launcher) {
  return pthread_equal(pthread_self(), launcher) != 0 || on_worker() || entry_depth() > 0;
}

int run_stream_descriptor(int fd) {
  const int log = launch_log.load();
  if (log < 0 || !runs_for(static_cast<pthread_t>(log_launcher.load()))) return fd;
  return log;
}

int open_log(const char* name) {
  if (name == nullptr) return -1;
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0 && fd <= 2) {
    // A closed standard stream's descriptor: the log moves above, and the stream stays closed.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    fd = moved;
  }
  // Output stays where it was; say so rather than lose the log silently.
  if (fd < 0) fprintf(stderr, "  ## WARNING: DRAVIK: CANNOT OPEN LOG FILE %s \n", name);
  return fd;
}

}  // namespace dravik::detail

extern "C" void dravik_restoreIO(const char* logFile, int stdout_bak, int stderr_bak) {
  if (logFile == nullptr) return;
  fflush(stdout);
  fflush(stderr);
  restore_stream(1, stdout_bak);
  restore_stream(2, stderr_bak);
}

namespace {

const char* signal_message(int sig) {
  switch (sig) {
    case SIGINT: return "\n  ## ERROR: DRAVIK: INTERRUPTION SIGNAL DETECTED.\n";
    case SIGQUIT: return "\n  ## ERROR: DRAVIK: QUIT REQUESTED.\n";
    case SIGILL: return "\n  ## ERROR: DRAVIK: ILLEGAL INSTRUCTION DETECTED.\n";
    case SIGBUS: return "\n  ## ERROR: DRAVIK: BUS ERROR DETECTED.\n";
    case SIGFPE: return "\n  ## ERROR: DRAVIK: FLOATING POINT EXCEPTION DETECTED.\n";
    case SIGSEGV: return "\n  ## ERROR: DRAVIK: SEGMENTATION VIOLATION DETECTED.\n";
    default: return nullptr;
  }
}

}  // namespace

// Runs in signal context: only write(2), then the jump (or the end of the process off the
// host thread). The C streams are not flushed here (not async-signal-safe); what they hold
// is flushed by the host later.
extern "C" void fEXIT(int end) {
  if (const char* msg = signal_message(end)) {
    ssize_t r = write(dravik::detail::run_stream_descriptor(2), msg, strlen(msg));
    (void)r;
    dravik::detail::fault_reported.store(1);
  }
  dravik::detail::signal_exit(end);
}

namespace dravik::detail {

std::atomic<int> interrupt_request{0};
std::atomic<int> fault_reported{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in signal handlers");

void take_interrupt() {
  // One request ends one run: the release steps after it may pass safe points again.
  if (interrupt_request.exchange(0) == 0) return;
  std::fflush(stdout);
  std::fputs(signal_message(SIGINT), stderr);
  std::fflush(stderr);
  raise_exit(DRAVIK_EXIT_INTERNAL);
}

}  // namespace dravik::detail

extern "C" void dravik_interrupt(int request) {
  dravik::detail::interrupt_request.store(request != 0 ? 1 : 0);
}

extern "C" int dravik_onworker(void) { return dravik::detail::on_worker() ? 1 : 0; }

extern "C" void dravik_catchsignals(int yes) {
  if (yes != 1) return;
  const int sigs[] = {SIGINT, SIGQUIT, SIGTERM, SIGILL, SIGFPE, SIGBUS, SIGSEGV};
  // A signal the caller chose to ignore (nohup, a background job) stays ignored.
  for (int s : sigs) {
    struct sigaction old;
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    signal(s, fEXIT);
  }
}
