#include "core/foundation/debug_trace.h"

#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/foundation/logio.h"

extern "C" {
dbg_t DebugInfo = {0, 0, -1, 0, 0.0, 0.0, 0.0, nullptr, nullptr, nullptr};
}

namespace {

int signal_count = 0;

struct ArrayEntry {
  char name[DRAVIK_ARRAY_NAME];
  const void* ini;
  const void* end;
};

ArrayEntry registry[DRAVIK_MAX_ARRAYS];
int NbrArr = 0;

// The handler may run in signal context: format on the stack and write(2) it, no stream.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void say(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n <= 0) return;
  size_t left = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
  const char* p = buf;
  while (left > 0) {
    ssize_t w = write(dravik::detail::run_stream_descriptor(1), p, left);
    if (w <= 0) return;
    p += w;
    left -= static_cast<size_t>(w);
  }
}

// Coordinates and metric of vertex p, when the arrays are known and p names a vertex.
void say_point(int p) {
  const dbg_t& d = DebugInfo;
  if (p < 1 || d.coord == nullptr || d.met == nullptr) return;
  const double* x = d.coord + 3 * static_cast<long>(p - 1);
  const double* m = d.met + 6 * static_cast<long>(p - 1);
  say(" Point %d [%le %le %le] Met [%le %le %le %le %le %le ]\n", p, x[0], x[1], x[2], m[0], m[1],
      m[2], m[3], m[4], m[5]);
}

// Like strncmp over at most len characters; the entry ends at its NUL.
bool same_name(const char* entry, const char* name, int len) {
  for (int i = 0; i < len; ++i) {
    if (entry[i] != name[i]) return false;
    if (entry[i] == '\0') return true;
  }
  return true;
}

[[noreturn]] void registry_overflow(const char* why, const char* name, int len) {
  fprintf(stderr, "  ## ERROR: ARRAY REGISTRY: %s: %.*s \n", why, len, name);
  fflush(stderr);
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

}  // namespace

namespace dravik::detail {
void clear_array_registry() {
  memset(registry, 0, sizeof registry);
  NbrArr = 0;
}
}  // namespace dravik::detail

extern "C" {

void dbgmsg(int* func, int* p1, int* p2) {
  DebugInfo.fun = *func;
  DebugInfo.p1 = *p1;
  DebugInfo.p2 = *p2;
  DebugInfo.sfun = 0;
}

void dbgkey(int* func) { DebugInfo.sfun = *func; }

void dbgdble(double* q, double* v, double* sum) {
  DebugInfo.q = *q;
  DebugInfo.v = *v;
  DebugInfo.sum = *sum;
}

void clear_signal(double* coord, int* intmat, double* met) {
  signal(SIGABRT, sighandler);
  signal(SIGFPE, sighandler);
  DebugInfo = {0, 0, -1, 0, 0.0, 0.0, 0.0, coord, intmat, met};
}

void sighandler(int sig) {
  ++signal_count;
  if (signal_count < 10)
    say("  ## ERROR: SIGNAL %d RECEIVED\n", sig);
  else if (signal_count == 10)
    say("  ## NO MORE EXECPTIONS RAISED \n");
  const dbg_t& d = DebugInfo;
  say("   occurs in routine %d \n", d.fun);
  say("   parameters p1 %d p2 %d \n", d.p1, d.p2);
  if (d.fun == 2 || d.fun == 3) {
    say_point(d.p1);
    say_point(d.p2);
  }
  say("  last key in function %d \n", d.sfun);
  say("  last values stored  %le %le %le \n", d.q, d.v, d.sum);
  say("  ... exiting dravik \n");
  // No exception may leave a signal handler: the run goes back to the host by a jump, or
  // the process ends when the signal came on another thread.
  dravik::detail::signal_exit(sig);
}

void addarray(const char* name, void* ini, void* end, int len) {
  if (len < 0) len = 0;
  if (len >= DRAVIK_ARRAY_NAME) registry_overflow("NAME TOO LONG (MAX 99 CHARACTERS)", name, len);
  if (NbrArr >= DRAVIK_MAX_ARRAYS) registry_overflow("FULL (500 ARRAYS)", name, len);
  ArrayEntry& e = registry[NbrArr];
  memcpy(e.name, name, static_cast<size_t>(len));
  e.name[len] = '\0';
  e.ini = ini;
  e.end = end;
  ++NbrArr;
  fflush(stdout);
}

void chkarray(const char* name, void* ini, void* end, int len) {
  if (len < 0) len = 0;
  for (const ArrayEntry& e : registry) {
    if (!same_name(e.name, name, len)) continue;
    if (e.ini == ini && e.end == end) return;
    if (e.ini != ini) printf("  ##### array %s  wrong ini pointer %p <> %p \n", e.name, e.ini, ini);
    if (e.end != end) printf("  ##### array %s  wrong end pointer %p <> %p \n", e.name, e.end, end);
    fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_INTERNAL);
  }
  printf("array %.*s   not found \n", len, name);
}

void printpointer(void* p) { printf(" pointer %p \n", p); }

}  // extern "C"
