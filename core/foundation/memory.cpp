#include "core/foundation/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// A "VmSize:"-style line of /proc/self/status, in bytes; 0 when absent.
uint64_t status_bytes(const char* key) {
  FILE* f = fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  unsigned long long kib = 0;
  const size_t len = strlen(key);
  while (fgets(line, sizeof line, f) != nullptr)
    if (strncmp(line, key, len) == 0 && sscanf(line + len, "%llu", &kib) == 1) break;
  fclose(f);
  return static_cast<uint64_t>(kib) * 1024;
}

// Room under one limit given what the process already holds against it; 0 when unlimited.
uint64_t room_under(int resource, const char* held) {
  rlimit lim{};
  if (getrlimit(resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return 0;
  const uint64_t used = status_bytes(held);
  const uint64_t cap = static_cast<uint64_t>(lim.rlim_cur);
  return cap > used ? cap - used : 1;
}

}  // namespace

namespace dravik::detail {

uint64_t limit_room(void) {
  const uint64_t as = room_under(RLIMIT_AS, "VmSize:");
  const uint64_t data = room_under(RLIMIT_DATA, "VmData:");
  if (as == 0) return data;
  if (data == 0) return as;
  return as < data ? as : data;
}

}  // namespace dravik::detail

extern "C" {

uint64_t getMemorySize(void) {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}

size_t getPeakRSS(void) {
  struct rusage ru;
  if (getrusage(RUSAGE_SELF, &ru) != 0) return 0;
  return static_cast<size_t>(ru.ru_maxrss) * 1024;
}

size_t getCurrentRSS(void) {
  FILE* f = fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  long resident = 0;
  int got = fscanf(f, "%*s%ld", &resident);
  fclose(f);
  long page = sysconf(_SC_PAGESIZE);
  if (got != 1 || resident < 0 || page <= 0) return 0;
  return static_cast<size_t>(resident) * static_cast<size_t>(page);
}

void kr_printmemory(void) {
  const double gib = 1073741824.0;
  printf("  memory used %3.3lf Gb peak %3.3lf  MAX RAM AVAILABLE %3.3lf Go.\n",
         getCurrentRSS() / gib, getPeakRSS() / gib, getMemorySize() / gib);
  fflush(stdout);
}

}  // extern "C"
