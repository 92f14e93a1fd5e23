// How much memory the machine has and how much this process uses, in bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint64_t getMemorySize(void);
size_t getPeakRSS(void);
size_t getCurrentRSS(void);
/* Prints the three in units of 2^30 bytes. */
void kr_printmemory(void);

#ifdef __cplusplus
}
#endif
