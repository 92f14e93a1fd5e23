#include "core/kernel/ridge/work_space.h"

#include <algorithm>

extern "C" {

void rstmemtet(int* memspa, const int* nedel) { memspa[4] = std::max(0, memspa[4] - *nedel); }

void rstmemspace(int* memspa) {
  for (int k = 0; k < 4; ++k) memspa[2 * k] = 0;
}

}  // extern "C"
