/* A host of the process-parallel run: the words of the command line parsed into an option
 * record, dravik_runpara under the host's jump point, and one closing line with the code.
 * "-mpi" among the words takes the message-passing road (the parser never sets it). A first
 * word chooses a mode:
 *   split       only cuts the input into -npart pieces, as prepared pieces for a later run
 *               with -nosplit;
 *   twin        forks a second run in the same folder at the same time, into twin.meshb with
 *               3 parts, and closes with its code too;
 *   stop-child  stops (SIGSTOP) the first child of the run it sees.
 * After the run, a child of the host that is left (running or not reaped) is named. */
#include <dirent.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "core/foundation/exit.h"
#include "core/input/parser.h"
#include "core/mesh/options.h"
#include "core/run/parallel_driver.h"

jmp_buf ex_buf__;

static DravikParser par;
static int idomn[DRAVIK_PARA_MAXDOM];

/* The first process whose parent is pid, or 0. */
static pid_t child_of(pid_t pid) {
  DIR* d = opendir("/proc");
  if (d == NULL) return 0;
  pid_t found = 0;
  for (struct dirent* e; found == 0 && (e = readdir(d)) != NULL;) {
    char path[300];
    snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
    FILE* f = fopen(path, "r");
    if (f == NULL) continue;
    int self = 0, parent = 0;
    char state = 0;
    /* pid (name) state ppid: the name holds no blank for the host's children. */
    if (fscanf(f, "%d %*s %c %d", &self, &state, &parent) == 3 && parent == pid) found = self;
    fclose(f);
  }
  closedir(d);
  return found;
}

/* Polls for a child of the host for at most a minute and stops it. */
static void* stop_first_child(void* host) {
  const struct timespec tick = {0, 10000000L};
  for (int i = 0; i < 6000; ++i) {
    const pid_t c = child_of(*(pid_t*)host);
    if (c > 0) {
      kill(c, SIGSTOP);
      printf("  para host: stopped child %d\n", (int)c);
      return NULL;
    }
    nanosleep(&tick, NULL);
  }
  return NULL;
}

int main(int argc, char** argv) {
  volatile int code = setjmp(ex_buf__);
  const char* mode = argc > 1 && argv[1][0] != '-' ? argv[1] : "";
  const int skip = *mode != '\0';
  static pid_t self;
  static pid_t twin;
  if (code == 0) {
    dravik_Parser(argc - skip, argv + skip, &par, NULL);
    for (int i = 1; i < argc; ++i)
      if (strcmp(argv[i], "-mpi") == 0) par.mpi = 1;
    self = getpid();
    if (strcmp(mode, "twin") == 0) {
      fflush(stdout);
      fflush(stderr);
      twin = fork();
      if (twin == 0) {
        /* The record's names are its own: the twin writes its own output. */
        free(par.OutNam);
        par.OutNam = strdup("twin.meshb");
        par.npart = 3;
        twin = -1;
      }
    }
    if (strcmp(mode, "stop-child") == 0) {
      pthread_t t;
      pthread_create(&t, NULL, stop_first_child, &self);
      pthread_detach(t);
    }
    if (strcmp(mode, "split") == 0) {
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
  if (twin == -1) {
    printf("  para host: twin end with code %d\n", code);
    fflush(stdout);
    _exit(code);
  }
  if (twin > 0) {
    int status = 0;
    waitpid(twin, &status, 0);
    printf("  para host: twin ended with code %d\n",
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) code = code != 0 ? code : 1;
  }
  /* Every child of the run has ended and been reaped: none is left to wait for. */
  if (waitpid(-1, NULL, WNOHANG) != -1) printf("  para host: a child is left\n");
  printf("  para host: end with code %d\n", code);
  fflush(stdout);
  dravik_FreeParser(&par);
  return code;
}
