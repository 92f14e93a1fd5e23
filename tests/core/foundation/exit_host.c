/* A C host: calls each exit routine of libkro after setjmp and checks the code it gets. */
#include <setjmp.h>
#include <stdio.h>

#include "core/foundation/exit.h"

jmp_buf ex_buf__;

/* The kernel's full-buffer stop is exported by name but not in the installed header. */
void dravik_f77throw(void);

typedef void (*exit_fn)(void);

int main(void) {
  exit_fn fns[] = {dravik_f77throw,    dravik_normalexit,      dravik_errorexit,
                   dravik_memoryexit,  dravik_invalidtopo,     dravik_invalidtopoexit,
                   dravik_invalidmetric, dravik_ioerror,       dravik_invalidusage};
  const int want[] = {2, 3, 4, 5, 8, 8, 11, 14, 15};
  volatile int failures = 0;
  for (int i = 0; i < 9; ++i) {
    volatile int reached = 0;
    int code = setjmp(ex_buf__);
    if (code == 0) {
      fns[i]();
      reached = 1; /* an exit routine must never return */
    }
    if (reached || code != want[i]) {
      fprintf(stderr, "exit routine %d: got %d, want %d\n", i, code, want[i]);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
