/* A C host that reads the kernel option block by slot name. */
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"

int c_host_verbosity_after_defaults(int verbose) {
  int ndimn = 3, npoin = 0, nopt = DRAVIK_NOPT, isrf = 0, got = 0;
  double coord[3] = {0.0, 0.0, 0.0};
  static int iopt[DRAVIK_NOPT];
  static double dopt[DRAVIK_NOPT];
  kr_setopt(&ndimn, &npoin, coord, &nopt, iopt, dopt, &isrf);
  iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbose;
  kr_getverbosity(&nopt, iopt, dopt, &got);
  return got;
}
