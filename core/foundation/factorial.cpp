#include "core/foundation/factorial.h"

#include <cstdio>

extern "C" int factorial(int n) {
  if (n < 0) {
    std::fprintf(stderr, "No negative factorial !\n");
    return 0;
  }
  if (n > 12) return 0;
  int f = 1;
  for (int k = 2; k <= n; ++k) f *= k;
  return f;
}
