/* The SIGCHLD handler of a server that waits for any child, whoever made it: the habit the
 * test hosts take on to check that the library's own children survive it. C and C++. */
#pragma once

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>

static void reaping_host_handler(int sig) {
  (void)sig;
  const int saved = errno;
  while (waitpid(-1, NULL, WNOHANG) > 0) {
  }
  errno = saved;
}

static inline void reap_every_child(void) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = reaping_host_handler;
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGCHLD, &sa, NULL);
}
