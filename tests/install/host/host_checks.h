/* The checks of the hosts built against an installed libkro: a condition that does not hold is
 * reported with its place and counted, and the host goes on to its next check. */
#pragma once

#include <stdio.h>

static int failures = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)
