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

namespace dravik::detail {

// Bytes this process may still map under its own limits: RLIMIT_AS less what it maps now, and
// RLIMIT_DATA less its data now, the smaller of the two; 0 when it is not limited. A machine's
// physical memory means nothing to a process that may map only part of it.
uint64_t limit_room(void);

}  // namespace dravik::detail
#endif
