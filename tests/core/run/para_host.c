/* A host of the process-parallel run: the words of the command line parsed into an option
 * record, dravik_runpara under the host's jump point, and one closing line with the code.
 * "-mpi" among the words takes the message-passing road (the parser never sets it). A first
 * word chooses a mode:
 *   split       only cuts the input into -npart pieces, as prepared pieces for a later run
 *               with -nosplit;
 *   twin        forks a second run in the same folder at the same time, into twin.meshb with
 *               3 parts, and closes with its code too;
 *   stop-child  stops (SIGSTOP) the first child of the run it sees;
 *   kill-child  stops the child of domain 1, so that no record after its own is answered,
 *               waits for another child to have sent its record (it waits at its channel),
 *               kills that one (SIGKILL), then lets the first go on;
 *   ignore-chld  runs with SIGCHLD ignored, as a daemon's child may start, and checks that
 *               the run gives that disposition back;
 *   term-run     ends itself with SIGTERM once a child runs, as a host is ended: its handler
 *               drops what the library had not finished (ZmfDropPendingFiles) and ends the
 *               process with 128 + the signal;
 *   reap-chld    has a SIGCHLD handler that waits for any child, as servers do;
 *   term-default runs the run in a child process that keeps the default SIGTERM and is ended
 *               by it at the run's first fork, while that fork's child is still starting; this
 *               process takes the run's orphans and names one that outlives the run, or that
 *               ran its domain, then runs the same run itself in the folder the ended run left.
 * Modes join with '+' (reap-chld+kill-child). After the run, a child of the host that is left
 * (running or not reaped) is named. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "core/foundation/exit.h"
#include "core/input/parser.h"
#include "core/mesh/options.h"
#include "core/run/parallel_driver.h"
#include "tests/support/reaping_host.h"
#include "trellio/trellio.h"

jmp_buf ex_buf__;

static DravikParser par;
static int idomn[DRAVIK_PARA_MAXDOM];

static const struct timespec kTick = {0, 2000000L};

/* A child of pid, the first one of whose descriptors leads to a file whose name ends with tail
   when tail is not null, or 0. */
static pid_t child_holding(pid_t pid, const char* tail) {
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
    const int got = fscanf(f, "%d %*s %c %d", &self, &state, &parent);
    fclose(f);
    if (got != 3 || parent != pid) continue;
    if (tail == NULL) {
      found = self;
      break;
    }
    snprintf(path, sizeof path, "/proc/%d/fd", self);
    DIR* fds = opendir(path);
    if (fds == NULL) continue;
    for (struct dirent* g; found == 0 && (g = readdir(fds)) != NULL;) {
      char link[600], target[600];
      snprintf(link, sizeof link, "/proc/%d/fd/%s", self, g->d_name);
      const ssize_t n = readlink(link, target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      const size_t lt = strlen(tail);
      if ((size_t)n >= lt && strcmp(target + n - lt, tail) == 0) found = self;
    }
    closedir(fds);
  }
  closedir(d);
  return found;
}

/* Polls for a child of the host for at most a minute and stops it. */
static void* stop_first_child(void* host) {
  const struct timespec tick = {0, 10000000L};
  for (int i = 0; i < 6000; ++i) {
    const pid_t c = child_holding(*(pid_t*)host, NULL);
    if (c > 0) {
      kill(c, SIGSTOP);
      printf("  para host: stopped child %d\n", (int)c);
      return NULL;
    }
    nanosleep(&tick, NULL);
  }
  return NULL;
}

/* The run's work folder, once it is there. */
static int work_folder(char* name, size_t room) {
  DIR* d = opendir(".");
  if (d == NULL) return 0;
  int found = 0;
  for (struct dirent* e; !found && (e = readdir(d)) != NULL;)
    if (strncmp(e->d_name, "dravik.para.", 12) == 0)
      found = snprintf(name, room, "%s", e->d_name) > 0;
  closedir(d);
  return found;
}

/* Polls for at most a minute; the kill happens when a child other than that of domain 1 has
   sent its record and waits at its channel: opening the channel for writing then succeeds, and
   holding it open keeps the child from going on until it is killed. */
static void* kill_waiting_child(void* host) {
  const pid_t self = *(pid_t*)host;
  pid_t first = 0;
  char dir[256];
  for (int i = 0; i < 30000 && first == 0; ++i) {
    first = child_holding(self, "/domain.1.log");
    if (first == 0) nanosleep(&kTick, NULL);
  }
  if (first == 0 || !work_folder(dir, sizeof dir)) return NULL;
  kill(first, SIGSTOP);
  printf("  para host: stopped domain 1\n");
  for (int i = 0; i < 30000; ++i) {
    for (int d = 2; d <= par.npart; ++d) {
      char fifo[400], tail[64];
      snprintf(fifo, sizeof fifo, "%s/domain.%d.nod", dir, d);
      const int fd = open(fifo, O_WRONLY | O_NONBLOCK);
      if (fd < 0) continue;
      snprintf(tail, sizeof tail, "/domain.%d.nod", d);
      pid_t waiting = 0;
      for (int j = 0; j < 30000 && waiting == 0; ++j) {
        waiting = child_holding(self, tail);
        if (waiting == 0) nanosleep(&kTick, NULL);
      }
      if (waiting > 0) kill(waiting, SIGKILL);
      printf("  para host: killed domain %d\n", d);
      fflush(stdout);
      close(fd);
      kill(first, SIGCONT);
      return NULL;
    }
    nanosleep(&kTick, NULL);
  }
  kill(first, SIGCONT);
  return NULL;
}

static void drop_and_end(int sig) {
  static const char closing[] = "  para host: end with code 143\n";
  ZmfDropPendingFiles();
  if (sig == SIGTERM && write(1, closing, sizeof closing - 1) < 0) _exit(1);
  _exit(128 + sig);
}

/* Once a child runs, the host's own termination. */
static void* terminate_host(void* host) {
  for (int i = 0; i < 30000; ++i) {
    if (child_holding(*(pid_t*)host, "/domain.1.log") > 0) {
      kill(*(pid_t*)host, SIGTERM);
      return NULL;
    }
    nanosleep(&kTick, NULL);
  }
  return NULL;
}

/* Whether the '+'-joined modes hold name. */
static int has_mode(const char* modes, const char* name) {
  const size_t n = strlen(name);
  for (const char* at = modes; (at = strstr(at, name)) != NULL; at += n)
    if ((at == modes || at[-1] == '+') && (at[n] == '\0' || at[n] == '+')) return 1;
  return 0;
}

static void end_at_first_fork(void) {
  static int forked = 0;
  if (forked++ == 0) kill(getpid(), SIGTERM);
}

/* Keeps the new child where it stands, just out of the fork, while its parent ends. */
static void linger_in_child(void) {
  const struct timespec t = {0, 200000000L};
  nanosleep(&t, NULL);
}

/* The work folder of the run ended in the same folder: 1 when there, and whether a domain of
   it ran (it holds a domain log). */
static int ended_work_folder(int* ran) {
  char dir[256];
  *ran = 0;
  if (!work_folder(dir, sizeof dir)) return 0;
  DIR* d = opendir(dir);
  if (d == NULL) return 1;
  for (struct dirent* e; (e = readdir(d)) != NULL;)
    if (strncmp(e->d_name, "domain.", 7) == 0 && strstr(e->d_name, ".log") != NULL) *ran = 1;
  closedir(d);
  return 1;
}

/* term-default, before the run of this process: the ended run and its orphans. */
static void run_ended_by_default_sigterm(int argc, char** argv) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  fflush(stdout);
  fflush(stderr);
  const pid_t host = fork();
  if (host == 0) {
    if (setjmp(ex_buf__) != 0) _exit(1);
    signal(SIGTERM, SIG_DFL);
    pthread_atfork(NULL, end_at_first_fork, linger_in_child);
    dravik_Parser(argc, argv, &par, NULL);
    dravik_runpara(par);
    _exit(0);
  }
  int status = 0;
  waitpid(host, &status, 0);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM)
    printf("  para host: the run was not ended by SIGTERM (status %d)\n", status);
  /* The orphans come to this process; each must end at once. */
  const struct timespec tick = {0, 10000000L};
  int left = 1;
  for (int i = 0; i < 200 && left; ++i) {
    const pid_t got = waitpid(-1, NULL, WNOHANG);
    left = got >= 0;
    if (got == 0) nanosleep(&tick, NULL);
  }
  if (left) {
    printf("  para host: a child outlived the ended run\n");
    while (waitpid(-1, NULL, 0) > 0) {
    }
  }
  int ran = 0;
  if (!ended_work_folder(&ran)) printf("  para host: the ended run left no work folder\n");
  if (ran) printf("  para host: a domain ran after its host ended\n");
  fflush(stdout);
}

int main(int argc, char** argv) {
  volatile int code = setjmp(ex_buf__);
  const char* mode = argc > 1 && argv[1][0] != '-' ? argv[1] : "";
  const int skip = *mode != '\0';
  static pid_t self;
  static pid_t twin;
  if (code == 0) {
    if (strcmp(mode, "term-default") == 0) run_ended_by_default_sigterm(argc - skip, argv + skip);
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
    if (has_mode(mode, "stop-child") || has_mode(mode, "kill-child")) {
      pthread_t t;
      pthread_create(&t, NULL, has_mode(mode, "stop-child") ? stop_first_child : kill_waiting_child,
                     &self);
      pthread_detach(t);
    }
    if (strcmp(mode, "ignore-chld") == 0) signal(SIGCHLD, SIG_IGN);
    if (has_mode(mode, "reap-chld")) reap_every_child();
    if (strcmp(mode, "term-run") == 0) {
      signal(SIGTERM, drop_and_end);
      pthread_t t;
      pthread_create(&t, NULL, terminate_host, &self);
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
  if (strcmp(mode, "ignore-chld") == 0) {
    struct sigaction now;
    if (sigaction(SIGCHLD, NULL, &now) != 0 || now.sa_handler != SIG_IGN) {
      printf("  para host: SIGCHLD is no longer ignored\n");
      code = code != 0 ? code : 1;
    }
  }
  /* Every child of the run has ended and been reaped: none is left to wait for. */
  if (waitpid(-1, NULL, WNOHANG) != -1) printf("  para host: a child is left\n");
  printf("  para host: end with code %d\n", code);
  fflush(stdout);
  dravik_FreeParser(&par);
  return code;
}
