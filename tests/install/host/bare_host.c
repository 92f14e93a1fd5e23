/* A host of the launch and the handles alone, built against an installed libkro: it defines no
 * jump buffer of its own (those calls need none). While one thread launches a run with a log,
 * the main thread prints on both streams, forks a child that prints, and spawns a program that
 * prints: all of that reaches the host's streams and none of it the log, which holds the run.
 * Usage: bare_host <scratch directory> <folder holding cube.mesh>. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "core/handles/handles.h"
#include "core/run/launch.h"
#include "host_checks.h"

extern char** environ;

static char scratch[2048], data[2048];
static _Atomic int launched = -1;

static void* launch(void* ifp) {
  char words[8192], log[4096];
  snprintf(words, sizeof words, "dravik -in %s/cube -hmax 0.08 -imem 1 -out %s/o", data, scratch);
  snprintf(log, sizeof log, "%s/p.log", scratch);
  launched = dravik_launch(words, 0, NULL, log, (DravikInterface*)ifp);
  return NULL;
}

static long file_size(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 ? (long)st.st_size : -1;
}

/* The whole of a file, or "" (released by the caller). */
static char* slurp(const char* name) {
  FILE* f = fopen(name, "rb");
  const long n = file_size(name);
  char* text = calloc((size_t)(n > 0 ? n : 0) + 1, 1);
  if (f != NULL && text != NULL && n > 0 && fread(text, 1, (size_t)n, f) != (size_t)n) text[0] = 0;
  if (f != NULL) fclose(f);
  return text;
}

static int count(const char* text, const char* word) {
  int n = 0;
  for (const char* at = text; (at = strstr(at, word)) != NULL; at += strlen(word)) ++n;
  return n;
}

static void pause_ms(long ms) {
  const struct timespec t = {0, ms * 1000000L};
  nanosleep(&t, NULL);
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  snprintf(scratch, sizeof scratch, "%s", argv[1]);
  snprintf(data, sizeof data, "%s", argv[2]);
  /* The host's own streams are files it reads back afterwards; what it says goes to its
   * original standard error. */
  char out_name[4096], err_name[4096], log_name[4096];
  snprintf(out_name, sizeof out_name, "%s/host.out", scratch);
  snprintf(err_name, sizeof err_name, "%s/host.err", scratch);
  snprintf(log_name, sizeof log_name, "%s/p.log", scratch);
  const int said = dup(2);
  FILE* report = fdopen(said, "w");
  const int out = open(out_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(err_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (report == NULL || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) return 2;
  setvbuf(stdout, NULL, _IOLBF, 0);

  DravikInterface* ifp = dravik_NewInterface();
  pthread_t runner;
  if (ifp == NULL || pthread_create(&runner, NULL, launch, ifp) != 0) return 2;
  /* Printed once the launch has taken the streams (its log has begun), until it ends. */
  while (file_size(log_name) <= 0 && launched < 0) pause_ms(1);
  int lines = 0, during = 0, forked = 0, spawned = 0;
  while (launched < 0 || lines < 3) {
    const int running = launched < 0;
    printf("host output line %d\n", lines);
    fprintf(stderr, "host error line %d\n", lines);
    ++lines;
    during += running;
    if (running && !forked) {
      const pid_t child = fork();
      if (child == 0) {
        printf("forked child exit line\n");
        fflush(stdout);
        _exit(0);
      }
      forked = child > 0 && waitpid(child, NULL, 0) == child;
    }
    if (running && !spawned) {
      char* echo[] = {"/bin/echo", "spawned program line", NULL};
      pid_t pid;
      spawned = posix_spawn(&pid, "/bin/echo", NULL, NULL, echo, environ) == 0 &&
                waitpid(pid, NULL, 0) == pid;
    }
    pause_ms(10);
  }
  pthread_join(runner, NULL);
  dravik_FreeInterface(ifp);
  fflush(stdout);
  fflush(stderr);
  dup2(said, 2);

  /* The handles need no jump point either. */
  kroi_api h = kroi_new();
  CHECK(h != NULL);
  CHECK(kroi_setmaxsizes(h, 10, 10, 10) == 0);
  const double x[3] = {0, 0, 0};
  CHECK(kroi_addvertex(h, x, 1) == 0);
  kroi_int nv = -1;
  CHECK(kroi_getnbrvertices(h, &nv) == 0 && nv == 1);
  CHECK(kroi_free(h) == NULL);

  char* host_out = slurp(out_name);
  char* host_err = slurp(err_name);
  char* log = slurp(log_name);
  CHECK(launched == 1);
  CHECK(during >= 3 && forked && spawned);
  CHECK(count(host_out, "host output line ") == lines);
  CHECK(count(host_err, "host error line ") == lines);
  CHECK(count(host_out, "forked child exit line") == 1);
  CHECK(count(host_out, "spawned program line") == 1);
  CHECK(strstr(log, "host output line") == NULL && strstr(log, "host error line") == NULL);
  CHECK(strstr(log, "forked child") == NULL && strstr(log, "spawned program") == NULL);
  /* The log holds the run, and the host's streams hold none of it. */
  CHECK(strstr(log, "VOLUME MESH ADAPTATION") != NULL);
  CHECK(strstr(host_out, "VOLUME MESH ADAPTATION") == NULL);
  if (failures != 0)
    fprintf(report, "bare_host: %d checks failed (%d lines, %d during the launch)\n", failures,
            lines, during);
  else
    fprintf(report, "bare_host: %d host lines during the launch stayed out of its log\n", during);
  free(host_out);
  free(host_err);
  free(log);
  return failures == 0 ? 0 : 1;
}
