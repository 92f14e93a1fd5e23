#include "host_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "trellio/trellio.h"

/* An interrupted run leaves no output behind, not even the temporary file of the output it was
 * writing; the signal then ends the process as it would have. */
static void drop_outputs(int sig) {
  ZmfDropPendingFiles();
  signal(sig, SIG_DFL);
  raise(sig);
}

static void on_interrupt(int sig) {
  struct sigaction old;
  /* A signal the caller chose to ignore (nohup, a background job) stays ignored. */
  if (sigaction(sig, NULL, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = drop_outputs;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, NULL);
}

/* The other signals whose default ends the process (a timer, a user signal, a limit of CPU
 * time, the real-time signals) drop the outputs too, where the caller left them at their
 * default: a handler the host had before main (a profiler's) stays. */
static void on_other_ending(int sig) {
  struct sigaction old;
  if (sigaction(sig, NULL, &old) == 0 && old.sa_handler == SIG_DFL) on_interrupt(sig);
}

void host_signals(void) {
  on_interrupt(SIGTERM);
  on_interrupt(SIGINT);
  on_interrupt(SIGHUP);
  on_interrupt(SIGQUIT);
  const int ending[] = {
      SIGALRM,   SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS, SIGTRAP, SIGABRT,
#ifdef SIGIO
      SIGIO,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  for (size_t k = 0; k < sizeof ending / sizeof ending[0]; ++k) on_other_ending(ending[k]);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) on_other_ending(sig);
#endif
  /* Met as a full disk is: the write fails, the run drops its outputs and ends with the write
   * failure's code, naming the file. */
  signal(SIGXFSZ, SIG_IGN);
  /* A closed reader is no reason to lose the run: what it no longer reads is lost, the files
   * are written. */
  signal(SIGPIPE, SIG_IGN);
}

void host_standard_streams(void) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    /* The lowest free descriptor is fd itself: those below it are open by now. */
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}
