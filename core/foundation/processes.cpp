#include "core/foundation/processes.h"

#include <cstring>

extern "C" {

int dvp_mpiinit(int*, char***) { return 0; }

int dvp_nbrmpi(void) { return 1; }

char* dvp_mpilogfile(const char* logFile) {
  if (logFile == nullptr) return nullptr;
  return strdup(logFile);
}

void dvp_release(void) {}

void dvp_mpiend(void) {}

}  // extern "C"
