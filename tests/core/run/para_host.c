/* A host of the process-parallel run: the words of the command line parsed into an option
 * record, dravik_runpara under the host's jump point, and one closing line with the code.
 * "-mpi" among the words takes the message-passing road (the parser never sets it). With
 * "split" as first word the host only cuts the input into -npart pieces, as prepared pieces
 * for a later run with -nosplit. */
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include "core/foundation/exit.h"
#include "core/input/parser.h"
#include "core/mesh/options.h"
#include "core/run/parallel_driver.h"

jmp_buf ex_buf__;

static DravikParser par;
static int idomn[DRAVIK_PARA_MAXDOM];

int main(int argc, char** argv) {
  volatile int code = setjmp(ex_buf__);
  const int split = argc > 1 && strcmp(argv[1], "split") == 0;
  if (code == 0) {
    dravik_Parser(argc - split, argv + split, &par, NULL);
    for (int i = 1; i < argc; ++i)
      if (strcmp(argv[i], "-mpi") == 0) par.mpi = 1;
    if (split) {
      int ndom = par.npart, gidmax = 0;
      double wrk0 = 0.0;
      const int nsurf =
          dravik_splitmesh0(1, 1.0, DRAVIK_PARA_MAXDOM, &ndom, idomn, &gidmax, &wrk0, &par);
      printf("  para host: %d pieces, cut reference %d\n", ndom, nsurf + 1);
    } else {
      dravik_runpara(par);
    }
  }
  fflush(stderr);
  printf("  para host: end with code %d\n", code);
  fflush(stdout);
  dravik_FreeParser(&par);
  return code;
}
