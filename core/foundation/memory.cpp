#include "core/foundation/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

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
