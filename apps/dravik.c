/* dravik: the command-line host of libkro. It owns the jump buffer the engine ends a run
 * through, and turns the exit code into the process status. */
#include <setjmp.h>
#include <stdio.h>

jmp_buf ex_buf__;

void dravik_welcome(void);

static int status_of(int code) {
  /* A complete run and an early normal end are successes; the rest keep their code. */
  if (code == 0 || code == 1 || code == 3) return 0;
  return code;
}

int main(int argc, char** argv) {
  (void)argv;
  int code = setjmp(ex_buf__);
  if (code != 0) return status_of(code);
  dravik_welcome();
  printf("\nusage : dravik -in file [options..]\n");
  if (argc > 1) {
    fprintf(stderr, "  ## ERROR: DRAVIK: RUNS ARE NOT AVAILABLE IN THIS BUILD YET \n");
    return status_of(15);
  }
  return 0;
}
