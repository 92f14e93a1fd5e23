/* dravik: the command-line host of libkro. The words of the command line go to the launch as
 * they are; the code the run ends with becomes the process status, and a run ends with one
 * line of the host's own that sums it up. */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "core/run/launch.h"
#include "host_signals.h"
#include "trellio/trellio.h"

jmp_buf ex_buf__;

static double seconds_since(const struct timespec* t0) {
  struct timespec t1;
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (double)(t1.tv_sec - t0->tv_sec) + 1e-9 * (double)(t1.tv_nsec - t0->tv_nsec);
}

/* The mesh the summary counts: the output mesh when the run wrote it, else the last mesh it
 * wrote; -1 when it wrote none. An output named by a link is listed as the file it leads to. */
static int counted_mesh(const char* out) {
  char* target = out != NULL ? realpath(out, NULL) : NULL;
  const int n = ZmfWrittenCount();
  int last = -1, found = -1;
  for (int i = 0; i < n && found < 0; ++i) {
    if (!ZmfWrittenMesh(i, NULL, NULL)) continue;
    last = i;
    const char* name = ZmfWrittenName(i);
    if ((out != NULL && strcmp(name, out) == 0) || (target != NULL && strcmp(name, target) == 0))
      found = i;
  }
  free(target);
  return found >= 0 ? found : last;
}

/* The summary of a run: status and meaning, the files completed, what the mesh counted holds
 * (its rows, deleted ones left out by the writers), wall time. */
static void print_end_line(int status, const char* out, double seconds) {
  printf("  dravik: exit code %d (%s); files written:", status, dravik_exitMeaning(status));
  const int n = ZmfWrittenCount();
  for (int i = 0; i < n; ++i) printf("%s %s", i > 0 ? "," : "", ZmfWrittenName(i));
  if (n == 0) printf(" none");
  int64_t nver = 0, ntet = 0;
  const int mesh = counted_mesh(out);
  if (mesh >= 0) ZmfWrittenMesh(mesh, &nver, &ntet);
  printf("; %lld vertices, %lld tetrahedra; wall time %.2f s\n", (long long)nver, (long long)ntet,
         seconds);
}

int main(int argc, char** argv) {
  host_standard_streams();
  /* Progress reaches a pipe or a file as it is printed, not when a buffer fills. */
  setvbuf(stdout, NULL, _IOLBF, 0);
  /* A fault ends the run with a line and a code; the interruptions then drop the outputs. */
  dravik_catchsignals(1);
  host_signals();
  struct timespec t0;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  DravikInterface* ifp = dravik_NewInterface();
  if (ifp == NULL) {
    fprintf(stderr, "  ## ERROR: DRAVIK: NOT ENOUGH MEMORY TO START \n");
    return DRAVIK_EXIT_MEMORY;
  }
  ZmfForgetWritten();
  const int code = dravik_launchArgv(argc, argv, 0, NULL, NULL, ifp);
  /* 1: a normal end; 0: nothing to run. */
  const int status = code == 0 || code == 1 ? 0 : code;
  /* Help, the version, the usage text and refused options ran nothing: no summary. A run that
   * wrote files has one even when it released its options (the preprocessing mode does). */
  const DravikParser* par = dravik_launchOptions(ifp);
  if ((par != NULL && (par->InpNam != NULL || par->CadNam != NULL)) || ZmfWrittenCount() > 0)
    print_end_line(status, par != NULL ? par->OutNam : NULL, seconds_since(&t0));
  dravik_FreeInterface(ifp);
  return status;
}
