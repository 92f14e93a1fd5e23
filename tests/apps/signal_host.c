/* A host of the launch with signal habits of its own, chosen by a first word, followed by the
 * words of a run as dravik takes them:
 *   reap-chld  a SIGCHLD handler that waits for any child, as servers have;
 *   plain      none: the streams and signals as the caller left them.
 * It closes with "signal host: end with code N" and ends with that code. */
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include "core/foundation/exit.h"
#include "core/run/launch.h"
#include "tests/support/reaping_host.h"

jmp_buf ex_buf__;

int main(int argc, char** argv) {
  if (argc < 2) return DRAVIK_EXIT_USAGE;
  if (strcmp(argv[1], "reap-chld") == 0) reap_every_child();
  DravikInterface* ifp = dravik_NewInterface();
  if (ifp == NULL) return DRAVIK_EXIT_MEMORY;
  /* The program's name stands before the run's words. */
  argv[1] = argv[0];
  const int code = dravik_launchArgv(argc - 1, argv + 1, 0, NULL, NULL, ifp);
  const int status = code == 0 || code == 1 ? 0 : code;
  dravik_FreeInterface(ifp);
  printf("signal host: end with code %d\n", status);
  return status;
}
