/* ruzarezo: the high-order metric tool. Echoes the command line, reads the options and runs
 * the driver of the mode asked for; the process status is 0 on success, the code a run ended
 * with, or 1 for a run its driver refused. */
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include "core/foundation/exit.h"
#include "host_signals.h"
#include "ruzarezo/tool/builders.h"
#include "ruzarezo/tool/command_line.h"
#include "ruzarezo/tool/error_drivers.h"
#include "ruzarezo/tool/metric_driver.h"

jmp_buf ex_buf__;

static int run_mode(int argc, char** argv, RuZarezoParser* par) {
  switch (par->Mod) {
    case 1:
      return gpk_buildpkmet(par) == 0 ? 0 : 1;
    case 2:
      return gpk_ErrorLp(par) == 0 ? 0 : 1;
    case 3:
      /* "-surf" after "-errlp": the error of a CAD face's parameter triangles. */
      if (par->srfMod == 1) return gpk_SurfError(par) >= 0 ? 0 : 1;
      return gpk_WriteSol(par) == 0 ? 0 : 1;
    case 4:
      return gpk_tests(argc, argv) == 1 ? 0 : 1;
    case 5:
      return gpk_BuildPkSurf(par) == 0 ? 0 : 1;
    default:
      break;
  }
  fflush(stdout);
  fprintf(stderr, "  ## ERROR: RUZAREZO: UNKNOWN MODE %d \n", par->Mod);
  return DRAVIK_EXIT_USAGE;
}

/* Asked for the usage text: the same words as dravik's. */
static int asks_help(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) return 1;
  return 0;
}

int main(int argc, char** argv) {
  host_standard_streams();
  setvbuf(stdout, NULL, _IOLBF, 0);
  host_signals();
  if (asks_help(argc, argv)) {
    gpk_usage();
    return 0;
  }
  RuZarezoParser par;
  gpk_iniparser(&par);
  int status = 0;
  /* volatile: read again after a jump back here. */
  volatile int started = 0;
  const int code = setjmp(ex_buf__);
  if (code != 0) {
    status = code;
  } else if (!started) {
    started = 1;
    gpk_commandLine(argc, argv);
    gpk_parser(argc, argv, &par);
    status = run_mode(argc, argv, &par);
  }
  fflush(stdout);
  gpk_freeparser(&par);
  return status;
}
