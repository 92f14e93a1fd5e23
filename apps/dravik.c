/* dravik: the command-line host of libkro. The words of the command line go to the launch as
 * one command string; the code the run ends with becomes the process status. */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/foundation/exit.h"
#include "core/run/launch.h"

jmp_buf ex_buf__;

int main(int argc, char** argv) {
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
