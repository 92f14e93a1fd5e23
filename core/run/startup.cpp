#include "core/run/startup.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/options/option_block.h"

extern "C" void dravik_checkcompil(void) {
  char kind = ' ';
  kr_chkkindint(&kind);
  if (kind == '4') return;
  fprintf(stderr, "\n\n  ## FATAL ERROR: DRAVIK: INCONSISTANT INTEGER SIZE \n");
  fprintf(stderr, "  KERNEL INTEGER KIND %c, DRIVER INTEGER SIZE %d BYTES \n", kind,
          static_cast<int>(sizeof(int)));
  fprintf(stderr, "  RUN ABORTED: REBUILD THE LIBRARY WITH 4 OR 8 BYTE INTEGERS \n");
  dravik::raise_exit(DRAVIK_EXIT_BUILD);
}
