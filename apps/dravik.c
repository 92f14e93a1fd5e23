/* dravik: the command-line host of libkro. It owns the jump buffer the engine ends a run
 * through, and turns the exit code into the process status. */
#include <setjmp.h>
#include <stdio.h>

#include "core/mesh/options.h"
#include "core/input/parser.h"
#include "core/run/startup.h"

jmp_buf ex_buf__;

void dravik_welcome(void);

static int status_of(int code) {
  /* A complete run and an early normal end are successes; the rest keep their code. */
  if (code == 0 || code == 1 || code == 3) return 0;
  return code;
}

int main(int argc, char** argv) {
  static DravikParser opt;
  static volatile int parsed = 0;
  int code = setjmp(ex_buf__);
  if (code != 0) {
    if (parsed) dravik_FreeParser(&opt);
    return status_of(code);
  }
  dravik_checkcompil();
  /* The parser initialises the record itself. Without an input mesh it prints the banner
   * and the usage text and ends with 3. */
  parsed = 1;
  dravik_Parser(argc, argv, &opt, NULL);
  dravik_errorParser(&opt);
  dravik_FreeParser(&opt);
  parsed = 0;
  fprintf(stderr, "  ## ERROR: DRAVIK: RUNS ARE NOT AVAILABLE IN THIS BUILD YET \n");
  return status_of(15);
}
