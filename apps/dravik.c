/* dravik: the command-line host of libkro. The words of the command line go to the launch as
 * one command string; the code the run ends with becomes the process status. */
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/foundation/exit.h"
#include "core/run/launch.h"
#include "trellio/trellio.h"

jmp_buf ex_buf__;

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

int main(int argc, char** argv) {
  on_interrupt(SIGTERM);
  on_interrupt(SIGINT);
  /* The command string is cut at blanks again: a word holding one cannot be passed whole. */
  size_t room = sizeof "dravik";
  for (int i = 1; i < argc; ++i) {
    if (strchr(argv[i], ' ') != NULL) {
      fprintf(stderr, "  ## ERROR: DRAVIK: ARGUMENT \"%s\" HOLDS A BLANK: NOT SUPPORTED \n",
              argv[i]);
      return DRAVIK_EXIT_USAGE;
    }
    room += strlen(argv[i]) + 1;
  }
  char* cmd = malloc(room);
  DravikInterface* ifp = dravik_NewInterface();
  if (cmd == NULL || ifp == NULL) {
    fprintf(stderr, "  ## ERROR: DRAVIK: NOT ENOUGH MEMORY TO START \n");
    free(cmd);
    dravik_FreeInterface(ifp);
    return DRAVIK_EXIT_MEMORY;
  }
  strcpy(cmd, "dravik");
  for (int i = 1; i < argc; ++i) {
    strcat(cmd, " ");
    strcat(cmd, argv[i]);
  }
  const int code = dravik_launch(cmd, 0, NULL, NULL, ifp);
  dravik_FreeInterface(ifp);
  free(cmd);
  /* 1: a normal end (the usage text included); 0: nothing to run. */
  return code == 0 || code == 1 ? 0 : code;
}
