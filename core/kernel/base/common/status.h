// How a kernel routine hands up the status of a call that failed.
#pragma once

// When `ierro` is not 0: runs the statements given after it (a message line, outputs to
// reset), then returns from the calling routine. Each routine on the way adds its own line,
// so that a failure reads as a trace of the calls it went through.
//   ballfr(..., ierro);
//   DRAVIK_PASS_IERRO(*ierro, print_line("  ## ERROR: EDGEFR2: BALL3MC FAILS "), *degfr = -1);
#define DRAVIK_PASS_IERRO(ierro, ...) \
  do {                                \
    if ((ierro) != 0) {               \
      __VA_ARGS__;                    \
      return;                         \
    }                                 \
  } while (0)

// The same in a routine that returns a value: runs the statements, then returns `result`.
//   DRAVIK_PASS_IERRO_AS(ierr, false, (say("  ## ERROR: ADPSURF2: CANNOT REMOVE ") <<
//   ierr).write());
#define DRAVIK_PASS_IERRO_AS(ierro, result, ...) \
  do {                                           \
    if ((ierro) != 0) {                          \
      __VA_ARGS__;                               \
      return result;                             \
    }                                            \
  } while (0)
